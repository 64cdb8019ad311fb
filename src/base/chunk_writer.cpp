/*
 * Fills a buffer, or each of a ring of them kStride bytes apart in turn, and hands what it holds
 * to the sink on Flush.
 */
#include "base/chunk_writer.h"

#include <algorithm>
#include <utility>

namespace zeltra {

TChunkWriter::TChunkWriter(TByteSink sink, TBuffers buffers) : sink_(std::move(sink)), buffers_(std::move(buffers)) {
  // A count of zero is taken as one buffer.
  buffers_.count = std::max<std::size_t>(buffers_.count, 1);
  if (!buffers_.memory) {
    buffers_.memory = std::make_unique_for_overwrite<std::uint8_t[]>(buffers_.count * kStride);
  }
  current_ = buffers_.memory.get();
}

void TChunkWriter::Append(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    // Pieces of at most kCapacity, as Reserve requires.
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
    if (buffers_.count > 1) {
      // Wraps round the ring: with 3 buffers, buffer 2 is followed by buffer 0.
      const std::size_t next =
          (static_cast<std::size_t>(current_ - buffers_.memory.get()) / kStride + 1) % buffers_.count;
      current_ = buffers_.memory.get() + next * kStride;
    }
  }
}

}  // namespace zeltra
