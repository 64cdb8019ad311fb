// The colour step and the file: threshold, error diffusion and ordered dither on flat
// levels, only 0 and 255 anywhere, the same bytes every time, and the 24-bit BMP file.
#include <gtest/gtest.h>

#include <random>

#include "convert/bmp_format.h"
#include "fit/linear_light.h"
#include "fit_support.h"
#include "test_support.h"
#include "tool/fit_program.h"

namespace zeltra::test {
namespace {

// The fit modes and colour methods that the loops below run through, each with each.
constexpr TFitMode kModes[] = {fmContain, fmCover, fmStretch, fmNone};
constexpr TFitColours kColours[] = {fcThreshold, fcDiffuse, fcOrdered};

// A picture of one level in every channel, three bytes per pixel, so 256 x 24 gives 18432 bytes
// all equal to level.
TRgbPicture Flat(std::int32_t width, std::int32_t height, std::uint8_t level) {
  return {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height) * 3, level)};
}

// A fixed seed gives the same sequence of numbers on each run, so the picture, and any file made
// of it, is the same every time; the mask keeps 24 bits of colour and leaves the top byte zero.
TPicture RandomPicture(std::int32_t width, std::int32_t height, unsigned seed) {
  std::mt19937 random(seed);
  TPicture picture(width, height);
  for (std::uint32_t& colour : picture.pixels) {
    colour = random() & 0xFFFFFFU;
  }
  return picture;
}

// At the source's own size every mode places the picture as it is, and threshold 1 lights any
// channel that is not zero, so each fitted pixel's lit channels must match the converter's on the
// same file.
TEST(FitColours, ThresholdOneLightsWhatTheConverterLights) {
  const TBmpVariant variants[] = {
      {"24-bit", {.storage = TStorage::bits24}},
      {"8-bit", {.storage = TStorage::bits8}},
      {"RLE4", {.storage = TStorage::rle4}},
      {"16-bit 5-5-5", {.storage = TStorage::bits16}},
      {"32-bit bit fields 10-10-10",
       {.storage = TStorage::bits32BitFields,
        .headerSize = 108,
        .redMask = 0x3FF00000,
        .greenMask = 0xFFC00,
        .blueMask = 0x3FF}},
  };
  // The storages include 16-bit and 10-bit channels, so the fitting path must scale them the way
  // the converter decides what is lit.
  for (const TBmpVariant& variant : variants) {
    SCOPED_TRACE(variant.name);
    const std::vector<std::uint8_t> file = EncodeBmp(SamplePicture(21, 16), variant.options);
    const TBitmap bitmap = LoadBitmap(file);
    for (const TFitMode mode : kModes) {
      // 21 x 16 is the sample's own size; only the mode changes between runs.
      TFitOptions options{.width = 21, .height = 16, .mode = mode, .threshold = 1};
      const TRgbPicture fitted = FitFile(file, options);
      for (std::int32_t y = 0; y < 16; ++y) {
        for (std::int32_t x = 0; x < 21; ++x) {
          const std::uint8_t* p = fitted.Pixel(x, y);
          ASSERT_EQ(LitCode(p[0], p[1], p[2]), Lit(bitmap, x, y)) << "pixel (" << x << ", " << y << ")";
        }
      }
    }
  }
}

// Four pixels, read as twelve single channels; a channel is lit when it is at least the threshold,
// so at 128 the 127 stays off and the 128 lights, and at 255 only the two 255s light.
TEST(FitColours, ThresholdLightsLevelsFromItOn) {
  const TRgbPicture levels{4, 1, {0, 1, 127, 128, 129, 200, 254, 255, 255, 3, 4, 5}};
  struct TCase {
    std::uint8_t threshold;
    std::vector<std::uint8_t> expected;
  };
  for (const TCase& c : {TCase{1, {0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
                         TCase{128, {0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0}},
                         TCase{255, {0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0}},
                         TCase{0, {0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}}}) {
    // The threshold is printed as a number, not as a character.
    EXPECT_EQ(ApplyColours(levels, fcThreshold, c.threshold).rgb, c.expected) << int{c.threshold};
  }
}

// The part of a flat level's dots that diffusion lights, per channel, is its linear level.
TEST(FitColours, DiffusionLightsTheLinearShareOfAFlatLevel) {
  // 188 is the level whose linear light is half of full; the others lie below, near and above it.
  for (const std::uint8_t level : {std::uint8_t{188}, std::uint8_t{60}, std::uint8_t{128}, std::uint8_t{230}}) {
    // 256 x 24 gives 6144 dots per channel, enough for the lit share to settle within 0.02.
    const TRgbPicture out = ApplyColours(Flat(256, 24, level), fcDiffuse, 128);
    std::array<std::size_t, 3> on{};
    for (std::size_t i = 0; i < out.rgb.size(); ++i) {
      // The bytes are interleaved, so i % 3 is the channel of byte i.
      on[i % 3] += out.rgb[i] == 255 ? 1U : 0U;
    }
    // kLinearOfLevel maps an 8-bit level to linear light, so a level's expected lit share is its
    // linear value over full.
    const double expected = kLinearOfLevel[level] / static_cast<double>(kLinearFull);
    for (std::size_t c = 0; c < 3; ++c) {
      EXPECT_NEAR(static_cast<double>(on[c]) / (256.0 * 24.0), expected, 0.02) << "level " << int{level};
    }
  }
  // (188, 188, 188) is half of full light.
  EXPECT_NEAR(kLinearOfLevel[188] / static_cast<double>(kLinearFull), 0.5, 0.005);
}

// An 8 x 8 matrix of 64 ranks: each 8 x 8 block lights, per channel, the linear share times 64,
// rounded.
TEST(FitColours, OrderedDitherLightsRoundedSixtyFourthsOfEveryBlock) {
  for (std::uint32_t level = 0; level < 256; ++level) {
    const TRgbPicture out = ApplyColours(Flat(24, 16, static_cast<std::uint8_t>(level)), fcOrdered, 128);
    // Halves round up in whole numbers: if 64 x share is 31.6, doubling and flooring gives 63,
    // adding 1 gives 64, halving gives 32.
    const auto expected = static_cast<std::size_t>(64ULL * kLinearOfLevel[level] * 2 / kLinearFull + 1) / 2;
    // 24 x 16 holds six whole blocks, three across and two down, and each must light the same
    // count, so the pattern repeats from block to block.
    for (std::int32_t by = 0; by < 16; by += 8) {
      for (std::int32_t bx = 0; bx < 24; bx += 8) {
        for (std::size_t c = 0; c < 3; ++c) {
          std::size_t on = 0;
          for (std::int32_t y = by; y < by + 8; ++y) {
            for (std::int32_t x = bx; x < bx + 8; ++x) {
              on += out.Pixel(x, y)[c] == 255 ? 1U : 0U;
            }
          }
          // ASSERT stops at the first wrong block rather than reporting it for each of the 256
          // levels.
          ASSERT_EQ(on, expected) << "level " << level << ", block (" << bx << ", " << by << ")";
        }
      }
    }
  }
}

// Small flat pictures whose every dot is known: which neighbour takes which share of the
// error, and which way the matrix is read.
TEST(FitColours, SmallFlatPicturesLightTheirKnownDots) {
  struct TCase {
    const char* what;
    std::int32_t width;
    std::int32_t height;
    std::uint8_t level;
    TFitColours colours;
    std::vector<bool> lit;  // per pixel, rows from the top
  };
  const TCase cases[] = {
      // (0, 1) gathers 5/16 of (0, 0)'s error, 3/16 of (1, 0)'s and 7/16 of (1, 1)'s.
      {"diffuse 2 x 2 at 130", 2, 2, 130, fcDiffuse, {false, false, true, false}},
      // Ranks 0 and 32 of the matrix's top row; its left column has 48 next.
      {"ordered 2 x 1 at 200", 2, 1, 200, fcOrdered, {true, true}},
      {"ordered 1 x 2 at 200", 1, 2, 200, fcOrdered, {true, false}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Threshold 128 is passed to every case; a flat grey gives the same dots in each channel, so
    // all channels are checked against one pattern.
    const TRgbPicture out = ApplyColours(Flat(c.width, c.height, c.level), c.colours, 128);
    for (std::int32_t y = 0; y < c.height; ++y) {
      for (std::int32_t x = 0; x < c.width; ++x) {
        // The expected pattern is stored row by row from the top, so pixel (x, y) is at y x width
        // + x.
        const std::uint8_t want = c.lit[static_cast<std::size_t>(y * c.width + x)] ? 255 : 0;
        for (std::size_t channel = 0; channel < kChannels; ++channel) {
          EXPECT_EQ(int{out.Pixel(x, y)[channel]}, int{want}) << "pixel (" << x << ", " << y << ") channel " << channel;
        }
      }
    }
  }
}

// A random 97 x 41 picture into a 64 x 24 target makes every mode scale or crop, and the
// background shows in the margins that contain and none leave.
TEST(FitColours, EveryOutputIsOnOrOffAndTheSameEveryTime) {
  const std::vector<std::uint8_t> file = EncodeBmp(RandomPicture(97, 41, 3), {});
  for (const TFitMode mode : kModes) {
    for (const TFitColours colours : kColours) {
      // Modes and colours are printed as their numbers.
      SCOPED_TRACE(testing::Message() << "mode " << int{mode} << ", colours " << int{colours});
      const TFitOptions options{.width = 64, .height = 24, .mode = mode, .colours = colours, .background = 0x336699};
      const TRgbPicture first = FitFile(file, options);
      for (const std::uint8_t value : first.rgb) {
        ASSERT_TRUE(value == 0 || value == 255) << int{value};
      }
      // A second run on the same file and options must give the same bytes, so the result depends
      // on those inputs alone.
      EXPECT_EQ(FitFile(file, options).rgb, first.rgb);
    }
  }
}

// The fitted picture of a whole file, as its BMP file's bytes.
std::vector<std::uint8_t> BmpBytes(const TRgbPicture& picture) {
  // WriteFitBmp hands the file over in pieces through the callback; appending each piece in turn
  // leaves the whole file in bytes.
  std::vector<std::uint8_t> bytes;
  WriteFitBmp(picture,
              [&bytes](std::span<const std::uint8_t> piece) { bytes.insert(bytes.end(), piece.begin(), piece.end()); });
  return bytes;
}

TEST(FitBmp, WritesA24BitBottomUpFileThatTheConverterReadsBack) {
  // Top row red, green, blue; bottom row white, black, magenta.
  TRgbPicture picture{3, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 0, 255}};
  const std::vector<std::uint8_t> bytes = BmpBytes(picture);
  // A 54-byte header, then two rows of 9 pixel bytes each padded to 12, a multiple of 4: 78 bytes.
  ASSERT_EQ(bytes.size(), 54U + 12U * 2U);
  EXPECT_EQ(Bmp24FileBytes(3, 2), bytes.size());
  const TFieldReader fields(bytes);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  // The standard header fields: file size at 2, pixel offset at 10, info header size 40 at 14,
  // width at 18, height at 22, bit count at 28 and compression 0 at 30.
  EXPECT_EQ(fields.U32(2), bytes.size());
  EXPECT_EQ(fields.U32(10), 54U);
  EXPECT_EQ(fields.U32(14), 40U);
  EXPECT_EQ(fields.I32(18), 3);
  EXPECT_EQ(fields.I32(22), 2);  // bottom-up
  EXPECT_EQ(fields.U16(28), 24U);
  EXPECT_EQ(fields.U32(30), 0U);
  // The bottom row first, blue, green, red, padded with zeros.
  const std::vector<std::uint8_t> bottom = {255, 255, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0};
  // White, black, then magenta as 255, 0, 255, then three bytes of padding.
  EXPECT_TRUE(std::equal(bottom.begin(), bottom.end(), bytes.begin() + 54));
  // And the colour path reads back what was written.
  const TCollectedColours colours = DecodeColours(bytes);
  // The colour path gives pixels from the top row down in red, green, blue order: red at (0, 0),
  // green at (1, 0), magenta's blue at (2, 1), black at (1, 1).
  EXPECT_EQ(colours.At(0, 0)[0], 255);
  EXPECT_EQ(colours.At(1, 0)[1], 255);
  EXPECT_EQ(colours.At(2, 1)[2], 255);
  EXPECT_EQ(colours.At(1, 1)[0], 0);
}

TEST(FitBmp, ATargetWhoseFileExceedsTwoGigabytesIsRefusedBeforeAnythingIsMade) {
  // One pixel per row is 3 bytes padded to 4, so 536870898 rows give 54 + 2147483592 = 2147483646
  // bytes, and one row more gives 2147483650, past 2^31 - 1.
  EXPECT_TRUE(FitPictureFits(1, 1));
  EXPECT_TRUE(FitPictureFits(1, 536870898));  // 54 + 4 x h = 2^31 - 2
  EXPECT_FALSE(FitPictureFits(1, 536870899));
  // A zero width or negative height fails too, as do sizes whose pixel bytes alone pass the limit.
  EXPECT_FALSE(FitPictureFits(0, 24));
  EXPECT_FALSE(FitPictureFits(256, -1));
  EXPECT_FALSE(FitPictureFits(65536, 65536));
  EXPECT_FALSE(FitPictureFits(std::int64_t{1} << 40U, 1));
  // The size is checked where it is read, before any file is opened.
  EXPECT_THROW(static_cast<void>(fit_program::ParseParameters({u"i=a.bmp", u"size=65536x65536"})), EParameterError);
}

}  // namespace
}  // namespace zeltra::test
