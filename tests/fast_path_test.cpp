// The places where the conversion takes short cuts for speed: pictures in tiles of
// columns, pixels decoded where the reader buffers them, eight 24-bit pixels at a time,
// run-length pixels gathered before they are painted, display data that share the
// picture's bytes. Each must give what the plain reading of the picture gives.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "test_support.h"
#include "testing/bmp_builder.h"

namespace zeltra::test {
namespace {

// The storages each short cut is tried in, by name, so that a test keeps what it covers
// when others are added.
constexpr TBmpVariant k32Bit{"32-bit", {.storage = TStorage::bits32, .alpha = 0x80}};
constexpr TBmpVariant k24Bit{"24-bit", {.storage = TStorage::bits24}};
constexpr TBmpVariant k24BitTopDown{"24-bit top-down", {.storage = TStorage::bits24, .topDown = true}};
constexpr TBmpVariant k16Bit{"16-bit", {.storage = TStorage::bits16}};
constexpr TBmpVariant k32BitFields{
    "32-bit bit fields",
    {.storage = TStorage::bits32BitFields, .redMask = 0xFF0000, .greenMask = 0xFF00, .blueMask = 0xFF}};
constexpr TBmpVariant k8Bit{"8-bit", {.storage = TStorage::bits8}};
constexpr TBmpVariant k4Bit{"4-bit", {.storage = TStorage::bits4}};
constexpr TBmpVariant kRle8{"RLE8", {.storage = TStorage::rle8}};
constexpr TBmpVariant kRle4{"RLE4", {.storage = TStorage::rle4}};

// Every storage above.
constexpr TBmpVariant kStorages[] = {k32Bit, k24Bit, k24BitTopDown, k16Bit, k32BitFields, k8Bit, k4Bit, kRle8, kRle4};

TEST(FastPath, WidthsAroundTheTileBoundaries) {
  for (const TBmpVariant& storage : kStorages) {
    for (const int width : {1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 95, 96, 97, 200}) {
      const TPicture picture = SamplePicture(width, 24);
      EXPECT_EQ(DisplayDataOf(EncodeBmp(picture, storage.options)), ExpectedDisplayData(picture))
          << storage.name << " " << width;
    }
  }
}

TEST(FastPath, OneBitPicturesOfEveryWidthModuloEight) {
  for (const int width : {1, 2, 3, 5, 8, 13, 64, 65, 71}) {
    TPicture picture(width, 16);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < width; ++x) {
        picture.At(x, y) = (x * 7 + y * 3 + x * y) % 3 == 0 ? kWhite : kBlue;
      }
    }
    EXPECT_EQ(DisplayDataOf(EncodeBmp(picture, {.storage = TStorage::bits1})), ExpectedDisplayData(picture)) << width;
  }
}

TEST(FastPath, EveryLitCombinationAtEveryPlaceOfAnEightPixelBlock) {
  // Channel values 1, 0x80 and 0xFF for a lit channel, so that every bit of a byte counts.
  constexpr std::array<std::uint32_t, 3> kOn{0x01, 0x80, 0xFF};
  TPicture picture(8 * 8 * 3 + 5, 16);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const int lit = (x / 8 + y) % 8;
      const std::uint32_t on = kOn[static_cast<std::size_t>((x + y) % 3)];
      picture.At(x, y) = ((lit & 1) != 0 ? on : 0) | ((lit & 2) != 0 ? on << 8U : 0) | ((lit & 4) != 0 ? on << 16U : 0);
    }
  }
  for (const TBmpVariant& storage : {k32Bit, k24Bit, k24BitTopDown, k32BitFields}) {
    EXPECT_EQ(DisplayDataOf(EncodeBmp(picture, storage.options)), ExpectedDisplayData(picture)) << storage.name;
  }
}

TEST(FastPath, PixelsSplitAcrossTheReadersBuffer) {
  // Pictures larger than the reader's buffer; the header sizes move the start of the
  // pixel data, so that a pixel is split across the buffer's end in most of them.
  const TPicture picture = SamplePicture(1001, 200);
  for (TBmpVariant storage : {k32Bit, k24Bit, k16Bit, k32BitFields}) {
    for (const std::uint32_t headerSize : {12U, 40U, 108U, 124U}) {
      if (headerSize == 12 && (storage.options.storage == TStorage::bits32BitFields)) {
        continue;  // a core header has no bit fields
      }
      storage.options.headerSize = headerSize;
      const std::vector<std::uint8_t> file = EncodeBmp(picture, storage.options);
      ASSERT_GT(file.size(), TByteReader::kBufferSize);
      EXPECT_EQ(DisplayDataOf(file), ExpectedDisplayData(picture)) << storage.name << ", header " << headerSize;
    }
  }
}

TEST(FastPath, LargePicturesThroughTheReadersBuffer) {
  for (const TBmpVariant& storage : kStorages) {
    const TPicture picture = SamplePicture(777, 400);
    EXPECT_EQ(DisplayDataOf(EncodeBmp(picture, storage.options)), ExpectedDisplayData(picture)) << storage.name;
  }
}

TEST(FastPath, DataEndingInsideAPixelKeepTheBytesThatAreThere) {
  // Bottom-up: the first stored pixel is the bottom-left one.
  TPicture picture(2, 8, kBlack);
  picture.At(0, 7) = kWhite;
  struct TCase {
    TStorage storage;
    std::size_t bytesOfTheFirstPixel;
    const char* firstLine;
  };
  const TCase cases[] = {
      {TStorage::bits24, 1, "0x00,0x00,0x01"},  // blue alone
      {TStorage::bits24, 2, "0x00,0x01,0x01"},  // blue and green
      {TStorage::bits32, 1, "0x00,0x00,0x01"},
      {TStorage::bits32, 3, "0x01,0x01,0x01"},
  };
  for (const TCase& c : cases) {
    std::vector<std::uint8_t> file = EncodeBmp(picture, {.storage = c.storage});
    file.resize(54 + c.bytesOfTheFirstPixel);
    EXPECT_EQ(DisplayDataOf(file), std::string(c.firstLine) + "\r\n0x00,0x00,0x00\r\n") << c.bytesOfTheFirstPixel;
  }
}

TEST(FastPath, DataEndingRightAfterTheReadersBuffer) {
  const TPicture picture = SamplePicture(1001, 300);
  for (const TBmpVariant& storage : {k32Bit, k24Bit, k8Bit}) {
    std::vector<std::uint8_t> file = EncodeBmp(picture, storage.options);
    for (const std::size_t end : {TByteReader::kBufferSize - 1, TByteReader::kBufferSize, TByteReader::kBufferSize + 1,
                                  TByteReader::kBufferSize + 2}) {
      std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(end));
      // What the cut file shows: the pixels whose bytes are all there, and of the one
      // pixel cut in two the bytes that are there; everything else dark (entry 0, black).
      TPicture shown(picture.width, picture.height, kBlack);
      const std::size_t pixelBytes = storage.options.storage == TStorage::bits32   ? 4
                                     : storage.options.storage == TStorage::bits24 ? 3
                                                                                   : 1;
      const std::size_t rowBytes = (static_cast<std::size_t>(picture.width) * pixelBytes + 3) / 4 * 4;
      const std::size_t data = end - (file.size() - rowBytes * static_cast<std::size_t>(picture.height));
      for (std::size_t row = 0; row * rowBytes < data; ++row) {
        const int y = picture.height - 1 - static_cast<int>(row);
        for (int x = 0; x < picture.width; ++x) {
          const std::size_t first = row * rowBytes + static_cast<std::size_t>(x) * pixelBytes;
          if (first + pixelBytes <= data) {
            shown.At(x, y) = picture.At(x, y);
          } else if (first < data) {
            // Bytes blue, green, red: keep the ones that are there.
            const std::size_t there = data - first;
            const std::uint32_t colour = picture.At(x, y);
            std::uint32_t kept = 0;
            if (there >= 1) {
              kept |= colour & 0xFF0000U;
            }
            if (there >= 2) {
              kept |= colour & 0x00FF00U;
            }
            if (there >= 3) {
              kept |= colour & 0x0000FFU;
            }
            shown.At(x, y) = kept;
          }
        }
      }
      EXPECT_EQ(DisplayDataOf(cut), ExpectedDisplayData(shown)) << storage.name << " " << end;
    }
  }
}

TEST(FastPath, RunLengthRowsWiderThanTheGatheredRuns) {
  // Many short runs on rows wider than the runs gathered before painting.
  for (const TBmpVariant& storage : {kRle8, kRle4}) {
    const TPicture picture = SamplePicture(20000, 8);
    EXPECT_EQ(DisplayDataOf(EncodeBmp(picture, storage.options)), ExpectedDisplayData(picture)) << storage.name;
  }
}

TEST(FastPath, RunsPastTheEndOfTheRowAreClippedAndTheRowGoesOn) {
  // RLE8, 4 x 8, colour table black and white; the bottom row gets a run of 10 white
  // pixels and then 2 more, both clipped, then a line end; the picture then ends.
  TBytes file = InfoHeaderFile(4, 8, 8, 1, 2);
  file.U32(kBlack).U32(0xFFFFFF);
  file.U8(10).U8(1).U8(2).U8(1).U8(0).U8(0).U8(1).U8(0).U8(0).U8(1);
  EXPECT_EQ(DisplayDataOf(file.Data()), "0x01,0x01,0x01\r\n0x01,0x01,0x01\r\n0x01,0x01,0x01\r\n0x01,0x01,0x01\r\n");
}

TEST(FastPath, TheDisplayDataOutliveTheBitmap) {
  const TPicture first = SamplePicture(70, 16);
  const TPicture second(70, 16, kWhite);
  TDisplayData firstLines;
  TDisplayData secondLines;
  {
    TBitmap bitmap = LoadBitmap(EncodeBmp(first, {}));
    EncodeColumns(firstLines, bitmap);
    // Loading another picture into the bitmap does not change the lines already made.
    const std::vector<std::uint8_t> secondFile = EncodeBmp(second, {});
    TMemorySource source(secondFile);
    TByteReader reader(source);
    bitmap.LoadFromReader(reader);
    EncodeColumns(secondLines, bitmap);
  }
  EXPECT_EQ(firstLines.Count(), 70U);
  EXPECT_EQ(TextOf(firstLines), ExpectedDisplayData(first));
  EXPECT_EQ(TextOf(secondLines), ExpectedDisplayData(second));
}

TEST(FastPath, APictureLargeEnoughForHugePages) {
  // Bit planes of more than 2 MiB.
  TPicture picture(1024, 8 * 700, kBlack);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      picture.At(x, y) = (x + y * 3 + (x * y) % 5) % 4 == 0 ? kWhite : kBlack;
    }
  }
  EXPECT_EQ(DisplayDataOf(EncodeBmp(picture, {.storage = TStorage::bits1})), ExpectedDisplayData(picture));
}

TEST(FastPath, ColumnsWithoutACompleteGroupInSeveralTiles) {
  std::string lines;
  for (int i = 0; i < 130; ++i) {
    lines += "\r\n";
  }
  EXPECT_EQ(DisplayDataOf(EncodeBmp(SamplePicture(130, 7), {})), lines);
}

}  // namespace
}  // namespace zeltra::test
