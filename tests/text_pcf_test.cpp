// The PCF reader: glyphs of every byte order, bit order, padding and unit read alike,
// compressed metrics, the line from the accelerators, the character sets, a last
// table longer than the file; every malformed font refused with the table named. Also
// gzip, the font families and, where Debian's fonts are installed, a real one.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#define ZLIB_CONST
#include <zlib.h>

#include "base/errors.h"
#include "base/text.h"
#include "text/bdf_font.h"
#include "text/font_family.h"
#include "text/font_file.h"
#include "text/gzip.h"
#include "text/pcf_font.h"
#include "text_font_support.h"
#include "text_test_support.h"

namespace zeltra::text {
namespace {

using testing::BuildPcf;
using testing::TPcfGlyphSpec;
using testing::TPcfOptions;

using test::Drawn;

std::string PcfErrorOf(const std::vector<std::uint8_t>& file) {
  // ReadPcfFont's result is discarded, and FontErrorOf returns the text of the font error it
  // throws.
  return test::FontErrorOf([&file] { static_cast<void>(ReadPcfFont(file)); });
}

// Glyphs of several widths (one past a unit of 4 bytes) and offsets of either sign.
std::vector<TPcfGlyphSpec> SampleGlyphs() {
  // 'A' is 5 dots, so each row fits in one byte. 'g' reaches 1 dot left of its pen and 2 below the
  // baseline. 'W' spans 34 − 1 = 33 dots, which is 5 bytes and one past a 4-byte unit. The space
  // has zero width and no rows, which checks that an empty bitmap reads.
  return {
      {.encoding = 'A',
       .leftBearing = 0,
       .rightBearing = 5,
       .advance = 6,
       .ascent = 3,
       .descent = 0,
       .rows = {"..#..", ".#.#.", "#####"}},
      {.encoding = 'g',
       .leftBearing = -1,
       .rightBearing = 2,
       .advance = 4,
       .ascent = 1,
       .descent = 2,
       .rows = {"###", "..#", "##."}},
      {.encoding = 'W',
       .leftBearing = 1,
       .rightBearing = 34,
       .advance = 36,
       .ascent = 2,
       .descent = 0,
       .rows = {"#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#", "##..##..##..##..##..##..##..##..#"}},
      {.encoding = ' ', .leftBearing = 0, .rightBearing = 0, .advance = 3, .ascent = 0, .descent = 0, .rows = {}},
  };
}

void ExpectSampleGlyphs(const TFont& font) {
  // Each PCF metric maps to a glyph field: width is right minus left bearing, height is ascent
  // plus descent, xOffset is the left bearing, and yOffset is minus the descent. For 'g' that
  // gives width 3, height 3, xOffset −1 and yOffset −2.
  for (const TPcfGlyphSpec& spec : SampleGlyphs()) {
    SCOPED_TRACE(spec.encoding);
    const std::optional<TGlyph> glyph = font.Find(static_cast<char32_t>(spec.encoding));
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->width, spec.rightBearing - spec.leftBearing);
    EXPECT_EQ(glyph->height, spec.ascent + spec.descent);
    EXPECT_EQ(glyph->xOffset, spec.leftBearing);
    EXPECT_EQ(glyph->yOffset, -spec.descent);
    EXPECT_EQ(glyph->advance, spec.advance);
    EXPECT_EQ(Drawn(*glyph), spec.rows);
  }
}

TEST(PcfFont, ReadsTheGlyphsInEveryLayoutAlike) {
  for (const bool msbBytes : {true, false}) {
    for (const bool msbBits : {true, false}) {
      for (std::uint32_t padCode = 0; padCode < 4; ++padCode) {
        // The unit is never wider than the padding. Pads 0 to 3 allow 1 + 2 + 3 + 4 = 10 pairs,
        // which with both byte orders, both bit orders and both metric forms makes 80 fonts, each
        // expected to read identically.
        for (std::uint32_t unitCode = 0; unitCode <= padCode; ++unitCode) {
          for (const bool compressed : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "bytes " << msbBytes << " bits " << msbBits << " pad " << padCode
                                              << " unit " << unitCode << " compressed " << compressed);
            TPcfOptions options;
            options.msbBytes = msbBytes;
            options.msbBits = msbBits;
            options.padCode = padCode;
            options.unitCode = unitCode;
            options.compressedMetrics = compressed;
            const auto font = ReadPcfFont(BuildPcf(SampleGlyphs(), options));
            // The line of 8 up and 2 down is not the glyphs' own extent, which reaches at most 3
            // up and 2 down, so the reader takes it from the font's header data.
            EXPECT_EQ(font->Ascent(), 8);
            EXPECT_EQ(font->Descent(), 2);
            EXPECT_EQ(font->Charset(), fcIso10646);
            ExpectSampleGlyphs(*font);
            // A code the font lacks gives an empty optional rather than a blank glyph.
            EXPECT_FALSE(font->Find(U'B'));
          }
        }
      }
    }
  }
}

// A glyph of `bytes` bytes a row whose every byte differs from every other, so that a
// byte read from the wrong place shows.
TPcfGlyphSpec UnlikeBytesGlyph(std::int32_t encoding, std::int32_t bytes) {
  // Each glyph is 2 rows of bytes × 8 dots, with advance equal to width so that no bearing shifts
  // it.
  TPcfGlyphSpec glyph{.encoding = encoding,
                      .leftBearing = 0,
                      .rightBearing = bytes * 8,
                      .advance = bytes * 8,
                      .ascent = 2,
                      .descent = 0,
                      .rows = {}};
  for (std::int32_t y = 0; y < 2; ++y) {
    std::string row;
    for (std::int32_t k = 0; k < bytes; ++k) {
      // Byte k of row y is (37k + 101y + 1) mod 256. For 3 bytes, row 0 is 1, 38, 75 and row 1 is
      // 102, 139, 176.
      const auto value = static_cast<unsigned>(k * 37 + y * 101 + 1) & 0xFFU;
      for (unsigned bit = 0; bit < 8; ++bit) {
        // Bits are written most significant first, so value 1 becomes ".......#".
        row += ((value >> (7U - bit)) & 1U) != 0 ? '#' : '.';
      }
    }
    glyph.rows.push_back(row);
  }
  return glyph;
}

TEST(PcfFont, ReadsRowsWiderThanAUnitUnitByUnit) {
  // Least significant bit first in units of 2 bytes, the bytes most significant first:
  // each unit's bytes are swapped in place, the third byte coming from the second unit.
  const std::vector<TPcfGlyphSpec> narrow{UnlikeBytesGlyph('a', 3)};
  TPcfOptions options;
  options.msbBits = false;
  options.msbBytes = true;
  options.padCode = 1;
  options.unitCode = 1;
  const auto font = ReadPcfFont(BuildPcf(narrow, options));
  const std::optional<TGlyph> glyph = font->Find(U'a');
  ASSERT_TRUE(glyph);
  EXPECT_EQ(Drawn(*glyph), narrow[0].rows);

  // Every order, padding and unit, with rows of more than one unit of each size.
  const std::vector<TPcfGlyphSpec> glyphs{UnlikeBytesGlyph('a', 3), UnlikeBytesGlyph('b', 9),
                                          UnlikeBytesGlyph('c', 19)};
  // With 9- and 19-byte rows, every unit size spans several units. The 19-byte row also ends in a
  // partial unit for units of 2 and 4. Options set above carry over, and the metrics stay
  // uncompressed.
  for (const bool msbBytes : {true, false}) {
    for (const bool msbBits : {true, false}) {
      for (std::uint32_t padCode = 0; padCode < 4; ++padCode) {
        for (std::uint32_t unitCode = 0; unitCode <= padCode; ++unitCode) {
          SCOPED_TRACE(::testing::Message()
                       << "bytes " << msbBytes << " bits " << msbBits << " pad " << padCode << " unit " << unitCode);
          options.msbBytes = msbBytes;
          options.msbBits = msbBits;
          options.padCode = padCode;
          options.unitCode = unitCode;
          const auto each = ReadPcfFont(BuildPcf(glyphs, options));
          for (const TPcfGlyphSpec& spec : glyphs) {
            const std::optional<TGlyph> found = each->Find(static_cast<char32_t>(spec.encoding));
            ASSERT_TRUE(found);
            EXPECT_EQ(Drawn(*found), spec.rows) << static_cast<char>(spec.encoding);
          }
        }
      }
    }
  }
}

TEST(PcfFont, ReadsEachTableByItsOwnHeaderNotByTheStatedSize) {
  TPcfOptions options;
  // lastTableExtra makes the last table's stated size run 4096 bytes past the file's end. The
  // glyphs must still read.
  options.lastTableExtra = 4096;
  ExpectSampleGlyphs(*ReadPcfFont(BuildPcf(SampleGlyphs(), options)));
}

TEST(PcfFont, TakesTheLineFromTheAccelerators) {
  // The line is taken from the BDF accelerators first, then from the PCF accelerators, then from
  // the FONT_ASCENT and FONT_DESCENT properties. Each reset below removes the source that won the
  // step before.
  TPcfOptions options;
  options.bdfAccelerators = std::pair{10, 3};
  options.pcfAccelerators = std::pair{9, 1};
  options.propertyAscent = 7;
  options.propertyDescent = 0;
  auto font = ReadPcfFont(BuildPcf(SampleGlyphs(), options));
  EXPECT_EQ(font->Ascent(), 10);
  EXPECT_EQ(font->Descent(), 3);
  options.bdfAccelerators.reset();
  font = ReadPcfFont(BuildPcf(SampleGlyphs(), options));
  EXPECT_EQ(font->Ascent(), 9);
  EXPECT_EQ(font->Descent(), 1);
  options.pcfAccelerators.reset();
  font = ReadPcfFont(BuildPcf(SampleGlyphs(), options));
  EXPECT_EQ(font->Ascent(), 7);
  EXPECT_EQ(font->Descent(), 0);
  options.propertyAscent.reset();
  // Once the ascent property is also gone, the font is refused, even though a descent property
  // remains.
  EXPECT_EQ(PcfErrorOf(BuildPcf(SampleGlyphs(), options)),
            "PCF フォントの目次が正しくありません。PCF_ACCELERATORS がありません");
}

TEST(PcfFont, MapsJisFontsAndTakesAFontWithoutRegistryAsIso10646) {
  std::vector<TPcfGlyphSpec> glyphs = SampleGlyphs();
  glyphs[0].encoding = 0x2422;
  glyphs[1].encoding = 0x2141;
  glyphs[2].encoding = 0x2D70;
  glyphs[3].encoding = 0x2262;
  TPcfOptions options;
  // With a JIS X 0208 registry, glyph codes are mapped to Unicode. 0x2422 is found as U+3042 and
  // 0x2141 as U+FF5E, and the raw code 0x2422 is no longer found.
  options.registry = "JISX0208.1983";
  options.encoding = "0";
  const auto jis = ReadPcfFont(BuildPcf(glyphs, options));
  EXPECT_EQ(jis->Charset(), fcJisX0208);
  ASSERT_TRUE(jis->Find(U'\u3042'));
  EXPECT_EQ(jis->Find(U'\u3042')->width, 5);
  EXPECT_FALSE(jis->Find(0x2422));
  ASSERT_TRUE(jis->Find(U'\uFF5E'));
  EXPECT_EQ(jis->Find(U'\uFF5E')->width, 3);
  ASSERT_TRUE(jis->Find(U'\u2252'));
  EXPECT_EQ(jis->Find(U'\u2252')->width, 0);  // 0x2262's, the lower cell

  // An empty registry is read as ISO 10646, so the codes stay as they are.
  options.registry = "";
  const auto unicode = ReadPcfFont(BuildPcf(glyphs, options));
  EXPECT_EQ(unicode->Charset(), fcIso10646);
  EXPECT_TRUE(unicode->Find(0x2422));

  options.registry = "MuleLao";
  options.encoding = "1";
  // An unknown character set is refused, and the error names it as registry and encoding joined by
  // '-'.
  EXPECT_EQ(PcfErrorOf(BuildPcf(glyphs, options)), test::RegistryError("MuleLao-1"));
}

TEST(PcfFont, NamesTheTableOfAMalformedFont) {
  TPcfOptions options;
  // A glyph count that disagrees with the metrics table is refused. The message prints the stated
  // count as unsigned, so 0xFFFFFFFF appears as 4294967295 and not as a negative or wrapped value.
  options.bitmapCount = 3;
  EXPECT_EQ(PcfErrorOf(BuildPcf(SampleGlyphs(), options)),
            "PCF フォントの PCF_BITMAPS テーブルが正しくありません。glyph_count は 3 ですが、実際は 4 です");
  options.bitmapCount = 0xFFFFFFFF;
  EXPECT_EQ(PcfErrorOf(BuildPcf(SampleGlyphs(), options)),
            "PCF フォントの PCF_BITMAPS テーブルが正しくありません。glyph_count は 4294967295 ですが、実際は 4 です");

  std::vector<TPcfGlyphSpec> inverted = SampleGlyphs();
  // A right bearing left of the left bearing would give a negative width, so the metrics table is
  // refused.
  inverted[0].rightBearing = -1;
  inverted[0].rows.clear();
  EXPECT_EQ(PcfErrorOf(BuildPcf(inverted, {})),
            "PCF フォントの PCF_METRICS テーブルが正しくありません。right_side_bearing の値が正しくありません");

  std::vector<std::uint8_t> file = BuildPcf(SampleGlyphs(), {});
  // Byte 4 starts the table count, just after the four-byte magic seen in the five-byte case
  // below. 200 is over the cap of 64, and 60 passes the cap but its entries run past the file's
  // end.
  file[4] = 200;  // table_count
  EXPECT_EQ(PcfErrorOf(file), "PCF フォントの目次が正しくありません。table_count は 64 までです");
  file[4] = 60;
  EXPECT_EQ(PcfErrorOf(file), "PCF フォントの目次が正しくありません。ファイルが途中で終わっています");
  EXPECT_EQ(PcfErrorOf({0x01, 'f', 'c', 'p', 0}),
            "PCF フォントの目次が正しくありません。ファイルが途中で終わっています");
}

TEST(PcfFont, RefusesEveryCutAndEveryDamagedByteWithItsError) {
  const std::vector<std::uint8_t> file = BuildPcf(SampleGlyphs(), {});
  // Every prefix of a valid font must either read or throw EFontError. Any other exception escapes
  // the try and fails the test.
  for (std::size_t size = 0; size < file.size(); ++size) {
    const std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    try {
      static_cast<void>(ReadPcfFont(cut));
    } catch (const EFontError&) {
    }
  }
  // Each byte in turn set to values that make counts, offsets and sizes lie.
  for (std::size_t at = 0; at < file.size(); ++at) {
    // A surviving damaged font must still hold, for every glyph it finds, exactly RowBytes ×
    // height bytes of bitmap. Any other exception escapes and fails the test.
    for (const std::uint8_t value : std::initializer_list<std::uint8_t>{0x00, 0x01, 0x7F, 0x80, 0xFF}) {
      std::vector<std::uint8_t> damaged = file;
      damaged[at] = value;
      try {
        const auto font = ReadPcfFont(damaged);
        for (const char32_t c : {U'A', U'g', U'W', U' '}) {
          if (const std::optional<TGlyph> glyph = font->Find(c)) {
            EXPECT_EQ(glyph->rows.size(), glyph->RowBytes() * static_cast<std::size_t>(glyph->height));
          }
        }
      } catch (const EFontError&) {
      }
    }
  }
}

std::vector<std::uint8_t> Gzipped(std::span<const std::uint8_t> bytes) {
  z_stream stream{};
  // A window-bits value of 16 + MAX_WBITS makes zlib write a gzip header and trailer instead of a
  // zlib wrapper.
  EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32);
  stream.next_in = bytes.data();
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  // A single Z_FINISH call is enough because out is sized from deflateBound plus a margin.
  // Z_STREAM_END confirms that all input went out.
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

TEST(Gzip, UnpacksItsMembersAndRefusesDamage) {
  const std::vector<std::uint8_t> file = BuildPcf(SampleGlyphs(), {});
  const std::vector<std::uint8_t> packed = Gzipped(file);
  EXPECT_TRUE(IsGzip(packed));
  EXPECT_EQ(GunzipBytes(packed), file);
  std::vector<std::uint8_t> twice = packed;
  twice.insert(twice.end(), packed.begin(), packed.end());
  std::vector<std::uint8_t> both = file;
  both.insert(both.end(), file.begin(), file.end());
  // Concatenated gzip members unpack to the concatenation of their contents.
  EXPECT_EQ(GunzipBytes(twice), both);

  // A gzip trailer is 8 bytes, so cutting 9 also removes a byte of compressed data. Both the cut
  // and the altered bytes 12 and 13, which lie past the 10-byte header, give the same message.
  const std::vector<std::uint8_t> cut(packed.begin(), packed.end() - 9);
  EXPECT_EQ(test::FontErrorOf([&cut] { static_cast<void>(GunzipBytes(cut)); }),
            "gzip 圧縮されたフォントを展開できません");
  std::vector<std::uint8_t> damaged = packed;
  damaged[12] ^= 0x55;
  damaged[13] ^= 0x55;
  EXPECT_EQ(test::FontErrorOf([&damaged] { static_cast<void>(GunzipBytes(damaged)); }),
            "gzip 圧縮されたフォントを展開できません");

  // A bomb: members of 1 MiB of zeros each, one more than a limit of 4 MiB holds (the
  // real limit the same way, only slower).
  constexpr std::size_t kMiB = 1024 * 1024;
  const std::vector<std::uint8_t> member = Gzipped(std::vector<std::uint8_t>(kMiB, 0));
  std::vector<std::uint8_t> bomb;
  for (std::size_t i = 0; i < 5; ++i) {
    bomb.insert(bomb.end(), member.begin(), member.end());
  }
  // Five members of 1 MiB exceed the 4 MiB limit passed here. The check below shows that exactly 4
  // MiB still unpacks, so the limit is inclusive.
  EXPECT_EQ(test::FontErrorOf([&bomb] { static_cast<void>(GunzipBytes(bomb, 4 * kMiB)); }),
            "フォントファイルが大きすぎます。4194304 バイトまでです");
  bomb.resize(bomb.size() - member.size());
  EXPECT_EQ(GunzipBytes(bomb, 4 * kMiB).size(), 4 * kMiB);
  // Without a second argument, GunzipBytes uses kMaxGunzipBytes, which is 64 MiB.
  EXPECT_EQ(kMaxGunzipBytes, 64 * kMiB);
}

TEST(FontFile, ReadsPcfPackedPcfAndBdf) {
  const std::vector<std::uint8_t> pcf = BuildPcf(SampleGlyphs(), {});
  ExpectSampleGlyphs(*ReadFontFile(pcf));
  ExpectSampleGlyphs(*ReadFontFile(Gzipped(pcf)));
  // In this one-glyph BDF, "80" sets only the top bit of the row's byte, which is the single dot
  // of a 1 × 1 bitmap.
  const std::string bdf =
      "STARTFONT 2.1\nFONTBOUNDINGBOX 8 10 0 -2\nCHARS 1\nSTARTCHAR A\nENCODING 65\nDWIDTH 6 0\nBBX 1 1 0 0\nBITMAP\n"
      "80\nENDCHAR\nENDFONT\n";
  const std::span<const std::uint8_t> bdfBytes(reinterpret_cast<const std::uint8_t*>(bdf.data()), bdf.size());
  EXPECT_TRUE(ReadFontFile(bdfBytes)->Find(U'A'));
  EXPECT_TRUE(ReadFontFile(Gzipped(bdfBytes))->Find(U'A'));
}

TEST(FontFile, APackedTrueTypeFontReadsItsOwnUnpackedBytes) {
  // Bytes that stay (kept) are the packed ones: the unpacked go when the reading returns,
  // before the glyph is drawn (which the sanitizers' build would catch).
  std::ifstream file(std::filesystem::path(ZELTRA_SOURCE_DIR) / "tests" / "data" / "fonts" / "grid.ttf",
                     std::ios::binary);
  const std::vector<std::uint8_t> ttf{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const std::vector<std::uint8_t> packed = Gzipped(ttf);
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept);
    // .dots = 8 asks for a pixel size. Whether the packed bytes are kept or not, the glyph drawn
    // must be the same.
    const std::unique_ptr<TFileFont> font = ReadFontFile(packed, {.dots = 8, .kept = kept});
    const std::optional<TGlyph> glyph = font->Find(U'A');
    ASSERT_TRUE(glyph.has_value());
    EXPECT_EQ(Drawn(*glyph), (std::vector<std::string>{".###.", "#...#", "#...#", "#####", "#...#", "#...#"}));
  }
}

TEST(FontFile, KnowsEachFormatByItsFirstBytes) {
  const std::vector<std::uint8_t> pcf = BuildPcf(SampleGlyphs(), {});
  const std::string bdf = "STARTFONT 2.1\n";
  const std::vector<std::uint8_t> bdfBytes(bdf.begin(), bdf.end());
  struct TCase {
    std::vector<std::uint8_t> bytes;
    std::string_view format;
  };
  // Formats are told apart by their first bytes: PCF's four-byte magic, gzip's 1F 8B, the TrueType
  // and OpenType signatures, and BDF's STARTFONT. STARTFONT may follow a COMMENT line but not
  // another keyword. A signature cut short, even by one byte, gives "none".
  const TCase cases[] = {
      {pcf, "PCF"},
      {Gzipped(pcf), "gzip"},
      {Gzipped(bdfBytes), "gzip"},
      {{0x1F, 0x8B}, "gzip"},
      {bdfBytes, "BDF"},
      {{'\n', 'C', 'O', 'M', 'M', 'E', 'N', 'T', '\n', 'S', 'T', 'A', 'R', 'T', 'F', 'O', 'N', 'T'}, "BDF"},
      {{'\n', 'C', 'O', 'M', 'M', 'E', 'N', 'T', '\n', 'S', 'T', 'A', 'R', 'T'}, "none"},  // STARTFONT cut short
      {{'C', 'H', 'A', 'R', 'S', ' ', '1', '\n', 'S', 'T', 'A', 'R', 'T', 'F', 'O', 'N', 'T'}, "none"},
      {{0x01, 'f', 'c', 'q'}, "none"},  // one byte off PCF's
      {{0x01, 'f', 'c'}, "none"},       // PCF's cut short
      {{0x1F}, "none"},                 // gzip's cut short
      {{0x00, 0x01, 0x00, 0x00}, "TrueType"},
      {{'O', 'T', 'T', 'O'}, "TrueType"},
      {{'t', 't', 'c', 'f'}, "TrueType"},
      {{'w', 'O', 'F', 'F'}, "TrueType"},
      {{'w', 'O', 'F', '2'}, "TrueType"},
      {{'t', 'r', 'u', 'e'}, "TrueType"},
      {{0x00, 0x01, 0x00}, "none"},  // TrueType's cut short
      {{}, "none"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(FontFormatOf(c.bytes).name, c.format) << c.bytes.size();
  }
  // What gzip packs is read by the other rows, never unpacked again.
  EXPECT_EQ(FontFormatOf(Gzipped(pcf), true).name, "none");
  EXPECT_EQ(FontFormatOf(pcf, true).name, "PCF");
  EXPECT_EQ(FontFormats().back().name, "none");
  const std::vector<std::uint8_t> trueType{0x00, 0x01, 0x00, 0x00};
  // FontFormatOf returns the entry of FontFormats itself, compared by address. "none" is the last
  // entry, so unrecognised bytes fall through to it.
  for (const TFontFormat& format : FontFormats()) {
    const std::vector<std::uint8_t> bytes = format.name == "PCF"        ? pcf
                                            : format.name == "gzip"     ? Gzipped(pcf)
                                            : format.name == "TrueType" ? trueType
                                            : format.name == "BDF"      ? bdfBytes
                                                                        : std::vector<std::uint8_t>{'?'};
    EXPECT_EQ(&FontFormatOf(bytes), &format);
  }
}

TEST(FontFile, RefusesAFileOfNoFormatNamingTheFormatsItReads) {
  // A zip archive, an empty file, gzip inside gzip and a BDF-like file without STARTFONT all get
  // the same message, which lists the formats that can be read.
  for (const std::vector<std::uint8_t>& bytes :
       {std::vector<std::uint8_t>{'P', 'K', 3, 4}, std::vector<std::uint8_t>{},
        Gzipped(Gzipped(BuildPcf(SampleGlyphs(), {}))),
        std::vector<std::uint8_t>{'C', 'O', 'M', 'M', 'E', 'N', 'T', '\n', 'F', 'O', 'N', 'T'}}) {
    EXPECT_EQ(test::FontErrorOf([&bytes] { static_cast<void>(ReadFontFile(bytes)); }),
              "フォントファイルではありません。読めるのは BDF, PCF (gzip 圧縮も), TrueType, OpenType (コレクション, "
              "WOFF, WOFF2 も) のフォントです");
  }
}

TEST(FontFile, RefusesAFaceOrASizeForABdfOrPcfFont) {
  const std::vector<std::uint8_t> pcf = BuildPcf(SampleGlyphs(), {});
  const std::string bdf = "STARTFONT 2.1\n";
  const std::vector<std::uint8_t> bdfBytes(bdf.begin(), bdf.end());
  // face and dots apply only to TrueType and OpenType fonts. Bitmap fonts, gzipped or not, refuse
  // either one.
  for (const std::vector<std::uint8_t>& bytes : {pcf, Gzipped(pcf), bdfBytes}) {
    for (const TFontLoadOptions& options : {TFontLoadOptions{.face = 1}, TFontLoadOptions{.dots = 16}}) {
      EXPECT_EQ(test::FontErrorOf([&] { static_cast<void>(ReadFontFile(bytes, options)); }),
                "BDF, PCF のフォントには face も dots も指定できません。どちらも TrueType, OpenType "
                "のフォントのためのものです");
    }
  }
  // The picture's height alone chooses nothing in them.
  ExpectSampleGlyphs(*ReadFontFile(pcf, {.rows = 8}));
}

TEST(FontFile, RefusesAFileOverTheLimitBeforeReadingIt) {
  const std::string tooLarge = "フォントファイルが大きすぎます。67108864 バイトまでです";
  // The limit is inclusive at kMaxFontFileBytes. A size of 2^40 is refused, not wrapped, because
  // the check takes a 64-bit size.
  EXPECT_EQ(test::FontErrorOf([] { CheckFontFileSize(std::uint64_t{kMaxFontFileBytes} + 1); }), tooLarge);
  EXPECT_EQ(test::FontErrorOf([] { CheckFontFileSize(std::uint64_t{1} << 40U); }), tooLarge);
  EXPECT_EQ(test::FontErrorOf([] { CheckFontFileSize(kMaxFontFileBytes); }), "");
  // A font of one byte too many (what follows ENDFONT is never read) is refused whole.
  const std::string bdf =
      "STARTFONT 2.1\nFONTBOUNDINGBOX 8 10 0 -2\nCHARS 1\nSTARTCHAR A\nENCODING 65\nDWIDTH 6 0\nBBX 1 1 0 0\nBITMAP\n"
      "80\nENDCHAR\nENDFONT\n";
  std::vector<std::uint8_t> large(bdf.begin(), bdf.end());
  // The BDF is padded with spaces after ENDFONT. One byte over the limit is refused whole, and
  // exactly at the limit it reads.
  large.resize(kMaxFontFileBytes + 1, ' ');
  EXPECT_EQ(test::FontErrorOf([&large] { static_cast<void>(ReadFontFile(large)); }), tooLarge);
  large.pop_back();
  EXPECT_TRUE(ReadFontFile(large)->Find(U'A'));
}

// A font of one glyph of `width` dots at each of `codes`, in the character set named.
std::unique_ptr<TBitmapFont> Member(std::string registry, std::string encoding, std::vector<std::int32_t> codes,
                                    std::int32_t width, std::pair<std::int32_t, std::int32_t> line = {8, 2}) {
  // Each glyph is one row of `width` solid dots with ascent 1. The line is set through the BDF
  // accelerators, so the font's ascent and descent are `line`.
  std::vector<TPcfGlyphSpec> glyphs;
  for (const std::int32_t code : codes) {
    glyphs.push_back({.encoding = code,
                      .leftBearing = 0,
                      .rightBearing = width,
                      .advance = width,
                      .ascent = 1,
                      .descent = 0,
                      .rows = {std::string(static_cast<std::size_t>(width), '#')}});
  }
  TPcfOptions options;
  options.registry = std::move(registry);
  options.encoding = std::move(encoding);
  options.bdfAccelerators = line;
  return ReadPcfFont(BuildPcf(glyphs, options));
}

TEST(FontFamily, DrawsEachRangeWithItsMember) {
  std::vector<std::unique_ptr<TFileFont>> fonts;
  fonts.push_back(Member("JISX0208.1983", "0", {0x2171, 0x2172, 0x224C, 0x2422}, 1, {9, 3}));
  fonts.push_back(Member("ISO8859", "1", {'A', 0xA2, 0xA3, 0xAC}, 2, {9, 3}));
  fonts.push_back(Member("JISX0201.1976", "0", {'A', 'B', 0xB1}, 3, {9, 3}));
  // TFontFiles takes ownership of the members and builds one family from them by character set.
  const TFontFiles files(std::move(fonts));
  const TFontFamily& family = files.Family();
  EXPECT_EQ(family.Ascent(), 9);
  EXPECT_EQ(family.Descent(), 3);
  // Latin characters, 'A' included, come from the ISO 8859-1 member (width 2), even though the JIS
  // X 0201 member also has an 'A'.
  for (const char32_t c : {U'\u00A2', U'\u00A3', U'\u00AC', U'A'}) {
    ASSERT_TRUE(family.Find(c));
    EXPECT_EQ(family.Find(c)->width, 2);
  }
  // These four are drawn by the JIS X 0208 member, which has width 1.
  for (const char32_t c : {U'\uFFE0', U'\uFFE1', U'\uFFE2', U'\u3042'}) {
    ASSERT_TRUE(family.Find(c));
    EXPECT_EQ(family.Find(c)->width, 1);
  }
  // JIS X 0201 code 0xB1 is found as the half-width katakana U+FF71, from the member of width 3.
  ASSERT_TRUE(family.Find(U'\uFF71'));
  EXPECT_EQ(family.Find(U'\uFF71')->width, 3);
  EXPECT_FALSE(family.Find(U'B'));  // the JIS X 0201 font draws only the katakana
}

TEST(FontFamily, TakesItsLineFromTheJisX0208FontAndRefusesMembersThatDisagree) {
  std::vector<std::unique_ptr<TFileFont>> fonts;
  fonts.push_back(Member("ISO8859", "1", {'A'}, 2, {9, 3}));
  // An ISO 10646 member fills the same place as a JIS X 0208 one and sets the line. A Latin member
  // with a different line is refused.
  fonts.push_back(Member("ISO10646", "1", {0x3042}, 1, {10, 2}));
  EXPECT_EQ(test::FontErrorOf([&fonts] { const TFontFiles files(std::move(fonts)); }),
            "ISO 8859-1 のフォントの高さ (FONT_ASCENT 9, FONT_DESCENT 3) が JIS X 0208 (または ISO 10646) "
            "のフォントと違います");

  std::vector<std::unique_ptr<TFileFont>> twice;
  // With no line given, both members use Member's default line, so the refusal here comes from
  // there being two fonts for one place, not from differing lines.
  twice.push_back(Member("ISO10646", "1", {0x3042}, 1));
  twice.push_back(Member("JISX0208.1990", "0", {0x2422}, 1));
  EXPECT_EQ(test::FontErrorOf([&twice] { const TFontFiles files(std::move(twice)); }),
            "JIS X 0208 (または ISO 10646) のフォントが 2 つあります。1 つの大きさに使えるのは ISO 8859-1, JIS X 0201, "
            "JIS X 0208 (または ISO 10646) のフォント各 1 つです");

  std::vector<std::unique_ptr<TFileFont>> latinOnly;
  // A family with only a Latin member takes its line from that member, and it has no kana.
  latinOnly.push_back(Member("ISO8859", "1", {'A', 0x100}, 2, {7, 1}));
  const TFontFiles files(std::move(latinOnly));
  const TFontFamily& family = files.Family();
  EXPECT_EQ(family.Ascent(), 7);
  EXPECT_TRUE(family.Find(U'A'));
  EXPECT_FALSE(family.Find(U'\u3042'));
}

// Debian's own fonts, where installed (xfonts-shinonome, xfonts-base).
std::optional<std::vector<std::uint8_t>> Installed(const char* name) {
  const std::filesystem::path path = std::filesystem::path("/usr/share/fonts/X11/misc") / name;
  std::ifstream in(path, std::ios::binary);
  // If the font is not installed or cannot be opened, the result is nullopt, and the tests below
  // skip rather than fail.
  if (!in) {
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DebianFonts, ReadsShinonomeAsAFamily) {
  const auto kanji = Installed("shnmk12.pcf.gz");
  const auto latin = Installed("shnm6x12a.pcf.gz");
  const auto kana = Installed("shnm6x12r.pcf.gz");
  if (!kanji || !latin || !kana) {
    GTEST_SKIP() << "xfonts-shinonome is not installed";
  }
  std::vector<std::unique_ptr<TFileFont>> fonts;
  fonts.push_back(ReadFontFile(*kanji));
  EXPECT_EQ(fonts.back()->Charset(), fcJisX0208);
  fonts.push_back(ReadFontFile(*latin));
  EXPECT_EQ(fonts.back()->Charset(), fcIso8859_1);
  fonts.push_back(ReadFontFile(*kana));
  EXPECT_EQ(fonts.back()->Charset(), fcJisX0201);
  const TFontFiles files(std::move(fonts));
  const TFontFamily& family = files.Family();
  // The three Shinonome files combine into a family whose line is 12 dots high. Kanji advance 12
  // and Latin advance 6.
  EXPECT_EQ(family.Ascent() + family.Descent(), 12);
  for (const char32_t c : {U'A', U'\u3042', U'\uFF71', U'\u00A2', U'\uFFE0'}) {
    SCOPED_TRACE(static_cast<std::uint32_t>(c));
    const std::optional<TGlyph> glyph = family.Find(c);
    ASSERT_TRUE(glyph);
    EXPECT_GT(glyph->advance, 0);
    EXPECT_LE(glyph->height, 12);
  }
  EXPECT_EQ(family.Find(U'\u3042')->advance, 12);
  EXPECT_EQ(family.Find(U'A')->advance, 6);
}

TEST(DebianFonts, ReadsTheFixedFontOfXfontsBase) {
  const auto fixed = Installed("6x13-ISO8859-1.pcf.gz");
  if (!fixed) {
    GTEST_SKIP() << "xfonts-base is not installed";
  }
  const auto font = ReadFontFile(*fixed);
  EXPECT_EQ(font->Charset(), fcIso8859_1);
  // The fixed 6 × 13 font has a line of 11 + 2 = 13 dots.
  EXPECT_EQ(font->Ascent(), 11);
  EXPECT_EQ(font->Descent(), 2);
  ASSERT_TRUE(font->Find(U'g'));
  EXPECT_EQ(font->Find(U'g')->advance, 6);
}

}  // namespace
}  // namespace zeltra::text
