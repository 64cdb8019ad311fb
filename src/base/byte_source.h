// Where input bytes come from: a file (the platform layer's input file) or memory.
// It sits at the bottom so that both the platform layer and the readers above it can
// name it without knowing each other.
#pragma once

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
};

class TMemorySource final : public TByteSource {
 public:
  explicit TMemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t Read(std::span<std::uint8_t> buffer) override;
  [[nodiscard]] std::optional<std::uint64_t> Size() const override { return size_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t size_ = bytes_.size();
};

}  // namespace zeltra
