// The user's own fonts of one size: up to three files that draw a message together,
// each the range of code points its character set is for.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "text/bitmap_font.h"
#include "text/font.h"

namespace zeltra::text {

// A font file's bytes read as what they are: PCF, PCF packed by gzip (not in the page's
// build, where the browser unpacks it first), or else BDF.
[[nodiscard]] std::unique_ptr<TBitmapFont> ReadFontFile(std::span<const std::uint8_t> bytes);

// The fonts of one size. The ISO 8859-1 font draws U+0020-U+00FF (so ¢ £ ¬ are its,
// and ￠ ￡ ￢ the JIS font's), the JIS X 0201 font only the half-width katakana
// U+FF61-U+FF9F, the JIS X 0208 (or ISO 10646) font all the rest; a code point whose
// font is not in the family, or lacks it, has no glyph. The line's ascent and descent
// are the JIS X 0208 (or ISO 10646) font's, and the others must have the same.
class TFontFamily final : public TFont {
 public:
  // One to three fonts, at most one of each kind; raises EFontError for a second one of
  // a kind, or for a font whose line differs from the family's.
  explicit TFontFamily(std::vector<std::unique_ptr<TBitmapFont>> fonts);

  [[nodiscard]] std::int32_t Ascent() const override { return line_->Ascent(); }
  [[nodiscard]] std::int32_t Descent() const override { return line_->Descent(); }
  [[nodiscard]] std::optional<TGlyph> Find(char32_t codePoint) const override;

 private:
  std::unique_ptr<TBitmapFont> main_;
  std::unique_ptr<TBitmapFont> latin_;
  std::unique_ptr<TBitmapFont> kana_;
  const TBitmapFont* line_ = nullptr;
};

}  // namespace zeltra::text
