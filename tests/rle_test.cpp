// Run-length data (RLE8 and RLE4): runs, absolute runs, line ends, deltas and an early
// end, each leaving out pixels that take colour-table entry 0.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "test_support.h"
#include "testing/bmp_builder.h"

namespace zeltra::test {
namespace {

// Run-length data for an 8-pixel-wide, 8-row picture whose colour table is black,
// red, green, blue (entry 0 black unless a test says otherwise).
TBytes RunLengthFile(std::uint32_t compression, std::initializer_list<std::uint8_t> data,
                     std::uint32_t entry0 = 0x000000, std::int32_t height = 8) {
  TBytes file =
      InfoHeaderFile(8, height, compression == 1 ? 8 : 4, compression, 4, static_cast<std::uint32_t>(data.size()));
  file.U32(entry0).U32(0xFF0000).U32(0x00FF00).U32(0x0000FF);
  for (const std::uint8_t byte : data) {
    file.U8(byte);
  }
  return file;
}

// Row y as one lit code per pixel; by default the bottom row, the first stored.
std::string BottomRow(const TBitmap& bitmap, std::int32_t y = 7) {
  std::string row;
  for (std::int32_t x = 0; x < bitmap.Width(); ++x) {
    row += static_cast<char>('0' + Lit(bitmap, x, y));
  }
  return row;
}

TEST(RunLength, RunsAndAbsoluteRuns) {
  struct TCase {
    const char* name;
    std::uint32_t compression;
    std::initializer_list<std::uint8_t> data;
    const char* bottomRow;  // lit codes: 1 red, 2 green, 4 blue
  };
  const TCase cases[] = {
      {"RLE8 encoded runs", 1, {3, 1, 5, 2, 0, 1}, "11122222"},
      {"RLE8 absolute run with odd padding", 1, {0, 3, 1, 2, 3, 0, 5, 1, 0, 1}, "12411111"},
      {"RLE8 run clipped at the row's end", 1, {20, 3, 0, 0, 2, 1, 0, 1}, "44444444"},
      {"RLE4 alternating run",
       2,
       {7, 0x12, 0, 1},
       "1212121"
       "0"},
      {"RLE4 absolute run, odd count and padding", 2, {0, 5, 0x12, 0x31, 0x20, 0, 3, 0x33, 0, 1}, "12412444"},
      {"RLE8 early end of line leaves entry 0", 1, {2, 1, 0, 0, 0, 1}, "11000000"},
      {"RLE8 data that stop leave entry 0", 1, {2, 3}, "44000000"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(BottomRow(LoadBitmap(RunLengthFile(c.compression, c.data).Data())), c.bottomRow) << c.name;
  }
}

TEST(RunLength, ADeltaSkipsPixelsThatTakeEntryZero) {
  // Entry 0 is white here, so the skipped pixels show.
  const TBitmap bitmap = LoadBitmap(RunLengthFile(1, {1, 1, 0, 2, 3, 2, 1, 2, 0, 1}, 0xFFFFFF).Data());
  EXPECT_EQ(BottomRow(bitmap, 7), "17777777");
  EXPECT_EQ(BottomRow(bitmap, 6), "77777777");
  EXPECT_EQ(BottomRow(bitmap, 5), "77772777");
  EXPECT_EQ(BottomRow(bitmap, 0), "77777777");
}

TEST(RunLength, ADeltaPastTheLastRowEndsTheDecoding) {
  const TBitmap bitmap = LoadBitmap(RunLengthFile(1, {8, 1, 0, 2, 0, 200, 8, 2, 0, 1}).Data());
  EXPECT_EQ(BottomRow(bitmap, 7), "11111111");
  EXPECT_EQ(BottomRow(bitmap, 6), "00000000");
}

TEST(RunLength, LineEndsPastTheLastRowEndTheDecoding) {
  TBytes file = RunLengthFile(1, {});
  for (int i = 0; i < 100; ++i) {
    file.U8(0).U8(0);
  }
  file.U8(8).U8(1);
  EXPECT_EQ(BottomRow(LoadBitmap(file.Data()), 0), "00000000");
}

TEST(RunLength, TopDownRunLengthDataCannotBeBuilt) {
  EXPECT_RAISES(LoadBitmap(RunLengthFile(1, {0, 1}, 0, -8).Data()), EInvalidGraphic, kInvalidGraphic);
}

TEST(RunLength, AnEarlyEndOfBitmapFillsTheRestWithEntryZero) {
  TBytes file = InfoHeaderFile(40, 35, 8, 1, 2);
  file.U32(0x00FF00).U32(0xFF0000);  // entry 0 green, entry 1 red
  file.U8(3).U8(1).U8(0).U8(1);      // three red pixels, then the end of the bitmap
  TPicture expected(40, 35, kGreen);
  for (std::int32_t x = 0; x < 3; ++x) {
    expected.At(x, 34) = kRed;
  }
  EXPECT_EQ(DisplayDataOf(file.Data()), ExpectedDisplayData(expected));
}

}  // namespace
}  // namespace zeltra::test
