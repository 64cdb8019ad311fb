#include "text/layout_measure.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "text/line_break.h"

namespace zeltra::text {
namespace {

// A glyph whose bitmap does not hold its box is drawn without ink, so that a broken font
// cannot lead the drawing out of its rows.
TGlyph Checked(TGlyph glyph) {
  const bool holds = glyph.width >= 0 && glyph.height >= 0 &&
                     static_cast<std::uint64_t>(glyph.rows.size()) >=
                         static_cast<std::uint64_t>(glyph.height) * static_cast<std::uint64_t>(glyph.RowBytes());
  if (!holds) {
    glyph.width = 0;
    glyph.height = 0;
    glyph.rows = {};
  }
  return glyph;
}

std::int32_t AdvanceOf(const TFont& font, char32_t codePoint) {
  const std::optional<TGlyph> glyph = font.Find(codePoint);
  return glyph && glyph->advance > 0 ? glyph->advance : 0;
}

}  // namespace

TFlatText Flatten(const TMarkedText& text) {
  TFlatText flat;
  std::size_t count = 0;
  for (const TStyledLine& line : text.lines) {
    count += line.size();
  }
  flat.chars.reserve(count);
  flat.lineStarts.reserve(text.lines.size() + 1);
  for (const TStyledLine& line : text.lines) {
    flat.lineStarts.push_back(flat.chars.size());
    flat.chars.insert(flat.chars.end(), line.begin(), line.end());
  }
  flat.lineStarts.push_back(flat.chars.size());
  flat.pictures = text.pictures;
  if (flat.lineStarts.size() == 1) {
    flat.lineStarts.push_back(0);  // no line at all is one empty line
  }
  return flat;
}

TFontGlyphs Resolve(const TFlatText& text, const TFont& font) {
  TFontGlyphs resolved;
  resolved.ascent = font.Ascent();
  resolved.lineHeight = static_cast<std::int64_t>(font.Ascent()) + font.Descent();
  const std::int64_t boxHeight = std::max<std::int64_t>(resolved.lineHeight, 1);
  const TFont& boxFont = font.BoxFont();
  resolved.boxDot = std::max<std::int64_t>(boxFont.BoxDot(), 1);
  // Half the line, rounded up in the box's own dots: a scaled font's box is its unscaled
  // box with bigger dots.
  const std::int64_t halfLine = (boxHeight / resolved.boxDot + 1) / 2 * resolved.boxDot;
  std::optional<std::int32_t> fullWidth;
  std::optional<std::int32_t> halfWidth;
  // The box cells' advances, asked of the box's font only where a character is missing.
  const auto boxAdvance = [&](char32_t codePoint) -> std::int32_t {
    if (IsFullWidth(codePoint)) {
      if (!fullWidth) {
        const std::int32_t own = AdvanceOf(boxFont, 0x3000);
        fullWidth = own > 0 ? own : static_cast<std::int32_t>(std::min<std::int64_t>(boxHeight, kMaxTextPictureDots));
      }
      return *fullWidth;
    }
    if (!halfWidth) {
      std::int32_t own = AdvanceOf(boxFont, U'0');
      if (own == 0) own = AdvanceOf(boxFont, U' ');
      halfWidth = own > 0 ? own
                          : static_cast<std::int32_t>(
                                std::min<std::int64_t>(std::max<std::int64_t>(halfLine, 1), kMaxTextPictureDots));
    }
    return *halfWidth;
  };

  std::unordered_map<char32_t, std::uint32_t> indexOf;
  resolved.glyphOf.reserve(text.chars.size());
  resolved.advanceSums.reserve(text.chars.size() + 1);
  resolved.advanceSums.push_back(0);
  for (const TStyledChar& c : text.chars) {
    const auto [entry, added] = indexOf.try_emplace(c.codePoint, static_cast<std::uint32_t>(resolved.glyphs.size()));
    if (added) {
      if (IsPictureCode(c.codePoint)) {
        const TMessagePicture& picture = text.pictures[PictureIndexOf(c.codePoint)];
        TGlyph place;  // inkless: the picture is drawn by the painter's Picture
        place.advance = picture.dots ? picture.dots->width : 0;
        resolved.glyphs.push_back(place);
        resolved.boxed.push_back(false);
      } else if (const std::optional<TGlyph> glyph = font.Find(c.codePoint)) {
        resolved.glyphs.push_back(Checked(*glyph));
        resolved.boxed.push_back(false);
      } else {
        TGlyph box;
        box.advance = boxAdvance(c.codePoint);
        resolved.glyphs.push_back(box);
        resolved.boxed.push_back(true);
        resolved.missing.push_back(c.codePoint);
      }
    }
    resolved.glyphOf.push_back(entry->second);
    // 64 bits: 32-bit advances summed over fewer than 2^32 characters cannot overflow.
    resolved.advanceSums.push_back(resolved.advanceSums.back() + resolved.glyphs[entry->second].advance);
  }
  return resolved;
}

TMeasure TMeasurer::Measure() const {
  TMeasure measure;
  const bool wrap = options_.wrap && options_.width > 0;
  for (std::size_t line = 0; line + 1 < text_.lineStarts.size(); ++line) {
    if (wrap) {
      WrapLine(text_.lineStarts[line], text_.lineStarts[line + 1], measure);
    } else {
      measure.rows.push_back({text_.lineStarts[line], text_.lineStarts[line + 1]});
    }
  }
  measure.widest = std::numeric_limits<std::int64_t>::min();
  for (const TRow& row : measure.rows) {
    measure.widest = std::max(measure.widest, Width(row.begin, row.end));
  }
  const auto count = static_cast<std::int64_t>(measure.rows.size());
  measure.height = count * glyphs_.lineHeight + static_cast<std::int64_t>(options_.leading) * (count - 1);
  return measure;
}

// Greedy: each row takes as much as fits and ends at the last break before the first
// character that does not. Every character is looked at at most twice: what a row
// scanned past its break lies, without a break, at the start of the next row.
void TMeasurer::WrapLine(std::size_t begin, std::size_t end, TMeasure& measure) const {
  const std::int64_t limit = options_.width;
  if (begin == end) {
    measure.rows.push_back({begin, end});
    return;
  }
  std::size_t pos = begin;
  while (pos < end) {
    std::optional<TRow> lastBreak;  // the row's end there, and where the next row starts
    std::size_t k = pos;
    bool overflow = false;
    while (k < end) {
      if (Space(k)) {
        std::size_t run = k;
        while (run < end && Space(run)) {
          ++run;
        }
        if (k > pos) {
          lastBreak = TRow{k, run};
        }
        if (Width(pos, run) <= limit) {
          k = run;
          continue;
        }
        overflow = true;
        break;
      }
      if (k > pos && !Space(k - 1) && BreaksBetween(At(k - 1), At(k))) {
        lastBreak = TRow{k, k};
      }
      if (Width(pos, k + 1) <= limit) {
        ++k;
        continue;
      }
      overflow = true;
      break;
    }
    if (!overflow) {
      measure.rows.push_back({pos, end});
      return;
    }
    if (lastBreak) {
      measure.rows.push_back({pos, lastBreak->begin});
      pos = lastBreak->end;  // past the spaces at the break; at `end`, nothing follows
      continue;
    }
    // A word that no row holds: on a row of its own, and named if it is the first.
    std::size_t wordEnd = pos + 1;
    if (Space(pos)) {
      while (wordEnd < end && Space(wordEnd)) ++wordEnd;
    } else {
      while (wordEnd < end && !Space(wordEnd) && !BreaksBetween(At(wordEnd - 1), At(wordEnd))) ++wordEnd;
    }
    if (!measure.tooWideWord) {
      measure.tooWideWord = TRow{pos, wordEnd};
    }
    measure.rows.push_back({pos, wordEnd});
    pos = wordEnd;
    while (pos < end && Space(pos)) ++pos;
  }
}

}  // namespace zeltra::text
