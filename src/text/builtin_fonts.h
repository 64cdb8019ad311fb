// The fonts built into the program: five sizes (8, 12, 16, 20 and 24 dots a line), each
// a family of up to three bitmap fonts kept in the program's data (text/builtin/) and
// read there in place, so that choosing a font costs nothing at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "text/builtin/builtin_data.h"
#include "text/font.h"
#include "text/font_family.h"

namespace zeltra::text {

// One stored font; its glyphs are found by a binary search of the stored index.
class TBuiltinFont final : public TFont {
 public:
  explicit constexpr TBuiltinFont(const builtin::TFontData& data) : data_(data) {}

  [[nodiscard]] std::int32_t Ascent() const override { return data_.ascent; }
  [[nodiscard]] std::int32_t Descent() const override { return data_.descent; }
  [[nodiscard]] std::optional<TGlyph> Find(char32_t codePoint) const override;
  // How many glyphs the font has.
  [[nodiscard]] std::size_t GlyphCount() const { return data_.indexSize / builtin::kEntryBytes; }

 private:
  const builtin::TFontData& data_;
};

// The sizes of the built-in fonts, smallest first.
[[nodiscard]] std::span<const std::int32_t> BuiltinFontSizes();

// The built-in family of `size` dots a line (members as TFontFamily draws them), or
// nothing for a size that is not built in.
[[nodiscard]] const TFontFamily* BuiltinFont(std::int32_t size);

// The member fonts of all the families, smallest size first and each family's ISO 8859-1,
// JIS X 0201 and main fonts in that order, as far as it has them.
inline constexpr std::size_t kBuiltinMemberCount = 12;

// The page keeps the fonts' data out of its module (a build with ZELTRA_PAGE_FONTS) and
// hands them over once, as one bundle: the member count, then for each member in the
// order above its ascent, descent, glyph count and rows size (4 bytes each, little
// endian), its index entries as 11 planes (byte k of every entry, for k = 0 to 10; the
// code point and the rows offset each the difference from the entry before, the offset
// modulo 2^24) and its rows, each glyph's block of them column by column (byte k of
// every row of the glyph, for k = 0 to its row bytes - 1; the blocks, each once, tile
// the rows in the order of their offsets). The fonts keep copies of their own; a
// bundle of another form raises EFontError and leaves the fonts as they were.
void RegisterBuiltinFonts(std::span<const std::uint8_t> bundle);
// Whether the page has handed the fonts over yet (every other build has them always).
[[nodiscard]] bool BuiltinFontsRegistered();
// The members' data in the order above, where they are built in: for the page's bundle.
[[nodiscard]] std::span<const builtin::TFontData* const, kBuiltinMemberCount> BuiltinFontData();

}  // namespace zeltra::text
