// The font that the BDF and the PCF readers build: every glyph's box and rows kept in
// one block, looked up by code point through a sorted table. The readers hand over the
// font's character set and each glyph's own code in that set; the table of code points
// is made once, at the end, so that the mapping of JIS codes lives in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "text/charsets.h"  // the character sets that the readers hand over
#include "text/font.h"

namespace zeltra::text {

// Limits of every font read, each checked before anything is allocated for it.
// Glyphs of a font: above the code points Unicode has assigned (some 150 000).
inline constexpr std::size_t kMaxFontGlyphs = 262144;
// Dots of a glyph's box side, its offsets and its advance: twice the sign's width, far
// beyond any glyph that fits a line of it.
inline constexpr std::int32_t kMaxGlyphDots = 512;
// Bytes of a font file (after gzip): five times a BDF font of all 65 536 code points of
// the Basic Multilingual Plane at 16 x 16 dots (some 12 MB).
inline constexpr std::size_t kMaxFontFileBytes = 64U * 1024U * 1024U;

// Where a glyph's ink lies and how far it moves the pen, as TGlyph has them.
struct TGlyphBox {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t xOffset = 0;
  std::int32_t yOffset = 0;
  std::int32_t advance = 0;
};

// A font read from a user's file, whatever its format: its glyphs and the character set
// of its codes, which gives it its place in a family (text/font_family.h).
class TFileFont : public TFont {
 public:
  [[nodiscard]] virtual TFontCharset Charset() const = 0;
};

class TBitmapFont final : public TFileFont {
 public:
  [[nodiscard]] std::int32_t Ascent() const override { return ascent_; }
  [[nodiscard]] std::int32_t Descent() const override { return descent_; }
  [[nodiscard]] std::optional<TGlyph> Find(char32_t codePoint) const override;
  [[nodiscard]] TFontCharset Charset() const override { return charset_; }
  // Glyphs read, reachable or not.
  [[nodiscard]] std::size_t GlyphCount() const { return glyphs_.size(); }

 private:
  friend class TBitmapFontBuilder;
  TBitmapFont() = default;

  struct TStoredGlyph {
    TGlyphBox box;
    std::size_t offset = 0;  // of its rows in bits_
  };
  struct TCodePoint {
    char32_t codePoint;
    std::uint32_t glyph;
  };

  std::int32_t ascent_ = 0;
  std::int32_t descent_ = 0;
  TFontCharset charset_ = fcIso10646;
  std::vector<TStoredGlyph> glyphs_;
  std::vector<std::uint8_t> bits_;
  std::vector<TCodePoint> codePoints_;  // sorted, one entry a code point
};

// Gathers a font's glyphs as a reader finds them.
class TBitmapFontBuilder {
 public:
  // `glyphs` and `bitmapBytes` are what the reader expects, checked already against
  // the limits and the file's size; they only save reallocations.
  TBitmapFontBuilder(TFontCharset charset, std::size_t glyphs, std::size_t bitmapBytes);

  // A glyph, within kMaxGlyphDots. Returns its rows, zeroed, for the reader to fill:
  // height x RowBytes() bytes, valid until the next call.
  std::span<std::uint8_t> AddGlyph(const TGlyphBox& box);
  // Gives glyph `glyph` (counted from 0 in the order added) code `code` of the font's
  // character set; a negative code, or one the set does not have, reaches nothing.
  void AddCode(std::size_t glyph, std::int64_t code);
  [[nodiscard]] std::size_t GlyphCount() const { return font_->glyphs_.size(); }

  // The font, its code points mapped: where two codes give one code point, the lower
  // code wins (and of two glyphs of one code, the first).
  [[nodiscard]] std::unique_ptr<TBitmapFont> Finish(std::int32_t ascent, std::int32_t descent);

 private:
  std::unique_ptr<TBitmapFont> font_;
  struct TCode {
    std::int64_t code;
    std::uint32_t glyph;
  };
  std::vector<TCode> codes_;
};

}  // namespace zeltra::text
