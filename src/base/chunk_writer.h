// Bytes collected and handed on in large pieces, so that a writer of many small
// pieces (pixels, padding) costs the file few system calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace zeltra {

using TByteSink = std::function<void(std::span<const std::uint8_t>)>;

class TChunkWriter {
 public:
  // Big enough that a large picture costs few system calls, small enough to stay in cache.
  static constexpr std::size_t kCapacity = 256 * 1024;

  explicit TChunkWriter(const TByteSink& sink);

  // Room for `count` bytes (at most kCapacity) at the end, handing on what is held
  // first when there is not enough; the bytes count once Commit() says so.
  std::uint8_t* Reserve(std::size_t count);
  void Commit(std::size_t count) { used_ += count; }
  // Any number of bytes.
  void Append(std::span<const std::uint8_t> bytes);
  // Hands on what is held. Not done on destruction: a failing sink must be able to raise.
  void Flush();

 private:
  const TByteSink& sink_;
  std::unique_ptr<std::uint8_t[]> buffer_;  // left uninitialised: only what is written is touched
  std::size_t used_ = 0;
};

}  // namespace zeltra
