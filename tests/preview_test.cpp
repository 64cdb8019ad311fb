// The preview picture.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/simd.h"
#include "preview/display_data_reader.h"
#include "preview/preview.h"
#include "test_support.h"
#include "testing/bmp_builder.h"

namespace zeltra::test {
namespace {

const std::string kGood = "0x80,0x00,0xFF\r\n";

// The bytes of the preview's BMP file.
std::vector<std::uint8_t> BmpOf(const TBitPlanes& planes, TPreviewOptions options) {
  std::vector<std::uint8_t> file;
  WriteBmp(TPreview(planes, options),
           [&file](std::span<const std::uint8_t> piece) { file.insert(file.end(), piece.begin(), piece.end()); });
  return file;
}

std::uint32_t Field(const std::vector<std::uint8_t>& file, std::size_t offset, std::size_t bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    value |= static_cast<std::uint32_t>(file[offset + i]) << (8 * i);
  }
  return value;
}

// A 24-bit bottom-up BMP file with a 40-byte header, read the plain way: the header is
// checked field by field, and each pixel is returned as 0x00BBGGRR.
class TBmpView {
 public:
  explicit TBmpView(const std::vector<std::uint8_t>& file) : file_(file) {
    EXPECT_EQ(file.at(0), 'B');
    EXPECT_EQ(file.at(1), 'M');
    width_ = static_cast<std::int32_t>(Field(file, 18, 4));
    height_ = static_cast<std::int32_t>(Field(file, 22, 4));
    rowBytes_ = (static_cast<std::size_t>(width_) * 3 + 3) / 4 * 4;
    EXPECT_EQ(Field(file, 2, 4), file.size());
    EXPECT_EQ(Field(file, 10, 4), 54U);
    EXPECT_EQ(Field(file, 14, 4), 40U);
    EXPECT_EQ(Field(file, 26, 2), 1U);
    EXPECT_EQ(Field(file, 28, 2), 24U);
    EXPECT_EQ(Field(file, 30, 4), 0U);
    EXPECT_EQ(Field(file, 34, 4), rowBytes_ * static_cast<std::size_t>(height_));
    EXPECT_EQ(file.size(), 54 + rowBytes_ * static_cast<std::size_t>(height_));
  }
  [[nodiscard]] std::int32_t Width() const { return width_; }
  [[nodiscard]] std::int32_t Height() const { return height_; }
  [[nodiscard]] std::uint32_t At(std::int32_t x, std::int32_t y) const {
    const std::size_t at = 54 + rowBytes_ * static_cast<std::size_t>(height_ - 1 - y) + 3 * static_cast<std::size_t>(x);
    return static_cast<std::uint32_t>(file_[at + 2]) | static_cast<std::uint32_t>(file_[at + 1]) << 8U |
           static_cast<std::uint32_t>(file_[at]) << 16U;
  }
  // Every padding byte of every row is zero.
  [[nodiscard]] bool PaddingZero() const {
    for (std::int32_t y = 0; y < height_; ++y) {
      for (std::size_t i = static_cast<std::size_t>(width_) * 3; i < rowBytes_; ++i) {
        if (file_[54 + rowBytes_ * static_cast<std::size_t>(y) + i] != 0) {
          return false;
        }
      }
    }
    return true;
  }

 private:
  const std::vector<std::uint8_t>& file_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::size_t rowBytes_ = 0;
};

// What the converter makes of the preview's pixel picture.
std::string ReconvertedText(const std::string& text, std::int32_t scale) {
  const TBitPlanes planes = ReadText(text);
  return DisplayDataOf(BmpOf(planes, {.style = psPixel, .scale = scale}));
}

// The picture of the lit channels of `planes`, every pixel an N x N block: what the
// pixel preview must show, computed pixel by pixel.
TPicture Enlarged(const TBitPlanes& planes, std::int32_t scale) {
  TPicture picture(planes.Width() * scale, planes.GroupCount() * 8 * scale);
  for (std::int32_t y = 0; y < picture.height; ++y) {
    for (std::int32_t x = 0; x < picture.width; ++x) {
      const std::uint8_t code = planes.LitAt(x / scale, y / scale);
      picture.At(x, y) = ((code & kLitRed) != 0 ? kRed : 0) | ((code & kLitGreen) != 0 ? kGreen : 0) |
                         ((code & kLitBlue) != 0 ? kBlue : 0);
    }
  }
  return picture;
}

// At scale 1 the converter gives back the very bytes; at a larger scale, the display
// data of the enlarged picture.
TEST(PixelPreview, TheConverterGivesBackTheSameDisplayData) {
  // Every storage that holds the sample's sixteen colours.
  const std::vector<TStorage> storages = {TStorage::bits4,  TStorage::bits8,  TStorage::rle4,
                                          TStorage::rle8,   TStorage::bits16, TStorage::bits16BitFields,
                                          TStorage::bits24, TStorage::bits32, TStorage::bits32BitFields};
  for (const auto& [width, height] : {std::pair{1, 8}, std::pair{33, 24}, std::pair{70, 41}}) {
    const TPicture picture = SamplePicture(width, height);
    for (const TStorage storage : storages) {
      SCOPED_TRACE(testing::Message() << width << "x" << height << " storage " << static_cast<int>(storage));
      const std::string text = DisplayDataOf(EncodeBmp(picture, {.storage = storage}));
      EXPECT_EQ(ReconvertedText(text, 1), text);
      EXPECT_EQ(ReconvertedText(text, 3), ExpectedDisplayData(Enlarged(ReadText(text), 3)));
    }
  }
}

TEST(PixelPreview, GivesBackAPictureWhoseChannelsAreAllOffOrFull) {
  TPicture picture(37, 16);
  const std::uint32_t colours[] = {kBlack, kRed, kGreen, kBlue, kWhite, 0x00FFFF, 0xFF00FF, 0xFFFF00};
  for (std::int32_t y = 0; y < picture.height; ++y) {
    for (std::int32_t x = 0; x < picture.width; ++x) {
      picture.At(x, y) = colours[static_cast<std::size_t>(x * 3 + y * 5) % 8];
    }
  }
  const std::vector<std::uint8_t> file =
      BmpOf(ReadText(DisplayDataOf(EncodeBmp(picture, {}))), {.style = psPixel, .scale = 2});
  const TBmpView bmp(file);
  ASSERT_EQ(bmp.Width(), 74);
  ASSERT_EQ(bmp.Height(), 32);
  EXPECT_TRUE(bmp.PaddingZero());
  for (std::int32_t y = 0; y < bmp.Height(); ++y) {
    for (std::int32_t x = 0; x < bmp.Width(); ++x) {
      ASSERT_EQ(bmp.At(x, y), picture.At(x / 2, y / 2)) << x << "," << y;
    }
  }
}

TEST(LedPreview, LitDotsInTheirColourUnlitDotsGreyOnABlackBoard) {
  // Column 0: row 0 red, row 1 white; column 1: all unlit.
  const TBitPlanes planes = ReadText("0xC0,0x40,0x40\r\n0x00,0x00,0x00\r\n");
  const std::vector<std::uint8_t> file = BmpOf(planes, {.style = psLed, .scale = 8});
  const TBmpView bmp(file);
  ASSERT_EQ(bmp.Width(), 16);
  ASSERT_EQ(bmp.Height(), 64);
  const std::uint32_t grey = 0x404040;
  // The cell of (0, 0): the dot's centre and the edge of its widest row are red, the
  // cell's edges and corners are the board.
  EXPECT_EQ(bmp.At(4, 4), kRed);
  EXPECT_EQ(bmp.At(1, 4), kRed);
  EXPECT_EQ(bmp.At(6, 3), kRed);
  EXPECT_EQ(bmp.At(0, 4), kBlack);
  EXPECT_EQ(bmp.At(7, 4), kBlack);
  EXPECT_EQ(bmp.At(4, 0), kBlack);
  EXPECT_EQ(bmp.At(4, 7), kBlack);
  EXPECT_EQ(bmp.At(1, 1), kBlack);
  // (0, 1) is white; (1, 0) and (0, 2) are unlit.
  EXPECT_EQ(bmp.At(4, 12), kWhite);
  EXPECT_EQ(bmp.At(12, 4), grey);
  EXPECT_EQ(bmp.At(4, 20), grey);
  EXPECT_EQ(bmp.At(8, 4), kBlack);
  // Every cell has the same dot: count the dot's pixels in each.
  for (std::int32_t cy = 0; cy < 8; ++cy) {
    for (std::int32_t cx = 0; cx < 2; ++cx) {
      int dot = 0;
      for (std::int32_t y = 0; y < 8; ++y) {
        for (std::int32_t x = 0; x < 8; ++x) {
          dot += bmp.At(cx * 8 + x, cy * 8 + y) != kBlack ? 1 : 0;
        }
      }
      EXPECT_EQ(dot, 32) << cx << "," << cy;
    }
  }
  // Only the board, the grey and the eight colours appear: no blur.
  for (std::int32_t y = 0; y < bmp.Height(); ++y) {
    for (std::int32_t x = 0; x < bmp.Width(); ++x) {
      const std::uint32_t c = bmp.At(x, y);
      EXPECT_TRUE(c == kBlack || c == grey || c == kRed || c == kWhite) << x << "," << y << " " << c;
    }
  }
}

TEST(LedPreview, TheSmallestCellIsOneDotPixelWithAGapAround) {
  const TBitPlanes planes = ReadText("0xFF,0xFF,0xFF\r\n");
  const std::vector<std::uint8_t> file = BmpOf(planes, {.style = psLed, .scale = 3});
  const TBmpView bmp(file);
  ASSERT_EQ(bmp.Width(), 3);
  EXPECT_TRUE(bmp.PaddingZero());
  for (std::int32_t y = 0; y < 3; ++y) {
    for (std::int32_t x = 0; x < 3; ++x) {
      EXPECT_EQ(bmp.At(x, y), x == 1 && y == 1 ? kWhite : kBlack) << x << "," << y;
    }
  }
}

// Cells of 11 pixels and more are copied whole, one at a time, from the cell of their
// code: an all-red column has a red dot in every cell, on the black board.
TEST(LedPreview, LargeCellsAreDrawnFromTheirOwnCode) {
  const TBitPlanes planes = ReadText("0xFF,0x00,0x00\r\n");
  for (const std::int32_t scale : {10, 11, 16, 64}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    const std::vector<std::uint8_t> file = BmpOf(planes, {.style = psLed, .scale = scale});
    const TBmpView bmp(file);
    ASSERT_EQ(bmp.Width(), scale);
    const std::int32_t middle = scale / 2;
    for (std::int32_t cell = 0; cell < 8; ++cell) {
      EXPECT_EQ(bmp.At(middle, cell * scale + middle), kRed) << "cell " << cell;
      EXPECT_EQ(bmp.At(0, cell * scale), kBlack) << "cell " << cell;
    }
  }
}

// The scale's range is checked where it is read (the parameter table:
// PreviewParameters.TheTableOfThePreviewProgram); both ends of it are drawn.
TEST(Preview, ScalesAtTheEndsOfTheirRangesAreTaken) {
  const TBitPlanes planes = ReadText(kGood);
  EXPECT_NO_THROW(TPreview(planes, {.style = psLed, .scale = kMinLedScale}));
  EXPECT_NO_THROW(TPreview(planes, {.style = psPixel, .scale = kMinPixelScale}));
  EXPECT_NO_THROW(TPreview(planes, {.style = psLed, .scale = kMaxScale}));
  EXPECT_NO_THROW(TPreview(planes, {.style = psPixel, .scale = 256}));
}

TEST(Preview, APictureFileOverTheBmpLimitIsRefusedBeforeAnythingIsDrawn) {
  // 10923 columns at scale 256: 2796288 pixels wide, 3 bytes each, 2048 rows: over 2^31.
  const TBitPlanes planes(10923, 8);
  EXPECT_RAISES(TPreview(planes, {.style = psLed, .scale = 256}), EParameterError,
                "プレビュー画像 2796288 x 2048 ピクセルは大きすぎます。BMP ファイルは 2147483647 バイトまでです");
  // The largest that fits: 54 + rowBytes x height <= 2^31 - 1.
  EXPECT_EQ(Bmp24FileBytes(2796288, 2048) > kMaxBmpBytes, true);
  EXPECT_LE(Bmp24FileBytes(1000, 715827), kMaxBmpBytes);
  EXPECT_GT(Bmp24FileBytes(1000, 715828), kMaxBmpBytes);
  // A size beyond 64 bits is beyond every limit, not wrapped round to a small one.
  EXPECT_GT(Bmp24FileBytes(std::uint64_t{1} << 40U, std::uint64_t{1} << 40U), kMaxBmpBytes);
}

// The preview of pictures 1 to 67 columns wide (whole tiles of 32 and the rest), at every
// level of vector instructions this build and processor have: the same bytes as the
// plain path, in every style and at scales whose cells take whole vectors or less.
TEST(Preview, EveryPathDrawsAsThePlainOneDoes) {
  std::mt19937 random(11);
  for (std::int32_t width = 1; width <= 67; width += width < 34 ? 1 : 11) {
    TBitPlanes planes(width, 16);
    for (std::int32_t y = 0; y < 16; ++y) {
      for (std::int32_t x = 0; x < width; ++x) {
        const auto code = static_cast<std::uint8_t>(random() & 7U);
        planes.Paint(y, x, std::span(&code, 1));
      }
    }
    for (const TPreviewOptions options :
         {TPreviewOptions{psPixel, 1}, TPreviewOptions{psPixel, 2}, TPreviewOptions{psPixel, 6},
          TPreviewOptions{psPixel, 11}, TPreviewOptions{psLed, 3}, TPreviewOptions{psLed, 4}, TPreviewOptions{psLed, 5},
          TPreviewOptions{psLed, 11}, TPreviewOptions{psLed, 16}}) {
      LimitSimdLevel(TSimdLevel::slPlain);
      const std::vector<std::uint8_t> plain = BmpOf(planes, options);
      for (auto level = TSimdLevel::slSse2; level <= BestSimdLevel();
           level = static_cast<TSimdLevel>(static_cast<int>(level) + 1)) {
        LimitSimdLevel(level);
        ASSERT_EQ(BmpOf(planes, options), plain) << width << " columns, style " << static_cast<int>(options.style)
                                                 << " scale " << options.scale << ", " << SimdLevelName(level);
      }
      LimitSimdLevel(TSimdLevel::slAvx2);
    }
  }
}

}  // namespace
}  // namespace zeltra::test
