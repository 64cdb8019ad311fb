// The message laid out in a bitmap font and drawn into the sign's picture, exactly, so
// that the same text gives the same dots on every build and in the page:
// - A line is Ascent() + Descent() = L dots high; a glyph's bitmap row r (0 at the top)
//   lands at row top + Ascent() - (yOffset + height) + r, its columns start at
//   pen + xOffset. The pen starts at 0 and moves by the glyph's advance, plus `spacing`
//   between two glyphs (not after the last): a line is the sum of its advances plus
//   spacing x (glyphs - 1) wide.
// - n lines make a block n x L + leading x (n - 1) high. Left, centre and right put a
//   line at x = 0, floor((W - width) / 2), W - width; top, middle and bottom put the
//   block at y = 0, floor((H - height) / 2), H - height.
// - Each glyph sets its ink dots to its colour in text order (the later wins where two
//   meet); every other dot is the background; ink outside the picture is cut.
// - With an outline, every glyph's ink widened by a dot on every side (boxes' lines
//   too) is first set to the outline's colour, then the ink drawn as above.
// - A character the font lacks is drawn, with missing=box, as a box: a cell as wide as
//   the font's full-width advance (U+3000's, else L) for a full-width character or its
//   half-width advance ('0''s, else the space's, else L / 2 rounded up) for any other,
//   L high, on the line's top; its outline one dot inside the cell on each side where
//   the cell is at least 3 dots that way, else on the cell's edge. A scaled font's box
//   is its unscaled font's box with every dot scale x scale dots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "text/font.h"
#include "text/markup.h"

namespace zeltra::text {

enum TTextAlign : std::uint8_t { taLeft, taCentre, taRight };
enum TTextVerticalAlign : std::uint8_t { tvTop, tvMiddle, tvBottom };
enum TMissingGlyphs : std::uint8_t {
  mgError,  // a character the font lacks stops the run, nothing is drawn
  mgBox,    // drawn as a box, and still listed (for a warning)
};

// The largest spacing and leading: a gap of more than ten full-width characters of the
// largest font is no longer part of one message.
inline constexpr std::int32_t kMaxTextGap = 240;
// The most dots a picture may have: one byte a dot, half the 64 MiB that a run may take,
// and still room for a 20,000-character scrolling message (480,000 x 24 dots) twice over.
inline constexpr std::int64_t kMaxTextPictureDots = std::int64_t{1} << 25U;

// What the text program's parameters ask of the layout (their defaults here).
struct TTextOptions {
  // The picture's size; a width of 0 makes it as wide as the widest line (at least 1).
  std::int32_t width = 256;
  std::int32_t height = 24;
  // colour=: the text's colour where its markup names none, given to ParseMarkup (the
  // layout itself takes each character's colour from the marked text).
  TSignColour colour = scWhite;
  // background=: every dot that no glyph inks.
  TSignColour background = scBlack;
  // outline=: every dot that no glyph inks but that touches ink (one of its eight
  // neighbours), drawn before the ink and cut at the picture's edges; the layout is the
  // same with it or without. Nothing: no outline.
  std::optional<TSignColour> outline;
  TTextAlign align = taCentre;
  TTextVerticalAlign verticalAlign = tvMiddle;
  std::int32_t spacing = 0;  // 0 to kMaxTextGap
  std::int32_t leading = 0;  // 0 to kMaxTextGap
  // A line wider than the picture (width not 0) broken at spaces and between CJK
  // characters instead of refused.
  bool wrap = false;
  TMissingGlyphs missing = mgError;
};

// The picture: `width` x `height` dots, each a TSignColour code (red in bit 0, green in
// bit 1, blue in bit 2), row by row from the top row, each row from the left.
struct TTextPicture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> dots;

  [[nodiscard]] TSignColour At(std::int32_t x, std::int32_t y) const {
    return static_cast<TSignColour>(
        dots[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]);
  }
};

struct TTextLayout {
  TTextPicture picture;
  // The characters that the font lacks, each once, in the order of their first use;
  // empty unless missing=box drew boxes for them (MissingWarning says so).
  std::vector<char32_t> missing;
  // LayOutTextAuto: the candidate taken.
  std::size_t fontIndex = 0;
};

// A message laid out but not drawn: the picture's size, and any of its rows drawn on
// demand, so that a program can write a picture far wider than the sign a band of rows
// at a time instead of holding all of it. The fonts it was laid out in must outlive it.
class TTextPlan {
 public:
  struct TState;
  explicit TTextPlan(std::unique_ptr<const TState> state);
  TTextPlan(TTextPlan&&) noexcept;
  TTextPlan& operator=(TTextPlan&&) noexcept;
  ~TTextPlan();

  [[nodiscard]] std::int32_t Width() const;
  [[nodiscard]] std::int32_t Height() const;
  // As TTextLayout's.
  [[nodiscard]] const std::vector<char32_t>& Missing() const;
  [[nodiscard]] std::size_t FontIndex() const;
  // Rows first to first + count - 1 of the picture into `dots` (count x Width() bytes,
  // as TTextPicture holds them): exactly those rows of the picture drawn whole.
  void DrawRows(std::int32_t first, std::int32_t count, std::span<std::uint8_t> dots) const;
  // The whole picture drawn: what LayOutText gives.
  [[nodiscard]] TTextLayout Layout() const;

 private:
  std::unique_ptr<const TState> state_;
};

// The message in `font`. Raises ETextError where the font lacks characters (mgError:
// naming them), where a line is wider than the picture (width not 0; naming the
// columns it needs, or with wrap the word that no line holds), where the block is
// taller than the picture (naming the rows it needs) and where the picture would have
// more than kMaxTextPictureDots.
[[nodiscard]] TTextLayout LayOutText(const TMarkedText& text, const TFont& font, const TTextOptions& options);

// The message in the largest of `candidates` (ordered smallest first) that has every
// character and holds the message; where none has every character, the largest that
// holds it, its missing characters as LayOutText treats them. Raises ETextError where
// no candidate holds the message, naming the columns and rows that the smallest one
// (of those with every character, if any) needs.
[[nodiscard]] TTextLayout LayOutTextAuto(const TMarkedText& text, std::span<const TFont* const> candidates,
                                         const TTextOptions& options);

// LayOutText and LayOutTextAuto, raising the same, without drawing the picture.
[[nodiscard]] TTextPlan PlanText(const TMarkedText& text, const TFont& font, const TTextOptions& options);
[[nodiscard]] TTextPlan PlanTextAuto(const TMarkedText& text, std::span<const TFont* const> candidates,
                                     const TTextOptions& options);

// The lines as LayOutText lays them out, each as its characters: with wrap (width not
// 0) every line of the text broken as it would be, a word that no line holds on a line
// of its own. Raises nothing: for the tests and for showing where the breaks fall.
[[nodiscard]] std::vector<std::u32string> BrokenLines(const TMarkedText& text, const TFont& font,
                                                      const TTextOptions& options);

// The characters as the messages list them: "U+55B6 営, U+696D 業".
[[nodiscard]] std::u16string MissingListText(std::span<const char32_t> missing);
// The warning for characters drawn as boxes.
[[nodiscard]] std::u16string MissingWarning(std::span<const char32_t> missing);

}  // namespace zeltra::text
