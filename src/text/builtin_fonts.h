// The fonts built into the program: five sizes (8, 12, 16, 20 and 24 dots a line), each
// a family of up to three bitmap fonts kept in the program's data (text/builtin/) and
// read there in place, so that choosing a font costs nothing at start-up.
#pragma once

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

}  // namespace zeltra::text
