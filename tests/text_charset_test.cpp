// The character sets of X11's fonts: each set's codes as Unicode (a code and its
// character, the ends of its ranges), the sets by name (CHARSET_REGISTRY and
// CHARSET_ENCODING, else the XLFD name), the sets refused naming them, a user's JIS X
// 0201 font drawing both its halves, and a BDF property called CHARS.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/bdf_font.h"
#include "text/charsets.h"
#include "text/font_family.h"
#include "text/markup.h"
#include "text/message.h"
#include "text/pcf_font.h"
#include "text_font_support.h"
#include "text_test_support.h"

namespace zeltra::text {
namespace {

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A BDF font of one-dot glyphs at `codes`, with `header` (FONT and the like) before its
// properties and `properties` (their count given) among them.
std::string BdfFont(std::string_view header, std::string_view properties, int propertyCount,
                    const std::vector<int>& codes) {
  std::string text = "STARTFONT 2.1\n" + std::string(header) + "SIZE 10 75 75\nFONTBOUNDINGBOX 8 10 0 -2\n";
  text += "STARTPROPERTIES " + std::to_string(propertyCount) + "\nFONT_ASCENT 8\nFONT_DESCENT 2\n";
  text += std::string(properties) + "ENDPROPERTIES\nCHARS " + std::to_string(codes.size()) + "\n";
  for (const int code : codes) {
    text += "STARTCHAR c\nENCODING " + std::to_string(code) + "\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 1 1 0 0\nBITMAP\n80\n";
    text += "ENDCHAR\n";
  }
  return text + "ENDFONT\n";
}

std::string Registry(std::string_view registry, std::string_view encoding) {
  return "CHARSET_REGISTRY \"" + std::string(registry) + "\"\nCHARSET_ENCODING \"" + std::string(encoding) + "\"\n";
}

std::optional<char32_t> OnlyPoint(TFontCharset charset, std::int64_t code) {
  const TCodePoints points = CodePointsOf(charset, code);
  EXPECT_LE(points.Points().size(), 1U);
  return points.Points().empty() ? std::nullopt : std::optional<char32_t>(points.Points().front());
}

// Codes and their characters, as the codecs have them: the first and last codes of
// the sets, and codes that a set lacks.
TEST(Charsets, MapsEachSetsCodesAsItsCodecDoes) {
  struct TCase {
    TFontCharset charset;
    std::int64_t code;
    std::optional<char32_t> point;
  };
  const TCase cases[] = {
      {fcIso8859_2, 0x41, U'A'},
      {fcIso8859_2, 0xA1, 0x0104},
      {fcIso8859_2, 0xFF, 0x02D9},
      {fcIso8859_3, 0xA5, std::nullopt},
      {fcIso8859_3, 0xA1, 0x0126},
      {fcIso8859_4, 0xA1, 0x0104},
      {fcIso8859_6, 0xC7, 0x0627},
      {fcIso8859_6, 0xF2, 0x0652},
      {fcIso8859_8, 0xE0, 0x05D0},
      {fcIso8859_9, 0xD0, 0x011E},
      {fcIso8859_10, 0xA1, 0x0104},
      {fcIso8859_13, 0xA1, 0x201D},
      {fcIso8859_14, 0xA1, 0x1E02},
      {fcIso8859_14, 0xFF, 0x00FF},
      {fcKoi8U, 0xBD, 0x0490},
      {fcIso8859_5, 0xB0, 0x0410},
      {fcIso8859_5, 0xFF, 0x045F},
      {fcIso8859_7, 0xC1, 0x0391},
      {fcIso8859_7, 0xAE, std::nullopt},
      {fcIso8859_11, 0xA1, 0x0E01},
      {fcIso8859_11, 0xFB, 0x0E5B},
      {fcIso8859_15, 0xA4, 0x20AC},
      {fcIso8859_16, 0xA4, 0x20AC},
      {fcIso8859_16, 0x00, 0x0000},
      {fcIso8859_9, 0x100, std::nullopt},
      {fcKoi8R, 0x80, 0x2500},
      {fcKoi8R, 0xC1, 0x0430},
      {fcKoi8R, 0xFF, 0x042A},
      {fcKoi8U, 0xA4, 0x0454},
      {fcIso646Irv, 0x41, U'A'},
      {fcIso646Irv, 0x7F, 0x007F},
      {fcIso646Irv, 0x80, std::nullopt},
      {fcTis620, 0xA1, 0x0E01},
      {fcTis620, 0xFB, 0x0E5B},
      {fcTis620, 0xA0, std::nullopt},
      {fcJisX0212, 0x222F, 0x02D8},
      {fcJisX0212, 0x3021, 0x4E02},
      {fcJisX0212, 0x6D63, 0x9FA5},
      {fcJisX0212, 0xB0A1, std::nullopt},
      {fcKsc5601, 0x2121, 0x3000},
      {fcKsc5601, 0x3021, 0xAC00},
      {fcKsc5601, 0x4821, 0xD624},
      {fcKsc5601, 0x7D7E, 0x8A70},
      {fcKsc5601, 0xB0A1, std::nullopt},
      {fcGb2312, 0x2121, 0x3000},
      {fcGb2312, 0x3021, 0x554A},
      {fcGb2312, 0x777E, 0x9F44},
      {fcGb2312, 0x2A21, std::nullopt},
      {fcBig5, 0xA140, 0x3000},
      {fcBig5, 0xA440, 0x4E00},
      {fcBig5, 0xF9D5, 0x9F98},
      {fcBig5, 0xF9D6, std::nullopt},
      {fcBig5, 0xA17F, std::nullopt},
      {fcBig5, -1, std::nullopt},
      {fcJisX0201, 0x41, U'A'},
      {fcJisX0201, 0xB1, 0xFF71},
      {fcJisX0201, 0xDF, 0xFF9F},
      {fcJisX0201, 0xE0, std::nullopt},
      {fcIso8859_1, 0xE9, 0x00E9},
      {fcIso10646, 0x3042, 0x3042},
      {fcIso10646, 0xD800, std::nullopt},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(OnlyPoint(c.charset, c.code), c.point) << static_cast<int>(c.charset) << " 0x" << std::hex << c.code;
  }
  // JIS X 0208 keeps its two forms of 0x2141.
  const TCodePoints wave = CodePointsOf(fcJisX0208, 0x2141);
  EXPECT_EQ(std::vector<char32_t>(wave.Points().begin(), wave.Points().end()), (std::vector<char32_t>{0x301C, 0xFF5E}));
}

TEST(Charsets, KnowsEachRegistryWithoutRegardToCaseAndWithItsYear) {
  struct TCase {
    std::string_view registry;
    std::string_view encoding;
    TFontCharset charset;
  };
  for (const TCase& c : {
           TCase{"ISO8859", "2", fcIso8859_2},
           TCase{"iso8859", "10", fcIso8859_10},
           TCase{"ISO8859", "16", fcIso8859_16},
           TCase{"KOI8", "R", fcKoi8R},
           TCase{"koi8", "u", fcKoi8U},
           TCase{"ISO646.1991", "IRV", fcIso646Irv},
           TCase{"TIS620.2529", "0", fcTis620},
           TCase{"tis620.2529", "1", fcTis620},
           TCase{"JISX0212.1990", "0", fcJisX0212},
           TCase{"KSC5601.1987", "0", fcKsc5601},
           TCase{"ksc5601.1987", "0", fcKsc5601},
           TCase{"GB2312.1980", "0", fcGb2312},
           TCase{"BIG5", "0", fcBig5},
           TCase{"Big5.ETen", "0", fcBig5},
           TCase{"JISX0201.1976", "0", fcJisX0201},
           TCase{"jisx0208.1990", "0", fcJisX0208},
           TCase{"ISO10646", "1", fcIso10646},
           TCase{"iso10646.indian", "1", fcIso10646},
           TCase{"GB2312.80&GB8565.88", "0", fcGb2312},
           TCase{"", "", fcIso10646},
       }) {
    EXPECT_EQ(CharsetOfRegistry(c.registry, c.encoding), c.charset) << c.registry << "-" << c.encoding;
  }
}

// CNS 11643, the Mule sets, vendors' symbols, the sets Python has no codec for, and
// a set of rows and cells coded in GR ("-1").
TEST(Charsets, RefusesEveryOtherSetNamingIt) {
  for (const auto& [registry, encoding] : {
           std::pair{"CNS11643.1992", "1"},
           std::pair{"MuleIndian", "1"},
           std::pair{"FontSpecific", "0"},
           std::pair{"VISCII1.1", "1"},
           std::pair{"JISC6226.1978", "0"},
           std::pair{"JISX0208Y", "0"},
           std::pair{"KSC5601.1987", "1"},
           std::pair{"ISO8859", "12"},
           std::pair{"KOI8", "RU"},
           std::pair{"GOST19768.74", "1"},
       }) {
    EXPECT_EQ(test::FontErrorOf([registry, encoding] { static_cast<void>(CharsetOfRegistry(registry, encoding)); }),
              test::RegistryError(std::string(registry) + "-" + encoding));
  }
}

TEST(Charsets, ReadsAFontOfEachKindOfSet) {
  const auto greek = ReadBdfFont(Bytes(BdfFont("", Registry("ISO8859", "7"), 4, {0x41, 0xC1})));
  EXPECT_EQ(greek->Charset(), fcIso8859_7);
  EXPECT_TRUE(greek->Find(U'A'));
  EXPECT_TRUE(greek->Find(U'\u0391'));
  EXPECT_FALSE(greek->Find(0xC1));

  std::vector<testing::TPcfGlyphSpec> glyphs;
  for (const std::int32_t code : {0x2121, 0x3021}) {
    glyphs.push_back({.encoding = code, .rightBearing = 1, .advance = 2, .ascent = 1, .rows = {"#"}});
  }
  testing::TPcfOptions options;
  options.registry = "KSC5601.1987";
  options.encoding = "0";
  const auto korean = ReadPcfFont(testing::BuildPcf(glyphs, options));
  EXPECT_EQ(korean->Charset(), fcKsc5601);
  EXPECT_TRUE(korean->Find(U'\u3000'));
  EXPECT_TRUE(korean->Find(U'\uAC00'));
  EXPECT_FALSE(korean->Find(0x3021));
}

// Without CHARSET_REGISTRY the XLFD name's last two fields name the set; only a font
// with neither is ISO 10646.
TEST(Charsets, TakesTheSetOfTheXlfdNameWhereTheFontHasNoRegistry) {
  const std::string big5 = "FONT -ETen-Fixed-Medium-R-Normal--16-150-75-75-C-160-Big5.ETen-0\n";
  const auto font = ReadBdfFont(Bytes(BdfFont(big5, "", 2, {0xA440})));
  EXPECT_EQ(font->Charset(), fcBig5);
  EXPECT_TRUE(font->Find(U'\u4E00'));
  EXPECT_FALSE(font->Find(0xA440));

  const std::string cns = "FONT -Misc-Fixed-Medium-R-Normal--24-240-72-72-C-240-CNS11643.1992-1\n";
  EXPECT_EQ(test::FontErrorOf([&cns] { static_cast<void>(ReadBdfFont(Bytes(BdfFont(cns, "", 2, {0x2121})))); }),
            test::RegistryError("CNS11643.1992-1"));
  // The properties come first: this one's FONT is wrong, its registry right.
  EXPECT_EQ(ReadBdfFont(Bytes(BdfFont(cns, Registry("ISO10646", "1"), 4, {0x41})))->Charset(), fcIso10646);
  // A name that is no XLFD names no set.
  EXPECT_EQ(ReadBdfFont(Bytes(BdfFont("FONT fixed\n", "", 2, {0x41})))->Charset(), fcIso10646);

  std::vector<testing::TPcfGlyphSpec> glyphs{
      {.encoding = 0x2121, .rightBearing = 1, .advance = 2, .ascent = 1, .rows = {"#"}}};
  testing::TPcfOptions options;
  options.registry = "";
  options.fontName = "-Misc-Fixed-Medium-R-Normal--24-240-72-72-C-240-CNS11643.1992-1";
  const std::vector<std::uint8_t> pcf = testing::BuildPcf(glyphs, options);
  EXPECT_EQ(test::FontErrorOf([&pcf] { static_cast<void>(ReadPcfFont(pcf)); }), test::RegistryError("CNS11643.1992-1"));
  options.fontName = "-Misc-Fixed-Medium-R-Normal--16-150-75-75-C-160-GB2312.1980-0";
  const auto gb = ReadPcfFont(testing::BuildPcf(glyphs, options));
  EXPECT_EQ(gb->Charset(), fcGb2312);
  EXPECT_TRUE(gb->Find(U'\u3000'));
}

// pcf2bdf writes the cns*-24 fonts' CHARS property among the others: the count that
// STARTPROPERTIES gives is read, whatever the names.
TEST(Charsets, ReadsABdfPropertyCalledChars) {
  const auto font = ReadBdfFont(Bytes(BdfFont("", Registry("ISO8859", "2") + "CHARS 1\n", 5, {0xA1})));
  EXPECT_EQ(font->Charset(), fcIso8859_2);
  EXPECT_TRUE(font->Find(U'\u0104'));
  EXPECT_EQ(font->GlyphCount(), 1U);
}

// A user's one JIS X 0201 font draws both its halves; as a member of a family it
// draws only the half-width katakana.
TEST(Charsets, AUsersJisX0201FontDrawsAsciiAndKatakana) {
  const std::string kana = BdfFont("", Registry("JISX0201.1976", "0"), 4, {0x41, 0xB1});
  std::vector<std::unique_ptr<TFileFont>> one;
  one.push_back(ReadBdfFont(Bytes(kana)));
  const TFontFiles alone(std::move(one));
  EXPECT_TRUE(alone.Family().Find(U'A'));
  EXPECT_TRUE(alone.Family().Find(U'\uFF71'));
  // As the program lays out text=Aｱ in it: nothing missing.
  TTextOptions options;
  options.width = 0;
  const TTextLayout drawn =
      LayOutMessage(ParseMarkup(U"A\uFF71", options.colour), {.source = fsFile, .file = Bytes(kana)}, options);
  EXPECT_TRUE(drawn.missing.empty());
  EXPECT_EQ(drawn.picture.width, 12);

  std::vector<std::unique_ptr<TFileFont>> two;
  two.push_back(ReadBdfFont(Bytes(kana)));
  two.push_back(ReadBdfFont(Bytes(BdfFont("", Registry("JISX0208.1983", "0"), 4, {0x2422}))));
  const TFontFiles family(std::move(two));
  EXPECT_FALSE(family.Family().Find(U'A'));
  EXPECT_TRUE(family.Family().Find(U'\uFF71'));
  EXPECT_TRUE(family.Family().Find(U'\u3042'));
}

}  // namespace
}  // namespace zeltra::text
