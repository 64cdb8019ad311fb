// The character sets of X11's bitmap fonts that the program draws, each code of a font
// mapped to Unicode: ISO 10646 and ISO 8859-1 as they are, JIS X 0208 and JIS X 0201 by
// text/jis.h, the rest by tables generated from Python's codecs
// (scripts/make-charset-tables.py). A font names its set by CHARSET_REGISTRY and
// CHARSET_ENCODING, or else by the last two fields of its XLFD name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zeltra::text {

enum TFontCharset : std::uint8_t {
  fcIso10646,   // the code is the code point
  fcIso8859_1,  // the code is the code point, 0x00-0xFF
  fcJisX0208,   // row and cell (0x2121-0x7E7E and the rows Windows-31J fills)
  fcJisX0201,   // ASCII and the half-width katakana
  // One byte a code, 0x00-0xFF, as the codec of the same name decodes it.
  fcIso8859_2,
  fcIso8859_3,
  fcIso8859_4,
  fcIso8859_5,
  fcIso8859_6,
  fcIso8859_7,
  fcIso8859_8,
  fcIso8859_9,
  fcIso8859_10,
  fcIso8859_11,
  fcIso8859_13,
  fcIso8859_14,
  fcIso8859_15,
  fcIso8859_16,
  fcKoi8R,
  fcKoi8U,
  fcIso646Irv,  // ASCII, 0x00-0x7F
  fcTis620,
  // Row and cell, 0x2121-0x7E7E (EUC's bytes less their high bits).
  fcJisX0212,
  fcKsc5601,
  fcGb2312,
  // The two bytes, 0xA140-0xF9FE.
  fcBig5,
};

// The character set that a font's CHARSET_REGISTRY and CHARSET_ENCODING name, compared
// without regard to case; a registry may carry its year (JISX0208.1983). None at all
// (`registry` empty) is ISO 10646. Any other raises EFontError naming it.
[[nodiscard]] TFontCharset CharsetOfRegistry(std::string_view registry, std::string_view encoding);

// The set of a font: CHARSET_REGISTRY and CHARSET_ENCODING where it has the registry,
// else the registry and encoding of its XLFD name (`fontName`, BDF's FONT or PCF's FONT
// property), else ISO 10646.
[[nodiscard]] TFontCharset CharsetOfFont(std::string_view registry, std::string_view encoding,
                                         std::string_view fontName);

// The code points that reach the glyph of code `code` in `charset`, the preferred
// first; none for a code that the set does not have.
class TCodePoints {
 public:
  // The most that one code reaches (JIS X 0208's forms).
  static constexpr std::size_t kMax = 3;
  TCodePoints() = default;
  explicit TCodePoints(std::span<const char32_t> points);

  [[nodiscard]] std::span<const char32_t> Points() const { return std::span(points_).first(count_); }

 private:
  std::array<char32_t, kMax> points_{};
  std::size_t count_ = 0;
};
[[nodiscard]] TCodePoints CodePointsOf(TFontCharset charset, std::int64_t code);

}  // namespace zeltra::text
