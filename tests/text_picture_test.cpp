// A message's pictures ({img=PATH}): the markup, the dots made of a decoded picture, where
// the layout places them, how they wrap, and what it refuses.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/byte_source.h"
#include "convert/byte_reader.h"
#include "text/inline_picture.h"
#include "text/layout.h"
#include "text/markup.h"
#include "text/message.h"
#include "text_picture_support.h"
#include "text_test_fonts.h"
#include "text_test_support.h"

namespace zeltra::text::test {
namespace {

using TRows = std::vector<std::string>;

// Ascent 3, descent 1: lines 4 dots high. 'a' a column of three dots, 'b' one dot.
const TTestFont& LineFont() {
  static const auto* font = [] {
    auto* made = new TTestFont(3, 1);
    made->AddSolid(U'a', 1, 3, 1);
    made->AddBlank(U' ', 1);
    return made;
  }();
  return *font;
}

// A picture drawn as rows of colour digits, '.' for a clear dot.
TPictureDots Dots(const TRows& rows) {
  TPictureDots dots;
  dots.height = static_cast<std::int32_t>(rows.size());
  dots.width = rows.empty() ? 0 : static_cast<std::int32_t>(rows.front().size());
  for (const std::string& row : rows) {
    for (const char c : row) {
      dots.dots.push_back(c == '.' ? kClearDot : static_cast<std::uint8_t>(c - '0'));
    }
  }
  return dots;
}

// The message with its pictures, in the order of their first use, given their dots.
TMarkedText Marked(std::string_view text, const std::vector<TRows>& pictures, TSignColour colour = scWhite) {
  TMarkedText marked = ParseMarkup(U32(text), colour);
  EXPECT_EQ(marked.pictures.size(), pictures.size());
  for (std::size_t i = 0; i < marked.pictures.size() && i < pictures.size(); ++i) {
    marked.pictures[i].dots = Dots(pictures[i]);
  }
  return marked;
}

TTextOptions Options(std::int32_t width, std::int32_t height) {
  TTextOptions options;
  options.width = width;
  options.height = height;
  options.align = taLeft;
  options.verticalAlign = tvTop;
  return options;
}

TRows Drawn(const TMarkedText& marked, const TTextOptions& options, const TFont& font = LineFont()) {
  return Rows(LayOutText(marked, font, options).picture);
}

TEST(TextPicture, MarkupRecordsEachPathOnce) {
  const TMarkedText marked = ParseMarkup(U32("{red}a{img=i/x.bmp}{IMG=y.png}|{Img=i/x.bmp}{{img=z}"), scWhite);
  ASSERT_EQ(marked.pictures.size(), 2U);
  EXPECT_EQ(U8(marked.pictures[0].path), "i/x.bmp");
  EXPECT_EQ(U8(marked.pictures[1].path), "y.png");
  EXPECT_FALSE(marked.pictures[0].dots.has_value());
  ASSERT_EQ(marked.lines.size(), 1U);
  const TStyledLine& line = marked.lines[0];
  // a, picture 0, picture 1, |, picture 0 again, then "{img=z}" as it stands: {{ is a {.
  ASSERT_EQ(line.size(), 12U);
  EXPECT_EQ(line[1].codePoint, kFirstPictureCode);
  EXPECT_EQ(line[2].codePoint, kFirstPictureCode + 1);
  EXPECT_EQ(line[4].codePoint, kFirstPictureCode);
  EXPECT_EQ(line[4].colour, scRed);  // the colour runs on past a picture
  std::u32string rest;
  for (std::size_t i = 5; i < line.size(); ++i) rest.push_back(line[i].codePoint);
  EXPECT_EQ(U8(rest), "{img=z}");
  EXPECT_EQ(U8(PictureMarkup(marked.pictures[0])), "{img=i/x.bmp}");

  EXPECT_EQ(TextErrorOf([] { (void)ParseMarkup(U32("a{img=}"), scWhite); }),
            "テキストの \"{img=}\" に画像ファイルの名前がありません。画像は {img=ファイル名} と書きます");
  EXPECT_EQ(TextErrorOf([] { (void)ParseMarkup(U32("a{img=x"), scWhite); }),
            "テキストの \"{img=x\" に閉じる } がありません。{ そのものは {{ と書きます");
}

TEST(TextPicture, PlacedInTheMiddleOfTheLineAtThePen) {
  struct TCase {
    const char* name;
    std::vector<TRows> pictures;
    TRows rows;
  };
  // Lines of 4 dots: the top at floor((4 - h) / 2), for odd and even 4 - h.
  const TCase cases[] = {
      {"1 high", {{"11"}}, {"..", "11", "..", ".."}},
      {"2 high", {{"22", "22"}}, {"..", "22", "22", ".."}},
      {"3 high", {{"3", "3", "3"}}, {"3", "3", "3", "."}},
      {"4 high", {{"4", "4", "4", "4"}}, {"4", "4", "4", "4"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Drawn(Marked("{img=p}", c.pictures), Options(0, 4)), c.rows);
  }
}

TEST(TextPicture, ThePenMovesByItsWidthWithSpacingAsForAGlyph) {
  TTextOptions spaced = Options(0, 4);
  spaced.spacing = 1;
  EXPECT_EQ(Drawn(Marked("a{img=p}a", {{"22", "22"}}), spaced), (TRows{"7....7", "7.22.7", "7.22.7", "......"}));
  // The same picture twice: one entry, drawn at each place.
  EXPECT_EQ(Drawn(Marked("{img=p}a{img=p}", {{"5"}}), Options(0, 4)), (TRows{".7.", "575", ".7.", "..."}));
}

TEST(TextPicture, KeepsItsOwnColoursAndClearDotsShowTheBackground) {
  TTextOptions options = Options(0, 4);
  options.background = scBlue;
  EXPECT_EQ(Drawn(Marked("{red}a{img=p}a", {{"3.", ".3"}}), options), (TRows{"1441", "1341", "1431", "4444"}));
}

TEST(TextPicture, ItsDotsAreNoInkForTheOutline) {
  // The outline of 'a' reaches column 1; the picture's opaque dots (black here) lie over
  // it, its clear dot shows it, and the picture has no outline of its own.
  TTextOptions options = Options(0, 4);
  options.outline = scGreen;
  EXPECT_EQ(Drawn(Marked("a{img=p}", {{"00", ".0"}}), options), (TRows{"72.", "7..", "72.", "22."}));
}

TEST(TextPicture, ALineMayBreakOnEitherSideOfAPicture) {
  const TMarkedText marked = Marked("aa{img=p}aa", {{"11", "11"}});
  const std::u32string picture(1, kFirstPictureCode);
  TTextOptions options = Options(3, 16);
  options.wrap = true;
  EXPECT_EQ(BrokenLines(marked, LineFont(), options), (std::vector<std::u32string>{U"aa", picture, U"aa"}));
  options.width = 4;
  EXPECT_EQ(BrokenLines(marked, LineFont(), options), (std::vector<std::u32string>{U"aa" + picture, U"aa"}));
  // Without it, "aaaa" is one word that no line of 3 holds.
  options.width = 3;
  EXPECT_EQ(TextErrorOf([&] { (void)LayOutText(Marked("aaaa", {}), LineFont(), options); }),
            "テキストの \"aaaa\" の幅は 4 ドットで、折り返しても画像の幅 3 ドットに収まりません。size=0x16 "
            "か小さいフォントを指定してください");
  // A picture too wide for any line is quoted as its markup.
  EXPECT_EQ(TextErrorOf([&] { (void)LayOutText(Marked("a{img=p}", {{"1111"}}), LineFont(), options); }),
            "テキストの \"{img=p}\" の幅は 4 ドットで、折り返しても画像の幅 3 ドットに収まりません。size=0x16 "
            "か小さいフォントを指定してください");
}

TEST(TextPicture, RefusedTallerThanTheLineOrUnread) {
  EXPECT_EQ(
      TextErrorOf([] {
        (void)LayOutText(Marked("a{img=p}", {{"1", "1", "1", "1", "1"}}), LineFont(), Options(0, 8));
      }),
      "テキストの \"{img=p}\" の画像は高さ 5 ドットで、行の高さ 4 ドットに収まりません。大きいフォントか低い画像を"
      "指定してください");
  EXPECT_EQ(TextErrorOf([] { (void)LayOutText(ParseMarkup(U32("a{img=p}"), scWhite), LineFont(), Options(0, 8)); }),
            "テキストの \"{img=p}\" の画像は読み込まれていません。画像は img_zeltra_text で使えます");
}

TEST(TextPicture, TheAutomaticFontHasALineThatHoldsIt) {
  TTestFont tall(6, 2);  // lines of 8
  tall.AddSolid(U'a', 1, 6, 2);
  const std::array<const TFont*, 2> candidates{&LineFont(), &tall};
  // In 4 columns "aa" and a picture 2 wide fit the small font alone: while the picture
  // is as low as its line, that one is taken; once it is taller, none holds the message.
  EXPECT_EQ(LayOutTextAuto(Marked("aa{img=p}", {TRows(4, "11")}), candidates, Options(4, 8)).fontIndex, 0U);
  EXPECT_EQ(
      TextErrorOf([&] { (void)LayOutTextAuto(Marked("aa{img=p}", {TRows(5, "11")}), candidates, Options(4, 8)); }),
      "テキストはどの内蔵フォントでも画像 4 x 8 ドットに収まりません。いちばん小さいフォントでも 4 x 4 "
      "ドットが必要です");
  EXPECT_EQ(LayOutTextAuto(Marked("aa{img=p}", {TRows(5, "11")}), candidates, Options(0, 8)).fontIndex, 1U);
  // Taller than the largest font's line: named as such.
  EXPECT_EQ(
      TextErrorOf([&] { (void)LayOutTextAuto(Marked("{img=p}", {TRows(9, "1")}), candidates, Options(0, 16)); }),
      "テキストの \"{img=p}\" の画像は高さ 9 ドットで、行の高さ 8 ドットに収まりません。大きいフォントか低い画像を"
      "指定してください");
}

TEST(TextPicture, DotsLitAsTheConverterLightsThemAndClearBelowHalfAlpha) {
  const std::vector<std::uint8_t> file = zeltra::test::RgbaBmp(
      4, 2, {0xFFFF0000, 0xFF000001, 0x7F00FF00, 0x80000000, 0xFF010101, 0x00FFFFFF, 0xFF00FF00, 0xFFFFFF00});
  TMemorySource source(file);
  TByteReader reader(source);
  TMarkedText marked = ParseMarkup(U32("{img=p}"), scWhite);
  ReadMessagePicture(reader, marked, marked.pictures[0]);
  ASSERT_TRUE(marked.pictures[0].dots.has_value());
  const TPictureDots& dots = *marked.pictures[0].dots;
  EXPECT_EQ(dots.width, 4);
  EXPECT_EQ(dots.height, 2);
  // Red; blue at level 1, lit; alpha 127, clear; black at alpha 128, drawn. White at
  // level 1; clear; green; yellow.
  EXPECT_EQ(dots.dots,
            (std::vector<std::uint8_t>{scRed, scBlue, kClearDot, scBlack, scWhite, kClearDot, scGreen, scYellow}));
}

TEST(TextPicture, ThePicturesOfAMessageHaveALimitTogether) {
  const std::vector<std::uint8_t> file = zeltra::test::SolidBmp(4, 2, 0xFF0000);
  TMarkedText marked = ParseMarkup(U32("{img=big}{img=p}"), scWhite);
  marked.pictures[0].dots =
      TPictureDots{.width = 1, .height = 1, .dots = std::vector<std::uint8_t>(kMaxMessagePictureDots - 8, scRed)};
  {
    TMemorySource source(file);
    TByteReader reader(source);
    ReadMessagePicture(reader, marked, marked.pictures[1]);  // 8 dots: just in
  }
  marked.pictures[0].dots->dots.push_back(scRed);
  marked.pictures[1].dots.reset();
  TMemorySource source(file);
  TByteReader reader(source);
  EXPECT_EQ(TextErrorOf([&] { ReadMessagePicture(reader, marked, marked.pictures[1]); }),
            "テキストの画像は合わせて 4194304 ドットまでです");
}

}  // namespace
}  // namespace zeltra::text::test
