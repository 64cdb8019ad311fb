// Writes the built-in fonts' data as the bundle that the page hands its module
// (text::RegisterBuiltinFonts): run at build time, under node, from a build of the
// text layer that has the fonts compiled in. The page keeps the bundle gzip-packed.
//   zeltra_font_bundle OUTPUT
#include <cstdint>
#include <cstdio>
#include <vector>

#include "text/builtin_fonts.h"

namespace {

void PutNumber(std::vector<std::uint8_t>& out, std::uint64_t value) {
  for (unsigned shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFFU));
  }
}

void PutBytes(std::vector<std::uint8_t>& out, const char* bytes, std::size_t count) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the stored form's chars as bytes
  const auto* from = reinterpret_cast<const std::uint8_t*>(bytes);
  out.insert(out.end(), from, from + count);
}

// The index entries as RegisterBuiltinFonts reads them: in planes, the code point and
// the rows offset as differences.
void PutPlanes(std::vector<std::uint8_t>& out, const char* index, std::size_t glyphs) {
  constexpr std::size_t kEntry = zeltra::text::builtin::kEntryBytes;
  std::vector<std::uint8_t> planes(glyphs * kEntry);
  const auto field = [index](std::size_t entry, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      value = (value << 8U) | static_cast<std::uint8_t>(index[entry * kEntry + at + k]);
    }
    return value;
  };
  std::uint32_t codePoint = 0;
  std::uint32_t offset = 0;
  for (std::size_t g = 0; g < glyphs; ++g) {
    const std::uint32_t nextCodePoint = field(g, 0);
    const std::uint32_t nextOffset = field(g, 3);
    const std::uint32_t codeStep = nextCodePoint - codePoint;
    const std::uint32_t offsetStep = (nextOffset - offset) & 0xFFFFFFU;
    codePoint = nextCodePoint;
    offset = nextOffset;
    for (std::size_t k = 0; k < 3; ++k) {
      const unsigned shift = 16U - 8U * static_cast<unsigned>(k);
      planes[k * glyphs + g] = static_cast<std::uint8_t>((codeStep >> shift) & 0xFFU);
      planes[(3 + k) * glyphs + g] = static_cast<std::uint8_t>((offsetStep >> shift) & 0xFFU);
    }
    for (std::size_t k = 6; k < kEntry; ++k) {
      planes[k * glyphs + g] = static_cast<std::uint8_t>(index[g * kEntry + k]);
    }
  }
  out.insert(out.end(), planes.begin(), planes.end());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: zeltra_font_bundle OUTPUT\n", stderr);
    return 2;
  }
  std::vector<std::uint8_t> bundle;
  const auto fonts = zeltra::text::BuiltinFontData();
  PutNumber(bundle, fonts.size());
  for (const zeltra::text::builtin::TFontData* font : fonts) {
    PutNumber(bundle, static_cast<std::uint32_t>(font->ascent));
    PutNumber(bundle, static_cast<std::uint32_t>(font->descent));
    const std::size_t glyphs = font->indexSize / zeltra::text::builtin::kEntryBytes;
    PutNumber(bundle, glyphs);
    PutNumber(bundle, font->rowsSize);
    PutPlanes(bundle, font->index, glyphs);
    PutBytes(bundle, font->rows, font->rowsSize);
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(bundle.data(), 1, bundle.size(), file) == bundle.size();
  if (std::fclose(file) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
