#include "base/chunk_writer.h"

#include <algorithm>
#include <utility>

namespace zeltra {

TChunkWriter::TChunkWriter(TByteSink sink)
    : sink_(std::move(sink)), buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kCapacity + kSlack)) {}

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
    sink_(std::span<const std::uint8_t>(buffer_.get(), used_));
    used_ = 0;
  }
}

}  // namespace zeltra
