// The colour path of the decoder against the converter: the same files read, the same
// errors, and every channel that is not zero exactly where the converter lights one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fit_support.h"
#include "test_support.h"

namespace zeltra::test {
namespace {

// Every storage and header the builder makes: the decoders' table and what only the
// colour path's picture (two colours for 1 bit) or its alpha and wide masks need.
const std::vector<TBmpVariant> kVariants = [] {
  std::vector<TBmpVariant> variants = LosslessVariants();
  variants.insert(
      variants.end(),
      {
          {"1-bit", {.storage = TStorage::bits1}},
          {"8-bit, gap before the pixels", {.storage = TStorage::bits8, .gap = 6}},
          {"16-bit bit fields 1-1-1, 56-byte header",
           {.storage = TStorage::bits16BitFields, .headerSize = 56, .redMask = 0x4, .greenMask = 0x2, .blueMask = 0x1}},
          {"32-bit, fourth byte 0x80", {.storage = TStorage::bits32, .alpha = 0x80}},
          {"32-bit bit fields 2-12-18, 124-byte header",
           {.storage = TStorage::bits32BitFields,
            .headerSize = 124,
            .redMask = 0xC0000000,
            .greenMask = 0x3FFC0000,
            .blueMask = 0x3FFFF}},
      });
  return variants;
}();

// The file as the converter reads it, or the class of the error it raises.
struct TConverterResult {
  std::optional<TBitmap> bitmap;
  std::string error;
};

TConverterResult Convert(const std::vector<std::uint8_t>& file) {
  try {
    return {LoadBitmap(file), ""};
  } catch (const Exception& error) {
    return {std::nullopt, Narrow(error.ClassName())};
  }
}

// Every kept pixel's lit channels equal the colour path's channels that are not zero;
// the colour path delivers every row, kept or not.
void ExpectSameAsConverter(const std::vector<std::uint8_t>& file) {
  const TConverterResult converted = Convert(file);
  std::string colourError;
  TCollectedColours colours;
  try {
    colours = DecodeColours(file);
  } catch (const Exception& error) {
    colourError = Narrow(error.ClassName());
  }
  ASSERT_EQ(colourError, converted.error);
  if (!converted.bitmap) {
    return;
  }
  const TBitmap& bitmap = *converted.bitmap;
  ASSERT_TRUE(colours.Complete());
  ASSERT_EQ(colours.Info().width, bitmap.Width());
  ASSERT_EQ(colours.Info().height, bitmap.Height());
  std::size_t mismatches = 0;
  for (std::int32_t y = 0; y < bitmap.Height() && bitmap.Planes().Keeps(y); ++y) {
    for (std::int32_t x = 0; x < bitmap.Width(); ++x) {
      const std::uint8_t* pixel = colours.At(x, y);
      if (LitCode(pixel[0], pixel[1], pixel[2]) != Lit(bitmap, x, y) && ++mismatches <= 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
      }
    }
  }
  EXPECT_EQ(mismatches, 0U);
}

// The sample picture, but for 1-bit storage, which holds two colours only.
TPicture PictureFor(const TBmpOptions& options, std::int32_t width, std::int32_t height) {
  if (options.storage != TStorage::bits1) {
    return SamplePicture(width, height);
  }
  TPicture picture(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      picture.At(x, y) = (x * y + x) % 3 == 0 ? 0x000100 : kBlack;
    }
  }
  return picture;
}

class FitDecoderVariantTest : public testing::TestWithParam<TBmpVariant> {};

TEST_P(FitDecoderVariantTest, LightsWhatTheConverterLights) {
  for (const auto& [width, height] : {std::pair{13, 16}, std::pair{33, 17}, std::pair{1, 8}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    ExpectSameAsConverter(EncodeBmp(PictureFor(GetParam().options, width, height), GetParam().options));
  }
}

TEST_P(FitDecoderVariantTest, FilesCutShortAreReadAsTheConverterReadsThem) {
  const std::vector<std::uint8_t> file = EncodeBmp(PictureFor(GetParam().options, 13, 16), GetParam().options);
  // Inside the headers, inside the pixel data, inside a pixel.
  for (const std::size_t cut :
       {file.size() - 1, file.size() - 7, file.size() * 2 / 3, std::size_t{60}, std::size_t{20}}) {
    SCOPED_TRACE(testing::Message() << "cut to " << cut);
    ExpectSameAsConverter(std::vector<std::uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)));
  }
}

INSTANTIATE_TEST_SUITE_P(Fit, FitDecoderVariantTest, testing::ValuesIn(kVariants), VariantName);

// The variants whose channels are of 8 bits and whose pixels lie where the decoder
// reads them: those give back the picture's very colours.
const std::vector<TBmpVariant> kLosslessVariants = [] {
  std::vector<TBmpVariant> lossless;
  for (const TBmpVariant& variant : kVariants) {
    const TBmpOptions& options = variant.options;
    const bool eightBitChannels =
        options.storage != TStorage::bits16 && options.storage != TStorage::bits16BitFields &&
        !(options.storage == TStorage::bits32BitFields && options.headerSize != 52 && options.headerSize != 40);
    if (eightBitChannels && options.gap == 0) {
      lossless.push_back(variant);
    }
  }
  return lossless;
}();

class FitDecoderLosslessVariantTest : public testing::TestWithParam<TBmpVariant> {};

TEST_P(FitDecoderLosslessVariantTest, LosslessStoragesGiveThePicturesColours) {
  const TBmpOptions& options = GetParam().options;
  const TPicture picture = PictureFor(options, 13, 16);
  const TCollectedColours colours = DecodeColours(EncodeBmp(picture, options));
  const std::vector<std::uint8_t> expected = RgbaOf(picture);
  for (std::int32_t y = 0; y < picture.height; ++y) {
    for (std::int32_t x = 0; x < picture.width; ++x) {
      const std::uint8_t* want = &expected[(static_cast<std::size_t>(y * picture.width + x)) * kRgbaBytes];
      ASSERT_TRUE(std::equal(want, want + kRgbaBytes, colours.At(x, y))) << "pixel (" << x << ", " << y << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fit, FitDecoderLosslessVariantTest, testing::ValuesIn(kLosslessVariants), VariantName);

TEST(FitDecoder, TheEmptyFileIsTheEmptyPicture) {
  const TCollectedColours colours = DecodeColours({});
  EXPECT_TRUE(colours.Complete());
  EXPECT_EQ(colours.Info().width, 0);
  EXPECT_EQ(colours.Info().height, 0);
}

TEST(FitDecoder, RefusesWhatTheConverterRefuses) {
  const std::vector<std::vector<std::uint8_t>> files = {
      {'B', 'M', 0},                                   // ends in the file header
      {'B', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // not a bitmap
      InfoHeaderFile(4, 4, 24).Data(),                 // no pixels: converts
      InfoHeaderFile(4, 4, 7).Data(),                  // bit count
      InfoHeaderFile(4, 4, 24, 0, 0, 0, 2).Data(),     // planes
      InfoHeaderFile(0, 4, 24).Data(),                 // width
      InfoHeaderFile(4, 0, 24).Data(),                 // height
      InfoHeaderFile(4, -4, 8, 1).Data(),              // top-down RLE8
      InfoHeaderFile(4, 4, 24, 1).Data(),              // RLE8 of 24-bit pixels
      InfoHeaderFile(4, 4, 8, 0, 300).Data(),          // the colour table ends early
      InfoHeaderFile(4, 4, 16, 3).Data(),              // the masks end early
      InfoHeaderFile(60000, 60000, 24).Data(),         // too large to build
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "file " << i);
    ExpectSameAsConverter(files[i]);
  }
}

TEST(FitDecoder, RunLengthDeltasAndLineEndsFillWithEntryZero) {
  // 8 x 8, RLE8, entry 0 green, entry 1 red: a run, a delta, a line end past a short row,
  // an absolute run cut by the row's end, and the end of the bitmap early.
  TBytes file = InfoHeaderFile(8, 8, 8, 1, 2);
  file.U32(0x0000FF00).U32(0x00FF0000);      // blue, green, red, reserved: green, red
  file.U8(3).U8(1);                          // three reds
  file.U8(0).U8(2).U8(2).U8(1);              // two right, one up
  file.U8(2).U8(1);                          // two reds
  file.U8(0).U8(0);                          // end of line
  file.U8(0).U8(4).U8(1).U8(1).U8(1).U8(1);  // absolute, four reds
  file.U8(10).U8(1);                         // clipped at the end of the row
  file.U8(0).U8(1);                          // end of bitmap
  ExpectSameAsConverter(file.Data());
  const TCollectedColours colours = DecodeColours(file.Data());
  // Bottom row: three reds, then green; row above: from x = 5, two reds.
  EXPECT_EQ(colours.At(0, 7)[0], 255);
  EXPECT_EQ(colours.At(3, 7)[1], 255);
  EXPECT_EQ(colours.At(5, 6)[0], 255);
  EXPECT_EQ(colours.At(4, 6)[1], 255);
  EXPECT_EQ(colours.At(7, 0)[1], 255);  // after the end of the bitmap
}

TEST(FitDecoder, ChannelsAreScaledToFullLevels) {
  // 16-bit 5-5-5: 31 -> 255, 16 -> round(16 x 255 / 31) = 132, 1 -> 8. 32-bit 10-10-10:
  // 1023 -> 255, 512 -> 128 (127.62 rounds up), 1 -> 1, not 0 (0.25 would round down).
  TBytes file16 = InfoHeaderFile(3, 1, 16);
  file16.U16(31U << 10U).U16(16U << 5U).U16(1).U16(0);
  const TCollectedColours colours16 = DecodeColours(file16.Data());
  EXPECT_EQ(colours16.At(0, 0)[0], 255);
  EXPECT_EQ(colours16.At(1, 0)[1], 132);
  EXPECT_EQ(colours16.At(2, 0)[2], 8);

  TBytes file32 = InfoHeaderFile(3, 1, 32, 3);
  file32.U32(0x3FF00000).U32(0xFFC00).U32(0x3FF);
  file32.U32(1023U << 20U).U32(512U << 10U).U32(1);
  const TCollectedColours colours32 = DecodeColours(file32.Data());
  EXPECT_EQ(colours32.At(0, 0)[0], 255);
  EXPECT_EQ(colours32.At(1, 0)[1], 128);
  EXPECT_EQ(colours32.At(2, 0)[2], 1);
  EXPECT_FALSE(colours32.Info().hasAlpha);
}

// A 2 x 1 32-bit file with bit fields in a header of `headerSize` bytes, alpha mask
// 0xFF000000 at bytes 52-55 where the header has them.
std::vector<std::uint8_t> AlphaFile(std::uint32_t headerSize, std::uint32_t alphaMask) {
  TBytes file;
  file.U8('B').U8('M').U32(14 + headerSize + 8).U32(0).U32(14 + headerSize);
  file.U32(headerSize).U32(2).U32(1).U16(1).U16(32).U32(3).U32(8).U32(0).U32(0).U32(0).U32(0);
  file.U32(0xFF0000).U32(0xFF00).U32(0xFF);
  if (headerSize >= 56) {
    file.U32(alphaMask).Zeros(headerSize - 56);
  }
  file.U32(0x80FF0000).U32(0x00000000);  // red at alpha 0x80, black at alpha 0
  return file.Data();
}

TEST(FitDecoder, AlphaComesOnlyFromAnAlphaMask) {
  struct TCase {
    std::uint32_t headerSize;
    std::uint32_t alphaMask;
    bool hasAlpha;
  };
  for (const TCase& c : {TCase{56, 0xFF000000, true}, TCase{108, 0xFF000000, true}, TCase{124, 0xFF000000, true},
                         TCase{124, 0, false}, TCase{52, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.headerSize << "-byte header, alpha mask " << c.alphaMask);
    const std::vector<std::uint8_t> file = AlphaFile(c.headerSize, c.alphaMask);
    ExpectSameAsConverter(file);
    const TCollectedColours colours = DecodeColours(file);
    EXPECT_EQ(colours.Info().hasAlpha, c.hasAlpha);
    EXPECT_EQ(colours.At(0, 0)[0], 255);
    EXPECT_EQ(colours.At(0, 0)[3], c.hasAlpha ? 0x80 : 255);
    EXPECT_EQ(colours.At(1, 0)[3], c.hasAlpha ? 0 : 255);
  }
}

// The BMP Suite, every folder: what the converter reads, the colour path reads alike.
TEST(FitDecoder, BmpSuiteFilesAreReadAsTheConverterReadsThem) {
  const std::filesystem::path suite = ZELTRA_BMPSUITE_DIR;
  std::size_t files = 0;
  for (const char* folder : {"g", "q", "b", "x"}) {
    if (!std::filesystem::exists(suite / folder)) {
      continue;
    }
    for (const auto& entry : std::filesystem::directory_iterator(suite / folder)) {
      if (entry.path().extension() != ".bmp") {
        continue;
      }
      SCOPED_TRACE(entry.path().string());
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      ExpectSameAsConverter(file);
      ++files;
    }
  }
  EXPECT_GT(files, 80U) << "no BMP Suite at " << suite;
}

}  // namespace
}  // namespace zeltra::test
