#include "base/byte_source.h"

#include <algorithm>

namespace zeltra {

std::size_t TMemorySource::Read(std::span<std::uint8_t> buffer) {
  const std::size_t count = std::min(buffer.size(), bytes_.size());
  std::copy_n(bytes_.begin(), count, buffer.begin());
  bytes_ = bytes_.subspan(count);
  return count;
}

}  // namespace zeltra
