// The built-in fonts: what every size covers, which member of a family draws what, a few
// glyphs as their source fonts have them and what each size draws of one message. That
// every glyph equals its source's is checked against the Debian font files by
// scripts/import-fonts.sh --check.
#include "text/builtin_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/text.h"
#include "text/jis.h"
#include "text/layout.h"
#include "text/markup.h"

namespace zeltra::text {
namespace {

// The rows are compared byte for byte, several bytes per row when the width passes 8: a 12-wide,
// 12-high glyph has 24.
struct TExpectedGlyph {
  std::int32_t width, height, xOffset, yOffset, advance;
  std::vector<std::uint8_t> rows;
};

void ExpectGlyph(const TFont& font, char32_t codePoint, const TExpectedGlyph& expected) {
  const auto glyph = font.Find(codePoint);
  // A failed ASSERT returns from this helper only; the calling test goes on to its next check.
  ASSERT_TRUE(glyph.has_value()) << static_cast<std::uint32_t>(codePoint);
  EXPECT_EQ(glyph->width, expected.width);
  EXPECT_EQ(glyph->height, expected.height);
  EXPECT_EQ(glyph->xOffset, expected.xOffset);
  EXPECT_EQ(glyph->yOffset, expected.yOffset);
  EXPECT_EQ(glyph->advance, expected.advance);
  EXPECT_EQ(std::vector<std::uint8_t>(glyph->rows.begin(), glyph->rows.end()), expected.rows);
}

// The glyph's rows as the font keeps them, to tell which member gave it.
const std::uint8_t* RowsOf(const TFont& font, char32_t codePoint) {
  const auto glyph = font.Find(codePoint);
  // Equal pointers mean the same stored rows, which the tests use to tell which member, or which
  // shared glyph, answered.
  return glyph ? glyph->rows.data() : nullptr;
}

// The code points of JIS X 0208 rows `first` to `last` (1-based, as the standard counts).
std::vector<char32_t> JisRows(int first, int last, std::size_t* codes) {
  std::vector<char32_t> points;
  *codes = 0;
  for (int row = first; row <= last; ++row) {
    for (int cell = 1; cell <= 94; ++cell) {
      // The code is (row + 0x20) << 8 | (cell + 0x20): row 4, cell 2 gives 0x2422. *codes counts
      // the cells with any form; a cell with two forms adds two points, so points can outnumber
      // codes.
      const auto forms = UnicodeOfJisX0208(static_cast<std::uint16_t>(((row + 0x20) << 8) | (cell + 0x20)));
      if (!forms.empty()) {
        ++*codes;
      }
      points.insert(points.end(), forms.begin(), forms.end());
    }
  }
  return points;
}

// Runs once for each size in BuiltinFontSizes.
class BuiltinFontSize : public testing::TestWithParam<std::int32_t> {};

TEST_P(BuiltinFontSize, CoversAsciiKanaAndBothKanjiLevels) {
  const TFontFamily* family = BuiltinFont(GetParam());
  ASSERT_NE(family, nullptr);
  std::vector<std::uint32_t> missing;
  const auto expect = [&](char32_t codePoint) {
    if (!family->Find(codePoint)) {
      missing.push_back(codePoint);
    }
  };
  // Printable ASCII, then half-width katakana U+FF61 to U+FF9F.
  for (char32_t c = 0x20; c <= 0x7E; ++c) {
    expect(c);
  }
  for (char32_t c = 0xFF61; c <= 0xFF9F; ++c) {
    expect(c);
  }
  std::size_t codes = 0;
  for (const char32_t c : JisRows(4, 5, &codes)) {  // hiragana, katakana
    expect(c);
  }
  // Rows 4 and 5 must hold 83 and 86 mapped cells. JisRows resets the count, so the next check
  // counts rows 16-84 alone.
  EXPECT_EQ(codes, 83U + 86U);
  for (const char32_t c : JisRows(16, 84, &codes)) {  // levels 1 and 2
    expect(c);
  }
  EXPECT_EQ(codes, 6355U);
  // GoogleTest evaluates the streamed message only on failure, so missing.front() is read only
  // when something is missing.
  EXPECT_TRUE(missing.empty()) << missing.size() << " missing, the first U+" << std::hex << missing.front();
}

TEST_P(BuiltinFontSize, LineIsTheMainFonts) {
  const TFontFamily* family = BuiltinFont(GetParam());
  ASSERT_NE(family, nullptr);
  EXPECT_EQ(family->Ascent(), family->Main()->Ascent());
  EXPECT_EQ(family->Descent(), family->Main()->Descent());
  // The family's line equals its main member's, and ascent plus descent must fit in 24 dots.
  EXPECT_LE(family->Ascent() + family->Descent(), 24);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BuiltinFontSize,
                         testing::ValuesIn(BuiltinFontSizes().begin(), BuiltinFontSizes().end()),
                         [](const testing::TestParamInfo<std::int32_t>& param) {
                           // Gives names such as Size12.
                           return "Size" + std::to_string(param.param);
                         });

TEST(BuiltinFont, TheSizesListedOnlySmallestFirst) {
  std::u16string words;
  for (std::size_t i = 0; i < BuiltinFontSizes().size(); ++i) {
    // The sizes must rise strictly. Joined with '|', they must equal kBuiltinFontSizeWords. With
    // the five pictures below, both forms must spell the sizes 8, 12, 16, 20 and 24.
    EXPECT_TRUE(i == 0 || BuiltinFontSizes()[i - 1] < BuiltinFontSizes()[i]);
    if (i > 0) {
      words += u'|';
    }
    words.append(DecimalText(BuiltinFontSizes()[i]));
  }
  EXPECT_EQ(kBuiltinFontSizeWords, words);
  // Every size from -1 to 256 must give a family exactly when it is listed.
  for (std::int32_t size = -1; size <= 256; ++size) {
    const bool listed =
        std::find(BuiltinFontSizes().begin(), BuiltinFontSizes().end(), size) != BuiltinFontSizes().end();
    EXPECT_EQ(BuiltinFont(size) != nullptr, listed) << size;
  }
  EXPECT_EQ(BuiltinFont(0), nullptr);
  EXPECT_EQ(BuiltinFont(10), nullptr);
  EXPECT_EQ(BuiltinFont(32), nullptr);
}

// What each size draws of one message: its picture's width, the rows its ink spans and
// how many dots it inks.
TEST(BuiltinFont, EachSizesPictureOfAFixedMessage) {
  struct TPicture {
    std::int32_t size;
    std::int32_t width;
    std::int32_t firstInkRow;
    std::int32_t lastInkRow;
    std::int64_t inkDots;
  };
  const std::vector<TPicture> pictures = {
      {8, 28, 0, 6, 91}, {12, 42, 0, 11, 148}, {16, 56, 0, 15, 207}, {20, 70, 1, 19, 264}, {24, 84, 0, 23, 514},
  };
  ASSERT_EQ(pictures.size(), BuiltinFontSizes().size());
  TTextOptions options;
  options.width = 0;
  options.verticalAlign = tvTop;
  // The message is one Latin letter with a descender, one half-width katakana, one hiragana and
  // one kanji, so each member of each family draws part of it.
  const TMarkedText text = ParseMarkup(U"Ag\uFF71\u3042\u4E9C", options.colour);
  for (const TPicture& expected : pictures) {
    SCOPED_TRACE(expected.size);
    ASSERT_NE(BuiltinFont(expected.size), nullptr);
    const TTextPicture picture = LayOutText(text, *BuiltinFont(expected.size), options).picture;
    // firstInkRow starts at the picture's height so std::min finds the first inked row. lastInkRow
    // stays -1 if nothing is inked.
    TPicture drawn{expected.size, picture.width, picture.height, -1, 0};
    for (std::int32_t y = 0; y < picture.height; ++y) {
      for (std::int32_t x = 0; x < picture.width; ++x) {
        // Any dot not scBlack counts as ink.
        if (picture.At(x, y) != scBlack) {
          drawn.firstInkRow = std::min(drawn.firstInkRow, y);
          drawn.lastInkRow = y;
          ++drawn.inkDots;
        }
      }
    }
    EXPECT_EQ(drawn.width, expected.width);
    EXPECT_EQ(drawn.firstInkRow, expected.firstInkRow);
    EXPECT_EQ(drawn.lastInkRow, expected.lastInkRow);
    EXPECT_EQ(drawn.inkDots, expected.inkDots);
  }
}

TEST(BuiltinFont, FamilyRuleDecidesTheMember) {
  for (const std::int32_t size : {12, 16, 20}) {
    SCOPED_TRACE(size);
    const TFontFamily& family = *BuiltinFont(size);
    // For sizes 12, 16 and 20, Latin letters and these Latin-1 signs come from the Latin member.
    // The full-width signs and kana come from the main member, and U+FF71 from the kana member.
    // Each must be drawn, not just assigned.
    for (const char32_t c : {U'A', U'\u00A2', U'\u00A3', U'\u00AC', U'\u00D7'}) {
      EXPECT_EQ(family.MemberOf(c), family.Latin());
      EXPECT_EQ(RowsOf(family, c), RowsOf(*family.Latin(), c));
      EXPECT_NE(RowsOf(family, c), nullptr);
    }
    for (const char32_t c : {U'\uFFE0', U'\uFFE1', U'\uFFE2', U'\u3042'}) {
      EXPECT_EQ(family.MemberOf(c), family.Main());
      EXPECT_EQ(RowsOf(family, c), RowsOf(*family.Main(), c));
      EXPECT_NE(RowsOf(family, c), nullptr);
    }
    EXPECT_EQ(family.MemberOf(U'\uFF71'), family.Kana());
    EXPECT_EQ(RowsOf(family, U'\uFF71'), RowsOf(*family.Kana(), U'\uFF71'));
    EXPECT_NE(RowsOf(family, U'\uFF71'), nullptr);
    // The JIS X 0201 member draws the katakana only; its roman half is not reached.
    EXPECT_EQ(family.MemberOf(U'~'), family.Latin());
    // The members keep only what they draw.
    EXPECT_FALSE(family.Latin()->Find(U'\u3042'));
    // The kana member keeps no ASCII glyph and the main member no U+00A2, so the family rule alone
    // decides these characters.
    EXPECT_FALSE(family.Kana()->Find(U'A'));
    EXPECT_FALSE(family.Main()->Find(U'\u00A2'));
  }
  const TFontFamily& misaki = *BuiltinFont(8);
  // The size-8 family draws Latin-1 signs and half-width katakana with its main member.
  EXPECT_EQ(misaki.MemberOf(U'\u00A2'), misaki.Main());
  EXPECT_EQ(misaki.MemberOf(U'\uFF71'), misaki.Main());
  const TFontFamily& efont = *BuiltinFont(24);
  // Size 24 draws U+00A2 with its main member but takes U+FF71's rows from its kana member.
  EXPECT_EQ(efont.MemberOf(U'\u00A2'), efont.Main());
  EXPECT_NE(RowsOf(efont, U'\u00A2'), nullptr);
  EXPECT_EQ(RowsOf(efont, U'\uFF71'), RowsOf(*efont.Kana(), U'\uFF71'));
}

TEST(BuiltinFont, JisCodedFontsReachedByBothForms) {
  for (const std::int32_t size : {12, 16, 20}) {
    const TFont& font = *BuiltinFont(size);
    // In these JIS-coded fonts, each pair of code points must share one stored glyph, and the
    // pairs must be drawn.
    EXPECT_EQ(RowsOf(font, U'\u301C'), RowsOf(font, U'\uFF5E'));
    EXPECT_EQ(RowsOf(font, U'\u2212'), RowsOf(font, U'\uFF0D'));
    EXPECT_EQ(RowsOf(font, U'\u2016'), RowsOf(font, U'\u2225'));
    EXPECT_EQ(RowsOf(font, U'\u2014'), RowsOf(font, U'\u2015'));
    EXPECT_NE(RowsOf(font, U'\u301C'), nullptr);
    EXPECT_NE(RowsOf(font, U'\u2014'), nullptr);
  }
}

TEST(BuiltinFont, MisakiPlacedByTheStrikesMetrics) {
  const TFont& font = *BuiltinFont(8);
  // A's first row 0x40 draws ".#." over its three columns. あ sits one dot lower, with y offset -1.
  ExpectGlyph(font, U'A', {3, 7, 0, 0, 4, {0x40, 0xA0, 0xA0, 0xA0, 0xE0, 0xA0, 0xA0}});
  ExpectGlyph(font, U'g', {3, 7, 0, 0, 4, {0x00, 0x00, 0x60, 0xA0, 0x60, 0x20, 0xC0}});
  ExpectGlyph(font, U'\u3042', {8, 8, 0, -1, 8, {0x20, 0x7C, 0x20, 0x7C, 0xAA, 0xB2, 0x64, 0x00}});
  ExpectGlyph(font, U'\uFFE0', {6, 7, 1, 0, 8, {0x08, 0x78, 0x94, 0x90, 0xA4, 0x78, 0x40}});
}

TEST(BuiltinFont, ShinonomeGlyphs) {
  ExpectGlyph(*BuiltinFont(12), U'A',
              {6, 12, 0, -2, 6, {0x00, 0x20, 0x20, 0x50, 0x50, 0x50, 0xF8, 0x88, 0x88, 0x88, 0x00, 0x00}});
  ExpectGlyph(*BuiltinFont(12), U'\uFF71',
              {6, 12, 0, -2, 6, {0x00, 0x00, 0xF8, 0x08, 0x28, 0x30, 0x30, 0x20, 0x40, 0x40, 0x80, 0x00}});
  // The 12-wide glyph stores two bytes per row, 24 bytes for its 12 rows.
  ExpectGlyph(*BuiltinFont(12), U'\u3042',
              {12, 12, 0, -2, 12, {0x08, 0x00, 0x08, 0x00, 0x3F, 0x00, 0x08, 0x00, 0x0F, 0x00, 0x12, 0x80,
                                   0x32, 0x40, 0x54, 0x40, 0x4C, 0x40, 0x48, 0x80, 0x33, 0x00, 0x00, 0x00}});
  const auto kanji = BuiltinFont(16)->Find(U'\u4E9C');
  ASSERT_TRUE(kanji);
  EXPECT_EQ(kanji->width, 16);
  EXPECT_EQ(kanji->height, 16);
  EXPECT_EQ(kanji->yOffset, -2);
  EXPECT_EQ(kanji->advance, 16);
  // Bytes 2 and 3 are both halves of the second row of the 16-wide glyph.
  EXPECT_EQ(kanji->rows[2], 0x3F);
  EXPECT_EQ(kanji->rows[3], 0xFF);
}

TEST(BuiltinFont, AyuAndEfontGlyphs) {
  const auto ayu = BuiltinFont(20)->Find(U'\u4E9C');
  ASSERT_TRUE(ayu);
  EXPECT_EQ(ayu->width, 20);
  EXPECT_EQ(ayu->height, 20);
  EXPECT_EQ(ayu->yOffset, -3);
  EXPECT_EQ(ayu->advance, 20);
  // Ink(x, y) shows the glyph's ink starts at column 1, not 0, of row 1.
  EXPECT_TRUE(ayu->Ink(1, 1));
  EXPECT_FALSE(ayu->Ink(0, 1));
  const auto latin = BuiltinFont(20)->Find(U'A');
  ASSERT_TRUE(latin);
  EXPECT_EQ(latin->advance, 10);
  const auto efont = BuiltinFont(24)->Find(U'\u3042');
  ASSERT_TRUE(efont);
  EXPECT_EQ(efont->width, 24);
  EXPECT_EQ(efont->height, 24);
  EXPECT_EQ(efont->yOffset, -2);
  EXPECT_EQ(efont->advance, 24);
  const auto sony = BuiltinFont(24)->Find(U'\uFF71');
  ASSERT_TRUE(sony);
  // At size 24 the half-width katakana is half the width of あ, 12 dots.
  EXPECT_EQ(sony->width, 12);
  EXPECT_EQ(sony->advance, 12);
  // In a font coded in ISO 10646 each code point has its own glyph.
  EXPECT_NE(RowsOf(*BuiltinFont(24), U'\u301C'), RowsOf(*BuiltinFont(24), U'\uFF5E'));
}

TEST(BuiltinFont, NothingForCodePointsOutside) {
  for (const std::int32_t size : BuiltinFontSizes()) {
    const TFont& font = *BuiltinFont(size);
    // Code 0, a control code, the last Unicode code point and a value past Unicode must each find
    // nothing at every size.
    EXPECT_FALSE(font.Find(0));
    EXPECT_FALSE(font.Find(U'\u0007'));
    EXPECT_FALSE(font.Find(0x10FFFF));
    EXPECT_FALSE(font.Find(0xFFFFFFFF));
  }
}

}  // namespace
}  // namespace zeltra::text
