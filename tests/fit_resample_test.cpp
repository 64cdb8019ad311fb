// Scaling into the target: pictures of the target's size untouched, exact areas
// averaged in linear light, the nearest pixel repeated, alpha over the background,
// placement and crop, and memory that follows the target rather than the source.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "fit/linear_light.h"
#include "fit_support.h"

namespace zeltra::test {
namespace {

constexpr TFitMode kModes[] = {fmContain, fmCover, fmStretch, fmNone};

const TBmpVariant kStorages[] = {
    {"24-bit", {.storage = TStorage::bits24}}, {"24-bit top-down", {.storage = TStorage::bits24, .topDown = true}},
    {"32-bit", {.storage = TStorage::bits32}}, {"8-bit", {.storage = TStorage::bits8}},
    {"RLE8", {.storage = TStorage::rle8}},     {"RLE4", {.storage = TStorage::rle4}},
};

TFitOptions Options(std::int32_t width, std::int32_t height, TFitMode mode = fmStretch) {
  TFitOptions options;
  options.width = width;
  options.height = height;
  options.mode = mode;
  return options;
}

TEST(FitResample, APictureOfTheTargetsSizeKeepsEveryPixelInEveryMode) {
  const TPicture picture = SamplePicture(29, 24);
  for (const TBmpVariant& storage : kStorages) {
    for (const TFitMode mode : kModes) {
      SCOPED_TRACE(testing::Message() << storage.name << ", mode " << int{mode});
      const TRgbPicture got = ResampleFile(EncodeBmp(picture, storage.options), Options(29, 24, mode));
      for (std::int32_t y = 0; y < picture.height; ++y) {
        for (std::int32_t x = 0; x < picture.width; ++x) {
          ASSERT_EQ(ColourAt(got, x, y), picture.At(x, y)) << "pixel (" << x << ", " << y << ")";
        }
      }
    }
  }
  // And from RGBA bytes, through the same code.
  const TRgbPicture fromRgba = ResampleRgba(RgbaOf(picture), 29, 24, Options(29, 24, fmCover));
  EXPECT_EQ(fromRgba.rgb, ResampleFile(EncodeBmp(picture, {}), Options(29, 24)).rgb);
}

TEST(FitResample, AOnePixelCheckerboardShrunkByTwoIsLinearGrey) {
  TPicture board(64, 48);
  for (std::int32_t y = 0; y < board.height; ++y) {
    for (std::int32_t x = 0; x < board.width; ++x) {
      board.At(x, y) = (x + y) % 2 == 0 ? kWhite : kBlack;
    }
  }
  const TRgbPicture got = ResampleFile(EncodeBmp(board, {}), Options(32, 24));
  for (std::size_t i = 0; i < got.rgb.size(); ++i) {
    ASSERT_EQ(got.rgb[i], 188) << "byte " << i;
  }
}

// The exact-area average in linear light, computed plainly in floating point.
double Decoded(std::uint8_t level) {
  const double s = level / 255.0;
  return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

double Encoded(double linear) {
  const double s = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return s * 255.0;
}

// The part of source pixel i in target pixel t of an axis, as a fraction of the target pixel.
double Share(std::int32_t i, std::int32_t t, std::int32_t source, std::int32_t target) {
  if (target >= source) {
    return i == static_cast<std::int32_t>((t + 0.5) * source / target) ? 1.0 : 0.0;
  }
  const double low = std::max(static_cast<double>(i) / source, static_cast<double>(t) / target);
  const double high = std::min(static_cast<double>(i + 1) / source, static_cast<double>(t + 1) / target);
  return std::max(0.0, high - low) * target;
}

// An average that lies between two levels' linear values goes to the nearer: 0 and 5
// average to 49.5 linear steps, rounded to 50, which is level 3 (49 would be level 2).
TEST(FitResample, AnAverageIsRoundedToTheNearestLinearValue) {
  struct TCase {
    const char* what;
    std::vector<std::uint8_t> rgba;  // a row of source pixels
    std::uint8_t red;                // of the one target pixel
  };
  const TCase cases[] = {
      {"0 and 5", {0, 0, 0, 255, 5, 0, 0, 255}, 3},
      {"5 and 0", {5, 0, 0, 255, 0, 0, 0, 255}, 3},
      {"5 and 5", {5, 0, 0, 255, 5, 0, 0, 255}, 5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto width = static_cast<std::int32_t>(c.rgba.size() / kRgbaBytes);
    const TRgbPicture got = ResampleRgba(c.rgba, width, 1, Options(1, 8));
    for (std::int32_t y = 0; y < 8; ++y) {
      EXPECT_EQ(int{got.Pixel(0, y)[0]}, int{c.red}) << "row " << y;
    }
  }
  EXPECT_EQ(kLinearOfLevel[5], 99);
  EXPECT_EQ(LevelOfLinear(50), 3);
  EXPECT_EQ(LevelOfLinear(49), 2);
}

TEST(FitResample, ShrinkingAveragesExactAreasAndEnlargingRepeatsPixels) {
  std::mt19937 random(7);
  TPicture picture(37, 23);
  for (std::uint32_t& colour : picture.pixels) {
    colour = random() & 0xFFFFFFU;
  }
  const std::vector<std::uint8_t> file = EncodeBmp(picture, {});
  // Shrunk both ways, enlarged both ways, and one of each.
  for (const auto& [width, height] : {std::pair{10, 7}, std::pair{80, 50}, std::pair{12, 61}, std::pair{90, 5}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    const TRgbPicture got = ResampleFile(file, Options(width, height));
    for (std::int32_t ty = 0; ty < height; ++ty) {
      for (std::int32_t tx = 0; tx < width; ++tx) {
        for (std::size_t c = 0; c < 3; ++c) {
          double sum = 0;
          for (std::int32_t y = 0; y < picture.height; ++y) {
            const double rowShare = Share(y, ty, picture.height, height);
            for (std::int32_t x = 0; rowShare > 0 && x < picture.width; ++x) {
              const auto level = static_cast<std::uint8_t>(picture.At(x, y) >> (8 * c));
              sum += rowShare * Share(x, tx, picture.width, width) * Decoded(level);
            }
          }
          const double expected = Encoded(sum);
          ASSERT_NEAR(got.Pixel(tx, ty)[c], expected, 0.51) << "pixel (" << tx << ", " << ty << ") channel " << c;
        }
      }
    }
  }
}

TEST(FitResample, ContainAndCoverPlaceAndCropWithTheOddPixelRightAndBelow) {
  // Five columns 1 to 5 pixels wide of distinct colours, two rows high.
  const std::uint32_t kColumns[] = {kRed, kGreen, kBlue, kWhite, 0x00FFFF};
  TPicture picture(5, 2);
  for (std::int32_t x = 0; x < 5; ++x) {
    picture.At(x, 0) = picture.At(x, 1) = kColumns[x];
  }
  const std::vector<std::uint8_t> file = EncodeBmp(picture, {});
  // Contain: 5 x 2 in 12 x 2 stays 5 x 2, with margins of 3 on the left and 4 on the right.
  TFitOptions options = Options(12, 2, fmContain);
  options.background = 0x123456;
  const TRgbPicture contained = ResampleFile(file, options);
  const std::uint32_t background = 0x563412;  // 0xRRGGBB as 0x00BBGGRR
  for (std::int32_t x = 0; x < 12; ++x) {
    const std::uint32_t expected = x >= 3 && x < 8 ? kColumns[x - 3] : background;
    EXPECT_EQ(ColourAt(contained, x, 0), expected) << "column " << x;
    EXPECT_EQ(ColourAt(contained, x, 1), expected) << "column " << x;
  }
  // Cover: 5 x 2 over 2 x 2 stays 5 x 2; 3 columns cut, 1 on the left and 2 on the right.
  const TRgbPicture covered = ResampleFile(file, Options(2, 2, fmCover));
  EXPECT_EQ(ColourAt(covered, 0, 0), kColumns[1]);
  EXPECT_EQ(ColourAt(covered, 1, 1), kColumns[2]);
  // None, taller than the target: 2 rows into 1, the bottom one cut.
  TPicture rows(1, 2);
  rows.At(0, 0) = kRed;
  rows.At(0, 1) = kBlue;
  EXPECT_EQ(ColourAt(ResampleFile(EncodeBmp(rows, {}), Options(1, 1, fmNone)), 0, 0), kRed);
}

TEST(FitResample, AlphaIsCompositedOverTheBackgroundInLinearLight) {
  // White at alpha 0, 128 and 255 over a background of 0x00FF00.
  const std::vector<std::uint8_t> rgba = {255, 255, 255, 0, 255, 255, 255, 128, 255, 255, 255, 255};
  TFitOptions options = Options(3, 1);
  options.background = 0x00FF00;
  const TRgbPicture got = ResampleRgba(rgba, 3, 1, options);
  EXPECT_EQ(ColourAt(got, 0, 0), kGreen);
  EXPECT_EQ(ColourAt(got, 2, 0), kWhite);
  const std::uint8_t half = LevelOfLinear((128 * kLinearFull + 127) / 255);
  EXPECT_EQ(half, 188);
  EXPECT_EQ(ColourAt(got, 1, 0), static_cast<std::uint32_t>(half | 255U << 8U | half << 16U));
}

TEST(FitResample, TheEmptyFileGivesTheBackground) {
  TFitOptions options = Options(4, 3);
  options.background = 0xFF8000;
  const TRgbPicture got = ResampleFile({}, options);
  for (std::int32_t y = 0; y < 3; ++y) {
    for (std::int32_t x = 0; x < 4; ++x) {
      EXPECT_EQ(ColourAt(got, x, y), 0x0080FFU);
    }
  }
}

TEST(FitResample, EveryLevelComesBackFromLinearLight) {
  for (std::uint32_t level = 0; level < 256; ++level) {
    EXPECT_EQ(LevelOfLinear(kLinearOfLevel[level]), level);
    EXPECT_NEAR(kLinearOfLevel[level], Decoded(static_cast<std::uint8_t>(level)) * kLinearFull, 0.5);
  }
}

// A 24-bit BMP file made as it is read: bytes from a pattern, never held whole. While
// it is read, it records the most heap the process holds.
class TGeneratedBmp final : public TByteSource {
 public:
  TGeneratedBmp(std::int32_t width, std::int32_t height) : width_(width) {
    TBytes header = InfoHeaderFile(width, height, 24);
    header_ = header.Data();
    rowBytes_ = (static_cast<std::uint64_t>(width) * 3 + 3) / 4 * 4;
    size_ = header_.size() + rowBytes_ * static_cast<std::uint64_t>(height);
  }

  std::size_t Read(std::span<std::uint8_t> buffer) override {
    NoteHeap();
    std::size_t n = 0;
    for (; n < buffer.size() && position_ < size_; ++n, ++position_) {
      if (position_ < header_.size()) {
        buffer[n] = header_[static_cast<std::size_t>(position_)];
      } else {
        const std::uint64_t offset = (position_ - header_.size()) % rowBytes_;
        buffer[n] = static_cast<std::uint8_t>(offset * 7 + (position_ - header_.size()) / rowBytes_);
      }
    }
    return n;
  }
  [[nodiscard]] std::optional<std::uint64_t> Size() const override { return size_; }

  static std::size_t HeapInUse() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
  }
  [[nodiscard]] std::size_t MostHeap() const { return mostHeap_; }
  [[nodiscard]] std::uint64_t Position() const { return position_; }
  [[nodiscard]] std::uint64_t FileSize() const { return size_; }

 private:
  void NoteHeap() { mostHeap_ = std::max(mostHeap_, HeapInUse()); }

  std::int32_t width_;
  std::vector<std::uint8_t> header_;
  std::uint64_t rowBytes_ = 0;
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
  std::size_t mostHeap_ = 0;
};

TEST(FitResample, ABigPictureIsFittedWithoutHoldingIt) {
  TGeneratedBmp source(4000, 3000);
  const std::size_t before = TGeneratedBmp::HeapInUse();
  TByteReader reader(source);
  TFitOptions options = Options(256, 24, fmContain);
  options.colours = fcDiffuse;
  const TRgbPicture got = FitBmp(reader, options);
  EXPECT_EQ(source.Position(), source.FileSize());
  EXPECT_EQ(got.width, 256);
  EXPECT_EQ(got.height, 24);
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  // The file is 36 MB; the reader's buffer, two rows and the target are well under 2 MB.
  EXPECT_GT(source.MostHeap(), before);
  EXPECT_LT(source.MostHeap() - before, std::size_t{2} << 20U);
#else
  (void)before;
#endif
}

}  // namespace
}  // namespace zeltra::test
