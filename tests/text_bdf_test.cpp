// The BDF reader: glyphs placed and moved as their BBX and DWIDTH say, the line from
// FONT_ASCENT and FONT_DESCENT, the character sets, and every malformed font refused
// with the line named.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "text/bdf_font.h"
#include "text_test_support.h"

namespace zeltra::text {
namespace {

using test::Drawn;

// The span points into `text` without copying, so the string must outlive the read.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The message of the error that reading `text` raises, as UTF-8; empty where it reads.
std::string ErrorOf(std::string_view text) {
  // The font read is discarded; only whether and how reading raises matters here.
  return test::FontErrorOf([text] { static_cast<void>(ReadBdfFont(Bytes(text))); });
}

// A header with the properties given, then the glyphs given.
std::string Font(std::string_view properties, std::string_view glyphs, int chars, std::string_view box = "8 10 0 -2") {
  std::string text = "STARTFONT 2.1\nCOMMENT made by the test\nFONT -test-fixed-medium-r-normal--10-100-75-75-c-80-x\n";
  text += "SIZE 10 75 75\nFONTBOUNDINGBOX " + std::string(box) + "\n";
  text += "STARTPROPERTIES 4\n" + std::string(properties) + "ENDPROPERTIES\n";
  // The count is written as given, not counted, so a test can make CHARS disagree with the glyphs
  // that follow.
  text += "CHARS " + std::to_string(chars) + "\n";
  text += glyphs;
  text += "ENDFONT\n";
  return text;
}

// Ascent 8 and descent 2, with registry ISO10646 and encoding 1, so ENCODING values are read as
// Unicode code points.
constexpr std::string_view kUnicodeProperties =
    "FONT_ASCENT 8\nFONT_DESCENT 2\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n";

std::string Glyph(std::string_view encoding, std::string_view bbx, std::string_view rows,
                  std::string_view dwidth = "6 0") {
  return "STARTCHAR g\nENCODING " + std::string(encoding) + "\nSWIDTH 600 0\nDWIDTH " + std::string(dwidth) + "\nBBX " +
         std::string(bbx) + "\nBITMAP\n" + std::string(rows) + "ENDCHAR\n";
}

TEST(BdfFont, PlacesEachGlyphByItsBoxAndMovesByItsWidth) {
  const std::string text = Font(kUnicodeProperties,
                                Glyph("65", "5 7 0 0", "20\n50\n88\n88\nF8\n88\n88\n") +
                                    Glyph("103", "4 6 1 -2", "70\n90\n90\n70\n10\nE0\n", "5 0"),
                                2);
  const auto font = ReadBdfFont(Bytes(text));
  EXPECT_EQ(font->Ascent(), 8);
  EXPECT_EQ(font->Descent(), 2);
  EXPECT_EQ(font->Charset(), fcIso10646);
  const std::optional<TGlyph> a = font->Find(U'A');
  ASSERT_TRUE(a);
  EXPECT_EQ(a->width, 5);
  EXPECT_EQ(a->height, 7);
  EXPECT_EQ(a->xOffset, 0);
  EXPECT_EQ(a->yOffset, 0);
  EXPECT_EQ(a->advance, 6);
  EXPECT_EQ(Drawn(*a), (std::vector<std::string>{"..#..", ".#.#.", "#...#", "#...#", "#####", "#...#", "#...#"}));
  const std::optional<TGlyph> g = font->Find(U'g');
  ASSERT_TRUE(g);
  EXPECT_EQ(g->xOffset, 1);
  EXPECT_EQ(g->yOffset, -2);
  EXPECT_EQ(g->advance, 5);
  EXPECT_EQ(g->rows.size(), 6U);
  // No glyph was given ENCODING 66, so Find comes back empty rather than with a default glyph.
  EXPECT_FALSE(font->Find(U'B'));
}

TEST(BdfFont, KeepsNegativeOffsetsAndWideRows) {
  const std::string text = Font(
      kUnicodeProperties, Glyph("44", "3 3 -2 -3", "FF\nA0\n40\n", "2 0") + Glyph("46", "12 2 0 0", "FFF0\n8010\n"), 2);
  const auto font = ReadBdfFont(Bytes(text));
  const std::optional<TGlyph> comma = font->Find(U',');
  ASSERT_TRUE(comma);
  EXPECT_EQ(comma->xOffset, -2);
  EXPECT_EQ(comma->yOffset, -3);
  // The bits past the width are cleared, whatever the file has there.
  EXPECT_EQ(comma->rows[0], 0xE0);
  EXPECT_EQ(Drawn(*comma), (std::vector<std::string>{"###", "#.#", ".#."}));
  const std::optional<TGlyph> wide = font->Find(U'.');
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->RowBytes(), 2U);
  EXPECT_EQ(Drawn(*wide), (std::vector<std::string>{"############", "#..........#"}));
}

// Without FONT_ASCENT and FONT_DESCENT the line comes from FONTBOUNDINGBOX "8 12 0 -3". Descent is
// 3, the negated y offset, and ascent is 12 + (-3) = 9. The properties win when present.
TEST(BdfFont, TakesTheLineFromTheBoundingBoxOnlyWhereThePropertiesLackIt) {
  const std::string glyph = Glyph("65", "1 1 0 0", "80\n");
  const auto fromBox = ReadBdfFont(Bytes(Font("CHARSET_REGISTRY \"ISO10646\"\n", glyph, 1, "8 12 0 -3")));
  EXPECT_EQ(fromBox->Ascent(), 9);
  EXPECT_EQ(fromBox->Descent(), 3);
  const auto fromProperties = ReadBdfFont(Bytes(Font(kUnicodeProperties, glyph, 1, "8 12 0 -3")));
  EXPECT_EQ(fromProperties->Ascent(), 8);
  EXPECT_EQ(fromProperties->Descent(), 2);
}

TEST(BdfFont, LeavesGlyphsOfNegativeEncodingUnreachable) {
  const std::string text =
      Font(kUnicodeProperties,
           Glyph("-1", "1 1 0 0", "80\n") + Glyph("-1 200", "1 1 0 0", "80\n") + Glyph("66", "1 1 0 0", "80\n"), 3);
  const auto font = ReadBdfFont(Bytes(text));
  EXPECT_EQ(font->GlyphCount(), 3U);
  EXPECT_FALSE(font->Find(200));
  EXPECT_FALSE(font->Find(0xFFFFFFFF));
  EXPECT_TRUE(font->Find(U'B'));
}

TEST(BdfFont, ReadsAFontWithoutRegistryAsIso10646) {
  // With no CHARSET_REGISTRY the codes count as ISO 10646, so 12354 = 0x3042 is found at U+3042.
  const auto font = ReadBdfFont(Bytes(Font("FONT_ASCENT 8\nFONT_DESCENT 2\n", Glyph("12354", "1 1 0 0", "80\n"), 1)));
  EXPECT_EQ(font->Charset(), fcIso10646);
  EXPECT_TRUE(font->Find(U'\u3042'));
}

TEST(BdfFont, ReadsIso8859_1AsItIs) {
  // ISO 8859-1 codes map to themselves, so 162 is found at U+00A2. The 300 is above a byte and
  // reaches no code point.
  const auto font = ReadBdfFont(Bytes(Font("CHARSET_REGISTRY \"ISO8859\"\nCHARSET_ENCODING \"1\"\n",
                                           Glyph("162", "1 1 0 0", "80\n") + Glyph("300", "1 1 0 0", "80\n"), 2)));
  EXPECT_EQ(font->Charset(), fcIso8859_1);
  EXPECT_TRUE(font->Find(U'\u00A2'));
  EXPECT_FALSE(font->Find(300));
}

TEST(BdfFont, MapsJisX0208ToUnicodeNotReadingItsCodesAsUnicode) {
  // 0x2D70 (row 13) and 0x2262 both give U+2252 in Windows-31J: the lower cell wins,
  // wherever it stands in the file.
  const std::string glyphs = Glyph("11632", "2 1 0 0", "C0\n") + Glyph("8802", "3 1 0 0", "E0\n") +
                             Glyph("9250", "1 1 0 0", "80\n") + Glyph("8513", "4 1 0 0", "F0\n");
  const auto font = ReadBdfFont(Bytes(
      Font("FONT_ASCENT 8\nFONT_DESCENT 2\nCHARSET_REGISTRY \"JISX0208.1983\"\nCHARSET_ENCODING \"0\"\n", glyphs, 4)));
  EXPECT_EQ(font->Charset(), fcJisX0208);
  ASSERT_TRUE(font->Find(U'\u3042'));
  EXPECT_FALSE(font->Find(0x2422));
  // Both forms of 0x2141: EUC-JP's WAVE DASH and Windows-31J's FULLWIDTH TILDE.
  ASSERT_TRUE(font->Find(U'\u301C'));
  ASSERT_TRUE(font->Find(U'\uFF5E'));
  EXPECT_EQ(font->Find(U'\u301C')->width, 4);
  EXPECT_EQ(font->Find(U'\uFF5E')->width, 4);
  ASSERT_TRUE(font->Find(U'\u2252'));
  EXPECT_EQ(font->Find(U'\u2252')->width, 3);
}

TEST(BdfFont, MapsJisX0201ToAsciiAndHalfWidthKatakana) {
  const auto font = ReadBdfFont(Bytes(
      Font("CHARSET_REGISTRY \"JISX0201.1976\"\nCHARSET_ENCODING \"0\"\n",
           Glyph("65", "1 1 0 0", "80\n") + Glyph("177", "1 1 0 0", "80\n") + Glyph("224", "1 1 0 0", "80\n"), 3)));
  EXPECT_EQ(font->Charset(), fcJisX0201);
  EXPECT_TRUE(font->Find(U'A'));
  EXPECT_TRUE(font->Find(U'\uFF71'));
  EXPECT_FALSE(font->Find(0xB1));
  EXPECT_FALSE(font->Find(0xE0));
}

TEST(BdfFont, ReadsHexDigitsAndRegistriesInEitherCase) {
  const auto font = ReadBdfFont(Bytes(
      Font("CHARSET_REGISTRY \"iso10646\"\nCHARSET_ENCODING \"1\"\n", Glyph("65", "16 2 0 0", "aF09\nBe7c\n"), 1)));
  ASSERT_TRUE(font->Find(U'A'));
  // Lower- and upper-case hex digits both count: "aF09" = 1010 1111 0000 1001 draws
  // "#.#.####....#..#".
  EXPECT_EQ(Drawn(*font->Find(U'A')), (std::vector<std::string>{"#.#.####....#..#", "#.#####..#####.."}));
  struct TCase {
    std::string_view registry;
    TFontCharset charset;
  };
  for (const TCase& c : {TCase{"Iso8859", fcIso8859_1}, TCase{"jisx0208.1983", fcJisX0208},
                         TCase{"JisX0201.1976", fcJisX0201}, TCase{"iSO10646", fcIso10646}}) {
    // The ISO sets are given encoding "1" and the JIS sets "0", so each registry is tested with an
    // encoding it is read with.
    const std::string encoding = c.charset == fcIso8859_1 || c.charset == fcIso10646 ? "1" : "0";
    const auto each = ReadBdfFont(
        Bytes(Font("CHARSET_REGISTRY \"" + std::string(c.registry) + "\"\nCHARSET_ENCODING \"" + encoding + "\"\n",
                   Glyph("65", "1 1 0 0", "80\n"), 1)));
    EXPECT_EQ(each->Charset(), c.charset) << c.registry;
  }
  // A byte above 0x7F is no digit, though it is 'A' or '0' but for its high bit.
  EXPECT_EQ(ErrorOf(Font(kUnicodeProperties, Glyph("65", "8 1 0 0", "\xC1\xB0\n"), 1)),
            "BDF フォントの 19 行目が正しくありません。BITMAP の値が正しくありません");
}

TEST(BdfFont, RefusesAnotherCharacterSetNamingIt) {
  // The refusal names the registry and encoding joined by '-', as given in the file.
  EXPECT_EQ(
      ErrorOf(Font("CHARSET_REGISTRY \"CNS11643.1992\"\nCHARSET_ENCODING \"1\"\n", Glyph("65", "1 1 0 0", "80\n"), 1)),
      test::RegistryError("CNS11643.1992-1"));
  EXPECT_EQ(
      ErrorOf(Font("CHARSET_REGISTRY \"VISCII1.1\"\nCHARSET_ENCODING \"1\"\n", Glyph("65", "1 1 0 0", "80\n"), 1)),
      test::RegistryError("VISCII1.1-1"));
}

TEST(BdfFont, ReadsCrLfLines) {
  std::string text = Font(kUnicodeProperties, Glyph("65", "2 1 0 0", "C0\n"), 1);
  std::string crlf;
  for (const char c : text) {
    // A CR goes before every LF, so each line ends CR LF; the glyph must read exactly as with LF
    // alone.
    if (c == '\n') {
      crlf += '\r';
    }
    crlf += c;
  }
  const auto font = ReadBdfFont(Bytes(crlf));
  ASSERT_TRUE(font->Find(U'A'));
  EXPECT_EQ(Drawn(*font->Find(U'A')), (std::vector<std::string>{"##"}));
}

TEST(BdfFont, DrawsABoxLargerThanTheBoundingBoxAsItsBbxSays) {
  const auto font =
      ReadBdfFont(Bytes(Font(kUnicodeProperties, Glyph("65", "16 3 -4 -5", "FFFF\n8001\nFFFF\n"), 1, "4 4 0 0")));
  const std::optional<TGlyph> a = font->Find(U'A');
  ASSERT_TRUE(a);
  EXPECT_EQ(a->width, 16);
  EXPECT_EQ(a->height, 3);
  EXPECT_EQ(a->xOffset, -4);
  EXPECT_EQ(a->yOffset, -5);
  EXPECT_TRUE(a->Ink(15, 1));
}

TEST(BdfFont, NamesTheLineOfAMalformedFont) {
  // Lines: 1-11 the header to ENDPROPERTIES, 12 CHARS, 13 STARTCHAR, 14 ENCODING,
  // 17 BBX, 18 BITMAP, the rows from 19.
  EXPECT_EQ(ErrorOf(Font(kUnicodeProperties, Glyph("65", "12 2 0 0", "FFF0\nFF\n"), 1)),
            "BDF フォントの 20 行目が正しくありません。ビットマップの行が BBX の幅に足りません");
  EXPECT_EQ(ErrorOf(Font(kUnicodeProperties, Glyph("65", "8 3 0 0", "FF\nFF\n"), 1)),
            "BDF フォントの 21 行目が正しくありません。BITMAP の行数 は 3 ですが、実際は 2 です");
  EXPECT_EQ(ErrorOf(Font(kUnicodeProperties, Glyph("65", "8 1 0 0", "FF\nFF\n"), 1)),
            "BDF フォントの 20 行目が正しくありません。ENDCHAR がありません");
  EXPECT_EQ(ErrorOf(Font(kUnicodeProperties, Glyph("65", "8 1 0 0", "GG\n"), 1)),
            "BDF フォントの 19 行目が正しくありません。BITMAP の値が正しくありません");
  EXPECT_EQ(ErrorOf(Font(kUnicodeProperties, Glyph("65", "1 1 0 0", "80\n"), 2)),
            "BDF フォントの 21 行目が正しくありません。CHARS は 2 ですが、実際は 1 です");
  EXPECT_EQ(ErrorOf(Font(kUnicodeProperties, Glyph("65", "1 1 0 0", "80\n") + Glyph("66", "1 1 0 0", "80\n"), 1)),
            "BDF フォントの 29 行目が正しくありません。CHARS は 1 ですが、実際は 2 です");
  EXPECT_EQ(ErrorOf(Font(kUnicodeProperties, Glyph("65", "600 1 0 0", "80\n"), 1)),
            "BDF フォントの 17 行目が正しくありません。BBX の値が正しくありません");
  EXPECT_EQ(ErrorOf(Font(kUnicodeProperties, Glyph("A", "1 1 0 0", "80\n"), 1)),
            "BDF フォントの 14 行目が正しくありません。ENCODING の値が正しくありません");
  EXPECT_EQ(ErrorOf(Font(kUnicodeProperties, "", 100000000)),
            "BDF フォントの 12 行目が正しくありません。CHARS の値が正しくありません");
  EXPECT_EQ(ErrorOf("STARTFONT 2.1\nCHARS 0\nENDFONT\n"),
            "BDF フォントの 2 行目が正しくありません。FONTBOUNDINGBOX がありません");
  EXPECT_EQ(ErrorOf("\x01"
                    "fcp"),
            "BDF フォントの 1 行目が正しくありません。STARTFONT がありません");
  EXPECT_EQ(ErrorOf(""), "BDF フォントの 0 行目が正しくありません。STARTFONT がありません");
  const std::string withoutWidth =
      Font(kUnicodeProperties, "STARTCHAR a\nENCODING 65\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n", 1);
  // Without SWIDTH and DWIDTH the glyph is STARTCHAR 13, ENCODING 14, BBX 15 and BITMAP 16, so
  // BITMAP is reached with no DWIDTH.
  EXPECT_EQ(ErrorOf(withoutWidth), "BDF フォントの 16 行目が正しくありません。DWIDTH がありません");
}

TEST(BdfFont, RefusesEveryCutOfAFontWithItsError) {
  const std::string text =
      Font(kUnicodeProperties, Glyph("65", "5 2 0 0", "20\n50\n") + Glyph("-1 7", "12 1 -1 -1", "FFF0\n"), 2);
  const std::size_t end = text.find("ENDFONT");
  // Every prefix that ends before ENDFONT must raise EFontError, whether it is cut mid-line,
  // mid-glyph or between lines. Only the whole text reads.
  for (std::size_t size = 0; size < end; ++size) {
    SCOPED_TRACE(size);
    EXPECT_THROW(static_cast<void>(ReadBdfFont(Bytes(std::string_view(text).substr(0, size)))), EFontError);
  }
  EXPECT_NO_THROW(static_cast<void>(ReadBdfFont(Bytes(text))));
}

}  // namespace
}  // namespace zeltra::text
