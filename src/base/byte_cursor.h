// A bounds-checked reader of bytes held in memory, for the binary forms read whole (PCF
// fonts, the page's bundle of the built-in fonts): every read checks the bytes it takes
// itself, so that no caller tests the length and then reads; a read past the end calls
// the owner's `cutShort`, which raises the owner's own error. Numbers of more than one
// byte are read in the cursor's byte order, which the owner may change as it reads (a
// PCF table states its own in its first word).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>

#include "base/assert.h"

namespace zeltra {

enum TByteOrder : std::uint8_t {
  boLsbFirst,  // little endian: the least significant byte first
  boMsbFirst,  // big endian
};

class TByteCursor {
 public:
  // Raises the owner's error for bytes that end too soon; it never returns.
  using TCutShort = std::function<void()>;

  TByteCursor(std::span<const std::uint8_t> bytes, TByteOrder order, TCutShort cutShort)
      : bytes_(bytes), order_(order), cutShort_(std::move(cutShort)) {}

  void SetOrder(TByteOrder order) { order_ = order; }
  [[nodiscard]] TByteOrder Order() const { return order_; }
  [[nodiscard]] std::size_t Position() const { return pos_; }
  [[nodiscard]] std::size_t Remaining() const { return bytes_.size() - pos_; }

  // The next `count` bytes, which must be there.
  std::span<const std::uint8_t> Take(std::size_t count) {
    if (count > Remaining()) {
      cutShort_();
      AssertionFailed(__FILE__, __LINE__, "cutShort raises");
    }
    const std::span<const std::uint8_t> piece = bytes_.subspan(pos_, count);
    pos_ += count;
    return piece;
  }
  void Skip(std::size_t count) { static_cast<void>(Take(count)); }

  std::uint8_t U8() { return Take(1)[0]; }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Number(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Number(4)); }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

 private:
  // `count` bytes (at most 8) as one number in the cursor's order.
  std::uint64_t Number(std::size_t count) {
    const std::span<const std::uint8_t> bytes = Take(count);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t byte = bytes[order_ == boMsbFirst ? i : count - 1 - i];
      value = (value << 8U) | byte;
    }
    return value;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  TByteOrder order_;
  TCutShort cutShort_;
};

}  // namespace zeltra
