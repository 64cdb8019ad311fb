// What a message takes in one font, before anything is drawn: its characters one after
// another, each one's glyph (or the box that stands in for it), and the lines as the
// options break them, with their widths. The layout's measuring half; the painter
// (layout_painter.h) draws what it measured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "text/font.h"
#include "text/layout.h"
#include "text/line_break.h"
#include "text/markup.h"

namespace zeltra::text {

// The message's characters one after another, and where each line starts in them
// (one more entry than there are lines: the end); the pictures its picture codes stand
// for (markup.h), kept with it.
struct TFlatText {
  std::vector<TStyledChar> chars;
  std::vector<std::size_t> lineStarts;
  std::vector<TMessagePicture> pictures;

  // The picture that character i stands for, or null for a character of the font.
  [[nodiscard]] const TMessagePicture* PictureAt(std::size_t i) const {
    return IsPictureCode(chars[i].codePoint) ? &pictures[PictureIndexOf(chars[i].codePoint)] : nullptr;
  }
};

// The marked text's lines run together; no line at all is one empty line.
[[nodiscard]] TFlatText Flatten(const TMarkedText& text);

// The text's characters in one font: each distinct character looked up once, and every
// character of the text pointing at its glyph.
struct TFontGlyphs {
  std::int64_t ascent = 0;
  std::int64_t lineHeight = 0;
  std::int64_t boxDot = 1;  // the box font's BoxDot()
  std::vector<TGlyph> glyphs;
  std::vector<bool> boxed;                // per glyph: the font lacks the character, a box stands in
  std::vector<std::uint32_t> glyphOf;     // per character of the text
  std::vector<std::int64_t> advanceSums;  // per character and one more: the advances before it
  std::vector<char32_t> missing;          // in the order of first use
};

// The characters' glyphs in `font`, a box standing in for each one it lacks; a picture's
// glyph is inkless, as wide as the picture (0 while it is not read).
[[nodiscard]] TFontGlyphs Resolve(const TFlatText& text, const TFont& font);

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

  // The lines as the options break them, the widest line's width and the block's height.
  [[nodiscard]] TMeasure Measure() const;

 private:
  [[nodiscard]] char32_t At(std::size_t i) const { return text_.chars[i].codePoint; }
  [[nodiscard]] bool Space(std::size_t i) const { return IsBreakSpace(At(i)); }

  // Greedy: each row takes as much as fits and ends at the last break before the first
  // character that does not. Every character is looked at at most twice: what a row
  // scanned past its break lies, without a break, at the start of the next row.
  void WrapLine(std::size_t begin, std::size_t end, TMeasure& measure) const;

  const TFlatText& text_;
  const TFontGlyphs& glyphs_;
  const TTextOptions& options_;
};

// Whether the measured block lies within the picture.
[[nodiscard]] inline bool Fits(const TMeasure& measure, const TTextOptions& options) {
  return (options.width == 0 || measure.widest <= options.width) && measure.height <= options.height;
}

}  // namespace zeltra::text
