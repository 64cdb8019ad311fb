// The one way the bitmap input reads its file: a buffered, bounds-checked reader.
// Every read says how much it got; nothing reads past what the source holds or past
// the limit set on it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>

#include "base/byte_source.h"

namespace zeltra {

class TByteReader {
 public:
  // Big enough that a large picture costs few system calls, small enough to stay in cache.
  static constexpr std::size_t kBufferSize = 256 * 1024;

  // The reader's ways of reading, one for each kind of source.
  enum TReadMode : std::uint8_t {
    rmBuffered,  // read into the reader's buffer
    rmInPlace,   // memory, read where it lies
    rmLent,      // the pieces the source lends
  };

  // Reads the source through its buffer of `bufferBytes` (at least 16): smaller for a
  // reader of only a file's headers.
  explicit TByteReader(TByteSource& source, std::size_t bufferBytes = kBufferSize);
  // Reads the memory where it lies.
  explicit TByteReader(TMemorySource& source);
  // Reads the pieces the source lends where they lie.
  explicit TByteReader(TPieceSource& source);

  // Reads as many bytes as are there, up to the size of `out`; returns how many.
  std::size_t ReadUpTo(std::span<std::uint8_t> out);
  // Reads exactly `out.size()` bytes or raises EReadError.
  void ReadExact(std::span<std::uint8_t> out);
  // Passes over up to `count` bytes; returns how many were there.
  std::uint64_t SkipUpTo(std::uint64_t count);
  // Passes over exactly `count` bytes or raises EReadError.
  void SkipExact(std::uint64_t count);

  // Up to `count` bytes, handed over where they lie in the buffer instead of copied,
  // and taken at once; they stay valid until the next call on the reader. The piece is
  // a whole number of `unit`s (at most 4 bytes), and at least one unit while `count`
  // and the data allow one; less than a unit only where the data end inside it.
  std::span<const std::uint8_t> Borrow(std::size_t count, std::size_t unit);

  // Up to `out.size()` next bytes (at most kMaxPeek), copied without being taken: what
  // a reader is chosen by. Returns those that are there.
  static constexpr std::size_t kMaxPeek = TPieceSource::kLendHeadroom;  // what a lent piece can keep
  std::span<const std::uint8_t> Peek(std::span<std::uint8_t> out);

  // The next byte, if there is one.
  bool ReadByte(std::uint8_t& out) {
    if (pos_ == end_ && !Refill()) {
      return false;
    }
    out = data_[pos_++];
    return true;
  }

  // From here on, at most `count` more bytes are delivered.
  void SetLimit(std::uint64_t count);

  // How many bytes the source holds in all, where it can tell (a regular file, memory).
  [[nodiscard]] std::optional<std::uint64_t> SourceSize() const { return sourceSize_; }
  [[nodiscard]] TReadMode Mode() const { return mode_; }
  // The source's offset of the next byte to be read.
  [[nodiscard]] std::uint64_t Position() const { return taken_ - cut_ - (end_ - pos_); }
  // How many more bytes the limit lets through, the source's end aside.
  [[nodiscard]] std::uint64_t Allowance() const;

 private:
  // Moves the bytes not yet taken to the front and fills the buffer behind them;
  // false when no new byte came.
  bool Refill();
  bool RefillLent();

  TReadMode mode_;
  TByteSource* stream_ = nullptr;   // where rmBuffered
  TPieceSource* lender_ = nullptr;  // where rmLent
  std::optional<std::uint64_t> sourceSize_;
  // Left uninitialised: a small file touches only the pages it fills. Not made for a
  // source whose bytes are in memory already.
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t bufferBytes_ = 0;
  // The bytes being read: the buffer, the memory, or the source's own piece where it
  // lends them; pos_ and end_ count from here.
  const std::uint8_t* data_ = nullptr;
  // Reading lent pieces: the bytes not yet taken of one piece go into the headroom
  // before the next, or here at the end.
  std::array<std::uint8_t, TPieceSource::kLendHeadroom> tail_{};
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool sourceEnded_ = false;
  // Bytes that may still be taken from the source (beyond what is buffered).
  std::uint64_t sourceAllowance_ = std::numeric_limits<std::uint64_t>::max();
  // Bytes taken from the source so far, and those of them that a limit cut off the end
  // of the buffer: what Position() counts from.
  std::uint64_t taken_ = 0;
  std::uint64_t cut_ = 0;
};

// Little-endian fields of a block already read whole; the offsets are constants of the
// format, checked against the block's size.
class TFieldReader {
 public:
  explicit TFieldReader(std::span<const std::uint8_t> block) : block_(block) {}
  [[nodiscard]] std::uint16_t U16(std::size_t offset) const;
  [[nodiscard]] std::uint32_t U32(std::size_t offset) const;
  [[nodiscard]] std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }

 private:
  std::span<const std::uint8_t> block_;
};

}  // namespace zeltra
