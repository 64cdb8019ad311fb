#include "text/layout.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/assert.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "text/line_break.h"
#include "text/utf8_text.h"

namespace zeltra::text {
namespace {

// The most characters of a word that the too-wide message quotes: enough to find it.
constexpr std::size_t kQuotedChars = 32;

// The message's characters one after another, and where each line starts in them
// (one more entry than there are lines: the end).
struct TFlatText {
  std::vector<TStyledChar> chars;
  std::vector<std::size_t> lineStarts;
};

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
  if (flat.lineStarts.size() == 1) {
    flat.lineStarts.push_back(0);  // no line at all is one empty line
  }
  return flat;
}

// The text's characters in one font: each distinct character looked up once, and every
// character of the text pointing at its glyph.
struct TFontGlyphs {
  std::int64_t ascent = 0;
  std::int64_t lineHeight = 0;
  std::vector<TGlyph> glyphs;
  std::vector<bool> boxed;                // per glyph: the font lacks the character, a box stands in
  std::vector<std::uint32_t> glyphOf;     // per character of the text
  std::vector<std::int64_t> advanceSums;  // per character and one more: the advances before it
  std::vector<char32_t> missing;          // in the order of first use
};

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

TFontGlyphs Resolve(const TFlatText& text, const TFont& font) {
  TFontGlyphs resolved;
  resolved.ascent = font.Ascent();
  resolved.lineHeight = static_cast<std::int64_t>(font.Ascent()) + font.Descent();
  const std::int64_t boxHeight = std::max<std::int64_t>(resolved.lineHeight, 1);
  std::optional<std::int32_t> fullWidth;
  std::optional<std::int32_t> halfWidth;
  // The box cells' advances, asked of the font only where a character is missing.
  const auto boxAdvance = [&](char32_t codePoint) -> std::int32_t {
    if (IsFullWidth(codePoint)) {
      if (!fullWidth) {
        const std::int32_t own = AdvanceOf(font, 0x3000);
        fullWidth = own > 0 ? own : static_cast<std::int32_t>(std::min<std::int64_t>(boxHeight, kMaxTextPictureDots));
      }
      return *fullWidth;
    }
    if (!halfWidth) {
      std::int32_t own = AdvanceOf(font, U'0');
      if (own == 0) own = AdvanceOf(font, U' ');
      halfWidth =
          own > 0 ? own : static_cast<std::int32_t>(std::min<std::int64_t>((boxHeight + 1) / 2, kMaxTextPictureDots));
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
      if (const std::optional<TGlyph> glyph = font.Find(c.codePoint)) {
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

// One line of the picture: characters [begin, end) of the text.
struct TRow {
  std::size_t begin = 0;
  std::size_t end = 0;
};

struct TMeasure {
  std::vector<TRow> rows;
  std::int64_t widest = 0;
  std::int64_t height = 0;
  // With wrap: the first word that no line holds, placed alone on its line.
  std::optional<TRow> tooWideWord;
};

class TMeasurer {
 public:
  TMeasurer(const TFlatText& text, const TFontGlyphs& glyphs, const TTextOptions& options)
      : text_(text), glyphs_(glyphs), options_(options) {}

  [[nodiscard]] std::int64_t Width(std::size_t begin, std::size_t end) const {
    if (end <= begin) {
      return 0;
    }
    return glyphs_.advanceSums[end] - glyphs_.advanceSums[begin] +
           static_cast<std::int64_t>(options_.spacing) * static_cast<std::int64_t>(end - begin - 1);
  }

  TMeasure Measure() const {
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

 private:
  [[nodiscard]] char32_t At(std::size_t i) const { return text_.chars[i].codePoint; }
  [[nodiscard]] bool Space(std::size_t i) const { return IsBreakSpace(At(i)); }

  // Greedy: each row takes as much as fits and ends at the last break before the first
  // character that does not. Every character is looked at at most twice: what a row
  // scanned past its break lies, without a break, at the start of the next row.
  void WrapLine(std::size_t begin, std::size_t end, TMeasure& measure) const {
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

  const TFlatText& text_;
  const TFontGlyphs& glyphs_;
  const TTextOptions& options_;
};

bool Fits(const TMeasure& measure, const TTextOptions& options) {
  return (options.width == 0 || measure.widest <= options.width) && measure.height <= options.height;
}

std::u16string Number(std::int64_t value) { return DecimalText(value); }

std::u16string QuotedWord(const TFlatText& text, TRow word) {
  std::u32string chars;
  for (std::size_t i = word.begin; i < word.end && chars.size() < kQuotedChars; ++i) {
    chars.push_back(text.chars[i].codePoint);
  }
  std::u16string quoted = Utf16Of(chars);
  if (word.end - word.begin > kQuotedChars) {
    quoted += u"…";
  }
  return quoted;
}

[[noreturn]] void RaiseUnfit(const TFlatText& text, const TMeasurer& measurer, const TMeasure& measure,
                             const TTextOptions& options) {
  const std::u16string width = Number(options.width);
  const std::u16string height = Number(options.height);
  if (measure.tooWideWord) {
    const TRow word = *measure.tooWideWord;
    Raise(ETextError(
        FillTemplate(messages::kTextWordTooWideTemplate,
                     {QuotedWord(text, word), Number(measurer.Width(word.begin, word.end)), width, height})));
  }
  if (options.width != 0 && measure.widest > options.width) {
    Raise(ETextError(FillTemplate(messages::kTextTooWideTemplate, {Number(measure.widest), width, height})));
  }
  Raise(ETextError(FillTemplate(messages::kTextTooTallTemplate, {Number(measure.height), height})));
}

[[noreturn]] void RaiseTooLarge(std::int64_t width, std::int64_t height) {
  Raise(ETextError(FillTemplate(messages::kTextPictureTooLargeTemplate,
                                {Number(width), Number(height), Number(kMaxTextPictureDots)})));
}

void CheckOptions(const TTextOptions& options) {
  ZELTRA_ASSERT(options.width >= 0 && options.height >= 1);
  ZELTRA_ASSERT(options.spacing >= 0 && options.spacing <= kMaxTextGap);
  ZELTRA_ASSERT(options.leading >= 0 && options.leading <= kMaxTextGap);
  if (options.width > 0 && static_cast<std::int64_t>(options.width) * options.height > kMaxTextPictureDots) {
    RaiseTooLarge(options.width, options.height);
  }
}

// Each byte of a glyph's row as the masks of its eight dots in the picture's order, the
// byte's top bit (its leftmost dot) first.
constexpr std::array<std::array<std::uint8_t, 8>, 256> kDotMasks = [] {
  std::array<std::array<std::uint8_t, 8>, 256> masks{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned dot = 0; dot < 8; ++dot) {
      masks[byte][dot] = ((byte >> (7 - dot)) & 1U) != 0 ? 0xFF : 0x00;
    }
  }
  return masks;
}();

// floor(value / 2), for a margin that may be negative.
std::int64_t HalfDown(std::int64_t value) { return value >= 0 ? value / 2 : -((1 - value) / 2); }

class TPainter {
 public:
  explicit TPainter(TTextPicture& picture) : picture_(picture) {}

  // A byte of the glyph's bits at a time: eight dots blended in one 64-bit word where
  // they all lie inside the picture, one by one at its edges.
  void Glyph(const TGlyph& glyph, std::int64_t pen, std::int64_t baseline, TSignColour colour) {
    const std::int64_t left = pen + glyph.xOffset;
    const std::int64_t top = baseline - (static_cast<std::int64_t>(glyph.yOffset) + glyph.height);
    const std::int64_t c0 = std::max<std::int64_t>(0, -left);
    const std::int64_t c1 = std::min<std::int64_t>(glyph.width, picture_.width - left);
    const std::int64_t r0 = std::max<std::int64_t>(0, -top);
    const std::int64_t r1 = std::min<std::int64_t>(glyph.height, picture_.height - top);
    if (c0 >= c1 || r0 >= r1) {
      return;
    }
    const auto rowBytes = static_cast<std::int64_t>(glyph.RowBytes());
    const std::uint64_t splat = std::uint64_t{colour} * 0x0101010101010101U;
    for (std::int64_t r = r0; r < r1; ++r) {
      std::uint8_t* row =
          picture_.dots.data() + static_cast<std::size_t>(top + r) * static_cast<std::size_t>(picture_.width);
      const std::uint8_t* bits = glyph.rows.data() + r * rowBytes;
      const std::int64_t lastByte = (c1 + 7) / 8 - 1;
      for (std::int64_t b = c0 / 8; b <= lastByte; ++b) {
        // Bits past the glyph's width are 0 in a well-made font; masked all the same.
        const std::uint8_t byte = b * 8 + 8 <= glyph.width
                                      ? bits[b]
                                      : static_cast<std::uint8_t>(bits[b] & (0xFF00U >> (glyph.width - b * 8)));
        if (byte == 0) {
          continue;
        }
        const std::int64_t x = left + b * 8;
        if (x >= 0 && x + 8 <= picture_.width) {
          std::uint64_t mask = 0;
          std::uint64_t dots = 0;
          std::memcpy(&mask, kDotMasks[byte].data(), sizeof mask);
          std::memcpy(&dots, row + x, sizeof dots);
          dots = (dots & ~mask) | (splat & mask);
          std::memcpy(row + x, &dots, sizeof dots);
          continue;
        }
        for (std::int64_t c = std::max(b * 8, c0); c < std::min(b * 8 + 8, c1); ++c) {
          if (((byte >> (7 - (c - b * 8))) & 1U) != 0) {
            row[left + c] = colour;
          }
        }
      }
    }
  }

  void Box(std::int64_t pen, std::int64_t top, std::int64_t advance, std::int64_t height, TSignColour colour) {
    const std::int64_t insetX = advance >= 3 ? 1 : 0;
    const std::int64_t insetY = height >= 3 ? 1 : 0;
    const std::int64_t x0 = pen + insetX;
    const std::int64_t x1 = pen + advance - 1 - insetX;
    const std::int64_t y0 = top + insetY;
    const std::int64_t y1 = top + height - 1 - insetY;
    if (x0 > x1 || y0 > y1) {
      return;
    }
    HorizontalLine(x0, x1, y0, colour);
    HorizontalLine(x0, x1, y1, colour);
    VerticalLine(x0, y0, y1, colour);
    VerticalLine(x1, y0, y1, colour);
  }

 private:
  void Set(std::int64_t x, std::int64_t y, TSignColour colour) {
    picture_
        .dots[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture_.width) + static_cast<std::size_t>(x)] =
        colour;
  }

  void HorizontalLine(std::int64_t x0, std::int64_t x1, std::int64_t y, TSignColour colour) {
    if (y < 0 || y >= picture_.height) return;
    for (std::int64_t x = std::max<std::int64_t>(x0, 0); x <= std::min<std::int64_t>(x1, picture_.width - 1); ++x) {
      Set(x, y, colour);
    }
  }

  void VerticalLine(std::int64_t x, std::int64_t y0, std::int64_t y1, TSignColour colour) {
    if (x < 0 || x >= picture_.width) return;
    for (std::int64_t y = std::max<std::int64_t>(y0, 0); y <= std::min<std::int64_t>(y1, picture_.height - 1); ++y) {
      Set(x, y, colour);
    }
  }

  TTextPicture& picture_;
};

TTextPicture Draw(const TFlatText& text, const TFontGlyphs& glyphs, const TMeasurer& measurer, const TMeasure& measure,
                  const TTextOptions& options) {
  const std::int64_t width = options.width != 0 ? options.width : std::max<std::int64_t>(measure.widest, 1);
  if (width > kMaxTextPictureDots / options.height) {
    RaiseTooLarge(width, options.height);
  }
  TTextPicture picture;
  picture.width = static_cast<std::int32_t>(width);
  picture.height = options.height;
  picture.dots.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(options.height), options.background);

  const std::int64_t blockSpace = options.height - measure.height;
  const std::int64_t blockTop = options.verticalAlign == tvTop      ? 0
                                : options.verticalAlign == tvMiddle ? HalfDown(blockSpace)
                                                                    : blockSpace;
  TPainter painter(picture);
  std::int64_t top = blockTop;
  for (const TRow& row : measure.rows) {
    const std::int64_t space = width - measurer.Width(row.begin, row.end);
    std::int64_t pen = options.align == taLeft ? 0 : options.align == taCentre ? HalfDown(space) : space;
    for (std::size_t i = row.begin; i < row.end; ++i) {
      const std::uint32_t index = glyphs.glyphOf[i];
      const TGlyph& glyph = glyphs.glyphs[index];
      const TSignColour colour = text.chars[i].colour;
      if (glyphs.boxed[index]) {
        painter.Box(pen, top, glyph.advance, glyphs.lineHeight, colour);
      } else {
        painter.Glyph(glyph, pen, top + glyphs.ascent, colour);
      }
      pen += static_cast<std::int64_t>(glyph.advance) + options.spacing;
    }
    top += glyphs.lineHeight + options.leading;
  }
  return picture;
}

[[noreturn]] void RaiseMissing(std::span<const char32_t> missing) {
  Raise(ETextError(FillTemplate(messages::kTextMissingTemplate, {MissingListText(missing)})));
}

TTextLayout Finish(const TFlatText& text, TFontGlyphs& glyphs, const TMeasure& measure, const TTextOptions& options,
                   std::size_t fontIndex) {
  const TMeasurer measurer(text, glyphs, options);
  TTextLayout layout;
  layout.picture = Draw(text, glyphs, measurer, measure, options);
  layout.missing = std::move(glyphs.missing);
  layout.fontIndex = fontIndex;
  return layout;
}

}  // namespace

TTextLayout LayOutText(const TMarkedText& text, const TFont& font, const TTextOptions& options) {
  CheckOptions(options);
  const TFlatText flat = Flatten(text);
  TFontGlyphs glyphs = Resolve(flat, font);
  if (!glyphs.missing.empty() && options.missing == mgError) {
    RaiseMissing(glyphs.missing);
  }
  const TMeasurer measurer(flat, glyphs, options);
  const TMeasure measure = measurer.Measure();
  if (!Fits(measure, options)) {
    RaiseUnfit(flat, measurer, measure, options);
  }
  return Finish(flat, glyphs, measure, options, 0);
}

TTextLayout LayOutTextAuto(const TMarkedText& text, std::span<const TFont* const> candidates,
                           const TTextOptions& options) {
  CheckOptions(options);
  if (candidates.empty()) {
    Raise(ETextError(std::u16string(messages::kTextNoFonts)));
  }
  const TFlatText flat = Flatten(text);
  struct TCandidate {
    std::size_t index = 0;
    TFontGlyphs glyphs;
    TMeasure measure;
  };
  std::optional<TCandidate> largestFitting;  // of every candidate
  std::optional<TMeasure> smallestComplete;  // the needs of the smallest with every character
  TMeasure smallest;                         // the needs of the smallest candidate
  for (std::size_t i = candidates.size(); i-- > 0;) {
    TFontGlyphs glyphs = Resolve(flat, *candidates[i]);
    const TMeasurer measurer(flat, glyphs, options);
    TMeasure measure = measurer.Measure();
    const bool complete = glyphs.missing.empty();
    const bool fits = Fits(measure, options);
    if (complete && fits) {
      return Finish(flat, glyphs, measure, options, i);
    }
    if (fits && !largestFitting) {
      largestFitting = TCandidate{i, std::move(glyphs), measure};
    }
    if (complete) {
      smallestComplete = measure;
    }
    if (i == 0) {
      smallest = std::move(measure);
    }
  }
  if (largestFitting && !smallestComplete) {
    if (options.missing == mgError) {
      RaiseMissing(largestFitting->glyphs.missing);
    }
    return Finish(flat, largestFitting->glyphs, largestFitting->measure, options, largestFitting->index);
  }
  const TMeasure& needs = smallestComplete ? *smallestComplete : smallest;
  const std::int64_t pictureWidth = options.width != 0 ? options.width : std::max<std::int64_t>(needs.widest, 1);
  Raise(ETextError(FillTemplate(messages::kTextNoFontFitsTemplate,
                                {Number(pictureWidth), Number(options.height),
                                 Number(std::max<std::int64_t>(needs.widest, 0)), Number(needs.height)})));
}

std::vector<std::u32string> BrokenLines(const TMarkedText& text, const TFont& font, const TTextOptions& options) {
  const TFlatText flat = Flatten(text);
  const TFontGlyphs glyphs = Resolve(flat, font);
  const TMeasure measure = TMeasurer(flat, glyphs, options).Measure();
  std::vector<std::u32string> lines;
  lines.reserve(measure.rows.size());
  for (const TRow& row : measure.rows) {
    std::u32string& line = lines.emplace_back();
    for (std::size_t i = row.begin; i < row.end; ++i) {
      line.push_back(flat.chars[i].codePoint);
    }
  }
  return lines;
}

std::u16string MissingListText(std::span<const char32_t> missing) {
  std::u16string list;
  for (const char32_t c : missing) {
    if (!list.empty()) {
      list += u", ";
    }
    list += CodePointText(c);
    list += u' ';
    list += Utf16Of(std::u32string_view(&c, 1));
  }
  return list;
}

std::u16string MissingWarning(std::span<const char32_t> missing) {
  return FillTemplate(messages::kTextMissingBoxedTemplate, {MissingListText(missing)});
}

}  // namespace zeltra::text
