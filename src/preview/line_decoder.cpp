#include "preview/line_decoder.h"

#include <array>

#include "base/assert.h"
#include "convert/display_data_format.h"

namespace zeltra {

namespace {
// The value of an upper-case hexadecimal digit; 0xF0 for any other byte, so that one
// test of the high bits after OR-ing finds a bad digit among many.
constexpr std::array<std::uint8_t, 256> kDigitValues = [] {
  std::array<std::uint8_t, 256> digits{};
  digits.fill(0xF0);
  for (std::size_t d = 0; d < kHexDigits.size(); ++d) {
    digits[static_cast<std::uint8_t>(kHexDigits[d])] = static_cast<std::uint8_t>(d);
  }
  return digits;
}();
}  // namespace

bool DecodeLinePlain(std::span<const std::uint8_t> line, std::size_t groups, std::span<std::uint8_t> values) {
  const std::size_t count = groups * kValuesPerGroup;
  ZELTRA_ASSERT(line.size() >= count * kValueBytes + 1 && values.size() >= count);
  unsigned bad = line[count * kValueBytes] ^ static_cast<unsigned>(kLineEnd[1]);
  const std::uint8_t* p = line.data();
  for (std::size_t i = 0; i < count; ++i, p += kValueBytes) {
    const std::uint8_t high = kDigitValues[p[2]];
    const std::uint8_t low = kDigitValues[p[3]];
    const unsigned separator = static_cast<std::uint8_t>(i + 1 < count ? kValueDelimiter : kLineEnd[0]);
    bad |= (p[0] ^ static_cast<std::uint8_t>(kValuePrefix[0])) | (p[1] ^ static_cast<std::uint8_t>(kValuePrefix[1])) |
           ((high | low) & 0xF0U) | (p[kValueTextBytes] ^ separator);
    values[i] = static_cast<std::uint8_t>(high << 4U | low);
  }
  return bad == 0;
}

TLineDecoder ActiveLineDecoder() {
  const TLineDecoder fast = Kernels().checkLine;
  return fast != nullptr ? fast : DecodeLinePlain;
}

}  // namespace zeltra
