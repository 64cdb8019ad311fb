#include "base/chunk_writer.h"

#include <algorithm>
#include <utility>

namespace zeltra {

TChunkWriter::TChunkWriter(TByteSink sink, std::size_t buffers)
    : sink_(std::move(sink)),
      buffers_(std::max<std::size_t>(buffers, 1)),
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(buffers_ * (kCapacity + kSlack))),
      current_(buffer_.get()) {}

void TChunkWriter::Append(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const std::size_t piece = std::min(bytes.size(), kCapacity);
    std::copy_n(bytes.begin(), piece, Reserve(piece));
    Commit(piece);
    bytes = bytes.subspan(piece);
  }
}

void TChunkWriter::Flush() {
  if (used_ > 0) {
    sink_(std::span<const std::uint8_t>(current_, used_));
    used_ = 0;
    if (buffers_ > 1) {
      const std::size_t next =
          (static_cast<std::size_t>(current_ - buffer_.get()) / (kCapacity + kSlack) + 1) % buffers_;
      current_ = buffer_.get() + next * (kCapacity + kSlack);
    }
  }
}

}  // namespace zeltra
