// Fonts of one size drawn as one family, whether built in or the user's own files: the
// ISO 8859-1 font draws U+0020-U+00FF (so ¢ £ ¬ are its, and ￠ ￡ ￢ the JIS font's),
// the JIS X 0201 font only the half-width katakana U+FF61-U+FF9F, the font of any other
// set (JIS X 0208, ISO 10646, ...) all the rest, and the rest also where the family has
// no member of that kind. A code point whose member is missing or lacks it has no glyph.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "text/bitmap_font.h"
#include "text/font.h"
#include "text/font_file.h"  // the readers of the files that TFontFiles gathers

namespace zeltra::text {

// The code points that a family's ISO 8859-1 and JIS X 0201 members draw.
inline constexpr char32_t kFirstLatin = 0x20;
inline constexpr char32_t kLastLatin = 0xFF;
inline constexpr char32_t kFirstKana = 0xFF61;
inline constexpr char32_t kLastKana = 0xFF9F;

// The family over fonts kept elsewhere, which must outlive it. The line's height and
// baseline are the main font's, else the ISO 8859-1 one's, else the JIS X 0201 one's.
class TFontFamily final : public TFont {
 public:
  // Any member may be missing, not all three.
  constexpr TFontFamily(const TFont* latin, const TFont* kana, const TFont* main)
      : latin_(latin), kana_(kana), main_(main), line_(main != nullptr ? main : (latin != nullptr ? latin : kana)) {}

  [[nodiscard]] std::int32_t Ascent() const override { return line_->Ascent(); }
  [[nodiscard]] std::int32_t Descent() const override { return line_->Descent(); }
  [[nodiscard]] std::optional<TGlyph> Find(char32_t codePoint) const override;

  // The member that draws `codePoint`, whether or not it has a glyph for it; nothing
  // where the family has no member of that kind.
  [[nodiscard]] const TFont* MemberOf(char32_t codePoint) const;
  [[nodiscard]] const TFont* Latin() const { return latin_; }
  [[nodiscard]] const TFont* Kana() const { return kana_; }
  [[nodiscard]] const TFont* Main() const { return main_; }

 private:
  const TFont* latin_;
  const TFont* kana_;
  const TFont* main_;
  const TFont* line_;
};

// The user's font files as a family, each a member by its character set; owns them.
// One font alone is no family: it draws every code point it has.
class TFontFiles {
 public:
  // One to three fonts; of two or three, at most one of each kind: raises EFontError for
  // a second one of a kind, or for a font whose line differs from the family's.
  explicit TFontFiles(std::vector<std::unique_ptr<TFileFont>> fonts);
  TFontFiles(const TFontFiles&) = delete;
  TFontFiles& operator=(const TFontFiles&) = delete;

  [[nodiscard]] const TFontFamily& Family() const { return family_; }

 private:
  struct TMembers {
    std::unique_ptr<TFileFont> latin;
    std::unique_ptr<TFileFont> kana;
    std::unique_ptr<TFileFont> main;
  };
  static TMembers ByCharset(std::vector<std::unique_ptr<TFileFont>> fonts);

  TMembers members_;
  TFontFamily family_;
};

}  // namespace zeltra::text
