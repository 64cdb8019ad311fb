// The PNG and JPEG readers against the same pixels as BMP files (tests/data/pictures/,
// made by scripts/make-test-pictures.py): decoded alike and fitted to the same bytes;
// 16-bit precision, the JPEG's orientation and shrink-on-load; every bad file refused
// with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "fit/fit.h"
#include "fit/linear_light.h"
#include "fit_support.h"
#include "picture/orientation.h"
#include "picture/picture.h"
#include "picture/picture_errors.h"
#include "test_support.h"

namespace zeltra::test {
namespace {

std::vector<std::uint8_t> Fixture(const std::string& name) {
  std::ifstream file(std::string(ZELTRA_PICTURES_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The picture's rows collected, through the picture layer, with a request.
TCollectedColours Collect(const std::vector<std::uint8_t>& file, const TPictureRequest& request = {}) {
  TMemorySource source(file);
  TByteReader reader(source);
  TCollectedColours colours;
  TColourCollector collector(colours);
  DecodePicture(reader, request, collector);
  return colours;
}

TRgbPicture Fitted(const std::vector<std::uint8_t>& file, const TFitOptions& options) {
  TMemorySource source(file);
  TByteReader reader(source);
  return FitPicture(reader, options);
}

// The message of the error the picture raises; empty if it decodes.
std::string ErrorOf(const std::vector<std::uint8_t>& file) {
  try {
    Fitted(file, {});
  } catch (const EInvalidGraphic& error) {
    return Narrow(error.Message());
  }
  return {};
}

const std::vector<TFitOptions>& OptionsTable() {
  static const std::vector<TFitOptions> table = [] {
    std::vector<TFitOptions> options(5);
    options[1] = {.width = 16, .height = 8, .mode = fmCover, .colours = fcDiffuse};
    options[2] = {.width = 64, .height = 32, .mode = fmStretch, .colours = fcOrdered, .background = 0x3080C0};
    options[3] = {.width = 20, .height = 8, .mode = fmNone, .threshold = 1};
    options[4] = {.width = 7, .height = 8, .mode = fmContain, .colours = fcDiffuse, .background = 0xFFFFFF};
    return options;
  }();
  return table;
}

// What the fitting asks of a picture: the size it takes on the sign.
TPictureRequest ShownRequest(const TFitOptions& options) {
  TPictureRequest request;
  request.shownSize = [options](TPictureSize size) {
    const TPlacement place = PlacePicture(size.width, size.height, options.width, options.height, options.mode);
    return TPictureSize{static_cast<std::int32_t>(place.width), static_cast<std::int32_t>(place.height)};
  };
  return request;
}

// Each picture and the BMP of its pixels: decoded to the same rows (16 bits rounded to
// 8), fitted to the same bytes by every option of the table (where a JPEG is decoded
// at a fraction of its size, to nearly the same levels).
class PictureAsBmp : public testing::TestWithParam<const char*> {};

TEST_P(PictureAsBmp, DecodesAndFitsAsItsBmp) {
  const std::string name = GetParam();
  const std::string stem = name.substr(0, name.rfind('.'));
  const std::vector<std::uint8_t> picture = Fixture(name);
  const std::vector<std::uint8_t> bmp = Fixture(stem + ".bmp");
  const TCollectedColours got = Collect(picture);
  const TCollectedColours expected = Collect(bmp);
  ASSERT_TRUE(got.Complete());
  EXPECT_EQ(got.info.width, expected.info.width);
  EXPECT_EQ(got.info.height, expected.info.height);
  EXPECT_FALSE(got.info.bottomUp && name.find("orientation") == std::string::npos);
  EXPECT_EQ(got.rgba, expected.rgba);
  // A 16-bit picture keeps its precision in the fitting: near its rounding, not equal.
  const bool wide = name.find("16") != std::string::npos;
  for (const TFitOptions& options : OptionsTable()) {
    const bool reduced = Collect(picture, ShownRequest(options)).info.fullWidth != 0;
    EXPECT_FALSE(reduced && name.ends_with(".png"));
    const TRgbPicture fitted = Fitted(picture, options);
    const TRgbPicture fromBmp = Fitted(bmp, options);
    if (!wide && !reduced) {
      EXPECT_EQ(fitted.rgb, fromBmp.rgb) << options.width << "x" << options.height << " mode " << int{options.mode};
    }
    TMemorySource source(picture);
    TByteReader reader(source);
    TMemorySource bmpSource(bmp);
    TByteReader bmpReader(bmpSource);
    const TRgbPicture levels = ResamplePicture(reader, options);
    const TRgbPicture bmpLevels = ResampleBmp(bmpReader, options);
    ASSERT_EQ(levels.rgb.size(), bmpLevels.rgb.size());
    for (std::size_t i = 0; i < levels.rgb.size(); ++i) {
      // A reduction of so small a picture moves edges by a pixel: PictureShrinkOnLoad checks how close.
      ASSERT_NEAR(levels.rgb[i], bmpLevels.rgb[i], reduced ? 96 : wide ? 1 : 0) << "value " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureAsBmp,
                         testing::Values("grey1.png", "grey2.png", "grey4.png", "grey8.png", "grey8-trns.png",
                                         "grey16.png", "greyalpha8.png", "greyalpha16.png", "rgb8.png", "rgb8-trns.png",
                                         "rgb16.png", "rgba8.png", "rgba16.png", "palette1.png", "palette2.png",
                                         "palette4.png", "palette8.png", "interlaced-rgba8.png",
                                         "interlaced-rgba16.png", "baseline.jpg", "progressive.jpg", "grey.jpg",
                                         "cmyk.jpg", "cmyk-adobe.jpg", "orientation1.jpg", "orientation2.jpg",
                                         "orientation3.jpg", "orientation4.jpg", "orientation5.jpg", "orientation6.jpg",
                                         "orientation7.jpg", "orientation8.jpg"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           std::string name = param.param;
                           std::replace_if(
                               name.begin(), name.end(), [](char c) { return c == '.' || c == '-'; }, '_');
                           return name;
                         });

// Two 16-bit grey levels (30930 and 31484) averaged into one pixel: at 16 bits the
// average is one level below what their 8-bit roundings give.
TEST(Picture16, KeepsPrecisionThatRoundingLoses) {
  const std::vector<std::uint8_t> file = Fixture("precision16.png");
  const TFitOptions options{.width = 1, .height = 8, .mode = fmStretch};
  TMemorySource source(file);
  TByteReader reader(source);
  const TRgbPicture wide = ResamplePicture(reader, options);
  constexpr std::uint16_t kLeft = 30930;
  constexpr std::uint16_t kRight = 31484;
  // The same pixels rounded to 8 bits.
  const std::uint8_t left = Level8Of16(kLeft);
  const std::uint8_t right = Level8Of16(kRight);
  const std::vector<std::uint8_t> rounded{left, left, left, 255, right, right, right, 255};
  std::vector<std::uint8_t> rows;
  for (int y = 0; y < 8; ++y) {
    rows.insert(rows.end(), rounded.begin(), rounded.end());
  }
  const TRgbPicture narrow = ResampleRgba(rows, 2, 8, options);
  const auto exact =
      static_cast<std::uint32_t>((std::uint64_t{LinearOfLevel16(kLeft)} + LinearOfLevel16(kRight) + 1) / 2);
  EXPECT_EQ(wide.rgb[0], LevelOfLinear(exact));
  EXPECT_EQ(wide.rgb[0] + 1, narrow.rgb[0]);
}

// The 16-bit table follows the 8-bit one's rule: level 257 k is kLinearOfLevel[k], the
// ends are 0 and full, it never falls; its digest pins it on every build.
TEST(Picture16, LinearTableMatchesTheEightBitOne) {
  for (std::uint32_t k = 0; k < 256; ++k) {
    EXPECT_EQ(LinearOfLevel16(static_cast<std::uint16_t>(k * 257)), kLinearOfLevel[k]) << k;
  }
  const auto& table = LinearOfLevel16Table();
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
  std::uint64_t digest = 1469598103934665603ULL;  // FNV-1a
  for (const std::uint16_t value : table) {
    digest = (digest ^ value) * 1099511628211ULL;
  }
  EXPECT_EQ(digest, 15321735642750144384ULL);
}

// The default Row16 rounds each level to the nearest 8-bit one.
TEST(Picture16, DefaultRowRounds) {
  EXPECT_EQ(Level8Of16(0), 0);
  EXPECT_EQ(Level8Of16(128), 0);
  EXPECT_EQ(Level8Of16(129), 1);
  EXPECT_EQ(Level8Of16(257 * 200), 200);
  EXPECT_EQ(Level8Of16(65535), 255);
}

TEST(PictureOrientation, ReadsTheExifTagInEitherByteOrder) {
  // "Exif\0\0", TIFF header, one IFD entry: Orientation = 6.
  const std::vector<std::uint8_t> little{'E',  'x',  'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
                                         0x12, 0x01, 3,   0,   1, 0, 0,   0,   6,  0, 0, 0, 0, 0, 0, 0};
  const std::vector<std::uint8_t> big{'E',  'x',  'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1,
                                      0x01, 0x12, 0,   3,   0, 0, 0,   1,   0, 8,  0, 0, 0, 0, 0, 0};
  EXPECT_EQ(ExifOrientation(little), orTurnedRight);
  EXPECT_EQ(ExifOrientation(big), orTurnedLeft);
  // Cut, out of range, not Exif: as stored.
  for (std::size_t cut = 0; cut < little.size() - 6; ++cut) {
    EXPECT_EQ(ExifOrientation(std::span(little).first(cut)), orNormal) << cut;
  }
  std::vector<std::uint8_t> nine = little;
  nine[24] = 9;
  EXPECT_EQ(ExifOrientation(nine), orNormal);
  std::vector<std::uint8_t> notExif = little;
  notExif[0] = 'X';
  EXPECT_EQ(ExifOrientation(notExif), orNormal);
}

// Every orientation maps the shown picture onto the stored one one to one.
TEST(PictureOrientation, EveryOrientationIsABijection) {
  constexpr std::int64_t kWidth = 5;
  constexpr std::int64_t kHeight = 3;
  for (int o = orNormal; o <= orTurnedLeft; ++o) {
    const auto orientation = static_cast<TOrientation>(o);
    const std::int64_t shownWidth = Turns(orientation) ? kHeight : kWidth;
    const std::int64_t shownHeight = Turns(orientation) ? kWidth : kHeight;
    std::vector<int> hits(kWidth * kHeight, 0);
    for (std::int64_t y = 0; y < shownHeight; ++y) {
      for (std::int64_t x = 0; x < shownWidth; ++x) {
        const TStoredPoint p = StoredPoint(orientation, x, y, kWidth, kHeight);
        ASSERT_TRUE(p.x >= 0 && p.x < kWidth && p.y >= 0 && p.y < kHeight) << o;
        ++hits[static_cast<std::size_t>(p.y * kWidth + p.x)];
      }
    }
    EXPECT_TRUE(std::all_of(hits.begin(), hits.end(), [](int n) { return n == 1; })) << o;
  }
}

// The largest of 1/8, 1/4, 1/2 that leaves twice the shown size in both directions.
TEST(PictureShrinkOnLoad, ChoosesTheLargestReductionThatLeavesTwiceTheShownSize) {
  struct TCase {
    std::int64_t width, height, shownWidth, shownHeight;
    std::int32_t denominator;
  };
  const TCase cases[] = {
      {640, 480, 32, 24, 8},   {640, 480, 40, 30, 8},     {640, 480, 41, 30, 4},     {640, 480, 32, 31, 4},
      {640, 480, 80, 60, 4},   {640, 480, 81, 60, 2},     {640, 480, 160, 120, 2},   {640, 480, 161, 120, 1},
      {640, 480, 640, 480, 1}, {4000, 3000, 256, 192, 4}, {4000, 3000, 32, 24, 8},   {15, 15, 1, 1, 8},
      {7, 7, 2, 2, 2},         {7, 7, 3, 2, 1},           {4001, 3001, 250, 188, 8}, {100, 100, 0, 0, 8},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(JpegScaleDenominator(c.width, c.height, c.shownWidth, c.shownHeight), c.denominator)
        << c.width << "x" << c.height << " shown " << c.shownWidth << "x" << c.shownHeight;
  }
}

// The large JPEG on the sign (32 x 24 of 640 x 480) is decoded at 1/8, placed as the whole
// picture, and comes out close to its decoding at full size; fit=none reduces nothing.
TEST(PictureShrinkOnLoad, DecodesAtAFractionAndPlacesAsTheWhole) {
  const std::vector<std::uint8_t> file = Fixture("large.jpg");
  const TFitOptions options;  // 256 x 24, contain
  const TCollectedColours reduced = Collect(file, ShownRequest(options));
  EXPECT_EQ(reduced.info.width, 80);
  EXPECT_EQ(reduced.info.height, 60);
  EXPECT_EQ(reduced.info.fullWidth, 640);
  EXPECT_EQ(reduced.info.fullHeight, 480);
  const TCollectedColours whole = Collect(file);
  EXPECT_EQ(whole.info.width, 640);
  EXPECT_EQ(whole.info.fullWidth, 0);

  TMemorySource source(file);
  TByteReader reader(source);
  const TRgbPicture shrunk = ResamplePicture(reader, options);
  const TRgbPicture full = ResampleRgba(whole.rgba, 640, 480, options);
  ASSERT_EQ(shrunk.rgb.size(), full.rgb.size());
  // libjpeg's scaled inverse DCT differs from its full one at the squares' hard edges.
  int worst = 0;
  std::int64_t total = 0;
  for (std::size_t i = 0; i < full.rgb.size(); ++i) {
    const int difference = std::abs(int{shrunk.rgb[i]} - int{full.rgb[i]});
    worst = std::max(worst, difference);
    total += difference;
  }
  EXPECT_LE(worst, 16);
  EXPECT_LE(total, static_cast<std::int64_t>(full.rgb.size()));  // at most a level on average
  // Placed where the whole picture is: columns 112 to 143, background around.
  EXPECT_EQ(shrunk.Pixel(111, 12)[0], 0);
  EXPECT_NE(shrunk.Pixel(143, 12)[0], 0);
  EXPECT_EQ(shrunk.Pixel(144, 12)[0], 0);

  TFitOptions none = options;
  none.mode = fmNone;
  EXPECT_EQ(Collect(file, ShownRequest(none)).info.width, 640);
}

// A picture that claims more pixels than the BMP input takes is refused from its header.
TEST(PictureLimits, RefusesAHugePictureAtOnce) {
  EXPECT_EQ(ErrorOf(Fixture("huge.png")),
            "PNG ファイルの画像 100000 x 100000 ピクセルは大きすぎます。読める画像は、24 ビットの BMP "
            "ファイルにして画素が 2147483647 バイトまでの大きさです");
  EXPECT_TRUE(PictureSizeAllowed(65535, 10922));
  EXPECT_FALSE(PictureSizeAllowed(65535, 10923));
  EXPECT_FALSE(PictureSizeAllowed(std::uint64_t{1} << 41U, 1));
}

// Cut anywhere, or corrupt inside its data, every fixture is refused with its format's message.
TEST(PictureErrors, CutAndCorruptFilesAreRefused) {
  for (const char* name :
       {"rgba8.png", "interlaced-rgba16.png", "palette4.png", "baseline.jpg", "progressive.jpg", "cmyk-adobe.jpg"}) {
    const std::vector<std::uint8_t> file = Fixture(name);
    const bool png = std::string(name).ends_with(".png");
    const std::string prefix = png ? "PNG ファイルが正しくありません。" : "JPEG ファイルが正しくありません。";
    // (A PNG is cut before its IEND chunk, which libspng does not check to the end.)
    for (const std::size_t cut : {std::size_t{12}, file.size() / 2, file.size() - (png ? 13 : 1)}) {
      const std::string error = ErrorOf({file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)});
      EXPECT_EQ(error, prefix + "ファイルが途中で終わっています") << name << " cut at " << cut;
    }
    std::vector<std::uint8_t> corrupt = file;
    if (png) {
      corrupt[file.size() / 2] ^= 0x55U;  // inside IDAT: its data or its checksum fail
      EXPECT_TRUE(ErrorOf(corrupt).starts_with(prefix + "libspng: ")) << name << ErrorOf(corrupt);
    } else {
      corrupt[file.size() - 40] = 0xFF;  // a marker inside the scan
      corrupt[file.size() - 39] = 0xD9;
      EXPECT_TRUE(ErrorOf(corrupt).starts_with(prefix + "libjpeg: Corrupt JPEG data")) << name << ErrorOf(corrupt);
    }
  }
}

}  // namespace
}  // namespace zeltra::test
