// Where input bytes come from, one type for each way of taking them, so that a reader
// (convert/byte_reader.h) reads the way the type it is given says:
//   TByteSource        bytes read in order into the reader's buffer (a file, a pipe)
//   TMemorySource      bytes in memory already, read where they lie
//   TPieceSource       pieces the source fills itself and lends (a file read ahead)
//   TPositionalSource  bytes read at any offset, by several threads at once (a
//                      regular file), for readers of parts of it (TRangeSource)
// It sits at the bottom so that both the platform layer and the readers above it can
// name them without knowing each other.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace zeltra {

class TByteSource {
 public:
  TByteSource() = default;
  TByteSource(const TByteSource&) = delete;
  TByteSource& operator=(const TByteSource&) = delete;
  virtual ~TByteSource() = default;
  // Fills the buffer as far as it can; fewer bytes than asked only at the end.
  virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;
  // How many bytes there are to read from the start, where the source can tell
  // beforehand (a regular file, memory); a pipe or a device cannot.
  [[nodiscard]] virtual std::optional<std::uint64_t> Size() const { return std::nullopt; }
};

class TPositionalSource {
 public:
  TPositionalSource() = default;
  TPositionalSource(const TPositionalSource&) = delete;
  TPositionalSource& operator=(const TPositionalSource&) = delete;
  virtual ~TPositionalSource() = default;
  // Fills the buffer from `offset` on as far as it can; fewer bytes than asked only at
  // the end. May be called by several threads at once.
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) = 0;
  [[nodiscard]] virtual std::optional<std::uint64_t> Size() const = 0;
};

class TPieceSource {
 public:
  TPieceSource() = default;
  TPieceSource(const TPieceSource&) = delete;
  TPieceSource& operator=(const TPieceSource&) = delete;
  virtual ~TPieceSource() = default;
  // Bytes before every lent piece that the reader may overwrite, so that it can put the
  // end of one piece before the next without copying the piece.
  static constexpr std::size_t kLendHeadroom = 16;
  // The next piece, with kLendHeadroom writable bytes before it; it stays valid until
  // the next call. Empty at the end. Raises what reading the source raises.
  virtual std::span<std::uint8_t> LendPiece() = 0;
  [[nodiscard]] virtual std::optional<std::uint64_t> Size() const { return std::nullopt; }
};

// Memory, read in place by a reader made on it; as a TByteSource, copied out.
class TMemorySource final : public TByteSource {
 public:
  explicit TMemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t Read(std::span<std::uint8_t> buffer) override;
  [[nodiscard]] std::optional<std::uint64_t> Size() const override { return size_; }
  // All the bytes not yet read, taken at once.
  std::span<const std::uint8_t> TakeAll() { return std::exchange(bytes_, {}); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t size_ = bytes_.size();
};

// The bytes from `offset` to `offset + size` of a positional source, read in order,
// as a source of their own for one thread.
class TRangeSource final : public TByteSource {
 public:
  TRangeSource(TPositionalSource& source, std::uint64_t offset, std::uint64_t size)
      : source_(source), offset_(offset), size_(size) {}
  std::size_t Read(std::span<std::uint8_t> buffer) override;
  [[nodiscard]] std::optional<std::uint64_t> Size() const override { return size_; }

 private:
  TPositionalSource& source_;
  std::uint64_t offset_;
  std::uint64_t size_;
  std::uint64_t done_ = 0;
};

}  // namespace zeltra
