// Fonts made of other fonts: a chain, whose characters come from the first member that
// has them (font= and then fallback=), and a font drawn with bigger dots (scale=).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "text/font.h"

namespace zeltra::text {

// The largest scale: a 24-dot font at 4 is 96 rows, four times the sign's height.
inline constexpr std::int32_t kMaxFontScale = 4;

// Members kept elsewhere, which must outlive the chain. A character is the first
// member's that has it. The line is the same for every message: its ascent the largest
// ascent of all the members, its descent the largest descent, whether or not the
// message uses them, so that a character drawn by a later member never moves the
// baseline of the others (nor the picture's lines, as the message is typed).
class TFontChain final : public TFont {
 public:
  // At least one member.
  explicit TFontChain(std::vector<const TFont*> members);

  [[nodiscard]] std::int32_t Ascent() const override { return ascent_; }
  [[nodiscard]] std::int32_t Descent() const override { return descent_; }
  [[nodiscard]] std::optional<TGlyph> Find(char32_t codePoint) const override;
  // A missing character is none of the members', so it takes the first one's box.
  [[nodiscard]] const TFont& BoxFont() const override { return members_.front()->BoxFont(); }

 private:
  std::vector<const TFont*> members_;
  std::int32_t ascent_ = 0;
  std::int32_t descent_ = 0;
};

// `font`, which must outlive it, with every dot drawn as scale x scale dots and every
// metric (ascent, descent, the glyphs' boxes, offsets and advances) times the scale.
// Each character is scaled once, when first found; its rows stay valid as long as this
// font. Not for use by two threads at once (the scaled glyphs are kept as they are found).
class TScaledFont final : public TFont {
 public:
  // 1 to kMaxFontScale.
  TScaledFont(const TFont& font, std::int32_t scale);

  [[nodiscard]] std::int32_t Ascent() const override { return Times(font_.Ascent()); }
  [[nodiscard]] std::int32_t Descent() const override { return Times(font_.Descent()); }
  [[nodiscard]] std::optional<TGlyph> Find(char32_t codePoint) const override;
  [[nodiscard]] std::int32_t BoxDot() const override { return scale_; }

 private:
  struct TScaled {
    std::optional<TGlyph> glyph;
    std::vector<std::uint8_t> rows;
  };
  [[nodiscard]] std::int32_t Times(std::int32_t value) const;
  [[nodiscard]] TScaled Scale(const TGlyph& glyph) const;

  const TFont& font_;
  std::int32_t scale_;
  // Nodes stay put as the map grows: the glyphs' rows point into them.
  mutable std::unordered_map<char32_t, TScaled> scaled_;
};

}  // namespace zeltra::text
