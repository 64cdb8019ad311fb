#include "text/layout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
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

// Draws into a band of the picture's rows, first to end - 1, held row by row from
// `first`: ink outside the band is cut as ink outside the picture is.
class TPainter {
 public:
  TPainter(std::uint8_t* dots, std::int64_t width, std::int64_t first, std::int64_t end)
      : dots_(dots), width_(width), first_(first), end_(end) {}

  // A byte of the glyph's bits at a time: eight dots blended in one 64-bit word where
  // they all lie inside the picture, one by one at its edges.
  void Glyph(const TGlyph& glyph, std::int64_t pen, std::int64_t baseline, TSignColour colour) {
    const std::int64_t left = pen + glyph.xOffset;
    const std::int64_t top = baseline - (static_cast<std::int64_t>(glyph.yOffset) + glyph.height);
    const std::int64_t c0 = std::max<std::int64_t>(0, -left);
    const std::int64_t c1 = std::min<std::int64_t>(glyph.width, width_ - left);
    const std::int64_t r0 = std::max<std::int64_t>(0, first_ - top);
    const std::int64_t r1 = std::min<std::int64_t>(glyph.height, end_ - top);
    if (c0 >= c1 || r0 >= r1) {
      return;
    }
    const auto rowBytes = static_cast<std::int64_t>(glyph.RowBytes());
    const std::uint64_t splat = std::uint64_t{colour} * 0x0101010101010101U;
    if (c0 == 0 && c1 == glyph.width && left >= 0 && left + rowBytes * 8 <= width_) {
      Inside(glyph, left, top, r0, r1, splat);
      return;
    }
    for (std::int64_t r = r0; r < r1; ++r) {
      std::uint8_t* row = Row(top + r);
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
        if (x >= 0 && x + 8 <= width_) {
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
  // The common case, a glyph whose every byte of dots lies inside the picture's width:
  // no dot needs a test of its own.
  void Inside(const TGlyph& glyph, std::int64_t left, std::int64_t top, std::int64_t r0, std::int64_t r1,
              std::uint64_t splat) {
    const auto rowBytes = static_cast<std::int64_t>(glyph.RowBytes());
    // Bits past the glyph's width are 0 in a well-made font; masked all the same.
    const auto lastMask = static_cast<std::uint8_t>(0xFF00U >> (glyph.width - (rowBytes - 1) * 8));
    for (std::int64_t r = r0; r < r1; ++r) {
      std::uint8_t* to = Row(top + r) + left;
      const std::uint8_t* bits = glyph.rows.data() + r * rowBytes;
      for (std::int64_t b = 0; b < rowBytes; ++b, to += 8) {
        const auto byte = static_cast<std::uint8_t>(bits[b] & (b + 1 == rowBytes ? lastMask : 0xFFU));
        if (byte == 0) {
          continue;
        }
        std::uint64_t mask = 0;
        std::uint64_t dots = 0;
        std::memcpy(&mask, kDotMasks[byte].data(), sizeof mask);
        std::memcpy(&dots, to, sizeof dots);
        dots = (dots & ~mask) | (splat & mask);
        std::memcpy(to, &dots, sizeof dots);
      }
    }
  }

  [[nodiscard]] std::uint8_t* Row(std::int64_t y) const {
    return dots_ + static_cast<std::size_t>(y - first_) * static_cast<std::size_t>(width_);
  }

  void HorizontalLine(std::int64_t x0, std::int64_t x1, std::int64_t y, TSignColour colour) {
    if (y < first_ || y >= end_) return;
    std::uint8_t* row = Row(y);
    for (std::int64_t x = std::max<std::int64_t>(x0, 0); x <= std::min<std::int64_t>(x1, width_ - 1); ++x) {
      row[x] = colour;
    }
  }

  void VerticalLine(std::int64_t x, std::int64_t y0, std::int64_t y1, TSignColour colour) {
    if (x < 0 || x >= width_) return;
    for (std::int64_t y = std::max<std::int64_t>(y0, first_); y <= std::min<std::int64_t>(y1, end_ - 1); ++y) {
      Row(y)[x] = colour;
    }
  }

  std::uint8_t* dots_;
  std::int64_t width_;
  std::int64_t first_;
  std::int64_t end_;
};

[[noreturn]] void RaiseMissing(std::span<const char32_t> missing) {
  Raise(ETextError(FillTemplate(messages::kTextMissingTemplate, {MissingListText(missing)})));
}

// Where a line's ink can lie, from its top: rows top + above to top + below - 1 hold
// the box of every glyph of the text and the cell of every missing character's box.
struct TInkRows {
  std::int64_t above = 0;
  std::int64_t below = 0;
};

TInkRows InkRowsOf(const TFontGlyphs& glyphs) {
  TInkRows ink{.above = 0, .below = glyphs.lineHeight};
  for (const TGlyph& glyph : glyphs.glyphs) {
    ink.above = std::min(ink.above, glyphs.ascent - (static_cast<std::int64_t>(glyph.yOffset) + glyph.height));
    ink.below = std::max(ink.below, glyphs.ascent - static_cast<std::int64_t>(glyph.yOffset));
  }
  return ink;
}

}  // namespace

struct TTextPlan::TState {
  TFlatText text;
  TFontGlyphs glyphs;
  TMeasure measure;
  TTextOptions options;
  std::size_t fontIndex = 0;
  std::int64_t width = 0;
  std::int64_t blockTop = 0;
  std::int64_t lineStep = 0;  // from one line's top to the next one's
  TInkRows ink;
};

namespace {

TTextPlan MakePlan(TFlatText text, TFontGlyphs glyphs, TMeasure measure, const TTextOptions& options,
                   std::size_t fontIndex) {
  const std::int64_t width = options.width != 0 ? options.width : std::max<std::int64_t>(measure.widest, 1);
  if (width > kMaxTextPictureDots / options.height) {
    RaiseTooLarge(width, options.height);
  }
  auto state = std::make_unique<TTextPlan::TState>();
  const std::int64_t blockSpace = options.height - measure.height;
  state->blockTop = options.verticalAlign == tvTop      ? 0
                    : options.verticalAlign == tvMiddle ? HalfDown(blockSpace)
                                                        : blockSpace;
  state->lineStep = glyphs.lineHeight + options.leading;
  state->ink = InkRowsOf(glyphs);
  state->text = std::move(text);
  state->glyphs = std::move(glyphs);
  state->measure = std::move(measure);
  state->options = options;
  state->fontIndex = fontIndex;
  state->width = width;
  return TTextPlan(std::move(state));
}

}  // namespace

TTextPlan PlanText(const TMarkedText& text, const TFont& font, const TTextOptions& options) {
  CheckOptions(options);
  TFlatText flat = Flatten(text);
  TFontGlyphs glyphs = Resolve(flat, font);
  if (!glyphs.missing.empty() && options.missing == mgError) {
    RaiseMissing(glyphs.missing);
  }
  const TMeasurer measurer(flat, glyphs, options);
  const TMeasure measure = measurer.Measure();
  if (!Fits(measure, options)) {
    RaiseUnfit(flat, measurer, measure, options);
  }
  return MakePlan(std::move(flat), std::move(glyphs), measure, options, 0);
}

TTextPlan PlanTextAuto(const TMarkedText& text, std::span<const TFont* const> candidates, const TTextOptions& options) {
  CheckOptions(options);
  if (candidates.empty()) {
    Raise(ETextError(std::u16string(messages::kTextNoFonts)));
  }
  TFlatText flat = Flatten(text);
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
      return MakePlan(std::move(flat), std::move(glyphs), std::move(measure), options, i);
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
    return MakePlan(std::move(flat), std::move(largestFitting->glyphs), std::move(largestFitting->measure), options,
                    largestFitting->index);
  }
  const TMeasure& needs = smallestComplete ? *smallestComplete : smallest;
  const std::int64_t pictureWidth = options.width != 0 ? options.width : std::max<std::int64_t>(needs.widest, 1);
  Raise(ETextError(FillTemplate(messages::kTextNoFontFitsTemplate,
                                {Number(pictureWidth), Number(options.height),
                                 Number(std::max<std::int64_t>(needs.widest, 0)), Number(needs.height)})));
}

TTextLayout LayOutText(const TMarkedText& text, const TFont& font, const TTextOptions& options) {
  return PlanText(text, font, options).Layout();
}

TTextLayout LayOutTextAuto(const TMarkedText& text, std::span<const TFont* const> candidates,
                           const TTextOptions& options) {
  return PlanTextAuto(text, candidates, options).Layout();
}

TTextPlan::TTextPlan(std::unique_ptr<const TState> state) : state_(std::move(state)) {}
TTextPlan::TTextPlan(TTextPlan&&) noexcept = default;
TTextPlan& TTextPlan::operator=(TTextPlan&&) noexcept = default;
TTextPlan::~TTextPlan() = default;

std::int32_t TTextPlan::Width() const { return static_cast<std::int32_t>(state_->width); }
std::int32_t TTextPlan::Height() const { return state_->options.height; }
const std::vector<char32_t>& TTextPlan::Missing() const { return state_->glyphs.missing; }
std::size_t TTextPlan::FontIndex() const { return state_->fontIndex; }

TTextLayout TTextPlan::Layout() const {
  TTextLayout layout;
  layout.picture.width = Width();
  layout.picture.height = Height();
  layout.picture.dots.resize(static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height()));
  DrawRows(0, Height(), layout.picture.dots);
  layout.missing = Missing();
  layout.fontIndex = FontIndex();
  return layout;
}

void TTextPlan::DrawRows(std::int32_t first, std::int32_t count, std::span<std::uint8_t> dots) const {
  const TState& s = *state_;
  ZELTRA_ASSERT(first >= 0 && count >= 0 && count <= Height() - first);
  const std::size_t bytes = static_cast<std::size_t>(count) * static_cast<std::size_t>(s.width);
  ZELTRA_ASSERT(dots.size() >= bytes);
  std::fill_n(dots.begin(), bytes, s.options.background);
  const std::int64_t end = std::int64_t{first} + count;
  TPainter painter(dots.data(), s.width, first, end);
  const TMeasurer measurer(s.text, s.glyphs, s.options);
  // Where each line lies below the one before, the lines with ink in the band are one
  // run of them, its first found by halving: a band costs its own lines, not all.
  const std::size_t lines = s.measure.rows.size();
  const auto topOf = [&s](std::size_t line) { return s.blockTop + static_cast<std::int64_t>(line) * s.lineStep; };
  const bool downwards = s.lineStep >= 0;  // else a broken font's lines: all of them
  std::size_t line = 0;
  for (std::size_t step = std::bit_floor(std::max<std::size_t>(lines, 1)); downwards && step > 0; step /= 2) {
    if (line + step <= lines && topOf(line + step - 1) + s.ink.below <= first) {
      line += step;
    }
  }
  for (; line < lines && (!downwards || topOf(line) + s.ink.above < end); ++line) {
    const std::int64_t top = topOf(line);
    const TRow& row = s.measure.rows[line];
    const std::int64_t space = s.width - measurer.Width(row.begin, row.end);
    std::int64_t pen = s.options.align == taLeft ? 0 : s.options.align == taCentre ? HalfDown(space) : space;
    for (std::size_t i = row.begin; i < row.end; ++i) {
      const std::uint32_t index = s.glyphs.glyphOf[i];
      const TGlyph& glyph = s.glyphs.glyphs[index];
      const TSignColour colour = s.text.chars[i].colour;
      if (s.glyphs.boxed[index]) {
        painter.Box(pen, top, glyph.advance, s.glyphs.lineHeight, colour);
      } else {
        painter.Glyph(glyph, pen, top + s.glyphs.ascent, colour);
      }
      pen += static_cast<std::int64_t>(glyph.advance) + s.options.spacing;
    }
  }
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
