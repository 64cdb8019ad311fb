/*
 * Builds a bitmap font and looks its glyphs up. AddGlyph appends a glyph's box and grows the
 * shared bits_ block, handing back the new rows to fill. AddCode records a glyph's code in the
 * font's character set. Finish turns those codes into a sorted table of code points, which Find
 * searches by binary search, reaching each glyph's rows through its stored offset.
 */
#include "text/bitmap_font.h"

#include <algorithm>
#include <tuple>

#include "base/assert.h"

namespace zeltra::text {
std::optional<TGlyph> TBitmapFont::Find(char32_t codePoint) const {
  // lower_bound relies on codePoints_ being sorted by code point with no duplicates, as Finish
  // leaves it.
  const auto found =
      std::lower_bound(codePoints_.begin(), codePoints_.end(), codePoint,
                       [](const TCodePoint& entry, char32_t wanted) { return entry.codePoint < wanted; });
  if (found == codePoints_.end() || found->codePoint != codePoint) {
    return std::nullopt;
  }
  const TStoredGlyph& stored = glyphs_[found->glyph];
  TGlyph glyph;
  glyph.width = stored.box.width;
  glyph.height = stored.box.height;
  glyph.xOffset = stored.box.xOffset;
  glyph.yOffset = stored.box.yOffset;
  glyph.advance = stored.box.advance;
  // The span covers the bytes AddGlyph sized from this box.
  glyph.rows = std::span<const std::uint8_t>(bits_).subspan(stored.offset,
                                                            glyph.RowBytes() * static_cast<std::size_t>(glyph.height));
  return glyph;
}

TBitmapFontBuilder::TBitmapFontBuilder(TFontCharset charset, std::size_t glyphs, std::size_t bitmapBytes)
    : font_(new TBitmapFont) {
  font_->charset_ = charset;
  font_->glyphs_.reserve(std::min(glyphs, kMaxFontGlyphs));
  font_->bits_.reserve(std::min(bitmapBytes, kMaxFontFileBytes));
  codes_.reserve(std::min(glyphs, kMaxFontGlyphs));
}

std::span<std::uint8_t> TBitmapFontBuilder::AddGlyph(const TGlyphBox& box) {
  // Within kMaxGlyphDots, so that the product stays small.
  const std::size_t bytes = TGlyph::RowBytesOf(box.width) * static_cast<std::size_t>(box.height);
  const std::size_t offset = font_->bits_.size();
  font_->glyphs_.push_back({.box = box, .offset = offset});
  // resize value-initialises the new bytes, so the rows start zeroed. It may reallocate, which is
  // why an earlier returned span lasts only until the next call.
  font_->bits_.resize(offset + bytes);
  return std::span<std::uint8_t>(font_->bits_).subspan(offset, bytes);
}

void TBitmapFontBuilder::AddCode(std::size_t glyph, std::int64_t code) {
  ZELTRA_ASSERT(glyph < font_->glyphs_.size());
  codes_.push_back({code, static_cast<std::uint32_t>(glyph)});
}

std::unique_ptr<TBitmapFont> TBitmapFontBuilder::Finish(std::int32_t ascent, std::int32_t descent) {
  struct TCandidate {
    char32_t codePoint;
    std::int64_t code;
    std::uint32_t glyph;
  };
  std::vector<TCandidate> candidates;
  candidates.reserve(codes_.size());
  for (const TCode& entry : codes_) {
    const TCodePoints points = CodePointsOf(font_->charset_, entry.code);
    for (const char32_t codePoint : points.Points()) {
      candidates.push_back({codePoint, entry.code, entry.glyph});
    }
  }
  // Ties on code point fall to the lower code. For example, if codes 5 and 3 both give U+00A5,
  // code 3 sorts first. The stable sort keeps the order added for equal codes, so the earlier
  // glyph wins.
  std::stable_sort(candidates.begin(), candidates.end(), [](const TCandidate& a, const TCandidate& b) {
    return std::tie(a.codePoint, a.code) < std::tie(b.codePoint, b.code);
  });
  std::vector<TBitmapFont::TCodePoint>& codePoints = font_->codePoints_;
  codePoints.reserve(candidates.size());
  for (const TCandidate& candidate : candidates) {
    // Only the first entry of each code point's run is kept.
    if (codePoints.empty() || codePoints.back().codePoint != candidate.codePoint) {
      codePoints.push_back({candidate.codePoint, candidate.glyph});
    }
  }
  font_->ascent_ = ascent;
  font_->descent_ = descent;
  return std::move(font_);
}

}  // namespace zeltra::text
