// Font families: which member draws a code point, at the first and last code point of
// every member's range and just outside it; the members whose line a family refuses; and
// each built-in size's line and members as facts, checked with no font package.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "text/bdf_font.h"
#include "text/builtin_fonts.h"
#include "text/font_family.h"
#include "text/layout.h"
#include "text/markup.h"
#include "text/message.h"
#include "text_test_fonts.h"

namespace zeltra::text {
namespace {

using builtin::mrKana;
using builtin::mrLatin;
using builtin::mrMain;
using builtin::TMemberRole;
using test::TTestFont;

// Each end of the ISO 8859-1 and JIS X 0201 members' ranges, and the code point just
// outside it, with the member that draws it where the family has all three.
struct TRangeEnd {
  char32_t codePoint;
  TMemberRole member;
};
constexpr std::array<TRangeEnd, 8> kRangeEnds = {{
    {0x1F, mrMain},
    {0x20, mrLatin},  // the space
    {0xFF, mrLatin},  // ÿ
    {0x100, mrMain},  // Ā
    {0xFF60, mrMain},
    {0xFF61, mrKana},  // ｡
    {0xFF9F, mrKana},  // ﾟ
    {0xFFA0, mrMain},
}};

// The member that draws `end` in a family that has the members `has` names: the main
// one where the family lacks the end's own.
TMemberRole DrawnBy(const TRangeEnd& end, bool hasLatin, bool hasKana) {
  if ((end.member == mrLatin && !hasLatin) || (end.member == mrKana && !hasKana)) {
    return mrMain;
  }
  return end.member;
}

const TFont* MemberOf(const TFontFamily& family, TMemberRole role) {
  return role == mrLatin ? family.Latin() : role == mrKana ? family.Kana() : family.Main();
}

TEST(FontFamilyRanges, EachEndOfARangeIsItsMembersAndTheNextCodePointIsNot) {
  // Every member has a glyph at every end; its advance tells which member drew it.
  TTestFont latin(8, 2);
  TTestFont kana(8, 2);
  TTestFont main(8, 2);
  for (const TRangeEnd& end : kRangeEnds) {
    latin.AddSolid(end.codePoint, 1, 1, 1);
    kana.AddSolid(end.codePoint, 1, 1, 2);
    main.AddSolid(end.codePoint, 1, 1, 3);
  }
  const std::array<std::int32_t, 3> advanceOf = {1, 2, 3};  // by TMemberRole
  for (const bool hasLatin : {true, false}) {
    for (const bool hasKana : {true, false}) {
      const TFontFamily family(hasLatin ? &latin : nullptr, hasKana ? &kana : nullptr, &main);
      for (const TRangeEnd& end : kRangeEnds) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<std::uint32_t>(end.codePoint)
                                        << (hasLatin ? " latin" : "") << (hasKana ? " kana" : ""));
        const TMemberRole member = DrawnBy(end, hasLatin, hasKana);
        EXPECT_EQ(family.MemberOf(end.codePoint), MemberOf(family, member));
        ASSERT_TRUE(family.Find(end.codePoint));
        EXPECT_EQ(family.Find(end.codePoint)->advance, advanceOf[member]);
      }
    }
  }
}

TEST(FontFamilyRanges, EveryBuiltInSizeDrawsTheEndsOfItsRangesWithTheirMembers) {
  for (const std::int32_t size : BuiltinFontSizes()) {
    const TFontFamily& family = *BuiltinFont(size);
    for (const TRangeEnd& end : kRangeEnds) {
      SCOPED_TRACE(testing::Message() << size << " dots, U+" << std::hex << static_cast<std::uint32_t>(end.codePoint));
      const TMemberRole role = DrawnBy(end, family.Latin() != nullptr, family.Kana() != nullptr);
      const TFont* member = MemberOf(family, role);
      EXPECT_EQ(family.MemberOf(end.codePoint), member);
      const auto glyph = family.Find(end.codePoint);
      const auto own = member->Find(end.codePoint);
      ASSERT_EQ(glyph.has_value(), own.has_value());
      if (glyph) {
        EXPECT_EQ(glyph->rows.data(), own->rows.data());
      }
      // A member of its own draws its whole range: both ends are there.
      if (role != mrMain) {
        EXPECT_TRUE(glyph.has_value());
      }
    }
  }
}

TEST(FontFamilyRanges, TheLastLatinLetterIsDrawnInTwelveDots) {
  TTextOptions options;
  options.width = 0;
  const TMarkedText text = ParseMarkup(U"\u00FF", options.colour);
  const TTextLayout drawn = LayOutMessage(text, {.source = fsBuiltin, .size = 12}, options);
  EXPECT_TRUE(drawn.missing.empty());
  const TTextLayout latin = LayOutText(text, *BuiltinFont(12)->Latin(), options);
  EXPECT_EQ(test::Rows(drawn.picture), test::Rows(latin.picture));
  EXPECT_NE(std::count(drawn.picture.dots.begin(), drawn.picture.dots.end(), scWhite), 0);
}

// A BDF font of one glyph at `code`, in the character set and with the line given.
std::unique_ptr<TBitmapFont> BdfMember(std::string_view registry, std::string_view encoding, int code, int ascent,
                                       int descent) {
  const std::string bdf =
      "STARTFONT 2.1\nFONT -test\nSIZE 12 75 75\nFONTBOUNDINGBOX 6 12 0 -2\nSTARTPROPERTIES 4\n"
      "CHARSET_REGISTRY \"" +
      std::string(registry) + "\"\nCHARSET_ENCODING \"" + std::string(encoding) + "\"\nFONT_ASCENT " +
      std::to_string(ascent) + "\nFONT_DESCENT " + std::to_string(descent) +
      "\nENDPROPERTIES\nCHARS 1\nSTARTCHAR c\nENCODING " + std::to_string(code) +
      "\nDWIDTH 6 0\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\nENDFONT\n";
  return ReadBdfFont(std::span(reinterpret_cast<const std::uint8_t*>(bdf.data()), bdf.size()));
}

// The message of the EFontError that making the family raises, or "" where it raises none.
std::string FamilyErrorOf(std::unique_ptr<TBitmapFont> member) {
  std::vector<std::unique_ptr<TFileFont>> fonts;
  fonts.push_back(BdfMember("JISX0208.1983", "0", 0x2422, 10, 2));
  fonts.push_back(std::move(member));
  return test::FontErrorOf([&fonts] { const TFontFiles files(std::move(fonts)); });
}

TEST(FontFamilyLines, AMemberWhoseAscentOrDescentAloneDiffersIsRefused) {
  const std::string main = " のフォントと違います";
  struct TCase {
    std::string_view registry;
    std::string_view encoding;
    int code;
    int ascent;
    int descent;
    std::string error;
  };
  const std::vector<TCase> cases = {
      {"ISO8859", "1", 'A', 10, 2, ""},
      {"ISO8859", "1", 'A', 10, 3,
       "ISO 8859-1 のフォントの高さ (FONT_ASCENT 10, FONT_DESCENT 3) が JIS X 0208 (または ISO 10646)" + main},
      {"ISO8859", "1", 'A', 11, 2,
       "ISO 8859-1 のフォントの高さ (FONT_ASCENT 11, FONT_DESCENT 2) が JIS X 0208 (または ISO 10646)" + main},
      {"JISX0201.1976", "0", 0xB1, 10, 2, ""},
      {"JISX0201.1976", "0", 0xB1, 10, 1,
       "JIS X 0201 のフォントの高さ (FONT_ASCENT 10, FONT_DESCENT 1) が JIS X 0208 (または ISO 10646)" + main},
      {"JISX0201.1976", "0", 0xB1, 9, 2,
       "JIS X 0201 のフォントの高さ (FONT_ASCENT 9, FONT_DESCENT 2) が JIS X 0208 (または ISO 10646)" + main},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.registry << " " << c.ascent << " " << c.descent);
    EXPECT_EQ(FamilyErrorOf(BdfMember(c.registry, c.encoding, c.code, c.ascent, c.descent)), c.error);
  }
}

// Each built-in size as the user sees it: its line, which members it has, and the
// advances of a half-width letter, a half-width katakana and a kana.
struct TSizeFacts {
  std::int32_t size;
  std::int32_t ascent;
  std::int32_t descent;
  bool latin;                    // a member of its own for U+0020-U+00FF
  bool kana;                     // a member of its own for U+FF61-U+FF9F
  std::int32_t letterAdvance;    // A
  std::int32_t katakanaAdvance;  // ｱ
  std::int32_t kanaAdvance;      // あ
};
constexpr std::array<TSizeFacts, 5> kSizeFacts = {{
    {8, 7, 1, false, false, 4, 4, 8},
    {12, 10, 2, true, true, 6, 6, 12},
    {16, 14, 2, true, true, 8, 8, 16},
    {20, 17, 3, true, true, 10, 10, 20},
    {24, 22, 2, false, true, 12, 12, 24},
}};

TEST(BuiltinFamilies, EachSizesLineMembersAndAdvancesAreAsTheFactsSay) {
  ASSERT_EQ(BuiltinFontSizes().size(), kSizeFacts.size());
  for (const TSizeFacts& facts : kSizeFacts) {
    SCOPED_TRACE(facts.size);
    const TFontFamily* family = BuiltinFont(facts.size);
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->Ascent(), facts.ascent);
    EXPECT_EQ(family->Descent(), facts.descent);
    EXPECT_EQ(family->Ascent() + family->Descent(), facts.size);
    EXPECT_EQ(family->Latin() != nullptr, facts.latin);
    EXPECT_EQ(family->Kana() != nullptr, facts.kana);
    // Every member has the family's line: a member of another size has another.
    for (const TFont* member : {family->Latin(), family->Kana(), family->Main()}) {
      if (member != nullptr) {
        EXPECT_EQ(member->Ascent(), facts.ascent);
        EXPECT_EQ(member->Descent(), facts.descent);
      }
    }
    for (const auto& [codePoint, advance] :
         {std::pair{U'A', facts.letterAdvance}, std::pair{U'\uFF71', facts.katakanaAdvance},
          std::pair{U'\u3042', facts.kanaAdvance}}) {
      const auto glyph = family->Find(codePoint);
      ASSERT_TRUE(glyph) << static_cast<std::uint32_t>(codePoint);
      EXPECT_EQ(glyph->advance, advance) << static_cast<std::uint32_t>(codePoint);
      EXPECT_LE(glyph->height, facts.size) << static_cast<std::uint32_t>(codePoint);
    }
  }
}

}  // namespace
}  // namespace zeltra::text
