// Files made to hurt the decoder: headers that claim far more than the file holds,
// fields at the edges of their types, run-length data that only moves. Each must end
// in a clean error or a clean conversion at once, without building what it claims.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>

#include "test_support.h"
#include "testing/bmp_builder.h"

namespace zeltra::test {
namespace {

constexpr std::int32_t kMinInt32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMaxInt32 = std::numeric_limits<std::int32_t>::max();

// A header padded with zeros to `size` bytes.
std::vector<std::uint8_t> Padded(TBytes file, std::size_t size) {
  if (file.Size() < size) {
    file.Zeros(size - file.Size());
  }
  return file.Data();
}

TEST(Hostile, AHundredByteFileClaimingFortyGigapixelsIsRefused) {
  for (const std::uint16_t bitCount : std::initializer_list<std::uint16_t>{1, 24, 32}) {
    SCOPED_TRACE(testing::Message() << bitCount << " bits");
    const auto file = Padded(InfoHeaderFile(200000, 200000, bitCount), 100);
    ASSERT_EQ(file.size(), 100U);
    EXPECT_RAISES(LoadBitmap(file), EInvalidGraphic, kInvalidGraphic);
  }
  // Top-down and run-length forms of the same claim.
  EXPECT_RAISES(LoadBitmap(Padded(InfoHeaderFile(200000, -200000, 24), 100)), EInvalidGraphic, kInvalidGraphic);
  EXPECT_RAISES(LoadBitmap(Padded(InfoHeaderFile(200000, 200000, 8, 1, 1), 100)), EInvalidGraphic, kInvalidGraphic);
}

TEST(Hostile, ThreeHundredMillionColoursUsedEndAtTheEndOfTheFile) {
  // The table is read over, not stored: the file ends long before it does.
  TBytes file = InfoHeaderFile(8, 8, 8, 0, 300000000);
  for (std::uint32_t i = 0; i < 1000; ++i) {
    file.U32(i % 2 == 0 ? 0 : 0xFFFFFF);
  }
  EXPECT_RAISES(LoadBitmap(file.Data()), EReadError, kReadError);
  // The largest count there is, in a core-sized table as well.
  EXPECT_RAISES(LoadBitmap(InfoHeaderFile(8, 8, 24, 0, 0xFFFFFFFF).Zeros(64).Data()), EReadError, kReadError);
}

TEST(Hostile, AHeightOfMinusTwoToTheThirtyFirstIsRefused) {
  for (const std::uint16_t bitCount : std::initializer_list<std::uint16_t>{1, 8, 24, 32}) {
    SCOPED_TRACE(testing::Message() << bitCount << " bits");
    EXPECT_RAISES(LoadBitmap(Padded(InfoHeaderFile(1, kMinInt32, bitCount), 1100)), EInvalidGraphic, kInvalidGraphic);
  }
  // Run-length data are never top-down, whatever the size.
  EXPECT_RAISES(LoadBitmap(Padded(InfoHeaderFile(1, kMinInt32, 8, 1), 1100)), EInvalidGraphic, kInvalidGraphic);
}

TEST(Hostile, AWidthWhoseRowSizeOverflowsIsRefused) {
  // (width x bit count + 31) overflows 32 bits, and a single row's 24-bit form is
  // beyond the limit: 715827883 x 3 bytes is just over 2^31 - 1.
  for (const std::uint16_t bitCount : std::initializer_list<std::uint16_t>{1, 4, 8, 16, 24, 32}) {
    for (const std::int32_t width : {kMaxInt32, kMaxInt32 / 2, 715827883}) {
      SCOPED_TRACE(testing::Message() << width << " x 1 at " << bitCount << " bits");
      EXPECT_RAISES(LoadBitmap(Padded(InfoHeaderFile(width, 1, bitCount), 1100)), EInvalidGraphic, kInvalidGraphic);
    }
  }
  EXPECT_RAISES(LoadBitmap(Padded(InfoHeaderFile(kMinInt32, 1, 24), 100)), EInvalidGraphic, kInvalidGraphic);
  EXPECT_RAISES(LoadBitmap(Padded(InfoHeaderFile(-1, 8, 24), 100)), EInvalidGraphic, kInvalidGraphic);
}

TEST(Hostile, ARowSizeBeyondThirtyTwoBitsIsNoProblemWhenThePictureFits) {
  // 2^27 pixels of 32 bits: a stored row of 2^29 bytes, whose size in bits does not
  // fit 32 bits. One row is never displayed, so nothing of it is kept.
  const TBitmap bitmap = LoadBitmap(Padded(InfoHeaderFile(0x08000000, 1, 32), 100));
  EXPECT_EQ(bitmap.Width(), 0x08000000);
  EXPECT_EQ(bitmap.Height(), 1);
  EXPECT_EQ(bitmap.Planes().GroupCount(), 0);
  // Eight such rows are beyond the limit.
  EXPECT_RAISES(LoadBitmap(Padded(InfoHeaderFile(0x08000000, 8, 32), 100)), EInvalidGraphic, kInvalidGraphic);
}

// The start of an RLE8 file with a colour table of `entry0` and red. Its image-size
// field lets the data run to the end of the file.
TBytes RunLengthFile(std::int32_t width, std::int32_t height, std::uint32_t entry0 = kBlack) {
  TBytes file = InfoHeaderFile(width, height, 8, 1, 2, 0xFFFFFFFF);
  const auto entry = [&file](std::uint32_t colour) {
    file.U8(colour >> 16U).U8(colour >> 8U).U8(colour).U8(0);  // blue, green, red, reserved
  };
  entry(entry0);
  entry(kRed);
  return file;
}

TEST(Hostile, RunLengthDataOfNothingButStandingDeltasEndAtTheEndOfTheData) {
  TBytes file = RunLengthFile(16, 8);
  for (int i = 0; i < 200000; ++i) {
    file.U8(0).U8(2).U8(0).U8(0);
  }
  EXPECT_EQ(DisplayDataOf(file.Data()), ExpectedDisplayData(TPicture(16, 8)));
}

TEST(Hostile, RunLengthDeltasThatRunOffTheRowAndThePictureAreClipped) {
  TBytes file = RunLengthFile(16, 16);
  for (int i = 0; i < 100000; ++i) {
    file.U8(0).U8(2).U8(255).U8(0);  // far past the end of the row, again and again
  }
  file.U8(0).U8(0);                // to the start of the next row
  file.U8(3).U8(1);                // three red pixels at the left of the second row from the bottom
  file.U8(0).U8(2).U8(0).U8(255);  // past the last row: the end
  file.U8(16).U8(1);               // never reached
  TPicture expected(16, 16);
  for (std::int32_t x = 0; x < 3; ++x) {
    expected.At(x, 14) = kRed;
  }
  EXPECT_EQ(DisplayDataOf(file.Data()), ExpectedDisplayData(expected));
}

TEST(Hostile, PixelsThatDeltasLeaveOutTakeColourTableEntryZero) {
  TBytes file = RunLengthFile(8, 8, kWhite);
  file.U8(0).U8(2).U8(2).U8(3);  // from (0, 0) to (2, 3), counted from the bottom
  file.U8(1).U8(1);              // one red pixel
  file.U8(0).U8(1);
  TPicture expected(8, 8, kWhite);
  expected.At(2, 4) = kRed;
  EXPECT_EQ(DisplayDataOf(file.Data()), ExpectedDisplayData(expected));
}

TEST(Hostile, DeltasAcrossALargePictureFinishQuickly) {
  // 4000 rows crossed 255 at a time, every left-out pixel lit from entry 0.
  TBytes file = RunLengthFile(2000, 4000, kWhite);
  for (int i = 0; i < 20; ++i) {
    file.U8(0).U8(2).U8(255).U8(255);
  }
  const TBitmap bitmap = LoadBitmap(file.Data());
  EXPECT_EQ(bitmap.Width(), 2000);
  EXPECT_EQ(bitmap.Height(), 4000);
  EXPECT_EQ(Lit(bitmap, 0, 0), kLitRed | kLitGreen | kLitBlue);
  EXPECT_EQ(Lit(bitmap, 1999, 3999), kLitRed | kLitGreen | kLitBlue);
}

// The 24-bit form of 32768 x 21845 pixels is 2,147,450,880 bytes, just within the
// limit of 2^31 - 1; one row more is beyond it.
constexpr std::int32_t kLimitWidth = 32768;
constexpr std::int32_t kLimitHeight = 21845;

TEST(Hostile, AOneBitPictureAtTheSizeLimitInATinyFileLoads) {
  // Colour table black and white, then no pixel data at all: every pixel takes entry 0.
  const auto file = InfoHeaderFile(kLimitWidth, kLimitHeight, 1).U32(kBlack).U32(0xFFFFFF).Zeros(8).Data();
  const TBitmap bitmap = LoadBitmap(file);
  EXPECT_EQ(bitmap.Width(), kLimitWidth);
  EXPECT_EQ(bitmap.Height(), kLimitHeight);
  EXPECT_EQ(bitmap.Planes().GroupCount(), kLimitHeight / 8);
  EXPECT_EQ(Lit(bitmap, 0, 0), 0);
  EXPECT_EQ(Lit(bitmap, kLimitWidth - 1, kLimitHeight / 8 * 8 - 1), 0);
  // Its display data would run to 1.3 GB of text; the encoder is not asked for them here.
}

TEST(Hostile, OneRowBeyondTheSizeLimitIsRefused) {
  const auto file = InfoHeaderFile(kLimitWidth, kLimitHeight + 1, 1).U32(kBlack).U32(0xFFFFFF).Zeros(8).Data();
  EXPECT_RAISES(LoadBitmap(file), EInvalidGraphic, kInvalidGraphic);
  const auto topDown = InfoHeaderFile(kLimitWidth, -(kLimitHeight + 1), 1).U32(kBlack).U32(0xFFFFFF).Zeros(8).Data();
  EXPECT_RAISES(LoadBitmap(topDown), EInvalidGraphic, kInvalidGraphic);
}

TEST(Hostile, AHugeImageSizeFieldForRunLengthDataReadsOnlyWhatIsThere) {
  TBytes file = InfoHeaderFile(8, 8, 8, 1, 2, 0xFFFFFFFF).U32(0).U32(0xFFFFFF);
  file.U8(8).U8(1);  // and then the file ends, without an end of bitmap
  TPicture expected(8, 8);
  for (std::int32_t x = 0; x < 8; ++x) {
    expected.At(x, 7) = kWhite;
  }
  EXPECT_EQ(DisplayDataOf(file.Data()), ExpectedDisplayData(expected));
}

TEST(Hostile, AnImageSizeFieldSmallerThanUncompressedPixelsCutsNothingShort) {
  // The field sizes the pixel data of compressed and bit-field files only; plain stored
  // rows have the size their width and bit count give them.
  constexpr std::size_t kImageSizeField = 14 + 20;
  TPicture picture(17, 16);  // two colours, so that every bit count can store it
  for (std::int32_t y = 0; y < picture.height; ++y) {
    for (std::int32_t x = 0; x < picture.width; ++x) {
      picture.At(x, y) = (x * 3 + y) % 5 < 2 ? kWhite : kBlack;
    }
  }
  for (const TStorage storage :
       {TStorage::bits1, TStorage::bits4, TStorage::bits8, TStorage::bits16, TStorage::bits24, TStorage::bits32}) {
    TBmpOptions options;
    options.storage = storage;
    std::vector<std::uint8_t> file = EncodeBmp(picture, options);
    for (std::size_t i = 0; i < 4; ++i) {
      file[kImageSizeField + i] = i == 0 ? 1 : 0;
    }
    SCOPED_TRACE(testing::Message() << "storage " << static_cast<int>(storage));
    EXPECT_EQ(DisplayDataOf(file), ExpectedDisplayData(picture));
  }
}

}  // namespace
}  // namespace zeltra::test
