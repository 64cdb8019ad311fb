// Writes the builder-made seeds of fuzz/corpus: one small picture in every storage
// variant the decoder takes, and a few hand-made files at its edges. Run once when
// the variants change: zeltra_fuzz_make_seeds fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/bmp_builder.h"

namespace {
using zeltra::test::EncodeBmp;
using zeltra::test::InfoHeaderFile;
using zeltra::test::SamplePicture;
using zeltra::test::TBmpVariant;
using zeltra::test::TBytes;
using zeltra::test::TStorage;

// Each seed becomes one file in `dir`, named `name` plus ".bmp". Truncating the file means running
// the tool again replaces an earlier seed of the same name with only the new bytes.
void Write(const std::filesystem::path& dir, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  // Binary mode writes the bytes unchanged, with no newline translation on platforms that do it.
  std::ofstream out(dir / (name + ".bmp"), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Named as their files are.
const TBmpVariant kVariants[] = {
    {"bits1", {.storage = TStorage::bits1}},
    {"bits4", {.storage = TStorage::bits4}},
    {"bits8", {.storage = TStorage::bits8}},
    {"bits8-topdown", {.storage = TStorage::bits8, .topDown = true}},
    {"bits8-core", {.storage = TStorage::bits8, .headerSize = 12}},
    {"bits8-h64", {.storage = TStorage::bits8, .headerSize = 64}},
    {"bits8-gap", {.storage = TStorage::bits8, .gap = 6}},
    {"rle4", {.storage = TStorage::rle4}},
    {"rle8", {.storage = TStorage::rle8}},
    {"bits16", {.storage = TStorage::bits16}},
    {"bits16-bf565",
     {.storage = TStorage::bits16BitFields, .redMask = 0xF800, .greenMask = 0x07E0, .blueMask = 0x001F}},
    {"bits16-bf-h56",
     {.storage = TStorage::bits16BitFields,
      .headerSize = 56,
      .redMask = 0x7C00,
      .greenMask = 0x03E0,
      .blueMask = 0x001F}},
    {"bits24", {.storage = TStorage::bits24}},
    {"bits24-topdown", {.storage = TStorage::bits24, .topDown = true}},
    {"bits24-core", {.storage = TStorage::bits24, .headerSize = 12}},
    {"bits32", {.storage = TStorage::bits32, .alpha = 0xFF}},
    {"bits32-bf-h108",
     {.storage = TStorage::bits32BitFields,
      .headerSize = 108,
      .redMask = 0x3FF00000,
      .greenMask = 0xFFC00,
      .blueMask = 0x3FF}},
    {"bits32-bf-h124",
     {.storage = TStorage::bits32BitFields,
      .headerSize = 124,
      .redMask = 0xFF0000,
      .greenMask = 0xFF00,
      .blueMask = 0xFF}},
    {"bits32-bf-h40",
     {.storage = TStorage::bits32BitFields, .redMask = 0xFF000000, .greenMask = 0xFF0000, .blueMask = 0xFF00}},
};
}  // namespace

// Takes exactly one argument, the corpus folder. Any other count prints the usage line and exits
// with status 2.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir(argv[1]);
  // Makes the folder and any missing parents. A folder that already exists is left as it is.
  std::filesystem::create_directories(dir);

  // Two colours for the 1-bit variant, the sixteen of the sample picture for the rest.
  zeltra::test::TPicture twoColours(13, 17);
  // A pixel is white when x*(y+1) is a multiple of three, that is when x%3 is 0 or y%3 is 2. For
  // example, x=1, y=2 gives 1*3 = 3 (white), while x=1, y=0 gives 1 (black). So columns 0, 3, 6
  // and so on, and rows 2, 5, 8 and so on, are white.
  for (std::int32_t y = 0; y < twoColours.height; ++y) {
    for (std::int32_t x = 0; x < twoColours.width; ++x) {
      twoColours.At(x, y) = (x * y + x) % 3 == 0 ? zeltra::test::kWhite : zeltra::test::kBlack;
    }
  }
  // Every variant uses a 13 by 17 picture. At 1, 4, 8, 16 and 24 bits, a row of 13 pixels (2, 7,
  // 13, 26 and 39 bytes) is not a multiple of four, so BMP row padding appears in those files. At
  // 32 bits a row is 52 bytes, which needs no padding.
  for (const auto& variant : kVariants) {
    // Only the bits1 variant takes the two-colour picture. Every other variant takes the sample
    // picture.
    const bool oneBit = variant.options.storage == TStorage::bits1;
    Write(dir, variant.name, EncodeBmp(oneBit ? twoColours : SamplePicture(13, 17), variant.options));
  }
  // The nominal picture.
  Write(dir, "nominal-256x24-bits32", EncodeBmp(SamplePicture(256, 24), {.storage = TStorage::bits32}));

  // Run-length data with every escape: line ends, deltas, absolute runs, an early end.
  Write(dir, "rle8-escapes",
        InfoHeaderFile(20, 16, 8, 1, 2)
            .U32(0x000000)
            .U32(0xFFFFFF)
            .U8(5)
            .U8(1)
            .U8(0)
            .U8(3)
            .U8(1)
            .U8(0)
            .U8(1)
            .U8(0)
            .U8(0)
            .U8(0)
            .U8(0)
            .U8(2)
            .U8(3)
            .U8(4)
            .U8(200)
            .U8(1)
            .U8(0)
            .U8(0)
            .U8(0)
            .U8(1)
            .Data());
  // The 4-bit run-length seed uses the same kinds of escapes as the 8-bit one. In a 4-bit run, the
  // value byte holds two indices, and the pixels take them in turn.
  Write(dir, "rle4-escapes",
        InfoHeaderFile(21, 16, 4, 2, 2)
            .U32(0x000000)
            .U32(0x00FF00)
            .U8(7)
            .U8(0x10)
            .U8(0)
            .U8(5)
            .U8(0x10)
            .U8(0x10)
            .U8(0x10)
            .U8(0)
            .U8(0)
            .U8(0)
            .U8(0)
            .U8(2)
            .U8(1)
            .U8(2)
            .U8(255)
            .U8(0x11)
            .U8(0)
            .U8(1)
            .Data());
  // Headers at the edges: colours used beyond 256, pixel data cut short, the empty file.
  Write(dir, "bits8-colours-used-300", InfoHeaderFile(8, 8, 8, 0, 300).Zeros(300 * 4 + 64).Data());
  Write(dir, "bits24-cut-short", InfoHeaderFile(10, 16, 24).Zeros(40).Data());
  // A zero-byte seed, so the targets' paths for input too short to hold a header are reached from
  // the start. DescribesTooManyPixels returns false for it, and OptionsOf keeps its defaults.
  Write(dir, "empty", {});
  return 0;
}
