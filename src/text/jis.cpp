// JIS codes as Unicode: the JIS X 0208 table is generated (scripts/make-jis-tables.py)
// from the EUC-JP and Windows-31J codecs, so that it can be made again and checked.
#include "text/jis.h"

#include <cstddef>

namespace zeltra::text {

namespace {

#include "text/jis_tables.inc"

// The rows and cells of a 94 x 94 code set run from 0x21 to 0x7E.
constexpr std::uint16_t kJisFirst = 0x21;
constexpr std::uint16_t kJisCount = 94;

}  // namespace

std::span<const char32_t> UnicodeOfJisX0208(std::uint16_t code) {
  const std::uint16_t row = code >> 8;
  const std::uint16_t cell = code & 0xFFU;
  if (row < kJisFirst || row >= kJisFirst + kJisCount || cell < kJisFirst || cell >= kJisFirst + kJisCount) {
    return {};
  }
  const std::size_t index = static_cast<std::size_t>(row - kJisFirst) * kJisCount + (cell - kJisFirst);
  const std::size_t start = kJisStarts[index];
  return std::span<const char32_t>(kJisPoints).subspan(start, kJisStarts[index + 1] - start);
}

std::optional<char32_t> UnicodeOfJisX0201(std::uint8_t code) {
  // 0x20-0x7E as ASCII (both tables do so, not the yen sign and overline of the
  // standard's own roman set); 0xA1-0xDF the half-width katakana in their order.
  if (code >= 0x20 && code <= 0x7E) {
    return static_cast<char32_t>(code);
  }
  if (code >= 0xA1 && code <= 0xDF) {
    return static_cast<char32_t>(0xFF61 + (code - 0xA1));
  }
  return std::nullopt;
}

}  // namespace zeltra::text
