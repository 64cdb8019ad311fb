/*
 * Checks the text the column encoder writes: each column of the picture becomes one line ending in
 * CR LF, and each complete group of eight rows adds three values joined by commas, in the order
 * red, green, blue. Bit 7 of a value is the top row of its group, and any channel that is not zero
 * lights its bit. Most tests pass the picture through EncodeBmp with empty options, and the
 * support helper turns those bytes into text. A few tests call EncodeColumns on a TDisplayData
 * list directly.
 */
#include <gtest/gtest.h>

#include "test_support.h"
#include "testing/bmp_builder.h"

namespace zeltra::test {
namespace {

// Routes every picture through EncodeBmp with empty options and then through the overload in test
// support that takes bytes, so each expectation covers the bitmap path as well as the encoder.
std::string DisplayDataOf(const TPicture& picture) { return zeltra::test::DisplayDataOf(EncodeBmp(picture, {})); }

// Red on row 0 sets red 0x80 in the first group. White on row 8 is the top row of the second
// group, so all three of its channels read 0x80, and the third group stays 0x00.
TEST(ColumnEncoder, TheWorkedExample) {
  TPicture picture(1, 24);
  picture.At(0, 0) = kRed;
  picture.At(0, 8) = kWhite;
  EXPECT_EQ(DisplayDataOf(picture), "0x80,0x00,0x00,0x80,0x80,0x80,0x00,0x00,0x00\r\n");
}

TEST(ColumnEncoder, TheTopRowOfAGroupIsBitSeven) {
  struct TCase {
    std::vector<int> litRows;
    const char* value;
  };
  // Row r within a group sets bit 0x80 >> r: rows 0, 2, 4 and 6 give 0x80+0x20+0x08+0x02 = 0xAA,
  // and rows 3 and 4 give 0x10+0x08 = 0x18.
  const TCase cases[] = {{{0}, "0x80"}, {{7}, "0x01"},   {{0, 2, 4, 6}, "0xAA"}, {{0, 1, 2, 3, 4, 5, 6, 7}, "0xFF"},
                         {{}, "0x00"},  {{3, 4}, "0x18"}};
  for (const TCase& c : cases) {
    TPicture picture(1, 8);
    for (const int row : c.litRows) {
      picture.At(0, row) = kGreen;
    }
    // Green is the middle value of the group, so red and blue stay 0x00 on either side of it.
    EXPECT_EQ(DisplayDataOf(picture), std::string("0x00,") + c.value + ",0x00\r\n") << c.value;
  }
}

TEST(ColumnEncoder, AnyNonZeroChannelLightsItsBit) {
  TPicture picture(1, 8);
  picture.At(0, 0) = 0x800001;  // red 1, green 0, blue 128
  EXPECT_EQ(DisplayDataOf(picture), "0x80,0x00,0x80\r\n");
}

TEST(ColumnEncoder, ColumnsRunLeftToRightAndGroupsTopDown) {
  TPicture picture(3, 16);
  picture.At(0, 15) = kBlue;  // bottom row of the second group, left column
  picture.At(2, 0) = kRed;    // top row of the first group, right column
  EXPECT_EQ(DisplayDataOf(picture),
            "0x00,0x00,0x00,0x00,0x00,0x01\r\n"
            "0x00,0x00,0x00,0x00,0x00,0x00\r\n"
            "0x80,0x00,0x00,0x00,0x00,0x00\r\n");
}

TEST(ColumnEncoder, RowsBelowTheLastCompleteGroupAreLeftOut) {
  for (const int height : {1, 2, 7}) {
    EXPECT_EQ(DisplayDataOf(TPicture(4, height, kWhite)), "\r\n\r\n\r\n\r\n") << height;
  }
  TPicture twenty(256, 20, kWhite);
  const std::string data = DisplayDataOf(twenty);
  // Twenty rows hold two groups, and the last four rows are dropped. Each line has six
  // four-character values, five commas and CR LF, which is 31 bytes, and 256 × 31 = 7936.
  EXPECT_EQ(data.size(), 7936U);
  EXPECT_EQ(data.substr(0, 31), "0xFF,0xFF,0xFF,0xFF,0xFF,0xFF\r\n");
}

TEST(ColumnEncoder, LineLengthFollowsTheGroupCount) {
  for (const int height : {8, 24, 32, 33}) {
    // Each group is three values of four characters, each followed by a separator, so 15 bytes.
    // The last separator is the CR, so a line is 15 × groups + 1 bytes and its CR LF starts at 15
    // × groups − 1. A height of 33 counts as 4 groups.
    const std::size_t groups = static_cast<std::size_t>(height / 8);
    const std::string data = DisplayDataOf(SamplePicture(5, height));
    EXPECT_EQ(data.size(), 5 * (15 * groups + 1)) << height;
    EXPECT_EQ(data.find("\r\n"), 15 * groups - 1) << height;
  }
}

TEST(ColumnEncoder, TheNominalPicture) {
  const std::string data = DisplayDataOf(SamplePicture(256, 24));
  // Three groups give 46 bytes per line, and 256 × 46 = 11776.
  EXPECT_EQ(data.size(), 11776U);
  EXPECT_EQ(std::count(data.begin(), data.end(), '\n'), 256);
  EXPECT_EQ(data.find_first_not_of("0123456789ABCDEFx,\r\n"), std::string::npos);
  EXPECT_EQ(data.back(), '\n');
}

TEST(ColumnEncoder, AllBlackAndAllWhite) {
  EXPECT_EQ(DisplayDataOf(TPicture(2, 16, kBlack)),
            std::string("0x00,0x00,0x00,0x00,0x00,0x00\r\n") + "0x00,0x00,0x00,0x00,0x00,0x00\r\n");
  EXPECT_EQ(DisplayDataOf(TPicture(1, 16, kWhite)), "0xFF,0xFF,0xFF,0xFF,0xFF,0xFF\r\n");
}

// An empty input yields no text at all, not even a line end.
TEST(ColumnEncoder, TheEmptyPictureHasNoLines) { EXPECT_EQ(zeltra::test::DisplayDataOf({}), ""); }

TEST(ColumnEncoder, LinesLongerThanOneWriteComeOutWhole) {
  // A single column far taller than the text written at a time.
  const TPicture picture = SamplePicture(2, 8 * 40000);
  EXPECT_EQ(DisplayDataOf(picture), ExpectedDisplayData(picture));
}

TEST(ColumnEncoder, AListHoldsTheLinesOfOnePicture) {
  // Encoding again replaces the lines: a list is the display data of one picture.
  TDisplayData lines;
  EncodeColumns(lines, LoadBitmap(EncodeBmp(SamplePicture(3, 8), {})));
  EXPECT_EQ(lines.Count(), 3U);
  EXPECT_EQ(lines.ValuesPerLine(), 3U);
  EXPECT_EQ(TextOf(lines), ExpectedDisplayData(SamplePicture(3, 8)));
  // Five columns of 16 rows must leave exactly five lines of six values, with nothing kept from
  // the three lines of the first encoding.
  EncodeColumns(lines, LoadBitmap(EncodeBmp(SamplePicture(5, 16), {})));
  EXPECT_EQ(lines.Count(), 5U);
  EXPECT_EQ(lines.ValuesPerLine(), 6U);
  EXPECT_EQ(TextOf(lines), ExpectedDisplayData(SamplePicture(5, 16)));
}

TEST(ColumnEncoder, ValuesAreTwoUpperCaseDigitsJoinedWithoutBlanks) {
  TPicture picture(1, 16);
  picture.At(0, 0) = kBlue;   // blue of the first group: 0x80
  picture.At(0, 4) = kGreen;  // green of the first group: 0x0A
  picture.At(0, 6) = kGreen;
  for (int row = 8; row < 16; ++row) {
    picture.At(0, row) = kRed;  // red of the second group: 0xFF
  }
  EXPECT_EQ(DisplayDataOf(picture), "0x00,0x0A,0x80,0xFF,0x00,0x00\r\n");
}

}  // namespace
}  // namespace zeltra::test
