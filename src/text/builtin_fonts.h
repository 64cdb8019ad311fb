// The fonts built into the program: five sizes (8, 12, 16, 20 and 24 dots a line), each
// a family of up to three bitmap fonts kept in the program's data (text/builtin/) and
// read there in place, so that choosing a font costs nothing at start-up.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "text/builtin/builtin_data.h"
#include "text/font.h"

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

// Up to three fonts drawn as one: the ISO 8859-1 font draws U+0020-U+00FF, the
// JIS X 0201 font only the half-width katakana U+FF61-U+FF9F, the main font (coded in
// JIS X 0208 or ISO 10646) the rest, and the rest also where the family has no such
// member. The line's height and baseline are the main font's.
class TBuiltinFamily final : public TFont {
 public:
  constexpr TBuiltinFamily(const TFont* latin, const TFont* kana, const TFont& main)
      : latin_(latin), kana_(kana), main_(main) {}

  [[nodiscard]] std::int32_t Ascent() const override { return main_.Ascent(); }
  [[nodiscard]] std::int32_t Descent() const override { return main_.Descent(); }
  [[nodiscard]] std::optional<TGlyph> Find(char32_t codePoint) const override {
    return MemberOf(codePoint).Find(codePoint);
  }

  // The member that draws `codePoint`, whether or not it has a glyph for it.
  [[nodiscard]] const TFont& MemberOf(char32_t codePoint) const;
  [[nodiscard]] const TFont* Latin() const { return latin_; }
  [[nodiscard]] const TFont* Kana() const { return kana_; }
  [[nodiscard]] const TFont& Main() const { return main_; }

 private:
  const TFont* latin_;
  const TFont* kana_;
  const TFont& main_;
};

// The sizes of the built-in fonts, smallest first.
[[nodiscard]] std::span<const std::int32_t> BuiltinFontSizes();

// The built-in family of `size` dots a line, or nothing for a size that is not built in.
[[nodiscard]] const TBuiltinFamily* BuiltinFont(std::int32_t size);

}  // namespace zeltra::text
