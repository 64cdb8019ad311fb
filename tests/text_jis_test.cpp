// The JIS tables at the rows where EUC-JP and Windows-31J differ or where one of them
// alone maps a code.
#include "text/jis.h"

#include <gtest/gtest.h>

#include <vector>

namespace zeltra::text {
namespace {

// Copies the forms into a vector so that gtest can compare and print them.
std::vector<char32_t> Forms(std::uint16_t code) {
  const auto forms = UnicodeOfJisX0208(code);
  return {forms.begin(), forms.end()};
}

// Each pair lists the EUC-JP mapping first and the Windows-31J one second, for example U+301C then
// U+FF5E for 0x2141.
TEST(JisX0208, TheTwoTablesFormsWhereTheyDiffer) {
  EXPECT_EQ(Forms(0x2141), (std::vector<char32_t>{U'\u301C', U'\uFF5E'}));
  EXPECT_EQ(Forms(0x215D), (std::vector<char32_t>{U'\u2212', U'\uFF0D'}));
  EXPECT_EQ(Forms(0x2142), (std::vector<char32_t>{U'\u2016', U'\u2225'}));
  EXPECT_EQ(Forms(0x2171), (std::vector<char32_t>{U'\u00A2', U'\uFFE0'}));
  EXPECT_EQ(Forms(0x224C), (std::vector<char32_t>{U'\u00AC', U'\uFFE2'}));
}

// Both U+2015 and U+2014 lead back to 0x213D, in that order.
TEST(JisX0208, HorizontalBarReachedByBothDashes) {
  EXPECT_EQ(Forms(0x213D), (std::vector<char32_t>{U'\u2015', U'\u2014'}));
}

TEST(JisX0208, OneFormWhereTheTablesAgree) {
  EXPECT_EQ(Forms(0x2121), (std::vector<char32_t>{U'\u3000'}));
  EXPECT_EQ(Forms(0x2422), (std::vector<char32_t>{U'\u3042'}));
  EXPECT_EQ(Forms(0x3021), (std::vector<char32_t>{U'\u4E9C'}));
  EXPECT_EQ(Forms(0x7426), (std::vector<char32_t>{U'\u7199'}));
}

// Windows-31J alone fills row 13 (0x2D) and row 89 (0x79), and each of these cells has one form.
TEST(JisX0208, WindowsRowsBeyondTheStandard) {
  EXPECT_EQ(Forms(0x2D21), (std::vector<char32_t>{U'\u2460'}));
  EXPECT_EQ(Forms(0x2D35), (std::vector<char32_t>{U'\u2160'}));
  EXPECT_EQ(Forms(0x2D6A), (std::vector<char32_t>{U'\u3231'}));
  EXPECT_EQ(Forms(0x7921), (std::vector<char32_t>{U'\u7E8A'}));
}

TEST(JisX0208, TheLowerCellWinsACodePointThatTwoCellsGive) {
  // Row 13's U+2252 is also 0x2262's.
  EXPECT_EQ(Forms(0x2262), (std::vector<char32_t>{U'\u2252'}));
  // Its code point is already 0x2262's, and the lower code keeps it.
  EXPECT_TRUE(Forms(0x2D70).empty());
  // Windows-31J's row 92 gives U+FFE2, 0x224C's second form, again.
  EXPECT_TRUE(Forms(0x7C7B).empty());
}

// The first three lie in range but are unmapped. 0x2120 and 0x217F have a cell outside 0x21..0x7E,
// and 0x2021 and 0x7F21 have a row outside it.
TEST(JisX0208, UnmappedAndOutOfRangeCodes) {
  EXPECT_TRUE(Forms(0x222F).empty());
  EXPECT_TRUE(Forms(0x2921).empty());
  EXPECT_TRUE(Forms(0x7E7E).empty());
  EXPECT_TRUE(Forms(0x2120).empty());
  EXPECT_TRUE(Forms(0x217F).empty());
  EXPECT_TRUE(Forms(0x2021).empty());
  EXPECT_TRUE(Forms(0x7F21).empty());
  EXPECT_TRUE(Forms(0).empty());
}

// 0x5C and 0x7E read as ASCII. Bytes 0xA1..0xDF add 0xFEC0, so 0xB1 gives 0xFF71. Control bytes,
// 0x7F, 0xA0 and 0xE0 and above have no mapping.
TEST(JisX0201, AsciiAndHalfWidthKatakana) {
  EXPECT_EQ(UnicodeOfJisX0201(0x20), U' ');
  EXPECT_EQ(UnicodeOfJisX0201(0x41), U'A');
  EXPECT_EQ(UnicodeOfJisX0201(0x5C), U'\\');
  EXPECT_EQ(UnicodeOfJisX0201(0x7E), U'~');
  EXPECT_EQ(UnicodeOfJisX0201(0xA1), U'\uFF61');
  EXPECT_EQ(UnicodeOfJisX0201(0xB1), U'\uFF71');
  EXPECT_EQ(UnicodeOfJisX0201(0xDF), U'\uFF9F');
  EXPECT_EQ(UnicodeOfJisX0201(0x1F), std::nullopt);
  EXPECT_EQ(UnicodeOfJisX0201(0x7F), std::nullopt);
  EXPECT_EQ(UnicodeOfJisX0201(0xA0), std::nullopt);
  EXPECT_EQ(UnicodeOfJisX0201(0xE0), std::nullopt);
}

}  // namespace
}  // namespace zeltra::text
