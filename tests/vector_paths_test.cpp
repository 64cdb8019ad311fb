// The decoders' fast paths against the plain one: at every vector level this processor
// has, every picture must decode to the same planes, and every bad file to the same
// error, as with the plain loops. Widths run past several vector widths so that every
// tail length is met, and heights leave incomplete groups of rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/simd.h"
#include "convert/bmp_format.h"
#include "test_support.h"
#include "testing/bmp_builder.h"
#include "testing/decode_outcome.h"

namespace zeltra::test {
namespace {

constexpr int kMostWidth = 67;
constexpr int kHeights[] = {1, 8, 9, 17};

// The levels above the plain one that this build and processor can run.
std::vector<TSimdLevel> FastLevels() {
  std::vector<TSimdLevel> levels = Levels();
  levels.erase(levels.begin());
  return levels;
}

void ExpectSameAtEveryLevel(const std::vector<std::uint8_t>& file, const std::string& what) {
  const std::string plain = DecodeOutcome(file, TSimdLevel::slPlain);
  for (const TSimdLevel level : FastLevels()) {
    const std::string fast = DecodeOutcome(file, level);
    if (fast != plain) {
      // Where they part, not the whole planes.
      const auto at = static_cast<std::size_t>(
          std::mismatch(fast.begin(), fast.end(), plain.begin(), plain.end()).first - fast.begin());
      ADD_FAILURE() << what << " at " << SimdLevelName(level) << ": differs from the plain path from byte " << at
                    << " of " << plain.size() << " (" << plain.substr(0, plain.find(':')) << ")";
    }
  }
}

TEST(VectorPaths, BuilderVariantsAtEveryWidth) {
  for (const TBmpVariant& variant : LosslessVariants()) {
    for (int width = 1; width <= kMostWidth; ++width) {
      for (const int height : kHeights) {
        ExpectSameAtEveryLevel(EncodeBmp(SamplePicture(width, height), variant.options),
                               std::string(variant.name) + " " + std::to_string(width) + "x" + std::to_string(height));
      }
    }
  }
}

// Direct pixels of any bytes, under masks that are not the usual ones too: bits in the
// fourth byte, single bits, channels sharing bits, masks wider than 16-bit pixels.
struct TDirectCase {
  const char* name;
  std::uint16_t bitCount;
  bool bitFields;
  std::uint32_t red, green, blue;
};

constexpr TDirectCase kDirectCases[] = {
    {"24-bit", 24, false, 0, 0, 0},
    {"32-bit", 32, false, 0, 0, 0},
    {"16-bit 5-5-5", 16, false, 0, 0, 0},
    {"16-bit 5-6-5", 16, true, 0xF800, 0x07E0, 0x001F},
    {"16-bit single bits and a mask past bit 15", 16, true, 0x10000 | 0x8000, 0x0001, 0x0100},
    {"32-bit fields in the fourth byte", 32, true, 0xFF000000, 0x00FF0000, 0x0000FF00},
    {"32-bit single and shared bits", 32, true, 0x80000001, 0x00000001, 0x00800000},
    {"32-bit no green", 32, true, 0x000003FF, 0, 0x3FF00000},
    {"8-bit, 256 colours of any bytes", 8, false, 0, 0, 0},
};

std::vector<std::uint8_t> DirectFile(const TDirectCase& c, int width, int height, std::mt19937& random) {
  const std::uint32_t compression = c.bitFields ? biBitFields : biRgb;
  TBytes file = InfoHeaderFile(width, height, c.bitCount, compression);
  if (c.bitFields) {
    file.U32(c.red).U32(c.green).U32(c.blue);
  }
  if (c.bitCount == 8) {
    // Every index in use, and entries that light each channel or not at random.
    for (int entry = 0; entry < 256; ++entry) {
      file.U8(random() % 2 == 0 ? 0U : random() & 0xFFU)
          .U8(random() % 2 == 0 ? 0U : 1U)
          .U8(random() % 2 == 0 ? 0U : 0x80U)
          .U8(0);
    }
  }
  const std::uint64_t bytes =
      StoredRowBytes(static_cast<std::uint64_t>(width), c.bitCount) * static_cast<std::uint64_t>(height);
  for (std::uint64_t i = 0; i < bytes; ++i) {
    // Mostly zero, so that dark and lit channels both come often; any value otherwise.
    // Palette indices are any byte.
    file.U8(c.bitCount == 8 || random() % 3 == 0 ? random() & 0xFFU : 0U);
  }
  return file.Data();
}

TEST(VectorPaths, DirectPixelsOfAnyBytes) {
  std::mt19937 random(17);
  for (const TDirectCase& c : kDirectCases) {
    for (int width = 1; width <= kMostWidth; ++width) {
      for (const int height : kHeights) {
        ExpectSameAtEveryLevel(DirectFile(c, width, height, random),
                               std::string(c.name) + " " + std::to_string(width) + "x" + std::to_string(height));
      }
    }
  }
}

TEST(VectorPaths, CutShortInsideAPixel) {
  std::mt19937 random(5);
  for (const TDirectCase& c : kDirectCases) {
    std::vector<std::uint8_t> file = DirectFile(c, 67, 9, random);
    for (std::size_t cut = 1; cut <= 70; ++cut) {
      ExpectSameAtEveryLevel(std::vector<std::uint8_t>(file.begin(), file.end() - static_cast<std::ptrdiff_t>(cut)),
                             std::string(c.name) + " less " + std::to_string(cut));
    }
  }
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(VectorPaths, EveryBmpSuiteFile) {
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ZELTRA_BMPSUITE_DIR)) {
    if (entry.path().extension() != ".bmp") {
      continue;
    }
    ExpectSameAtEveryLevel(ReadBytes(entry.path()), entry.path().filename().string());
    ++files;
  }
  EXPECT_GT(files, 80);
}

}  // namespace
}  // namespace zeltra::test
