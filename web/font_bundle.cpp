// Writes the built-in fonts' data as the bundle that the page hands its module
// (text::RegisterBuiltinFonts): run at build time, under node, from a build of the
// text layer that has the fonts compiled in. The page keeps the bundle gzip-packed.
//   zeltra_font_bundle OUTPUT
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include "text/builtin_fonts.h"

namespace {

void PutNumber(std::vector<std::uint8_t>& out, std::uint64_t value) {
  for (unsigned shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFFU));
  }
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

// The rows as RegisterBuiltinFonts reads them: each glyph's block column by column, the
// blocks in the order of their offsets; false where they do not tile the rows.
bool PutColumns(std::vector<std::uint8_t>& out, const zeltra::text::builtin::TFontData& font) {
  constexpr std::size_t kEntry = zeltra::text::builtin::kEntryBytes;
  struct TBlock {
    std::size_t offset;
    std::size_t rowBytes;
    std::size_t height;
  };
  std::map<std::size_t, TBlock> blocks;
  for (std::size_t at = 0; at < font.indexSize; at += kEntry) {
    const auto byte = [&font, at](std::size_t k) -> std::size_t {
      return static_cast<std::uint8_t>(font.index[at + k]);
    };
    const TBlock block{(byte(3) << 16U) | (byte(4) << 8U) | byte(5), (byte(6) + 7) / 8, byte(7)};
    if (block.rowBytes * block.height == 0) {
      continue;
    }
    const auto [place, added] = blocks.emplace(block.offset, block);
    if (!added && (place->second.rowBytes != block.rowBytes || place->second.height != block.height)) {
      return false;
    }
  }
  std::size_t end = 0;
  for (const auto& [offset, block] : blocks) {
    if (offset != end) {
      return false;
    }
    for (std::size_t k = 0; k < block.rowBytes; ++k) {
      for (std::size_t y = 0; y < block.height; ++y) {
        out.push_back(static_cast<std::uint8_t>(font.rows[offset + y * block.rowBytes + k]));
      }
    }
    end += block.rowBytes * block.height;
  }
  return end == font.rowsSize;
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
    if (!PutColumns(bundle, *font)) {
      std::fputs("zeltra_font_bundle: a font's glyph rows do not tile its rows\n", stderr);
      return 1;
    }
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
