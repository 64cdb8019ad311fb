#include "text/layout.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "base/assert.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "text/layout_measure.h"
#include "text/layout_painter.h"
#include "text/layout_plan.h"
#include "text/quoted_text.h"
#include "text/utf8_text.h"

namespace zeltra::text {
namespace {

std::u16string Number(std::int64_t value) { return DecimalText(value); }

// One character past what is quoted tells QuotedText that there is more. A picture is
// quoted as its markup.
std::u16string QuotedWord(const TFlatText& text, TRow word) {
  std::u32string chars;
  for (std::size_t i = word.begin; i < word.end && chars.size() <= kMaxQuotedChars; ++i) {
    if (const TMessagePicture* picture = text.PictureAt(i)) {
      chars += PictureMarkup(*picture);
    } else {
      chars.push_back(text.chars[i].codePoint);
    }
  }
  return QuotedText(chars);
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

// floor(value / 2), for a margin that may be negative.
std::int64_t HalfDown(std::int64_t value) { return value >= 0 ? value / 2 : -((1 - value) / 2); }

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

// Each glyph's ink widened by a dot on every side: the dots its outline takes (and its
// ink, drawn over them), one a glyph of the text, in the order of `glyphs`. The rows
// lie in `bits`, which must not change while the glyphs are used.
std::vector<TGlyph> OutlinesOf(const std::vector<TGlyph>& glyphs, std::vector<std::uint8_t>& bits) {
  std::vector<TGlyph> outlines;
  outlines.reserve(glyphs.size());
  std::vector<std::size_t> offsets;
  offsets.reserve(glyphs.size());
  for (const TGlyph& glyph : glyphs) {
    TGlyph& outline = outlines.emplace_back(glyph);
    offsets.push_back(bits.size());
    outline.rows = {};
    if (glyph.width == 0 || glyph.height == 0) {
      outline.width = 0;
      outline.height = 0;
      continue;
    }
    // The sides are within the fonts' limits (kMaxGlyphDots times kMaxFontScale), far
    // from overflowing.
    outline.width = glyph.width + 2;
    outline.height = glyph.height + 2;
    outline.xOffset = glyph.xOffset - 1;
    outline.yOffset = glyph.yOffset - 1;
    const std::size_t rowBytes = outline.RowBytes();
    const std::size_t start = bits.size();
    bits.resize(start + rowBytes * static_cast<std::size_t>(outline.height), 0);
    for (std::int32_t y = 0; y < glyph.height; ++y) {
      for (std::int32_t x = 0; x < glyph.width; ++x) {
        if (!glyph.Ink(x, y)) {
          continue;
        }
        // Ink at (x, y) is (x + 1, y + 1) of the outline's box: the 3 x 3 dots around it.
        for (std::int32_t dy = 0; dy < 3; ++dy) {
          std::uint8_t* row = bits.data() + start + static_cast<std::size_t>(y + dy) * rowBytes;
          for (std::int32_t dx = 0; dx < 3; ++dx) {
            const auto dot = static_cast<std::size_t>(x + dx);
            row[dot / 8] |= static_cast<std::uint8_t>(0x80U >> (dot % 8));
          }
        }
      }
    }
  }
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    outlines[i].rows = std::span<const std::uint8_t>(bits).subspan(
        offsets[i], outlines[i].RowBytes() * static_cast<std::size_t>(outlines[i].height));
  }
  return outlines;
}

}  // namespace

void CheckOptions(const TTextOptions& options) {
  ZELTRA_ASSERT(options.width >= 0 && options.height >= 1);
  ZELTRA_ASSERT(options.spacing >= 0 && options.spacing <= kMaxTextGap);
  ZELTRA_ASSERT(options.leading >= 0 && options.leading <= kMaxTextGap);
  if (options.width > 0 && static_cast<std::int64_t>(options.width) * options.height > kMaxTextPictureDots) {
    RaiseTooLarge(options.width, options.height);
  }
}

void RequirePicturesRead(const TFlatText& text) {
  for (const TMessagePicture& picture : text.pictures) {
    if (!picture.dots) {
      Raise(ETextError(FillTemplate(messages::kTextPictureNotReadTemplate, {QuotedText(PictureMarkup(picture))})));
    }
  }
}

const TMessagePicture* TallestPicture(const TFlatText& text) {
  const TMessagePicture* tallest = nullptr;
  for (const TMessagePicture& picture : text.pictures) {
    ZELTRA_ASSERT(picture.dots.has_value());
    if (tallest == nullptr || picture.dots->height > tallest->dots->height) {
      tallest = &picture;
    }
  }
  return tallest;
}

void RaisePictureTooTall(const TMessagePicture& picture, std::int64_t lineHeight) {
  Raise(
      ETextError(FillTemplate(messages::kTextPictureTooTallTemplate,
                              {QuotedText(PictureMarkup(picture)), Number(picture.dots->height), Number(lineHeight)})));
}

[[noreturn]] void RaiseMissing(std::span<const char32_t> missing) {
  Raise(ETextError(FillTemplate(messages::kTextMissingTemplate, {MissingListText(missing)})));
}

struct TTextPlan::TState {
  TFlatText text;
  TFontGlyphs glyphs;
  TMeasure measure;
  TTextOptions options;
  std::size_t fontIndex = 0;
  std::int64_t width = 0;
  std::int64_t blockTop = 0;
  std::int64_t lineStep = 0;  // from one line's top to the next one's
  TInkRows ink;               // with an outline: its rows too
  // With an outline: each glyph's outline (OutlinesOf), and the rows they lie in.
  std::vector<TGlyph> outlines;
  std::vector<std::uint8_t> outlineBits;
};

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
  if (options.outline) {
    state->outlines = OutlinesOf(glyphs.glyphs, state->outlineBits);
    state->ink.above -= 1;
    state->ink.below += 1;
  }
  state->text = std::move(text);
  state->glyphs = std::move(glyphs);
  state->measure = std::move(measure);
  state->options = options;
  state->fontIndex = fontIndex;
  state->width = width;
  return TTextPlan(std::move(state));
}

TTextPlan PlanText(const TMarkedText& text, const TFont& font, const TTextOptions& options) {
  CheckOptions(options);
  TFlatText flat = Flatten(text);
  RequirePicturesRead(flat);
  TFontGlyphs glyphs = Resolve(flat, font);
  if (!glyphs.missing.empty() && options.missing == mgError) {
    RaiseMissing(glyphs.missing);
  }
  if (const TMessagePicture* tallest = TallestPicture(flat); !PicturesFit(tallest, glyphs)) {
    RaisePictureTooTall(*tallest, glyphs.lineHeight);
  }
  const TMeasurer measurer(flat, glyphs, options);
  const TMeasure measure = measurer.Measure();
  if (!Fits(measure, options)) {
    RaiseUnfit(flat, measurer, measure, options);
  }
  return MakePlan(std::move(flat), std::move(glyphs), measure, options, 0);
}

TTextLayout LayOutText(const TMarkedText& text, const TFont& font, const TTextOptions& options) {
  return PlanText(text, font, options).Layout();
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
  std::size_t firstLine = 0;
  for (std::size_t step = std::bit_floor(std::max<std::size_t>(lines, 1)); downwards && step > 0; step /= 2) {
    if (firstLine + step <= lines && topOf(firstLine + step - 1) + s.ink.below <= first) {
      firstLine += step;
    }
  }
  // Each character of the lines with ink in the band, as `draw` paints it (its glyph's
  // index, the pen, the line's top and the character).
  const auto eachCharacter = [&](auto draw) {
    for (std::size_t line = firstLine; line < lines && (!downwards || topOf(line) + s.ink.above < end); ++line) {
      const std::int64_t top = topOf(line);
      const TRow& row = s.measure.rows[line];
      const std::int64_t space = s.width - measurer.Width(row.begin, row.end);
      std::int64_t pen = s.options.align == taLeft ? 0 : s.options.align == taCentre ? HalfDown(space) : space;
      for (std::size_t i = row.begin; i < row.end; ++i) {
        const std::uint32_t index = s.glyphs.glyphOf[i];
        draw(index, pen, top, i);
        pen += static_cast<std::int64_t>(s.glyphs.glyphs[index].advance) + s.options.spacing;
      }
    }
  };
  if (s.options.outline) {
    // Every outline before any ink: no outline covers another glyph's ink. A picture's
    // dots are no ink: it keeps its own look, drawn over the outlines beside it.
    const TSignColour outline = *s.options.outline;
    eachCharacter([&](std::uint32_t index, std::int64_t pen, std::int64_t top, std::size_t i) {
      if (s.text.PictureAt(i) != nullptr) {
        return;
      }
      if (s.glyphs.boxed[index]) {
        painter.BoxOutline(pen, top, s.glyphs.glyphs[index].advance, s.glyphs.lineHeight, s.glyphs.boxDot, outline);
      } else {
        painter.Glyph(s.outlines[index], pen, top + s.glyphs.ascent, outline);
      }
    });
  }
  eachCharacter([&](std::uint32_t index, std::int64_t pen, std::int64_t top, std::size_t i) {
    const TGlyph& glyph = s.glyphs.glyphs[index];
    const TSignColour colour = s.text.chars[i].colour;
    if (const TMessagePicture* picture = s.text.PictureAt(i)) {
      // Its own colours, in the middle of the line (the upper of two middles).
      const TPictureDots& own = *picture->dots;
      painter.Picture(own, pen, top + (s.glyphs.lineHeight - own.height) / 2);
    } else if (s.glyphs.boxed[index]) {
      painter.Box(pen, top, glyph.advance, s.glyphs.lineHeight, s.glyphs.boxDot, colour);
    } else {
      painter.Glyph(glyph, pen, top + s.glyphs.ascent, colour);
    }
  });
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
