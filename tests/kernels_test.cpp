// The switchboard: every kernel of every level this build and processor have, taken
// through the table, against the plain way of doing the same; and the cap that tests
// and benchmarks set really choosing the kernels, without which every comparison of a
// fast path with the plain one would compare a path with itself.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/simd.h"
#include "convert/bitmap.h"
#include "convert/pixel_rows.h"
#include "kernels/kernels.h"
#include "test_support.h"
#include "testing/bmp_builder.h"

namespace zeltra::test {
namespace {

std::vector<std::uint8_t> RandomBytes(std::mt19937& random, std::size_t count, unsigned zeroOneIn) {
  std::vector<std::uint8_t> bytes(count);
  for (std::uint8_t& byte : bytes) {
    // Often zero, so that dark and lit channels both come often.
    byte = random() % zeroOneIn == 0 ? std::uint8_t{0} : static_cast<std::uint8_t>(random());
  }
  return bytes;
}

// Pixel counts past several vector widths, so that every tail length is met.
constexpr std::size_t kMostPixels = 140;

TEST(Switchboard, LoweringTheLevelLowersTheKernels) {
  for (const TSimdLevel level : Levels()) {
    const TSimdCap cap(level);
    EXPECT_EQ(ActiveSimdLevel(), level);
    EXPECT_EQ(&Kernels(), &KernelsAt(level)) << SimdLevelName(level);
    EXPECT_EQ(Kernels().level, level) << SimdLevelName(level);
    // What the fast paths take from it, too: the planes set groups in vectors above the
    // plain level only.
    EXPECT_EQ(TBitPlanes(64, 8).SetsGroupsInVectors(), level != TSimdLevel::slPlain) << SimdLevelName(level);
  }
  const TKernels& plain = KernelsAt(TSimdLevel::slPlain);
  EXPECT_EQ(plain.decodeMasked32, nullptr);
  EXPECT_EQ(plain.decodeMasked16, nullptr);
  EXPECT_EQ(plain.decodeIndexed8, nullptr);
  EXPECT_EQ(plain.decodeIndexed4, nullptr);
  EXPECT_EQ(plain.decodeRgb24, nullptr);
  EXPECT_EQ(plain.paintTile, nullptr);
  EXPECT_EQ(plain.setTileGroup, nullptr);
  EXPECT_EQ(plain.checkLine, nullptr);
  EXPECT_EQ(plain.storeBlock, nullptr);
  EXPECT_EQ(plain.renderPixelTile, nullptr);
  EXPECT_EQ(plain.bgrToRgba, nullptr);
  // Each level above has a kernel of its own that the one below has not.
  for (const TSimdLevel level : Levels()) {
    if (level != TSimdLevel::slPlain) {
      const TKernels& below = KernelsAt(static_cast<TSimdLevel>(static_cast<int>(level) - 1));
      const TKernels& at = KernelsAt(level);
      EXPECT_TRUE(at.decodeMasked32 != below.decodeMasked32 || at.setTileGroup != below.setTileGroup)
          << SimdLevelName(level);
    }
  }
  // A cap above the best has no effect.
  const TSimdCap cap(TSimdLevel::slAvx2);
  EXPECT_EQ(Kernels().level, BestSimdLevel());
}

// Masks for 16- and 32-bit pixels, and what the pixels hold; `fill` for every pixel, or
// random bytes where it is zero.
struct TMaskCase {
  const char* name;
  TChannelMasks masks;
  std::uint32_t fill;
};

constexpr TMaskCase kMaskCases[] = {
    {"8-8-8", kMasks888, 0},
    {"5-5-5", kMasks555, 0},
    {"5-6-5", {0xF800, 0x07E0, 0x001F}, 0},
    // The usual red and green but not the usual blue: a short cut for 8-8-8 pixels
    // chosen by the red and green masks alone would light every pixel's blue.
    {"8-8 and a 4-bit blue, all 0xF0", {0x00FF0000, 0x0000FF00, 0x0000000F}, 0xF0},
    {"8-8 and a 4-bit blue", {0x00FF0000, 0x0000FF00, 0x0000000F}, 0},
    {"fields in the fourth byte", {0xFF000000, 0x00FF0000, 0x0000FF00}, 0},
    {"single and shared bits", {0x80000001, 0x00000001, 0x00800000}, 0},
    {"a mask past bit 15", {0x10000 | 0x8000, 0x0001, 0x0100}, 0},
    {"no green", {0x000003FF, 0, 0x3FF00000}, 0},
};

template <std::size_t kPixelBytes>
std::vector<std::uint8_t> MaskedPixels(const TMaskCase& c, std::size_t count, std::mt19937& random) {
  if (c.fill == 0) {
    return RandomBytes(random, count * kPixelBytes, 3);
  }
  std::vector<std::uint8_t> bytes(count * kPixelBytes);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(c.fill >> (8 * (i % kPixelBytes)));
  }
  return bytes;
}

template <std::size_t kPixelBytes>
std::vector<std::uint8_t> PlainMasked(const std::vector<std::uint8_t>& bytes, const TChannelMasks& masks) {
  std::vector<std::uint8_t> codes(bytes.size() / kPixelBytes);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    std::uint32_t value = 0;
    for (std::size_t b = 0; b < kPixelBytes; ++b) {
      value |= static_cast<std::uint32_t>(bytes[kPixelBytes * i + b]) << (8U * b);
    }
    codes[i] = masks.Code(value);
  }
  return codes;
}

// A row decoder's codes against the plain ones: the pixels it says it decoded must be
// the plain codes, and it must stop short of the end by less than a vector's worth.
void ExpectDecodedAsPlain(std::size_t decoded, const std::vector<std::uint8_t>& codes,
                          const std::vector<std::uint8_t>& plain, const std::string& what) {
  ASSERT_LE(decoded, codes.size()) << what;
  EXPECT_LT(codes.size() - decoded, 64U) << what;
  for (std::size_t i = 0; i < decoded; ++i) {
    ASSERT_EQ(codes[i], plain[i]) << what << ", pixel " << i;
  }
}

template <std::size_t kPixelBytes>
void ExpectMaskedAsPlain(decltype(TKernels::decodeMasked32) TKernels::*slot) {
  std::mt19937 random(7);
  for (const TSimdLevel level : Levels()) {
    const auto kernel = KernelsAt(level).*slot;
    if (kernel == nullptr) {
      continue;
    }
    for (const TMaskCase& c : kMaskCases) {
      for (std::size_t count = 0; count <= kMostPixels; ++count) {
        // Exactly the pixels' bytes and codes: a kernel reaching past them shows under
        // the address sanitizer.
        const std::vector<std::uint8_t> bytes = MaskedPixels<kPixelBytes>(c, count, random);
        std::vector<std::uint8_t> codes(count, 0xEE);
        const std::size_t decoded = kernel(bytes, c.masks, codes);
        ExpectDecodedAsPlain(decoded, codes, PlainMasked<kPixelBytes>(bytes, c.masks),
                             std::string(SimdLevelName(level)) + " " + c.name + ", " + std::to_string(count));
      }
    }
  }
}

TEST(Switchboard, Masked32AsPlain) { ExpectMaskedAsPlain<4>(&TKernels::decodeMasked32); }
TEST(Switchboard, Masked16AsPlain) { ExpectMaskedAsPlain<2>(&TKernels::decodeMasked16); }

TEST(Switchboard, Rgb24AsPlain) {
  std::mt19937 random(9);
  for (const TSimdLevel level : Levels()) {
    const auto kernel = KernelsAt(level).decodeRgb24;
    if (kernel == nullptr) {
      continue;
    }
    for (std::size_t count = 0; count <= kMostPixels; ++count) {
      const std::vector<std::uint8_t> bytes = RandomBytes(random, 3 * count, 2);
      std::vector<std::uint8_t> plain(count);
      for (std::size_t i = 0; i < count; ++i) {
        plain[i] = LitCode(bytes[3 * i + 2], bytes[3 * i + 1], bytes[3 * i]);
      }
      std::vector<std::uint8_t> codes(count, 0xEE);
      ExpectDecodedAsPlain(kernel(bytes, codes), codes, plain,
                           std::string(SimdLevelName(level)) + " " + std::to_string(count));
    }
  }
}

// A palette that lights each channel of each entry at random.
TColourTableCodes RandomPalette(std::mt19937& random) {
  TColourTableCodes palette{};
  for (std::uint8_t& code : palette) {
    code = static_cast<std::uint8_t>(random() & 7U);
  }
  return palette;
}

TEST(Switchboard, IndexedAsPlain) {
  std::mt19937 random(13);
  for (const TSimdLevel level : Levels()) {
    const TKernels& kernels = KernelsAt(level);
    const TColourTableCodes palette = RandomPalette(random);
    const kernels::TPaletteBits bits = PaletteBits(palette);
    for (std::size_t count = 0; count <= kMostPixels; ++count) {
      const std::string what = std::string(SimdLevelName(level)) + " " + std::to_string(count);
      if (kernels.decodeIndexed8 != nullptr) {
        const std::vector<std::uint8_t> bytes = RandomBytes(random, count, 256);
        std::vector<std::uint8_t> plain(count);
        for (std::size_t i = 0; i < count; ++i) {
          plain[i] = palette[bytes[i]];
        }
        std::vector<std::uint8_t> codes(count, 0xEE);
        ExpectDecodedAsPlain(kernels.decodeIndexed8(bytes, bits, codes), codes, plain, "8-bit " + what);
      }
      if (kernels.decodeIndexed4 != nullptr && count % 2 == 0) {
        const std::vector<std::uint8_t> bytes = RandomBytes(random, count / 2, 256);
        std::vector<std::uint8_t> plain(count);
        for (std::size_t i = 0; i < count; ++i) {
          plain[i] = palette[i % 2 == 0 ? bytes[i / 2] >> 4U : bytes[i / 2] & 0xFU];
        }
        std::vector<std::uint8_t> codes(count, 0xEE);
        const std::size_t decoded = kernels.decodeIndexed4(bytes, bits, codes);
        EXPECT_EQ(decoded % 2, 0U) << what;
        ExpectDecodedAsPlain(decoded, codes, plain, "4-bit " + what);
      }
    }
  }
}

constexpr std::size_t kTile = kernels::kTileColumns;

TEST(Switchboard, PaintTileAddsTheRowBit) {
  std::mt19937 random(21);
  for (const TSimdLevel level : Levels()) {
    const auto kernel = KernelsAt(level).paintTile;
    if (kernel == nullptr) {
      continue;
    }
    for (int round = 0; round < 64; ++round) {
      std::array<std::uint8_t, kTile> codes{};
      for (std::uint8_t& code : codes) {
        code = static_cast<std::uint8_t>(random() & 7U);
      }
      std::array<std::uint8_t, kernels::kTileGroupBytes> planes{};
      for (std::uint8_t& byte : planes) {
        byte = static_cast<std::uint8_t>(random());
      }
      const auto bit = static_cast<std::uint8_t>(0x80U >> (round % 8));
      std::array<std::uint8_t, kernels::kTileGroupBytes> expected = planes;
      for (std::size_t p = 0; p < 3; ++p) {
        for (std::size_t i = 0; i < kTile; ++i) {
          if ((codes[i] & (1U << p)) != 0) {
            expected[p * kTile + i] = static_cast<std::uint8_t>(expected[p * kTile + i] | bit);
          }
        }
      }
      kernel(codes, bit, planes);
      ASSERT_EQ(planes, expected) << SimdLevelName(level) << " round " << round;
    }
  }
}

// Rows wider than the plane writer gathers are painted row by row, whole tiles by the
// tile painter: every row's bit must stay, not only the last one painted.
TEST(Switchboard, RowsTooWideToGatherKeepEveryRow) {
  const std::int32_t width = TPlaneWriter::kMostGatheredColumns + 32;
  const std::vector<std::uint8_t> file = EncodeBmp(TPicture(width, 8, kWhite), {.storage = TStorage::bits1});
  for (const TSimdLevel level : Levels()) {
    const TSimdCap cap(level);
    TMemorySource source(file);
    TByteReader reader(source);
    TBitmap bitmap;
    bitmap.LoadFromReader(reader);
    const TBitPlanes& planes = bitmap.Planes();
    ASSERT_EQ(planes.Width(), width);
    std::size_t dark = 0;
    for (std::int32_t y = 0; y < 8; ++y) {
      for (std::int32_t x = 0; x < width; ++x) {
        dark += planes.LitAt(x, y) == (kLitRed | kLitGreen | kLitBlue) ? 0U : 1U;
      }
    }
    EXPECT_EQ(dark, 0U) << SimdLevelName(level);
  }
}

TEST(Switchboard, SetTileGroupAsPlain) {
  std::mt19937 random(23);
  for (const TSimdLevel level : Levels()) {
    const auto kernel = KernelsAt(level).setTileGroup;
    if (kernel == nullptr) {
      continue;
    }
    for (const std::size_t stride : {kTile, kTile + 1, 3 * kTile + 5}) {
      // The eight rows, the last one ending with the tile.
      std::vector<std::uint8_t> codes = RandomBytes(random, 7 * stride + kTile, 4);
      for (std::uint8_t& code : codes) {
        code &= 7U;
      }
      std::array<std::uint8_t, kernels::kTileGroupBytes> expected{};
      for (std::size_t p = 0; p < 3; ++p) {
        for (std::size_t i = 0; i < kTile; ++i) {
          unsigned byte = 0;
          for (std::size_t k = 0; k < 8; ++k) {
            byte |= ((static_cast<unsigned>(codes[k * stride + i]) >> p) & 1U) << (7U - k);
          }
          expected[p * kTile + i] = static_cast<std::uint8_t>(byte);
        }
      }
      std::array<std::uint8_t, kernels::kTileGroupBytes> planes{};
      planes.fill(0x5A);
      kernel(codes, stride, planes);
      ASSERT_EQ(planes, expected) << SimdLevelName(level) << " stride " << stride;
    }
  }
}

TEST(Switchboard, RenderPixelTileAsPlain) {
  std::mt19937 random(29);
  for (const TSimdLevel level : Levels()) {
    const auto kernel = KernelsAt(level).renderPixelTile;
    if (kernel == nullptr) {
      continue;
    }
    std::array<std::uint8_t, kernels::kTileGroupBytes> planes{};
    for (std::uint8_t& byte : planes) {
      byte = static_cast<std::uint8_t>(random());
    }
    for (unsigned shift = 0; shift < 8; ++shift) {
      std::array<std::uint8_t, kernels::kTileGroupBytes> expected{};
      for (std::size_t i = 0; i < kTile; ++i) {
        // Blue, green, red: 0xFF where the channel is lit.
        for (std::size_t p = 0; p < 3; ++p) {
          expected[3 * i + 2 - p] = ((static_cast<unsigned>(planes[p * kTile + i]) >> shift) & 1U) != 0 ? 0xFF : 0;
        }
      }
      std::array<std::uint8_t, kernels::kTileGroupBytes> row{};
      kernel(planes, shift, row);
      ASSERT_EQ(row, expected) << SimdLevelName(level) << " shift " << shift;
    }
  }
}

TEST(Switchboard, BgrToRgbaAsPlain) {
  std::mt19937 random(31);
  for (const TSimdLevel level : Levels()) {
    const auto kernel = KernelsAt(level).bgrToRgba;
    if (kernel == nullptr) {
      continue;
    }
    for (std::size_t count = 0; count <= kMostPixels; ++count) {
      const std::vector<std::uint8_t> bgr = RandomBytes(random, 3 * count, 256);
      std::vector<std::uint8_t> rgba(4 * count, 0xEE);
      const std::size_t converted = kernel(bgr, rgba);
      ASSERT_LE(converted, count);
      for (std::size_t i = 0; i < converted; ++i) {
        ASSERT_EQ(rgba[4 * i], bgr[3 * i + 2]);
        ASSERT_EQ(rgba[4 * i + 1], bgr[3 * i + 1]);
        ASSERT_EQ(rgba[4 * i + 2], bgr[3 * i]);
        ASSERT_EQ(rgba[4 * i + 3], 0xFF);
      }
    }
  }
}

}  // namespace
}  // namespace zeltra::test
