// The facts of the display data text that the encoder writes and the reader checks:
// values "0xNN" with two upper-case hexadecimal digits, joined by commas, three for
// every group of eight rows (red, green, blue), and every line ending with CR LF.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace zeltra {

inline constexpr std::string_view kValuePrefix = "0x";
inline constexpr std::string_view kHexDigits = "0123456789ABCDEF";
// The value of an upper-case hexadecimal digit; 0xF0 for any other byte, so that one
// test of the high bits after OR-ing finds a bad digit among many.
inline constexpr std::array<std::uint8_t, 256> kDigitValues = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(0xF0);
  for (std::size_t d = 0; d < kHexDigits.size(); ++d) {
    values[static_cast<std::uint8_t>(kHexDigits[d])] = static_cast<std::uint8_t>(d);
  }
  return values;
}();
// "0xNN": the text of one value.
inline constexpr std::size_t kValueTextBytes = kValuePrefix.size() + 2;
// Between the values of a line.
inline constexpr char kValueDelimiter = ',';
inline constexpr std::string_view kLineEnd = "\r\n";
// A value with the comma or the CR after it: what every value of a line takes.
inline constexpr std::size_t kValueBytes = kValueTextBytes + 1;
// A group's red, green and blue.
inline constexpr std::size_t kValuesPerGroup = 3;
inline constexpr std::size_t kGroupBytes = kValuesPerGroup * kValueBytes;

// The text of a value.
[[nodiscard]] constexpr std::array<char, kValueTextBytes> ValueText(std::uint8_t value) {
  return {kValuePrefix[0], kValuePrefix[1], kHexDigits[value >> 4U], kHexDigits[value & 0xFU]};
}

// The bytes of a line of `groups` groups, its line end included; nothing when that
// many do not fit in 64 bits. The last value has the line end instead of a comma.
[[nodiscard]] constexpr std::optional<std::uint64_t> LineBytes(std::uint64_t groups) {
  if (groups == 0) {
    return kLineEnd.size();
  }
  if (groups > (std::numeric_limits<std::uint64_t>::max() - kLineEnd.size()) / kGroupBytes) {
    return std::nullopt;
  }
  return groups * kGroupBytes - 1 + kLineEnd.size();
}

}  // namespace zeltra
