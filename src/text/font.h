// A bitmap font as the text layout sees it, whether built in or read from a BDF or PCF
// file: its line metrics and, for each Unicode code point it has, one glyph placed as
// BDF places it (BBX width, height and offsets from the origin on the baseline, DWIDTH).
// Glyphs are looked up where the font keeps them, so that opening a font costs nothing
// per glyph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zeltra::text {

struct TGlyph {
  // The ink's box: `width` x `height` dots, its lower left corner `xOffset` dots right
  // of the pen and `yOffset` dots above the baseline (either may be negative).
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t xOffset = 0;
  std::int32_t yOffset = 0;
  // How far the pen moves after this glyph (DWIDTH's x).
  std::int32_t advance = 0;
  // `height` rows from the top, each (width + 7) / 8 bytes, the leftmost dot in the
  // most significant bit of its first byte, as BDF writes them. Bits past `width` are 0.
  std::span<const std::uint8_t> rows;

  // The bytes of a row of a box `width` dots wide (not negative), and the bits of its
  // last byte that lie within the width, which are all that may be ink.
  [[nodiscard]] static constexpr std::size_t RowBytesOf(std::int32_t width) {
    return (static_cast<std::size_t>(width) + 7) / 8;
  }
  [[nodiscard]] static constexpr std::uint8_t LastByteMaskOf(std::int32_t width) {
    return static_cast<std::uint8_t>(0xFFU << ((8U - static_cast<unsigned>(width) % 8U) % 8U));
  }
  [[nodiscard]] std::size_t RowBytes() const { return RowBytesOf(width); }
  // Whether the dot at column `x`, row `y` (0 at the top) of the box is ink.
  [[nodiscard]] bool Ink(std::int32_t x, std::int32_t y) const {
    const std::size_t byte = static_cast<std::size_t>(y) * RowBytes() + static_cast<std::size_t>(x) / 8;
    return ((static_cast<unsigned>(rows[byte]) >> (7U - static_cast<unsigned>(x) % 8U)) & 1U) != 0;
  }
};

class TFont {
 public:
  TFont() = default;
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;
  virtual ~TFont() = default;

  // Dots above and below the baseline of a line (FONT_ASCENT, FONT_DESCENT); a line is
  // Ascent() + Descent() dots high.
  [[nodiscard]] virtual std::int32_t Ascent() const = 0;
  [[nodiscard]] virtual std::int32_t Descent() const = 0;
  // The glyph of `codePoint`, or nothing where the font has none. The glyph's rows stay
  // valid as long as the font.
  [[nodiscard]] virtual std::optional<TGlyph> Find(char32_t codePoint) const = 0;
  // The font whose advances size the box that stands in for a missing character: a
  // chain's first font (font_chain.h), any other font itself.
  [[nodiscard]] virtual const TFont& BoxFont() const { return *this; }
  // The picture's dots that each dot of that box takes on a side: a scaled font's scale
  // (font_chain.h), so that the box grows as its glyphs do; 1 for any other font.
  [[nodiscard]] virtual std::int32_t BoxDot() const { return 1; }
};

}  // namespace zeltra::text
