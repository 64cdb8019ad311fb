// The layout: where each glyph's dots land, the alignment, wrapping, the missing
// characters and their boxes, the choice among candidate fonts, and the speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "text/layout.h"
#include "text/line_break.h"
#include "text/markup.h"
#include "text/utf8_text.h"
#include "text_test_fonts.h"
#include "text_test_support.h"

namespace zeltra::text::test {
namespace {

using TRows = std::vector<std::string>;

// Ascent 3, descent 1: lines 4 dots high.
const TTestFont& PlacementFont() {
  static const auto* font = [] {
    auto* made = new TTestFont(3, 1);
    made->Add(U'a', {"#.", "##"}, 3);                           // on the baseline
    made->Add(U'g', {"##", ".#", "##"}, 3, 0, -1);              // one dot below it
    made->Add(U'I', {"#", "#", "#"}, 2);                        // the ascent's full height
    made->Add(U'x', {"###"}, 2, -1, 1);                         // reaches left of its pen
    made->Add(U'o', {"###"}, 2, -2, 0);                         // over the glyph before it
    made->Add(U'T', {"#", "#", "#", "#", "#", "#"}, 1, 0, -1);  // taller than the line
    made->AddBlank(U' ', 2);
    return made;
  }();
  return *font;
}

TTextOptions Options(std::int32_t width, std::int32_t height, TTextAlign align = taLeft,
                     TTextVerticalAlign verticalAlign = tvTop) {
  TTextOptions options;
  options.width = width;
  options.height = height;
  options.align = align;
  options.verticalAlign = verticalAlign;
  return options;
}

TRows Drawn(std::string_view text, const TTextOptions& options, const TFont& font = PlacementFont()) {
  return Rows(LayOutText(ParseMarkup(U32(text), scWhite), font, options).picture);
}

TEST(TextLayout, PlacesGlyphsAlignsAndCuts) {
  struct TCase {
    const char* name;
    std::string_view text;
    TTextOptions options;
    TRows rows;
  };
  TTextOptions spaced = Options(8, 4);
  spaced.spacing = 1;
  TTextOptions led = Options(3, 9);
  led.leading = 1;
  TTextOptions blue = Options(3, 4);
  blue.background = scBlue;
  const TCase cases[] = {
      {"left top", "aI", Options(8, 4), {"...7....", "7..7....", "77.7....", "........"}},
      {"centre", "aI", Options(8, 4, taCentre), {"....7...", ".7..7...", ".77.7...", "........"}},
      {"right", "aI", Options(8, 4, taRight), {"......7.", "...7..7.", "...77.7.", "........"}},
      {"middle",
       "aI",
       Options(7, 7, taCentre, tvMiddle),
       {".......", "....7..", ".7..7..", ".77.7..", ".......", ".......", "......."}},
      {"bottom", "aI", Options(5, 6, taLeft, tvBottom), {".....", ".....", "...7.", "7..7.", "77.7.", "....."}},
      {"spacing between glyphs", "aI", spaced, {"....7...", "7...7...", "77..7...", "........"}},
      {"descender", "g", Options(3, 4), {"...", "77.", ".7.", "77."}},
      {"leading between lines", "I\na", led, {"7..", "7..", "7..", "...", "...", "...", "7..", "77.", "..."}},
      {"ink left of the picture cut", "x", Options(2, 4), {"..", "77", "..", ".."}},
      {"ink left of the pen", "ax", Options(5, 4), {".....", "7.777", "77...", "....."}},
      {"later glyph wins", "{red}a{green}o", Options(5, 4), {".....", "1....", "1222.", "....."}},
      {"ink above and below cut", "T", Options(1, 4), {"7", "7", "7", "7"}},
      {"background", "I", blue, {"744", "744", "744", "444"}},
      {"space counts in the width", "I ", Options(6, 4, taCentre), {".7....", ".7....", ".7....", "......"}},
      {"empty text", "", Options(2, 4), {"..", "..", "..", ".."}},
      {"as wide as the widest line",
       "I\naI",
       Options(0, 8, taCentre),
       {".7...", ".7...", ".7...", ".....", "...7.", "7..7.", "77.7.", "....."}},
      {"at least one column", "", Options(0, 4), {".", ".", ".", "."}},
      {"right in a picture as wide as the text",
       "I\naI",
       Options(0, 8, taRight),
       {"...7.", "...7.", "...7.", ".....", "...7.", "7..7.", "77.7.", "....."}},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Drawn(c.text, c.options), c.rows) << c.name;
  }
}

TEST(TextLayout, RefusesWhatDoesNotFit) {
  struct TCase {
    std::string_view text;
    TTextOptions options;
    const char* message;
  };
  TTextOptions wrapped = Options(4, 4);
  wrapped.wrap = true;
  TTextOptions led = Options(8, 8);
  led.leading = 1;
  const TCase cases[] = {
      {"aIaI", Options(8, 4),
       "テキストの幅は 10 ドットで、画像の幅 8 ドットに収まりません。size=0x4 か小さいフォントを指定してください"},
      {"I\nI", Options(8, 7),
       "テキストの高さは 8 ドットで、画像の高さ 7 "
       "ドットに収まりません。小さいフォントを指定するか行を減らしてください"},
      {"I\nI", led,
       "テキストの高さは 9 ドットで、画像の高さ 8 "
       "ドットに収まりません。小さいフォントを指定するか行を減らしてください"},
      {"I aIa I", wrapped,
       "テキストの \"aIa\" の幅は 8 ドットで、折り返しても画像の幅 4 ドットに収まりません。size=0x4 "
       "か小さいフォントを指定してください"},
      {"I I I", wrapped,
       "テキストの高さは 12 ドットで、画像の高さ 4 "
       "ドットに収まりません。小さいフォントを指定するか行を減らしてください"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(TextErrorOf([&] { (void)Drawn(c.text, c.options); }), c.message) << c.text;
  }
  EXPECT_EQ(TextErrorOf([] { (void)Drawn("I", Options(1 << 20, 64)); }),
            "テキストの画像 1048576 x 64 ドットは大きすぎます。画像は 33554432 ドットまでです");
  EXPECT_EQ(
      TextErrorOf([] { (void)Drawn("aIaI aIaI", Options(4, 12)); }),
      "テキストの幅は 22 ドットで、画像の幅 4 ドットに収まりません。size=0x12 か小さいフォントを指定してください");
}

// Letters 1 dot wide, CJK characters and their marks 2, half-width katakana 1: a
// line's width is easy to count.
const TTestFont& WrapFont() {
  static const auto* font = [] {
    auto* made = new TTestFont(3, 1);
    for (char32_t c = U'a'; c <= U'z'; ++c) made->AddSolid(c, 1, 1, 1);
    for (const char32_t c : std::u32string_view(U"日本語です「」。、ー！")) made->AddSolid(c, 2, 2, 2);
    for (char32_t c = 0xFF61; c <= 0xFF9F; ++c) made->AddSolid(c, 1, 1, 1);
    made->AddBlank(U' ', 1);
    made->AddBlank(0x3000, 2);
    return made;
  }();
  return *font;
}

std::string Broken(std::string_view text, std::int32_t width, bool wrap = true) {
  TTextOptions options = Options(width, 24);
  options.wrap = wrap;
  std::string joined;
  bool first = true;
  for (const std::u32string& line : BrokenLines(ParseMarkup(U32(text), scWhite), WrapFont(), options)) {
    joined += first ? "" : "|";
    joined += U8(line);
    first = false;
  }
  return joined;
}

TEST(TextWrap, BreaksGreedilyAtSpacesAndBetweenCjkCharacters) {
  struct TCase {
    std::string_view text;
    std::int32_t width;
    const char* lines;
  };
  const TCase cases[] = {
      {"ab cd ef", 5, "ab cd|ef"},
      {"abc defg", 5, "abc|defg"},
      {"ab   cd", 3, "ab|cd"},  // every space at the break dropped
      {"ab   cd", 5, "ab|cd"},
      {"ab cd", 9, "ab cd"},
      {"ab  ", 5, "ab  "},  // spaces that fit stay
      {"ab    ", 3, "ab"},  // spaces that do not fit end the line
      {"  ab cd", 5, "  ab|cd"},
      {"日本語です", 5, "日本|語で|す"},
      {"日本。語", 5, "日|本。|語"},  // never before a closing mark
      {"日本、語", 4, "日|本、|語"},
      {"「日本」", 5, "「日|本」"},  // never after an opening one
      {"日「本」", 5, "日|「本」"},
      {"です！", 5, "で|す！"},
      {"ですー", 5, "で|すー"},
      {"abc日本", 5, "abc日|本"},       // between a letter and a CJK character
      {"日本abc", 5, "日本|abc"},       // and between a CJK character and a letter
      {"ab 。", 3, "ab|。"},            // the marks bind only without a space between
      {"日本　語", 5, "日本|語"},       // the ideographic space
      {"ｱｲｳｴｵｶ", 5, "ｱｲｳｴｵ|ｶ"},         // half-width katakana
      {"ｱｲｳｴｵｯ", 5, "ｱｲｳｴ|ｵｯ"},         // a small one never begins a line
      {"ｱｲｳｴ｢ｵ", 5, "ｱｲｳｴ|｢ｵ"},         // nor a half-width opening mark ends one
      {"abcdefg hi", 5, "abcdefg|hi"},  // a word that no line holds, alone
      {"ab\ncd", 5, "ab|cd"},
      {"ab\n\ncd", 5, "ab||cd"},
      {"", 5, ""},
      {"ab cd ef", 0, "ab cd ef"},  // a picture as wide as the text: nothing to wrap
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Broken(c.text, c.width), c.lines) << c.text << " in " << c.width;
  }
  EXPECT_EQ(Broken("ab cd ef", 5, false), "ab cd ef");
}

TEST(TextWrap, SpacingCountsBetweenGlyphsOnly) {
  TTextOptions options = Options(5, 24);
  options.wrap = true;
  options.spacing = 1;
  std::vector<std::u32string> lines = BrokenLines(ParseMarkup(U"abc def", scWhite), WrapFont(), options);
  EXPECT_EQ(lines, (std::vector<std::u32string>{U"abc", U"def"}));  // "abc" is 1 + 1 + 1 + 2 x 1 = 5 wide
  lines = BrokenLines(ParseMarkup(U"abcd", scWhite), WrapFont(), options);
  EXPECT_EQ(lines, (std::vector<std::u32string>{U"abcd"}));  // 7 wide, alone: too wide
  EXPECT_EQ(TextErrorOf([&] { (void)LayOutText(ParseMarkup(U"ab abcd", scWhite), WrapFont(), options); }),
            "テキストの \"abcd\" の幅は 7 ドットで、折り返しても画像の幅 5 ドットに収まりません。size=0x24 "
            "か小さいフォントを指定してください");
}

TEST(TextWrap, CharacterClasses) {
  struct TCase {
    char32_t before;
    char32_t after;
    bool breaks;
  };
  const TCase cases[] = {
      {U'a', U'b', false},   {U'a', U'日', true},   {U'日', U'a', true},         {U'日', U'本', true},
      {U'日', U'。', false}, {U'日', U'、', false}, {U'日', U'，', false},       {U'日', U'．', false},
      {U'日', U'」', false}, {U'日', U'』', false}, {U'日', U'）', false},       {U'日', U'】', false},
      {U'日', U'〕', false}, {U'日', U'！', false}, {U'日', U'？', false},       {U'日', U'ー', false},
      {U'日', U'ゃ', false}, {U'日', U'ッ', false}, {U'日', U'ㇷ', false},       {U'日', U'｡', false},
      {U'日', U'｣', false},  {U'日', U'､', false},  {U'日', U'･', false},        {U'日', U'ｰ', false},
      {U'日', U'ｧ', false},  {U'日', U'ｯ', false},  {U'日', U'ｱ', true},         {U'「', U'日', false},
      {U'『', U'日', false}, {U'（', U'日', false}, {U'【', U'日', false},       {U'〔', U'日', false},
      {U'｢', U'ｱ', false},   {U'。', U'日', true},  {U'あ', U'い', true},        {U'ア', U'イ', true},
      {U'Ａ', U'Ｂ', true},  {U'a', U'〒', true},   {U'\U00020B9F', U'a', true}, {U'é', U'a', false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(BreaksBetween(c.before, c.after), c.breaks)
        << U8(std::u32string{c.before}) << U8(std::u32string{c.after});
  }
  EXPECT_TRUE(IsBreakSpace(U' '));
  EXPECT_TRUE(IsBreakSpace(0x3000));
  EXPECT_FALSE(IsBreakSpace(0xA0));
  EXPECT_TRUE(IsFullWidth(U'日'));
  EXPECT_TRUE(IsFullWidth(U'Ａ'));
  EXPECT_TRUE(IsFullWidth(U'。'));
  EXPECT_FALSE(IsFullWidth(U'ｱ'));
  EXPECT_FALSE(IsFullWidth(U'a'));
}

// Ascent 5, descent 1: lines 6 dots high; '0' 3 dots on, no U+3000.
const TTestFont& BoxFont() {
  static const auto* font = [] {
    auto* made = new TTestFont(5, 1);
    made->AddSolid(U'I', 1, 5, 2);
    made->AddBlank(U'0', 3);
    return made;
  }();
  return *font;
}

TEST(TextMissing, RefusedOrDrawnAsBoxes) {
  const TMarkedText text = ParseMarkup(U32("I営z営{red}zé"), scWhite);
  TTextOptions options = Options(24, 6);
  EXPECT_EQ(TextErrorOf([&] { (void)LayOutText(text, BoxFont(), options); }),
            "フォントにない文字があります: U+55B6 営, U+007A z, U+00E9 é");
  options.missing = mgBox;
  const TTextLayout layout = LayOutText(text, BoxFont(), options);
  EXPECT_EQ(layout.missing, (std::vector<char32_t>{U'営', U'z', U'é'}));
  EXPECT_EQ(Utf8Text(MissingWarning(layout.missing)),
            "フォントにない文字を四角で表示しました: U+55B6 営, U+007A z, U+00E9 é");
  // I (2), 営 (the line height, 6), z (3: '0''s advance), 営, z, é; each box one dot inside.
  EXPECT_EQ(Rows(layout.picture), (TRows{
                                      "7.......................",
                                      "7..7777..7..7777..1..1..",
                                      "7..7..7..7..7..7..1..1..",
                                      "7..7..7..7..7..7..1..1..",
                                      "7..7777..7..7777..1..1..",
                                      "........................",
                                  }));
}

TEST(TextMissing, BoxCells) {
  // The full-width cell from U+3000's advance where the font has one; a half-width cell
  // from the space's where it has no '0'; cells under 3 dots drawn on their edges.
  TTestFont font(2, 1);
  font.AddBlank(0x3000, 4).AddBlank(U' ', 2);
  TTextOptions options = Options(8, 3);
  options.missing = mgBox;
  const TTextLayout layout = LayOutText(ParseMarkup(U"日a", scWhite), font, options);
  EXPECT_EQ(Rows(layout.picture), (TRows{"........", ".77.77..", "........"}));
  TTestFont bare(1, 0);  // a line 1 dot high: the half-width cell 1 dot wide
  EXPECT_EQ(Rows(LayOutText(ParseMarkup(U"aa", scWhite), bare,
                            [&] {
                              TTextOptions o = Options(3, 1);
                              o.missing = mgBox;
                              return o;
                            }())
                     .picture),
            (TRows{"77."}));
}

// Every character of `chars` a solid cell of the line's height, one dot narrower, and a
// space as wide.
std::unique_ptr<TTestFont> SizedFont(std::int32_t lineHeight, std::u32string_view chars) {
  auto font = std::make_unique<TTestFont>(lineHeight - 1, 1);
  for (const char32_t c : chars) font->AddSolid(c, lineHeight - 1, lineHeight - 1, lineHeight);
  font->AddBlank(U' ', lineHeight);
  return font;
}

TEST(TextAutoFont, TheLargestThatHasEveryCharacterAndHoldsTheText) {
  const std::unique_ptr<TTestFont> small = SizedFont(4, U"abc");
  const std::unique_ptr<TTestFont> medium = SizedFont(8, U"abc");
  const std::unique_ptr<TTestFont> large = SizedFont(12, U"ab");
  const std::unique_ptr<TTestFont> huge = SizedFont(30, U"abc");
  const TFont* fonts[] = {small.get(), medium.get(), large.get(), huge.get()};
  struct TCase {
    std::string_view text;
    std::int32_t width;
    std::int32_t height;
    bool wrap;
    std::size_t font;
  };
  const TCase cases[] = {
      {"ab", 256, 24, false, 2},   // the huge one is too tall
      {"abc", 256, 24, false, 1},  // the large one lacks c
      {"ab", 20, 24, false, 1},    // the large one too wide (24)
      {"ab", 0, 24, false, 2},     // any width
      {"ab\nab", 256, 24, false, 2}, {"ab\nab", 256, 23, false, 1},
      {"ab ab", 20, 24, true, 1},                                // medium: 40 wide, wrapped into two lines of 16
      {"ab ab", 15, 16, true, 0},    {"abab", 20, 24, true, 0},  // no break: only the small one holds it
  };
  for (const TCase& c : cases) {
    TTextOptions options = Options(c.width, c.height);
    options.wrap = c.wrap;
    const TTextLayout layout = LayOutTextAuto(ParseMarkup(U32(c.text), scWhite), fonts, options);
    EXPECT_EQ(layout.fontIndex, c.font) << c.text;
    EXPECT_TRUE(layout.missing.empty());
  }
}

TEST(TextAutoFont, WithoutACompleteFontTheLargestThatHoldsIt) {
  const std::unique_ptr<TTestFont> small = SizedFont(4, U"ab");
  const std::unique_ptr<TTestFont> medium = SizedFont(8, U"a");
  const std::unique_ptr<TTestFont> large = SizedFont(30, U"a");
  const TFont* fonts[] = {small.get(), medium.get(), large.get()};
  const TMarkedText text = ParseMarkup(U"a日z", scWhite);
  TTextOptions options = Options(256, 24);
  EXPECT_EQ(TextErrorOf([&] { (void)LayOutTextAuto(text, fonts, options); }),
            "フォントにない文字があります: U+65E5 日, U+007A z");
  options.missing = mgBox;
  const TTextLayout layout = LayOutTextAuto(text, fonts, options);
  EXPECT_EQ(layout.fontIndex, 1U);
  EXPECT_EQ(layout.missing, (std::vector<char32_t>{U'日', U'z'}));
  EXPECT_EQ(layout.picture.width, 256);
}

TEST(TextAutoFont, NamesWhatTheSmallestNeeds) {
  const std::unique_ptr<TTestFont> small = SizedFont(4, U"a");
  const std::unique_ptr<TTestFont> medium = SizedFont(8, U"ab");
  const std::unique_ptr<TTestFont> large = SizedFont(12, U"ab");
  const TFont* fonts[] = {small.get(), medium.get(), large.get()};
  // The smallest with every character is the medium one: 5 x 8 = 40 columns.
  EXPECT_EQ(TextErrorOf([&] { (void)LayOutTextAuto(ParseMarkup(U"ababa", scWhite), fonts, Options(32, 24)); }),
            "テキストはどの内蔵フォントでも画像 32 x 24 ドットに収まりません。いちばん小さいフォントでも 40 x 8 "
            "ドットが必要です");
  // None has every character: the smallest of all, 6 x 4 (its box cells 2 wide).
  EXPECT_EQ(
      TextErrorOf([&] { (void)LayOutTextAuto(ParseMarkup(U"a\na\na\na\na\nz", scWhite), fonts, Options(8, 20)); }),
      "テキストはどの内蔵フォントでも画像 8 x 20 ドットに収まりません。いちばん小さいフォントでも 4 x 24 "
      "ドットが必要です");
  EXPECT_EQ(TextErrorOf([&] { (void)LayOutTextAuto(ParseMarkup(U"a", scWhite), {}, Options(8, 20)); }),
            "使えるフォントがありません");
}

// A 20,000-character scrolling message at the sign's height: each distinct character
// looked up once, however often it recurs (its speed is bench/run.sh's to measure).
TEST(TextLayoutScale, ALongScrollingMessageLooksEachCharacterUpOnce) {
  TTestFont font(21, 3);
  std::u32string text;
  for (char32_t c = 0x4E00; c < 0x4E00 + 200; ++c) font.AddSolid(c, 22, 22, 24);
  for (int i = 0; i < 20000; ++i) text.push_back(static_cast<char32_t>(0x4E00 + (i * 7) % 250));
  TTextOptions options = Options(0, 24);
  options.missing = mgBox;
  const TTextLayout layout = LayOutText(ParseMarkup(text, scRed), font, options);
  EXPECT_EQ(layout.picture.width, 480000);
  EXPECT_EQ(layout.missing.size(), 50U);
  EXPECT_LE(font.Finds(), 250 + 2);  // each character once, and the box cells' advances

  // The same characters wrapped into lines of 256 dots: 10 a line.
  TTestFont wrapFont(21, 3);
  for (char32_t c = 0x4E00; c < 0x4E00 + 250; ++c) wrapFont.AddSolid(c, 22, 22, 24);
  TTextOptions wrapped = Options(256, 48000);
  wrapped.wrap = true;
  EXPECT_EQ(LayOutText(ParseMarkup(text, scRed), wrapFont, wrapped).picture.height, 48000);
  EXPECT_EQ(BrokenLines(ParseMarkup(text, scRed), wrapFont, wrapped).size(), 2000U);
}

// The program draws its picture a band of rows at a time: any bands, put together, are
// the whole picture, glyphs that cross a band's edge, reach above or below their line,
// or overlap, and boxes included.
TEST(TextPlan, BandsMakeTheWholePicture) {
  TTextOptions options = Options(12, 14, taCentre, tvMiddle);
  options.leading = 1;
  options.missing = mgBox;
  for (const std::string_view text : {"agI\\nxoT", "T{red}gag\\n{blue}Iz a", "ga Ix\\nT\\noa"}) {
    SCOPED_TRACE(text);
    const TMarkedText marked = ParseMarkup(DecodeMessageText(std::string(text), toCommandLine), scWhite);
    const TTextPlan plan = PlanText(marked, PlacementFont(), options);
    const TTextPicture whole = plan.Layout().picture;
    ASSERT_EQ(whole.height, 14);
    for (const std::int32_t band : {1, 3, 8, 14}) {
      SCOPED_TRACE(band);
      std::vector<std::uint8_t> dots(whole.dots.size(), 0xEE);
      for (std::int32_t first = 0; first < whole.height; first += band) {
        const std::int32_t count = std::min(band, whole.height - first);
        plan.DrawRows(
            first, count,
            std::span(dots).subspan(static_cast<std::size_t>(first) * 12, static_cast<std::size_t>(count) * 12));
      }
      EXPECT_EQ(dots, whole.dots);
    }
  }
}

// A word that no line holds is quoted in its message to its 32nd character, "…" standing
// for the rest.
TEST(TextWrap, QuotesTheWordThatNoLineHoldsToItsThirtySecondCharacter) {
  TTextOptions options = Options(4, 24);
  options.wrap = true;
  const std::string word(32, 'a');
  const auto errorOf = [&options](const std::string& text) {
    return TextErrorOf([&] { (void)LayOutText(ParseMarkup(U32(text), scWhite), WrapFont(), options); });
  };
  const std::string fits =
      " ドットで、折り返しても画像の幅 4 ドットに収まりません。size=0x24 か小さいフォントを指定してください";
  EXPECT_EQ(errorOf(word), "テキストの \"" + word + "\" の幅は 32" + fits);
  EXPECT_EQ(errorOf(word + "b"), "テキストの \"" + word + "…\" の幅は 33" + fits);
  EXPECT_EQ(errorOf(word + "bc d"), "テキストの \"" + word + "…\" の幅は 34" + fits);
}

}  // namespace
}  // namespace zeltra::text::test
