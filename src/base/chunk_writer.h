// Bytes collected and handed on in large pieces, so that a writer of many small
// pieces (pixels, padding) costs the file few system calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "base/assert.h"

namespace zeltra {

using TByteSink = std::function<void(std::span<const std::uint8_t>)>;

// The buffers of a TChunkWriter: how many, and where, if not its own.
struct TChunkBuffers {
  std::size_t count = 1;
  std::shared_ptr<std::uint8_t[]> memory;
};

class TChunkWriter {
 public:
  // Big enough that a large picture costs few system calls, small enough to stay in cache.
  static constexpr std::size_t kCapacity = 256 * 1024;
  // Bytes a writer may store beyond the room it reserved, so that it can copy pieces
  // of a fixed size (a word, a value's text) and count only what it keeps of them.
  static constexpr std::size_t kSlack = 8;

  // The writer keeps its own copy of the sink, so that a temporary one cannot be left
  // dangling; what the sink refers to must outlive the writer.
  //
  // With more than one buffer the writer fills the next while the sink may still hold
  // the pieces it was handed (a file written by another thread): a piece's bytes stay
  // unchanged until the sink has returned from count - 1 more calls. `memory`, when
  // given, holds count * kStride bytes and is used instead of memory of its own.
  using TBuffers = TChunkBuffers;
  static constexpr std::size_t kStride = kCapacity + kSlack;
  explicit TChunkWriter(TByteSink sink, TBuffers buffers = {});

  // Room for `count` bytes (at most kCapacity) at the end, handing on what is held
  // first when there is not enough; the bytes count once Commit() says so.
  std::uint8_t* Reserve(std::size_t count) {
    ZELTRA_ASSERT(count <= kCapacity);
    if (Room() < count) {
      Flush();
    }
    return current_ + used_;
  }
  void Commit(std::size_t count) {
    ZELTRA_ASSERT(count <= Room());
    used_ += count;
  }
  // Takes back the last `count` bytes committed, which must not have been handed on.
  void Drop(std::size_t count) {
    ZELTRA_ASSERT(count <= used_);
    used_ -= count;
  }
  // How many bytes fit before what is held is handed on.
  [[nodiscard]] std::size_t Room() const { return kCapacity - used_; }
  // Any number of bytes.
  void Append(std::span<const std::uint8_t> bytes);
  // Hands on what is held. Not done on destruction: a failing sink must be able to raise.
  void Flush();

 private:
  TByteSink sink_;
  TBuffers buffers_;       // left uninitialised: only what is written is touched
  std::uint8_t* current_;  // the buffer being filled
  std::size_t used_ = 0;
};

}  // namespace zeltra
