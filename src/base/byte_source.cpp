/*
 * Ordered reads from a range of a positional source and from memory, each moving past the bytes it
 * hands out.
 */
#include "base/byte_source.h"

#include <algorithm>

namespace zeltra {

std::size_t TRangeSource::Read(std::span<std::uint8_t> buffer) {
  // Never reads past the range's end: with 10 of 16 bytes done, a 64-byte buffer asks for 6.
  const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size_ - done_));
  const std::size_t got = source_.ReadAt(offset_ + done_, buffer.first(count));
  done_ += got;
  return got;
}

std::size_t TMemorySource::Read(std::span<std::uint8_t> buffer) {
  const std::size_t count = std::min(buffer.size(), bytes_.size());
  std::copy_n(bytes_.begin(), count, buffer.begin());
  bytes_ = bytes_.subspan(count);
  return count;
}

}  // namespace zeltra
