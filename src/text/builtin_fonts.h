// The fonts built into the program: a few sizes (builtin::kSizes), each a family of up to
// three bitmap fonts (builtin::kMembers) kept in the program's data (text/builtin/) and
// read there in place, so that choosing a font costs nothing at start-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "text/builtin/builtin_data.h"
#include "text/builtin/members.h"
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

namespace builtin {
// The length of kSizeWords: the sizes' digits and the bars between them.
constexpr std::size_t SizeWordsLength() {
  std::size_t length = kSizes.size() - 1;  // the bars between
  for (std::int32_t size : kSizes) {
    for (; size > 0; size /= 10) {
      ++length;
    }
  }
  return length;
}
inline constexpr std::array<char16_t, SizeWordsLength()> kSizeWords = [] {
  std::array<char16_t, SizeWordsLength()> words{};
  std::size_t end = words.size();
  for (std::size_t i = kSizes.size(); i-- > 0;) {
    for (std::int32_t size = kSizes[i]; size > 0; size /= 10) {
      words[--end] = static_cast<char16_t>(u'0' + size % 10);
    }
    if (i > 0) {
      words[--end] = u'|';
    }
  }
  return words;
}();
}  // namespace builtin

// The sizes as a parameter's words list them, "8|12|16|20|24" (for the usage screen).
inline constexpr std::u16string_view kBuiltinFontSizeWords{builtin::kSizeWords.data(), builtin::kSizeWords.size()};

// The built-in family of `size` dots a line (members as TFontFamily draws them), or
// nothing for a size that is not built in.
[[nodiscard]] const TFontFamily* BuiltinFont(std::int32_t size);

// The member fonts of all the families, in the order of builtin::kMembers.
inline constexpr std::size_t kBuiltinMemberCount = builtin::kMembers.size();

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
