/*
 * Combines fonts in two ways for the layout. TFontChain tries its members in order and answers
 * with the first glyph found; its line is as tall as the largest ascent and descent among its
 * members. TScaledFont enlarges another font's glyphs by a whole-number scale, so each dot becomes
 * scale x scale dots. It caches each code point it has looked up in scaled_, and the returned
 * glyphs point into rows that those entries own.
 */
#include "text/font_chain.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/assert.h"

namespace zeltra::text {

TFontChain::TFontChain(std::vector<const TFont*> members) : members_(std::move(members)) {
  ZELTRA_ASSERT(!members_.empty());
  // Starting from the lowest value lets the first member's metrics replace it, so the chain ends
  // with each metric's largest.
  ascent_ = std::numeric_limits<std::int32_t>::min();
  descent_ = std::numeric_limits<std::int32_t>::min();
  for (const TFont* member : members_) {
    ZELTRA_ASSERT(member != nullptr);
    ascent_ = std::max(ascent_, member->Ascent());
    descent_ = std::max(descent_, member->Descent());
  }
}

std::optional<TGlyph> TFontChain::Find(char32_t codePoint) const {
  for (const TFont* member : members_) {
    if (std::optional<TGlyph> glyph = member->Find(codePoint)) {
      // Member order is priority: an earlier member's glyph wins even where a later one also has
      // it.
      return glyph;
    }
  }
  return std::nullopt;
}

TScaledFont::TScaledFont(const TFont& font, std::int32_t scale) : font_(font), scale_(scale) {
  ZELTRA_ASSERT(scale >= 1 && scale <= kMaxFontScale);
}

// Within 32 bits whatever a font says: a metric that large is cut, as a picture of
// that size is refused long before.
std::int32_t TScaledFont::Times(std::int32_t value) const {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{value} * scale_,
                                                            std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

TScaledFont::TScaled TScaledFont::Scale(const TGlyph& glyph) const {
  TScaled scaled;
  TGlyph& out = scaled.glyph.emplace();
  out.xOffset = Times(glyph.xOffset);
  out.yOffset = Times(glyph.yOffset);
  out.advance = Times(glyph.advance);
  // A box that its rows do not hold, or that no 32-bit side holds scaled, is drawn
  // without ink, as the layout draws such a glyph unscaled.
  const bool holds = glyph.width >= 0 && glyph.height >= 0 &&
                     glyph.width <= std::numeric_limits<std::int32_t>::max() / kMaxFontScale &&
                     glyph.height <= std::numeric_limits<std::int32_t>::max() / kMaxFontScale &&
                     static_cast<std::uint64_t>(glyph.rows.size()) >=
                         static_cast<std::uint64_t>(glyph.height) * static_cast<std::uint64_t>(glyph.RowBytes());
  if (!holds) {
    return scaled;
  }
  // holds limits width and height to max / kMaxFontScale, so these products fit in 32 bits.
  out.width = glyph.width * scale_;
  out.height = glyph.height * scale_;
  const std::size_t rowBytes = out.RowBytes();
  const auto scale = static_cast<std::size_t>(scale_);
  scaled.rows.assign(rowBytes * static_cast<std::size_t>(out.height), 0);
  for (std::int32_t y = 0; y < glyph.height; ++y) {
    // Source row y fills output row y * scale; at scale 2 and width 3, rowBytes is 1 and row 1
    // starts at byte 2.
    std::uint8_t* row = scaled.rows.data() + static_cast<std::size_t>(y) * scale * rowBytes;
    for (std::int32_t x = 0; x < glyph.width; ++x) {
      if (!glyph.Ink(x, y)) {
        continue;
      }
      for (std::size_t dot = static_cast<std::size_t>(x) * scale; dot < (static_cast<std::size_t>(x) + 1) * scale;
           ++dot) {
        // Dot x becomes dots x * scale to (x + 1) * scale - 1; at scale 2, x = 1 sets bits 0x20
        // and 0x10.
        row[dot / 8] |= static_cast<std::uint8_t>(0x80U >> (dot % 8));
      }
    }
    // The filled row is repeated into the next scale - 1 rows.
    for (std::size_t copy = 1; copy < scale; ++copy) {
      std::copy_n(row, rowBytes, row + copy * rowBytes);
    }
  }
  return scaled;
}

std::optional<TGlyph> TScaledFont::Find(char32_t codePoint) const {
  const auto found = scaled_.find(codePoint);
  if (found != scaled_.end()) {
    return found->second.glyph;
  }
  const std::optional<TGlyph> glyph = font_.Find(codePoint);
  // The entry is made even when the font has no glyph, so later lookups of that code point come
  // from the cache.
  TScaled& scaled = scaled_[codePoint];
  if (glyph) {
    scaled = Scale(*glyph);
    scaled.glyph->rows = scaled.rows;  // where they now lie
  }
  return scaled.glyph;
}

}  // namespace zeltra::text
