// TrueType and OpenType fonts through FreeType, from the fixtures of
// scripts/make-test-fonts.py (tests/data/fonts/, where that script says why they are
// committed): their squares on the grid of dots give every dot of every glyph.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "text/font_family.h"
#include "text/font_file.h"
#include "text/freetype_font.h"
#include "text/markup.h"
#include "text/message.h"
#include "text_test_support.h"

namespace zeltra::text {
namespace {

// Reads a fixture's bytes whole; a file that cannot be opened or is empty gives an empty vector
// and a recorded failure, but the function still returns, so the caller goes on with no bytes.
std::vector<std::uint8_t> Fixture(const std::string& name) {
  std::ifstream file(std::filesystem::path(ZELTRA_SOURCE_DIR) / "tests" / "data" / "fonts" / name, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

// One glyph as the fixture script draws it at dots=8: rows of '#' (ink) and '.' (none) that span
// just the ink's box, with offsets and advance in dots at scale 1.
struct TExpectedGlyph {
  char32_t codePoint;
  std::int32_t xOffset;
  std::int32_t yOffset;
  std::int32_t advance;
  std::vector<std::string> rows;
};

// The fixtures' glyphs at dots=8, as the script draws them: the box is the ink's.
const std::vector<TExpectedGlyph>& GridGlyphs() {
  // Built once on first use; entry 'A' comes first, and other tests read it through front(). For
  // 'g', yOffset -2 with six rows puts the box from two dots below the baseline to four above.
  static const std::vector<TExpectedGlyph> glyphs{
      {U'A', 0, 0, 6, {".###.", "#...#", "#...#", "#####", "#...#", "#...#"}},
      {U'g', 0, -2, 5, {".###", "#..#", "#..#", ".###", "...#", "###."}},
      {U'j', -1, -2, 3, {"..#", "...", "..#", "..#", "..#", "..#", "..#", "##."}},
      {U'\u3042',
       0,
       -2,
       8,
       {"..#.....", "#######.", "..#..#..", ".#####..", "#.#..#.#", "#.#.#..#", ".###..#.", "...##..."}},
  };
  return glyphs;
}

// Each dot of `rows` as `scale` x `scale` dots.
std::vector<std::string> Scaled(const std::vector<std::string>& rows, std::size_t scale) {
  // Widens each dot to `scale` dots, then repeats the widened row `scale` times; for example
  // {"#."} at scale 2 becomes {"##..", "##.."}.
  std::vector<std::string> scaled;
  for (const std::string& row : rows) {
    std::string wide;
    for (const char c : row) {
      wide.append(scale, c);
    }
    scaled.insert(scaled.end(), scale, wide);
  }
  return scaled;
}

// The grid's line is 6 dots of ascent and 2 of descent, and every glyph's offsets and advance grow
// by `scale` with its rows. The space has an empty box and an advance of 4 dots, and 'B' has no
// glyph. An ASSERT here returns from this helper only, not from the calling test.
void ExpectGrid(const TFont& font, std::int32_t scale, const std::string& what) {
  EXPECT_EQ(font.Ascent(), 6 * scale) << what;
  EXPECT_EQ(font.Descent(), 2 * scale) << what;
  for (const TExpectedGlyph& expected : GridGlyphs()) {
    const std::optional<TGlyph> glyph = font.Find(expected.codePoint);
    ASSERT_TRUE(glyph.has_value()) << what;
    EXPECT_EQ(test::Drawn(*glyph), Scaled(expected.rows, static_cast<std::size_t>(scale))) << what;
    EXPECT_EQ(glyph->xOffset, expected.xOffset * scale) << what;
    EXPECT_EQ(glyph->yOffset, expected.yOffset * scale) << what;
    EXPECT_EQ(glyph->advance, expected.advance * scale) << what;
  }
  const std::optional<TGlyph> space = font.Find(U' ');
  ASSERT_TRUE(space.has_value()) << what;
  EXPECT_EQ(space->width, 0);
  EXPECT_EQ(space->height, 0);
  EXPECT_EQ(space->advance, 4 * scale);
  EXPECT_FALSE(font.Find(U'B').has_value()) << what;
}

// Every fixture, including the web fonts and the collection, is reported under the format name
// "TrueType"; each is read at 8 and at 16 dots, both copied and kept.
TEST(TrueTypeFont, EachFormatDrawsEveryDotOfTheGridAtBothSizes) {
  for (const char* name : {"grid.ttf", "grid.otf", "grid.woff", "grid.woff2", "pair.ttc"}) {
    const std::vector<std::uint8_t> bytes = Fixture(name);
    EXPECT_EQ(FontFormatOf(bytes).name, "TrueType") << name;
    for (const std::int32_t scale : {1, 2}) {
      // Copied, or read where they lie (kept: the bytes outlive the font).
      for (const bool kept : {false, true}) {
        // Kept is allowed here because `bytes` lives until the end of the loop body, after `font`
        // is destroyed.
        const std::unique_ptr<TFileFont> font = ReadFontFile(bytes, {.dots = 8 * scale, .kept = kept});
        EXPECT_EQ(font->Charset(), fcIso10646);
        ExpectGrid(*font, scale, std::string(name) + " at " + std::to_string(8 * scale) + (kept ? ", kept" : ""));
      }
    }
  }
}

// Between two lookups of 'A', every code point below U+3100 is looked up. The second lookup's rows
// must start at the same address as the first's, so a glyph is drawn only once and its storage
// never moves while others are added.
TEST(TrueTypeFont, EachCharacterIsDrawnOnceAndItsRowsStayWhereTheyWere) {
  const std::unique_ptr<TFileFont> font = ReadFontFile(Fixture("grid.ttf"), {.dots = 8});
  const std::optional<TGlyph> first = font->Find(U'A');
  ASSERT_TRUE(first.has_value());
  for (char32_t codePoint = 0; codePoint < 0x3100; ++codePoint) {
    static_cast<void>(font->Find(codePoint));
  }
  const std::optional<TGlyph> again = font->Find(U'A');
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->rows.data(), first->rows.data());
  EXPECT_EQ(test::Drawn(*first), test::Drawn(*again));
}

// Face 1 of the collection draws 'A' as a solid block of 5 by 6 dots.
TEST(TrueTypeFont, TheFaceOfACollectionIsChosenAndOnePastItsFacesRefused) {
  const std::vector<std::uint8_t> pair = Fixture("pair.ttc");
  const std::unique_ptr<TFileFont> second = ReadFontFile(pair, {.face = 1, .dots = 8});
  const std::optional<TGlyph> block = second->Find(U'A');
  ASSERT_TRUE(block.has_value());
  EXPECT_EQ(test::Drawn(*block), std::vector<std::string>(6, "#####"));
  // A face index at or past the face count is refused with a message naming the count: 2 or 999
  // for the two-face collection, and 1 for a file of one face.
  for (const auto& [name, face, faces] :
       {std::tuple{"pair.ttc", 2, 2}, std::tuple{"pair.ttc", 999, 2}, std::tuple{"grid.ttf", 1, 1}}) {
    // The init-captures copy the structured bindings `name` and `face` into the lambda.
    EXPECT_EQ(test::FontErrorOf([&, name = name, face = face] {
                static_cast<void>(ReadFontFile(Fixture(name), {.face = face, .dots = 8}));
              }),
              "face=" + std::to_string(face) + " はありません。このフォントファイルのフェイスは " +
                  std::to_string(faces) + " 個 (face=0 から) です")
        << name;
  }
}

// strikes.ttf carries strikes of 8 and 12 dots. `dots` picks the strike of that size; `rows` picks
// the largest strike whose line fits, so rows=11 gives 8 and rows=12 or 24 gives 12. rows=0 gives
// the 12-dot strike, and when dots and rows are both given, dots decides.
TEST(TrueTypeFont, ABitmapFontDrawsTheStrikeOfItsSizeOrTheLargestThatFitsTheRows) {
  const std::vector<std::uint8_t> strikes = Fixture("strikes.ttf");
  struct TCase {
    TFontLoadOptions options;
    std::int32_t ascent;
    std::int32_t descent;
    std::size_t rows;
  };
  for (const TCase& c : {TCase{{.dots = 8}, 6, 2, 6}, TCase{{.dots = 12}, 9, 3, 9}, TCase{{.rows = 8}, 6, 2, 6},
                         TCase{{.rows = 11}, 6, 2, 6}, TCase{{.rows = 12}, 9, 3, 9}, TCase{{.rows = 24}, 9, 3, 9},
                         TCase{{.rows = 0}, 9, 3, 9}, TCase{{.dots = 8, .rows = 24}, 6, 2, 6}}) {
    const std::unique_ptr<TFileFont> font = ReadFontFile(strikes, c.options);
    EXPECT_EQ(font->Ascent(), c.ascent) << c.options.rows;
    EXPECT_EQ(font->Descent(), c.descent) << c.options.rows;
    const std::optional<TGlyph> glyph = font->Find(U'A');
    ASSERT_TRUE(glyph.has_value());
    EXPECT_EQ(static_cast<std::size_t>(glyph->height), c.rows);
    EXPECT_EQ(glyph->yOffset, 0);
  }
  // The 8-dot strike is drawn dot for dot as the grid's 'A', with the same advance of 6.
  const std::unique_ptr<TFileFont> eight = ReadFontFile(strikes, {.dots = 8});
  EXPECT_EQ(test::Drawn(*eight->Find(U'A')), GridGlyphs().front().rows);
  EXPECT_EQ(eight->Find(U'A')->advance, 6);
  // A size with no strike is refused with a message listing the sizes there are; a row count that
  // no strike's line fits is refused the same way.
  EXPECT_EQ(test::FontErrorOf([&] { static_cast<void>(ReadFontFile(strikes, {.dots = 10})); }),
            "このビットマップフォントに dots=10 の大きさはありません。あるのは dots=8, 12 です");
  EXPECT_EQ(test::FontErrorOf([&] { static_cast<void>(ReadFontFile(strikes, {.rows = 7})); }),
            "このビットマップフォントの大きさ (dots=8, 12) はどれも、行が画像の高さ 7 ドットに収まりません");
}

// An outline-only font given rows but no dots is refused. wide12.ttf, given no options at all,
// adds the size that its font name carries to the same message.
TEST(TrueTypeFont, AnOutlineFontWithoutDotsIsRefusedNamingTheSizeItsNameCarries) {
  EXPECT_EQ(test::FontErrorOf([] { static_cast<void>(ReadFontFile(Fixture("grid.ttf"), {.rows = 24})); }),
            "アウトラインだけの TrueType, OpenType フォントです。dots= で大きさ (1 em のドット数) を指定してください");
  EXPECT_EQ(test::FontErrorOf([] { static_cast<void>(ReadFontFile(Fixture("wide12.ttf"))); }),
            "アウトラインだけの TrueType, OpenType フォントです。dots= で大きさ (1 em のドット数) を指定してください。"
            "フォント名 ZeltraWide12 の大きさは dots=12 です");
}

// The font is read, and the limit is checked only when a glyph is looked up: 'g' passes, while 'A'
// has an advance past 512 dots. For the lying strike only the start of the message is compared,
// because the rest is FreeType's own text.
TEST(TrueTypeFont, AGlyphPastTheLimitsOrAStrikeThatLiesIsRefusedWhenLookedUp) {
  const std::unique_ptr<TFileFont> wide = ReadFontFile(Fixture("wide12.ttf"), {.dots = 8});
  EXPECT_TRUE(wide->Find(U'g').has_value());
  EXPECT_EQ(test::FontErrorOf([&] { static_cast<void>(wide->Find(U'A')); }),
            "TrueType, OpenType フォントが正しくありません。文字 U+0041 の送り幅は 512 ドットまでです");
  const std::unique_ptr<TFileFont> lying = ReadFontFile(Fixture("lying-strike.ttf"), {.dots = 8});
  EXPECT_TRUE(
      test::FontErrorOf([&] {
        static_cast<void>(lying->Find(U'A'));
      }).starts_with("TrueType, OpenType フォントが正しくありません。文字 U+0041 の字形を読めません。FreeType: "));
}

// Every cut of every fixture is refused or read, its glyphs drawn or refused: never more.
TEST(TrueTypeFont, EveryCutOfEveryFixtureIsRefusedOrRead) {
  // Every prefix of each fixture, from 0 bytes to the whole file, is tried. A cut either reads or
  // raises EFontError with a message, and errors on lookup are caught. Any other exception escapes
  // and fails the test, and at least the uncut file must read.
  for (const char* name :
       {"grid.ttf", "grid.otf", "grid.woff", "grid.woff2", "pair.ttc", "strikes.ttf", "lying-strike.ttf"}) {
    const std::vector<std::uint8_t> whole = Fixture(name);
    std::size_t read = 0;
    for (std::size_t size = 0; size <= whole.size(); ++size) {
      const std::span<const std::uint8_t> cut(whole.data(), size);
      try {
        const std::unique_ptr<TFileFont> font = ReadFontFile(cut, {.dots = 8});
        ++read;
        for (const char32_t codePoint : {U'A', U'g', U'j', U' ', U'\u3042'}) {
          try {
            static_cast<void>(font->Find(codePoint));
          } catch (const EFontError&) {
          }
        }
      } catch (const EFontError& error) {
        EXPECT_FALSE(error.Message().empty());
      }
    }
    EXPECT_GE(read, 1U) << name;
  }
  // Cut inside the table directory: FreeType's own reason.
  const std::vector<std::uint8_t> grid = Fixture("grid.ttf");
  // Twenty bytes end inside the table directory, so FreeType itself rejects the stream, and its
  // error text and number appear in the message.
  const std::vector<std::uint8_t> cut(grid.begin(), grid.begin() + 20);
  EXPECT_EQ(test::FontErrorOf([&cut] { static_cast<void>(ReadFontFile(cut, {.dots = 8})); }),
            "TrueType, OpenType フォントが正しくありません。FreeType: invalid stream operation (エラー 85)");
}

// A single font passed to TFontFiles becomes the whole family, which takes the font's ascent and
// its glyphs.
TEST(TrueTypeFont, MakesAFamilyOfItsOwn) {
  std::vector<std::unique_ptr<TFileFont>> fonts;
  fonts.push_back(ReadFontFile(Fixture("grid.otf"), {.dots = 8}));
  const TFontFiles files(std::move(fonts));
  EXPECT_EQ(files.Family().Ascent(), 6);
  ASSERT_TRUE(files.Family().Find(U'A').has_value());
  EXPECT_EQ(test::Drawn(*files.Family().Find(U'A')), GridGlyphs().front().rows);
}

TEST(TrueTypeFont, DotsAndFaceAreForTheChainsFontsThatChooseAndRefusedForABdfFontAlone) {
  // A BDF font of one glyph, U+3042, the grid lacks.
  const std::string bdf =
      "STARTFONT 2.1\nFONT -misc-one-medium-r-normal--8-80-75-75-c-80-iso10646-1\nSIZE 8 75 75\n"
      "FONTBOUNDINGBOX 8 8 0 -1\nSTARTPROPERTIES 2\nFONT_ASCENT 7\nFONT_DESCENT 1\nENDPROPERTIES\n"
      "CHARS 1\nSTARTCHAR a\nENCODING 12354\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 1 1 0 0\nBITMAP\n80\n"
      "ENDCHAR\nENDFONT\n";
  // The span only views the string's storage, so `bdf` must outlive every request that refers to
  // it.
  const std::span<const std::uint8_t> bdfBytes(reinterpret_cast<const std::uint8_t*>(bdf.data()), bdf.size());
  const std::vector<std::uint8_t> grid = Fixture("grid.ttf");
  const std::vector<TFallbackFont> fallback{{.size = 0, .file = bdfBytes}};
  const TFontRequest chained{
      .source = fsFile, .size = 0, .file = grid, .fallback = fallback, .scale = 1, .load = {.dots = 8}};
  const TTextOptions options{.width = 0, .height = 16};
  const TTextLayout layout = LayOutMessage(ParseMarkup(U"A\u3042", scWhite), chained, options);
  EXPECT_TRUE(layout.missing.empty());
  EXPECT_EQ(layout.picture.height, 16);
  const TFontRequest alone{
      .source = fsFile, .size = 0, .file = bdfBytes, .fallback = {}, .scale = 1, .load = {.dots = 8}};
  EXPECT_NE(
      test::FontErrorOf([&] { static_cast<void>(LayOutMessage(ParseMarkup(U"\u3042", scWhite), alone, options)); }),
      "");
}

}  // namespace
}  // namespace zeltra::text
