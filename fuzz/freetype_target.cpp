// The TrueType and OpenType path under the fuzzer: FreeType reads the font, and what
// is ours is checked: the face and the size chosen, the line's metrics, each glyph's
// box, bearings and advance within the limits, its rows as many as its box promises
// with no ink past its width, and those rows where they were when looked up again.
// The input's first three bytes choose face=, dots= (0: none) and the picture's rows;
// the rest is the font file.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <span>

#include "base/errors.h"
#include "text/bitmap_font.h"
#include "text/freetype_font.h"

namespace {

// What the fuzzer's first bytes choose: the faces of a small collection, every size,
// the heights of picture the sign shows.
constexpr std::size_t kOptionBytes = 3;
constexpr unsigned kFaces = 3;
constexpr unsigned kRowSteps = 4;
// The code points looked up: ASCII, the kana and a few kanji, and one past the BMP.
constexpr char32_t kLookedUp[] = {U' ', U'!', U'0',      U'A',      U'Z',      U'a',      U'g',      U'j',
                                  U'z', U'~', U'\u00E9', U'\u3042', U'\u30A2', U'\u4E00', U'\uFF71', U'\U0001F600'};

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "fuzz target: %s\n", what);
  std::abort();
}

bool Within(std::int32_t dots) { return dots >= -zeltra::text::kMaxGlyphDots && dots <= zeltra::text::kMaxGlyphDots; }

void Check(const zeltra::text::TFont& font, char32_t codePoint) {
  std::optional<zeltra::text::TGlyph> glyph;
  try {
    glyph = font.Find(codePoint);
  } catch (const zeltra::EFontError&) {
    return;  // a glyph FreeType or our limits refuse
  }
  if (!glyph) {
    return;
  }
  if (glyph->width < 0 || glyph->height < 0 || glyph->width > zeltra::text::kMaxGlyphDots ||
      glyph->height > zeltra::text::kMaxGlyphDots || !Within(glyph->xOffset) || !Within(glyph->yOffset) ||
      !Within(glyph->advance)) {
    Broken("a glyph past the limits");
  }
  if (glyph->rows.size() != glyph->RowBytes() * static_cast<std::size_t>(glyph->height)) {
    Broken("a glyph's rows are not its box");
  }
  const auto pastWidth = static_cast<std::uint8_t>(~zeltra::text::TGlyph::LastByteMaskOf(glyph->width));
  for (std::int32_t y = 0; y < glyph->height && glyph->RowBytes() != 0; ++y) {
    if ((glyph->rows[(static_cast<std::size_t>(y) + 1) * glyph->RowBytes() - 1] & pastWidth) != 0) {
      Broken("ink past a glyph's width");
    }
  }
  const std::optional<zeltra::text::TGlyph> again = font.Find(codePoint);
  if (!again || again->rows.data() != glyph->rows.data() || again->rows.size() != glyph->rows.size()) {
    Broken("a glyph's rows moved");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeltra;
  if (size < kOptionBytes) {
    return 0;
  }
  text::TFontLoadOptions options;
  options.face = static_cast<std::int32_t>(data[0] % kFaces);
  if (data[1] != 0) {
    options.dots = 1 + (data[1] - 1) % text::kMaxFontDots;
  }
  options.rows = static_cast<std::int32_t>(data[2] % kRowSteps) * 8;
  try {
    const std::unique_ptr<text::TFileFont> font =
        text::ReadFreeTypeFont(std::span<const std::uint8_t>(data + kOptionBytes, size - kOptionBytes), options);
    if (!Within(font->Ascent()) || !Within(font->Descent())) {
      Broken("a line past the limits");
    }
    if (options.rows != 0 && !options.dots && font->Ascent() + font->Descent() > options.rows) {
      Broken("a strike whose line does not fit the rows");
    }
    for (const char32_t codePoint : kLookedUp) {
      Check(*font, codePoint);
    }
  } catch (const EFontError&) {
    return 0;
  } catch (const EOutOfMemory&) {
    return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 0;
}
