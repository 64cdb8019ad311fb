// The sign's eight colours, and the message's markup: {red} or {FF0000} switches the
// colour of the text that follows, {/} returns to the default, {img=PATH} places a
// picture, {{ is a literal {.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeltra::text {

// A colour of the sign: red in bit 0, green in bit 1, blue in bit 2.
enum TSignColour : std::uint8_t {
  scBlack = 0,
  scRed = 1,
  scGreen = 2,
  scYellow = 3,
  scBlue = 4,
  scMagenta = 5,
  scCyan = 6,
  scWhite = 7,
};

// The colours' names, in the order of TSignColour.
inline constexpr std::array<std::u16string_view, 8> kSignColourNames{u"black", u"red",     u"green", u"yellow",
                                                                     u"blue",  u"magenta", u"cyan",  u"white"};

// The colour `text` names: one of the eight names (ASCII letters of either case) or
// RRGGBB (hexadecimal digits of either case), every channel 00 or FF; nothing for any
// other text. For both the markup and the driver's colour= and background=.
[[nodiscard]] std::optional<TSignColour> ParseSignColour(std::u16string_view text);
[[nodiscard]] std::optional<TSignColour> ParseSignColour(std::u32string_view text);

// The colour as 0xRRGGBB, each channel 00 or FF.
[[nodiscard]] constexpr std::uint32_t RgbOf(TSignColour colour) {
  return ((colour & 1U) != 0 ? 0xFF0000U : 0U) | ((colour & 2U) != 0 ? 0x00FF00U : 0U) |
         ((colour & 4U) != 0 ? 0x0000FFU : 0U);
}

// One character of the message and the colour it is drawn in.
struct TStyledChar {
  char32_t codePoint = 0;
  TSignColour colour = scWhite;

  friend bool operator==(const TStyledChar&, const TStyledChar&) = default;
};

using TStyledLine = std::vector<TStyledChar>;

// A picture of the message ({img=PATH}) stands in its line as one character of a code
// past Unicode's last, the first picture's code first: the layout measures, wraps and
// draws it where a character would be.
inline constexpr char32_t kFirstPictureCode = 0x110000;
[[nodiscard]] constexpr bool IsPictureCode(char32_t c) { return c >= kFirstPictureCode; }
[[nodiscard]] constexpr std::size_t PictureIndexOf(char32_t c) { return c - kFirstPictureCode; }

// A picture's dots: a TSignColour code each, or kClearDot where the background (or what
// was drawn before) shows through; rows from the top, each from the left.
inline constexpr std::uint8_t kClearDot = 0xFF;
struct TPictureDots {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> dots;
};

// A picture the markup names: its path as written, and its dots once the program (or
// whoever reads the files) has read it.
struct TMessagePicture {
  std::u32string path;
  std::optional<TPictureDots> dots;
};

// The markup that names the picture, {img=PATH}, as its messages quote it.
[[nodiscard]] std::u32string PictureMarkup(const TMessagePicture& picture);

// The message's lines, the markup taken out. There is always at least one line
// (an empty text is one empty line).
struct TMarkedText {
  std::vector<TStyledLine> lines;
  // Each PATH that {img=PATH} names, once, in the order of first use: picture i stands
  // in the lines as kFirstPictureCode + i.
  std::vector<TMessagePicture> pictures;
};

// The decoded text (DecodeMessageText: lines apart by kLineBreak) with its markup read,
// `defaultColour` where no markup says otherwise. A colour stays across line breaks
// until the next switch. Raises ETextError at a name in braces that is no colour
// (naming the braces and what they hold), at {img=} without a path and at a { that its
// line does not close (naming the rest of the line from it). A } alone is a literal }.
// {img=PATH} (img in either case) records the path, which runs to the next }: the
// pictures are read by the caller (message.h ReadMessagePicture).
[[nodiscard]] TMarkedText ParseMarkup(std::u32string_view text, TSignColour defaultColour);

}  // namespace zeltra::text
