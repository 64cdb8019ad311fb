// Fuzz target over the text program's path: the bytes after the first four are the
// message (text= or file=, as byte 0 says; a file's encoding as bytes 1 and 3 say),
// decoded, its markup read, laid out in small made-up fonts (uneven boxes, offsets either
// way, zero advances) with the options that bytes 0 to 3 give, and drawn; the picture is
// checked against the options, and again with an outline and in a chain of the fonts at
// twice their size.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "bmp_target.h"
#include "text/font.h"
#include "text/font_chain.h"
#include "text/layout.h"
#include "text/line_break.h"
#include "text/markup.h"
#include "text/text_file_decoding.h"
#include "text/utf8_text.h"

namespace {

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "fuzz target: %s\n", what);
  std::abort();
}

// A font with glyphs for ASCII, kana and a block of ideographs, each shaped from its
// code point: `scale` makes the font's sizes differ.
class TMadeUpFont final : public zeltra::text::TFont {
 public:
  explicit TMadeUpFont(std::int32_t scale) : scale_(scale) {}

  [[nodiscard]] std::int32_t Ascent() const override { return 3 * scale_; }
  [[nodiscard]] std::int32_t Descent() const override { return scale_; }
  [[nodiscard]] std::optional<zeltra::text::TGlyph> Find(char32_t c) const override {
    const bool has = (c >= 0x20 && c < 0x7F) || (c >= 0x3000 && c < 0x3100) ||
                     (c >= 0x4E00 && c < static_cast<char32_t>(0x4E00 + 64 * scale_));
    if (!has) {
      return std::nullopt;
    }
    const auto code = static_cast<std::int32_t>(c);
    zeltra::text::TGlyph glyph;
    glyph.width = code % (5 * scale_ + 1);
    glyph.height = code % (4 * scale_ + 2);
    glyph.xOffset = code % 3 - 1;
    glyph.yOffset = code % 5 - 2;
    glyph.advance = c == 0x4E07 ? 0 : code % (4 * scale_) + 1;
    std::vector<std::uint8_t>& bits = bits_[c];
    if (bits.empty()) {
      const std::size_t rowBytes = glyph.RowBytes();
      bits.assign(rowBytes * static_cast<std::size_t>(glyph.height) + 1, 0);
      for (std::int32_t y = 0; y < glyph.height; ++y) {
        for (std::int32_t x = 0; x < glyph.width; ++x) {
          if ((x * 7 + y * 3 + code) % 4 != 0) {
            bits[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) / 8] |=
                static_cast<std::uint8_t>(0x80U >> (static_cast<unsigned>(x) % 8));
          }
        }
      }
    }
    glyph.rows = std::span<const std::uint8_t>(bits).first(bits.size() - 1);
    return glyph;
  }

 private:
  std::int32_t scale_;
  mutable std::map<char32_t, std::vector<std::uint8_t>> bits_;
};

void CheckLayout(const zeltra::text::TTextLayout& layout, const zeltra::text::TTextOptions& options) {
  const zeltra::text::TTextPicture& picture = layout.picture;
  if (picture.height != options.height || picture.width < 1 || (options.width != 0 && picture.width != options.width)) {
    Broken("picture of the wrong size");
  }
  if (picture.dots.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)) {
    Broken("picture of the wrong length");
  }
  for (const std::uint8_t dot : picture.dots) {
    if (dot > 7) Broken("a dot of no colour");
  }
  if (!layout.missing.empty() && options.missing != zeltra::text::mgBox) Broken("missing characters drawn");
  const std::set<char32_t> distinct(layout.missing.begin(), layout.missing.end());
  if (distinct.size() != layout.missing.size()) Broken("a missing character listed twice");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeltra::text;
  if (size < 4) {
    return 0;
  }
  TTextOptions options;
  options.width = data[1] & 0x7F;  // 0 (as wide as the text) to 127
  options.height = (data[2] & 0x1F) + 1;
  options.align = static_cast<TTextAlign>(data[0] % 3);
  options.verticalAlign = static_cast<TTextVerticalAlign>((data[0] >> 2) % 3);
  options.wrap = (data[0] & 0x10) != 0;
  options.missing = (data[0] & 0x20) != 0 ? mgBox : mgError;
  options.background = static_cast<TSignColour>(data[2] >> 5);
  options.spacing = data[3] & 0x07;
  options.leading = (data[3] >> 3) & 0x07;
  const TTextOrigin origin = (data[0] & 0x40) != 0 ? toFile : toCommandLine;
  // A file in one of its encodings (the spacing's bits chose it), else UTF-8 as before.
  const bool encoded = origin == toFile && (data[1] & 0x80) != 0;
  const auto encoding = static_cast<TTextEncoding>(data[3] & 0x03);
  const bool automatic = (data[0] & 0x80) != 0;
  const auto colour = static_cast<TSignColour>(data[3] >> 6 | 4);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 4), size - 4);

  static const TMadeUpFont small(1);
  static const TMadeUpFont medium(2);
  static const TMadeUpFont large(3);
  static const std::array<const TFont*, 3> fonts{&small, &medium, &large};
  try {
    const TMarkedText text =
        ParseMarkup(encoded ? DecodeTextFile(bytes, encoding) : DecodeMessageText(bytes, origin), colour);
    const TTextLayout layout = automatic ? LayOutTextAuto(text, fonts, options) : LayOutText(text, medium, options);
    CheckLayout(layout, options);
    const TFont& used = automatic ? *fonts.at(layout.fontIndex) : medium;
    const TTextLayout again = LayOutText(text, used, options);
    if (again.picture.dots != layout.picture.dots) Broken("the same layout drawn twice differs");
    // An outline changes only dots that no glyph inks, and nothing of the layout.
    TTextOptions outlined = options;
    outlined.outline = static_cast<TSignColour>(options.background ^ 5U);  // never the background
    const TTextLayout withOutline = LayOutText(text, used, outlined);
    CheckLayout(withOutline, outlined);
    if (withOutline.picture.width != layout.picture.width) Broken("an outline moved the layout");
    for (std::size_t i = 0; i < layout.picture.dots.size(); ++i) {
      const std::uint8_t dot = withOutline.picture.dots[i];
      if (dot != layout.picture.dots[i] && (dot != *outlined.outline || layout.picture.dots[i] != options.background)) {
        Broken("an outline over ink");
      }
    }
    // The font in a chain after a larger one, both at twice the size: laid out or refused.
    static const TScaledFont largeTwice(large, 2);
    const TScaledFont usedTwice(used, 2);
    const TFontChain chain({&usedTwice, &largeTwice});
    try {
      CheckLayout(LayOutText(text, chain, outlined), outlined);
    } catch (const zeltra::Exception&) {
      // too wide or tall at that size: as the program reports it
    }
    // Wrapping drops spaces at its breaks and nothing else, and keeps the order.
    std::u32string given;
    for (const TStyledLine& line : text.lines) {
      for (const TStyledChar& c : line) {
        if (!IsBreakSpace(c.codePoint)) given.push_back(c.codePoint);
      }
    }
    std::u32string wrapped;
    const std::vector<std::u32string> lines = BrokenLines(text, used, options);
    for (const std::u32string& line : lines) {
      for (const char32_t c : line) {
        if (!IsBreakSpace(c)) wrapped.push_back(c);
      }
    }
    if (wrapped != given) Broken("wrapping lost or added characters");
    if (lines.size() < text.lines.size()) Broken("wrapping joined lines");
    if (!(options.wrap && options.width > 0) && lines.size() != text.lines.size()) Broken("lines broken without wrap");
  } catch (const zeltra::Exception&) {
    // The errors the program reports for a message it cannot lay out: expected.
  }
  return 0;
}
