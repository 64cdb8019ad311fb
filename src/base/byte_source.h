// Where input bytes come from: a file (the platform layer's input file) or memory.
// It sits at the bottom so that both the platform layer and the readers above it can
// name it without knowing each other.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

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
  // All the bytes still to be read, where the source holds them in memory already
  // (memory, a mapped file): a reader then takes them in place instead of copying.
  // Empty where the source cannot, or has nothing left.
  [[nodiscard]] virtual std::span<const std::uint8_t> InPlace() const { return {}; }
  // Marks `count` bytes of InPlace() as read.
  virtual void Consume(std::size_t count) { static_cast<void>(count); }

  // True where the source is a regular file whose bytes can be read from any offset,
  // by several threads at once, through ReadAt() (whether Read() may be used beside it
  // is the source's to say).
  [[nodiscard]] virtual bool ReadsAt() const { return false; }
  // Fills the buffer from `offset` on as far as it can; fewer bytes than asked only at
  // the end. Raises what Read() would. Asked only where ReadsAt().
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer);

  // Bytes before every lent piece that the reader may overwrite, so that it can put the
  // end of one piece before the next without copying the piece.
  static constexpr std::size_t kLendHeadroom = 16;
  // True where the source fills pieces of its own (a file read ahead by another thread)
  // and lends them instead of copying them out through Read().
  [[nodiscard]] virtual bool LendsPieces() const { return false; }
  // The next piece where LendsPieces(), with kLendHeadroom writable bytes before it; it
  // stays valid until the next call. Empty at the end. Raises what Read() would.
  virtual std::span<std::uint8_t> LendPiece() { return {}; }
};

// The bytes from `offset` to `offset + size` of a source that ReadsAt(), read in
// order, as a source of their own for one thread.
class TRangeSource final : public TByteSource {
 public:
  TRangeSource(TByteSource& source, std::uint64_t offset, std::uint64_t size)
      : source_(source), offset_(offset), size_(size) {}
  std::size_t Read(std::span<std::uint8_t> buffer) override;
  [[nodiscard]] std::optional<std::uint64_t> Size() const override { return size_; }

 private:
  TByteSource& source_;
  std::uint64_t offset_;
  std::uint64_t size_;
  std::uint64_t done_ = 0;
};

class TMemorySource final : public TByteSource {
 public:
  explicit TMemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t Read(std::span<std::uint8_t> buffer) override;
  [[nodiscard]] std::optional<std::uint64_t> Size() const override { return size_; }
  [[nodiscard]] std::span<const std::uint8_t> InPlace() const override { return bytes_; }
  void Consume(std::size_t count) override { bytes_ = bytes_.subspan(std::min(count, bytes_.size())); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t size_ = bytes_.size();
};

}  // namespace zeltra
