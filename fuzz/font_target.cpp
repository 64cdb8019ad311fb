// The font readers under the fuzzer: any bytes (BDF, PCF, gzip, and TrueType with
// bitmap strikes, which need no size) either are refused with EFontError or give a font
// whose every glyph found holds the rows it promises, with no ink past its width, and
// which makes a family of its own. A TrueType glyph is drawn when first looked up, and
// may be refused then (fuzz/freetype_target.cpp fuzzes that path with every size).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "bmp_target.h"
#include "text/font_family.h"
#include "text/font_file.h"

namespace {

// Code points looked up in each font read: the ranges every character set reaches.
constexpr char32_t kLastLookedUp = 0x3100;
constexpr char32_t kFirstHalfWidth = 0xFF00;
constexpr char32_t kLastHalfWidth = 0xFFFF;

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "fuzz target: %s\n", what);
  std::abort();
}

void Check(const zeltra::text::TFont& font, char32_t codePoint) {
  const std::optional<zeltra::text::TGlyph> glyph = font.Find(codePoint);
  if (!glyph) {
    return;
  }
  if (glyph->width < 0 || glyph->height < 0 ||
      glyph->rows.size() != glyph->RowBytes() * static_cast<std::size_t>(glyph->height)) {
    Broken("a glyph's rows are not its box");
  }
  const auto pastWidth = static_cast<std::uint8_t>(~zeltra::text::TGlyph::LastByteMaskOf(glyph->width));
  for (std::int32_t y = 0; y < glyph->height && glyph->RowBytes() != 0; ++y) {
    const std::uint8_t last = glyph->rows[(static_cast<std::size_t>(y) + 1) * glyph->RowBytes() - 1];
    if ((last & pastWidth) != 0) {
      Broken("ink past a glyph's width");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeltra;
  try {
    std::unique_ptr<text::TFileFont> font = text::ReadFontFile(std::span<const std::uint8_t>(data, size));
    for (char32_t codePoint = 0; codePoint <= kLastLookedUp; ++codePoint) {
      Check(*font, codePoint);
    }
    for (char32_t codePoint = kFirstHalfWidth; codePoint <= kLastHalfWidth; ++codePoint) {
      Check(*font, codePoint);
    }
    std::vector<std::unique_ptr<text::TFileFont>> members;
    members.push_back(std::move(font));
    const text::TFontFiles files(std::move(members));
    const text::TFontFamily& family = files.Family();
    Check(family, U'A');
    Check(family, U'\uFF71');
  } catch (const EFontError&) {
    return 0;
  } catch (const EOutOfMemory&) {
    return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 0;
}
