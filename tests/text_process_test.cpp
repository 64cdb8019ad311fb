// The text program run as a user runs it, alone and together with the converter.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "process_expectations.h"
#include "text_picture_support.h"

namespace zeltra::test {
namespace {

// The bytes put into an output file before a run that must fail; finding them unchanged afterwards
// shows that the run wrote nothing there.
const std::string kOldPicture = "old picture";
// A red tag around the three kanji, `{/}` back to the default colour, then " OPEN" in it; many
// tests compare their pictures with this message drawn through `text=`.
const std::string kSign = "{red}営業中{/} OPEN";

void ExpectTextReport(const TRunResult& result, const std::string& className, const std::string& message) {
  // The tables below give each message without its closing full stop. The stop is added here, and
  // the file name of `TextPath()` is passed with the message to `ExpectReport`.
  ExpectReport(result, className, message + ".", TextPath().filename().string());
}

// The pixel at column x, row y (0 at the top) as 0xRRGGBB.
std::uint32_t PixelAt(const std::string& file, std::uint32_t x, std::uint32_t y) {
  // The header fields at bytes 18 and 22 of a BMP are its width and height; the pixels start at
  // byte 54, right after the 54-byte header of a 24-bit picture.
  const std::uint32_t width = FieldAt(file, 18);
  const std::uint32_t height = FieldAt(file, 22);
  // Each row is padded to a multiple of 4 bytes. For width 17: 3 * 17 = 51, (51 + 3) / 4 * 4 = 52,
  // one padding byte. For width 256 the row is 768 bytes with no padding.
  const std::uint32_t rowBytes = (3 * width + 3) / 4 * 4;
  // Rows are stored bottom-up, so y = 0 is the last row in the file. In a 24-row picture it starts
  // at 54 + 23 * rowBytes.
  const std::size_t offset = 54 + static_cast<std::size_t>(height - 1 - y) * rowBytes + 3 * x;
  // Each pixel is stored blue, green, red, one byte apiece, so the byte at offset + 2 becomes the
  // top 8 bits.
  return FieldAt(file, offset + 2, 1) << 16U | FieldAt(file, offset + 1, 1) << 8U | FieldAt(file, offset, 1);
}

// How many pixels of the picture have that colour.
std::size_t CountOf(const std::string& file, std::uint32_t colour) {
  std::size_t count = 0;
  // The width and height are read again from the header on every pass, so the count covers the
  // whole picture whatever its size.
  for (std::uint32_t y = 0; y < FieldAt(file, 22); ++y) {
    for (std::uint32_t x = 0; x < FieldAt(file, 18); ++x) {
      count += PixelAt(file, x, y) == colour ? 1U : 0U;
    }
  }
  return count;
}

// A BDF font of two glyphs, 8 dots a line: 'A' a full 4 x 8 block with an advance of 5,
// 'B' its left column alone.
const std::string kBdf =
    "STARTFONT 2.1\n"
    "FONT -test-block-medium-r-normal--8-80-75-75-c-50-iso10646-1\n"
    "SIZE 8 75 75\n"
    "FONTBOUNDINGBOX 4 8 0 -1\n"
    "STARTPROPERTIES 2\n"
    "FONT_ASCENT 7\n"
    "FONT_DESCENT 1\n"
    "ENDPROPERTIES\n"
    "CHARS 2\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 625 0\nDWIDTH 5 0\nBBX 4 8 0 -1\nBITMAP\n"
    "F0\nF0\nF0\nF0\nF0\nF0\nF0\nF0\nENDCHAR\n"
    "STARTCHAR B\nENCODING 66\nSWIDTH 625 0\nDWIDTH 5 0\nBBX 4 8 0 -1\nBITMAP\n"
    "80\n80\n80\n80\n80\n80\n80\n80\nENDCHAR\n"
    "ENDFONT\n";

TEST(TextProcess, KanjiTextBecomesASignPicture) {
  const TTempDir dir;
  // With no `o=`, the picture goes to text.bmp in the working directory. With no `size=`, it is
  // 256 x 24, as checked below.
  const TRunResult result = RunText({"text=" + kSign}, InDir(dir));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  const std::string picture = ReadFile(dir / "text.bmp");
  ExpectSignPicture(picture, 256, 24);
  // The default colour is white and the default background is black, so red dots can only come
  // from the tagged kanji and white ones only from OPEN.
  EXPECT_GT(CountOf(picture, 0xFF0000), 50U);  // 営業中
  EXPECT_GT(CountOf(picture, 0xFFFFFF), 20U);  // OPEN
  // Every one of the 256 * 24 = 6144 pixels is red, white or black, so the drawing adds no blended
  // colours.
  EXPECT_EQ(CountOf(picture, 0xFF0000) + CountOf(picture, 0xFFFFFF) + CountOf(picture, 0), 256U * 24U);
  // Centred: the edge columns are background.
  for (std::uint32_t y = 0; y < 24; ++y) {
    EXPECT_EQ(PixelAt(picture, 0, y), 0U);
    EXPECT_EQ(PixelAt(picture, 255, y), 0U);
  }
}

TEST(TextProcess, DisplayDataAreTheConvertersOfThePicture) {
  const TTempDir dir;
  const TRunResult result =
      RunText({"text=" + kSign, "o=sign.bmp", "csv=sign.csv", "background=blue", "size=200x32"}, InDir(dir));
  ASSERT_EQ(result.status, 0) << result.err;
  ExpectSignPicture(ReadFile(dir / "sign.bmp"), 200, 32);
  // The converter reads the written picture. Its CSV must equal, byte for byte, the one the text
  // program wrote alongside that picture.
  const TRunResult converted = RunTool({"i=sign.bmp", "o=converted.csv"}, InDir(dir));
  ASSERT_EQ(converted.status, 0) << converted.err;
  const std::string csv = ReadFile(dir / "sign.csv");
  // 200 lines of 61 bytes (48 value characters, 11 commas, CR LF), 12200 bytes in all.
  EXPECT_EQ(csv.size(), 200U * (4 * 12 + 11 + 2));  // 12 values a line, 11 commas, CR LF
  EXPECT_EQ(csv, ReadFile(dir / "converted.csv"));
}

TEST(TextProcess, AFileNamesTheTextAndThePicture) {
  const TTempDir dir;
  // The file has a UTF-8 byte order mark and a CR LF ending. Neither may change the picture, and
  // with no `o=` the picture is named note.bmp after the text file.
  WriteFile(dir / "note.txt", "\xEF\xBB\xBF" + kSign + "\r\n");
  const TRunResult result = RunText({"file=note.txt"}, InDir(dir));
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_EQ(RunText({"text=" + kSign, "o=same.bmp"}, InDir(dir)).status, 0);
  EXPECT_EQ(ReadFile(dir / "note.bmp"), ReadFile(dir / "same.bmp"));
}

TEST(TextProcess, ALineBreakOnTheCommandLine) {
  const TTempDir dir;
  // The C++ string holds a backslash and an n. The program must turn that pair into the same line
  // break as the file's "\n"; the file's trailing line break adds no empty line.
  ASSERT_EQ(RunText({"text=AB\\nCD", "o=escaped.bmp"}, InDir(dir)).status, 0);
  WriteFile(dir / "two.txt", "AB\nCD\n");
  ASSERT_EQ(RunText({"file=two.txt", "o=file.bmp"}, InDir(dir)).status, 0);
  EXPECT_EQ(ReadFile(dir / "escaped.bmp"), ReadFile(dir / "file.bmp"));
}

// `text` (no surrogates) as UTF-16 bytes, little- or big-endian.
std::string Utf16Bytes(std::u16string_view text, bool bigEndian) {
  // Each code unit becomes two bytes. For 'O' (0x004F) that is 4F 00 little-endian and 00 4F
  // big-endian.
  std::string bytes;
  for (const char16_t unit : text) {
    const auto high = static_cast<char>(unit >> 8U);
    const auto low = static_cast<char>(unit & 0xFFU);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// kSign as Windows programs save it: each file draws what text= draws.
TEST(TextProcess, TextFilesAsWindowsWritesThem) {
  // The same message as kSign, ending in CR LF as the files below do.
  const std::u16string sign = u"{red}営業中{/} OPEN\r\n";
  struct TFile {
    std::string bytes;
    // When empty, no `encoding=` parameter is passed, so the program must detect the encoding
    // itself.
    std::string encoding;  // "": not given
  };
  // Each entry is drawn from the same message. The cp932 bytes are tried both detected and named.
  // UTF-16 LE comes with its mark and detected, UTF-16 BE with its mark under `auto`, and UTF-16
  // LE without a mark under a named encoding. UTF-8 with a mark is named in upper case.
  const std::vector<TFile> files{
      {"{red}\x89\x63\x8B\xC6\x92\x86{/} OPEN\r\n", ""},  // Notepad's "ANSI" on Japanese Windows
      {"{red}\x89\x63\x8B\xC6\x92\x86{/} OPEN\r\n", "encoding=cp932"},
      {"\xFF\xFE" + Utf16Bytes(sign, false), ""},  // Notepad's "Unicode"
      {"\xFE\xFF" + Utf16Bytes(sign, true), "encoding=auto"},
      {Utf16Bytes(sign, false), "encoding=utf-16"},
      {"\xEF\xBB\xBF" + kSign + "\r\n", "encoding=UTF-8"},
  };
  const TTempDir dir;
  // The reference picture: the message given on the command line, where no encoding question
  // arises.
  ASSERT_EQ(RunText({"text=" + kSign, "o=same.bmp"}, InDir(dir)).status, 0);
  for (const TFile& file : files) {
    // The encoding and the byte count together tell the entries apart; the two cp932 entries
    // differ in their encoding field.
    SCOPED_TRACE(file.encoding + " " + std::to_string(file.bytes.size()));
    // note.txt and the note.bmp drawn from it are overwritten on each pass.
    WriteFile(dir / "note.txt", file.bytes);
    std::vector<std::string> parameters{"file=note.txt"};
    if (!file.encoding.empty()) {
      parameters.push_back(file.encoding);
    }
    const TRunResult result = RunText(parameters, InDir(dir));
    ASSERT_EQ(result.status, 0) << result.err;
    // A correctly decoded file gives no warning either.
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadFile(dir / "note.bmp"), ReadFile(dir / "same.bmp"));
  }
}

// The encoding's errors, as the reports show them; nothing written.
TEST(TextProcess, ATextFileInNoEncodingIsReportedWhereItFails) {
  struct TBadFile {
    std::string bytes;
    std::string encoding;
    std::string className;
    std::string message;
  };
  // With `auto`, UTF-8 is tried first and then cp932, and the report gives the failing byte offset
  // (from 0) under each. The BOM-marked UTF-16 entry is 5 bytes long, so its last byte at offset 4
  // is half a code unit. "sjis" is not one of the four accepted names, so it is a parameter error,
  // not a text error.
  const std::vector<TBadFile> files{
      {"OPEN \x82\xA0\x81", "encoding=auto", "ETextError",
       "テキストのバイト位置 5 (先頭が 0) が UTF-8 として正しくありません。cp932 としてもバイト位置 7 "
       "が正しくありません"},
      {"\x89\x63", "encoding=utf-8", "ETextError", "テキストのバイト位置 0 (先頭が 0) が UTF-8 として正しくありません"},
      {std::string("\xFF\xFEO\0P", 5), "encoding=auto", "ETextError",
       "テキストのバイト位置 4 (先頭が 0) が UTF-16 LE として正しくありません"},
      {"\x89\x63\x85\x40", "encoding=cp932", "ETextError",
       "テキストのバイト位置 2 (先頭が 0) が cp932 として正しくありません"},
      {"OPEN", "encoding=sjis", "EParameterError",
       "パラメータ \"encoding=sjis\" の値が正しくありません。encoding は auto, utf-8, utf-16, cp932 のどれかです"},
  };
  for (const TBadFile& file : files) {
    SCOPED_TRACE(file.message);
    // A fresh directory for each case, so a file left by one case cannot pass another.
    const TTempDir dir;
    WriteFile(dir / "note.txt", file.bytes);
    // note.bmp is the name this run would write to, so its old contents must survive the failure.
    WriteFile(dir / "note.bmp", kOldPicture);
    ExpectTextReport(RunText({"file=note.txt", file.encoding}, InDir(dir)), file.className, file.message);
    EXPECT_EQ(ReadFile(dir / "note.bmp"), kOldPicture);
  }
}

// The message is read as UTF-8 whatever the locale: in the "C" locale of scripts the
// command line's bytes arrive whole, and a byte that is not UTF-8 is named where it stood.
TEST(TextProcess, TheMessageIsUtf8InAnyLocale) {
  if (UnderLauncher()) {
    GTEST_SKIP() << "a Windows command line is UTF-16, not bytes";
  }
  const TTempDir dir;
  ASSERT_EQ(RunText({"text=" + kSign, "o=utf8.bmp"}, InDir(dir)).status, 0);
  TRunOptions plain = InDir(dir);
  // The same bytes under the "C" locale must draw the same picture as under the inherited locale.
  plain.env["LC_ALL"] = "C";
  ASSERT_EQ(RunText({"text=" + kSign, "o=c.bmp"}, plain).status, 0);
  EXPECT_EQ(ReadFile(dir / "c.bmp"), ReadFile(dir / "utf8.bmp"));

  WriteFile(dir / "old.bmp", kOldPicture);
  // 0xFF can never occur in UTF-8, so the report points at byte 2, after "ab", rather than failing
  // the whole argument.
  ExpectTextReport(RunText({"text=ab\xFF\x63", "o=old.bmp"}, InDir(dir)), "ETextError",
                   "テキストのバイト位置 2 (先頭が 0) が UTF-8 として正しくありません");
  // E5 begins a three-byte sequence, but only two bytes follow it, so the error is placed at the
  // sequence's start, offset 0.
  ExpectTextReport(RunText({"text=\xE5\x96", "o=old.bmp"}, InDir(dir)), "ETextError",
                   "テキストのバイト位置 0 (先頭が 0) が UTF-8 として正しくありません");
  EXPECT_EQ(ReadFile(dir / "old.bmp"), kOldPicture);
}

// One failing run: its parameters, the expected exception class name, and its message without the
// closing full stop.
struct TBadRun {
  std::vector<std::string> parameters;
  std::string className;
  std::string message;
};

TEST(TextProcess, BadParametersAreReportedAndLeaveTheOldFiles) {
  // Each case is refused before anything is written: an unknown name ("color" for "colour"), no
  // text source or two of them, `encoding` without `file`, missing font or `fallback` files,
  // `fallback` beside the default `font=auto`, empty or "auto" entries in the `fallback` list, and
  // colours whose channels are not 00 or FF. Also refused are values out of range, a height that
  // is not a multiple of 8, a bad colour tag, and a character the default font lacks.
  const std::vector<TBadRun> runs{
      {{"text=a", "color=red"},
       "EParameterError",
       "パラメータ \"color=red\" は使えません。使えるのは text, file, o, csv, size, font, face, dots, fallback, "
       "colour, background, outline, align, valign, spacing, leading, scale, wrap, missing, encoding です"},
      {{"size=64x8"},
       "EParameterError",
       "パラメータ text も file もありません。text=テキスト か file=テキストファイル を指定してください"},
      {{"text=a", "file=a.txt"},
       "EParameterError",
       "パラメータ text と file は一緒に使えません。どちらか 1 つを指定してください"},
      {{"text=a", "encoding=cp932"},
       "EParameterError",
       "パラメータ encoding は file= のテキストファイルのものです。text= のテキストには使えません"},
      {{"file=none.txt"}, "EParameterError", "パラメータ file のファイル \"none.txt\" がありません"},
      {{"text=a", "font=none.bdf"}, "EParameterError", "パラメータ font のファイル \"none.bdf\" がありません"},
      {{"text=a", "font=8", "fallback=12,none.bdf"},
       "EParameterError",
       "パラメータ fallback のファイル \"none.bdf\" がありません"},
      {{"text=a", "fallback=12"},
       "EParameterError",
       "パラメータ fallback は font=auto と一緒に使えません。font= に大きさかフォントファイルを指定してください"},
      {{"text=a", "font=8", "fallback=12,,16"},
       "EParameterError",
       "パラメータ \"fallback=12,,16\" の値が正しくありません。fallback はフォントファイルか内蔵フォントの大きさ (8, "
       "12, 16, 20, 24) をコンマで区切って並べたものです"},
      {{"text=a", "font=8", "fallback=auto"},
       "EParameterError",
       "パラメータ \"fallback=auto\" の値が正しくありません。fallback はフォントファイルか内蔵フォントの大きさ (8, "
       "12, 16, 20, 24) をコンマで区切って並べたものです"},
      {{"text=a", "outline=grey"},
       "EParameterError",
       "パラメータ \"outline=grey\" の値が正しくありません。outline は none, black, red, green, yellow, blue, "
       "magenta, cyan, white か RRGGBB (各 2 桁は 00 か FF) です"},
      {{"text=a", "scale=0"},
       "EParameterError",
       "パラメータ \"scale=0\" の値が正しくありません。scale は 1 から 4 までの整数です"},
      {{"text=a", "size=256x20"},
       "EParameterError",
       "パラメータ \"size=256x20\" の値が正しくありません。size は 幅x高さ で、幅は 0 (いちばん長い行の幅) "
       "以上、高さは 8 "
       "の倍数です"},
      {{"text=a", "size=x24"},
       "EParameterError",
       "パラメータ \"size=x24\" の値が正しくありません。size は 幅x高さ で、幅は 0 (いちばん長い行の幅) 以上、高さは 8 "
       "の倍数です"},
      {{"text=a", "colour=pink"},
       "EParameterError",
       "パラメータ \"colour=pink\" の値が正しくありません。colour は black, red, green, yellow, blue, magenta, cyan, "
       "white か RRGGBB (各 2 桁は 00 か FF) です"},
      {{"text=a", "background=808080"},
       "EParameterError",
       "パラメータ \"background=808080\" の値が正しくありません。background は black, red, green, yellow, blue, "
       "magenta, cyan, white か RRGGBB (各 2 桁は 00 か FF) です"},
      {{"text=a", "align=middle"},
       "EParameterError",
       "パラメータ \"align=middle\" の値が正しくありません。align は left, centre, right のどれかです"},
      {{"text=a", "valign=centre"},
       "EParameterError",
       "パラメータ \"valign=centre\" の値が正しくありません。valign は top, middle, bottom のどれかです"},
      {{"text=a", "spacing=241"},
       "EParameterError",
       "パラメータ \"spacing=241\" の値が正しくありません。spacing は 0 から 240 までの整数です"},
      {{"text=a", "leading=-1"},
       "EParameterError",
       "パラメータ \"leading=-1\" の値が正しくありません。leading は 0 から 240 までの整数です"},
      {{"text=a", "wrap=maybe"},
       "EParameterError",
       "パラメータ \"wrap=maybe\" の値が正しくありません。wrap は no か yes です"},
      {{"text=a", "missing=skip"},
       "EParameterError",
       "パラメータ \"missing=skip\" の値が正しくありません。missing は error か box です"},
      {{"text={pink}a"},
       "ETextError",
       "テキストの \"{pink}\" は色ではありません。色は black, red, green, yellow, blue, magenta, cyan, white か RRGGBB "
       "(各 2 桁は 00 か FF) で、{/} は元の色、{{ は { そのものです"},
      {{"text=a\xE2\x98\x83"}, "ETextError", "フォントにない文字があります: U+2603 \xE2\x98\x83"},
  };
  for (const TBadRun& run : runs) {
    // Taken before o= and csv= are appended, so the trace names the case's own last parameter.
    SCOPED_TRACE(run.parameters.back());
    const TTempDir dir;
    WriteFile(dir / "old.bmp", kOldPicture);
    WriteFile(dir / "old.csv", kOldPicture);
    std::vector<std::string> parameters = run.parameters;
    // Both outputs point at files holding old contents, so a refused run is checked for writing
    // neither of them.
    parameters.emplace_back("o=old.bmp");
    parameters.emplace_back("csv=old.csv");
    ExpectTextReport(RunText(parameters, InDir(dir)), run.className, run.message);
    EXPECT_EQ(ReadFile(dir / "old.bmp"), kOldPicture);
    EXPECT_EQ(ReadFile(dir / "old.csv"), kOldPicture);
  }
}

TEST(TextProcess, MissingCharactersAsBoxesAreAWarning) {
  const TTempDir dir;
  // The same character that fails the table above, now with `missing=box`.
  const TRunResult result = RunText({"text=a\xE2\x98\x83", "missing=box"}, InDir(dir));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  // The warning goes to standard error with a CR LF ending; standard output stays empty.
  EXPECT_EQ(result.err, "フォントにない文字を四角で表示しました: U+2603 \xE2\x98\x83\r\n");
  ExpectSignPicture(ReadFile(dir / "text.bmp"), 256, 24);
}

TEST(TextProcess, TheUsersOwnBdfFont) {
  const TTempDir dir;
  WriteFile(dir / "block.bdf", kBdf);
  // With the width given as 0, the picture is exactly as wide as the line: 5 + 1 + 5 + 1 + 5 = 17.
  const TRunResult result = RunText({"text=AB{green}A", "font=block.bdf", "size=0x8", "spacing=1"}, InDir(dir));
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string picture = ReadFile(dir / "text.bmp");
  // Three advances of 5 and two gaps of 1.
  ExpectSignPicture(picture, 17, 8);
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 17; ++x) {
      std::uint32_t expected = 0;
      // A's block fills columns 0 to 3. B starts at 5 + 1 = 6 and draws only that column. The
      // green A starts at 2 * 6 = 12 and fills 12 to 15. Columns 4, 5, 7 to 11 and 16 stay
      // background.
      if (x < 4 || x == 6) {
        expected = 0xFFFFFF;
      } else if (x >= 12 && x < 16) {
        expected = 0x00FF00;
      }
      EXPECT_EQ(PixelAt(picture, x, y), expected) << x << ", " << y;
    }
  }
}

// The picture's columns x0 to x1 - 1 of rows y0 to y1 - 1 all of one colour.
void ExpectArea(const std::string& picture, std::uint32_t x0, std::uint32_t x1, std::uint32_t y0, std::uint32_t y1,
                std::uint32_t colour) {
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = x0; x < x1; ++x) {
      // Each pixel is checked on its own, so a failure names the first column and row that differ.
      EXPECT_EQ(PixelAt(picture, x, y), colour) << x << ", " << y;
    }
  }
}

// The display data written with the picture are the converter's of it.
void ExpectConvertersDisplayData(const TTempDir& dir, const std::string& picture, const std::string& csv) {
  // `ASSERT_EQ` in a void helper only returns from the helper; a failed conversion then skips the
  // comparison.
  ASSERT_EQ(RunTool({"i=" + picture, "o=converted.csv"}, InDir(dir)).status, 0);
  EXPECT_EQ(ReadFile(dir / csv), ReadFile(dir / "converted.csv"));
}

TEST(TextProcess, AChainOfAUsersFontAndABuiltinSize) {
  const TTempDir dir;
  WriteFile(dir / "block.bdf", kBdf);
  // The user's font comes first and built-in 12 second, in a 24-row picture with the text at the
  // top, so rows can be counted from 0.
  const std::vector<std::string> chain{"font=block.bdf", "fallback=12", "size=0x24", "valign=top"};
  const auto run = [&](const std::string& text, const std::string& name) {
    std::vector<std::string> parameters = chain;
    // `text=`, `o=` and `csv=` follow the chain, so each call differs only in message and file
    // names.
    parameters.insert(parameters.end(), {"text=" + text, "o=" + name + ".bmp", "csv=" + name + ".csv"});
    return RunText(parameters, InDir(dir));
  };
  // 漢 is not the file's: Shinonome 12 draws it. The line is 12's ascent (10) and descent
  // (2): the file's A (BBX 4 x 8, one dot below the baseline) in rows 3 to 10.
  const TRunResult both = run("A漢", "both");
  ASSERT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(both.err, "");
  const std::string picture = ReadFile(dir / "both.bmp");
  // A's advance of 5 plus 12 columns for the kanji.
  ExpectSignPicture(picture, 5 + 12, 24);
  // A's top is 7 above its baseline (8 rows, 1 below). With the line's ascent at 10, A begins at
  // row 10 - 7 = 3.
  ExpectArea(picture, 0, 4, 0, 3, 0x000000);
  ExpectArea(picture, 0, 4, 3, 11, 0xFFFFFF);
  ExpectArea(picture, 0, 4, 11, 24, 0x000000);
  std::size_t kanji = 0;
  for (std::uint32_t y = 0; y < 24; ++y) {
    // Only the columns after A's advance are counted, so the dots are the kanji's.
    for (std::uint32_t x = 5; x < 17; ++x) {
      kanji += PixelAt(picture, x, y) == 0xFFFFFF ? 1U : 0U;
    }
  }
  EXPECT_GT(kanji, 20U);
  ExpectConvertersDisplayData(dir, "both.bmp", "both.csv");
  // A message of the file's characters alone sits on the same baseline.
  ASSERT_EQ(run("A", "alone").status, 0);
  const std::string alone = ReadFile(dir / "alone.bmp");
  ExpectSignPicture(alone, 5, 24);
  ExpectArea(alone, 0, 4, 0, 3, 0x000000);
  ExpectArea(alone, 0, 4, 3, 11, 0xFFFFFF);
  // Without the chain, 漢 is missing.
  const TRunResult lone = RunText({"text=A漢", "font=block.bdf"}, InDir(dir));
  // Exit status 1 means the run failed, and its report names the missing character's code point.
  EXPECT_EQ(lone.status, 1);
  EXPECT_NE(lone.err.find("フォントにない文字があります: U+6F22 漢"), std::string::npos) << lone.err;
}

TEST(TextProcess, BiggerDotsAndAnOutline) {
  const TTempDir dir;
  WriteFile(dir / "block.bdf", kBdf);
  // A at 2: an 8 x 16 block, its advance 10, the spacing 1 all the same.
  ASSERT_EQ(RunText({"text=AA", "font=block.bdf", "scale=2", "spacing=1", "size=0x16", "o=big.bmp", "csv=big.csv"},
                    InDir(dir))
                .status,
            0);
  const std::string big = ReadFile(dir / "big.bmp");
  ExpectSignPicture(big, 21, 16);
  ExpectArea(big, 0, 8, 0, 16, 0xFFFFFF);
  ExpectArea(big, 8, 11, 0, 16, 0x000000);
  ExpectArea(big, 11, 19, 0, 16, 0xFFFFFF);
  ExpectArea(big, 19, 21, 0, 16, 0x000000);
  ExpectConvertersDisplayData(dir, "big.bmp", "big.csv");
  // A red A and a white B, 8 rows from row 4, across the groups of eight rows; the
  // outline around them, cut at the left edge, blue between them.
  ASSERT_EQ(
      RunText({"text={red}A{/}B", "font=block.bdf", "outline=blue", "size=0x16", "o=outlined.bmp", "csv=outlined.csv"},
              InDir(dir))
          .status,
      0);
  const std::string outlined = ReadFile(dir / "outlined.bmp");
  ExpectSignPicture(outlined, 10, 16);
  // The outline is the row above the glyphs over columns 0 to 6; there is no column left of 0 for
  // it on that side.
  ExpectArea(outlined, 0, 7, 3, 4, 0x0000FF);
  ExpectArea(outlined, 0, 4, 4, 12, 0xFF0000);
  // Column 4 is outline on the right of the red block. Column 5 is B's one column, and column 6
  // outlines it on the right.
  ExpectArea(outlined, 4, 5, 4, 12, 0x0000FF);
  ExpectArea(outlined, 5, 6, 4, 12, 0xFFFFFF);
  ExpectArea(outlined, 6, 7, 4, 12, 0x0000FF);
  ExpectArea(outlined, 7, 10, 0, 16, 0x000000);
  ExpectArea(outlined, 0, 7, 12, 13, 0x0000FF);
  ExpectArea(outlined, 0, 7, 13, 16, 0x000000);
  ExpectConvertersDisplayData(dir, "outlined.bmp", "outlined.csv");
  // font=auto at 2: the 12-dot font, 24 rows.
  ASSERT_EQ(RunText({"text=営業中", "scale=2", "o=auto.bmp"}, InDir(dir)).status, 0);
  ASSERT_EQ(RunText({"text=営業中", "scale=2", "font=12", "o=twelve.bmp"}, InDir(dir)).status, 0);
  EXPECT_EQ(ReadFile(dir / "auto.bmp"), ReadFile(dir / "twelve.bmp"));
  // All three at once, a scrolling message's picture.
  ASSERT_EQ(RunText({"text={green}営業中{/} AB", "font=block.bdf", "fallback=8", "scale=3", "outline=red", "size=0x24",
                     "o=all.bmp", "csv=all.csv"},
                    InDir(dir))
                .status,
            0);
  ExpectConvertersDisplayData(dir, "all.bmp", "all.csv");
}

// The grid fixture's A and g (scripts/make-test-fonts.py) as a BDF font: drawn through
// FreeType at 8 dots, the TrueType font must give the same bytes.
const std::string kGridBdf =
    "STARTFONT 2.1\nFONT -test-grid-medium-r-normal--8-80-75-75-p-60-iso10646-1\nSIZE 8 75 75\n"
    "FONTBOUNDINGBOX 5 8 0 -2\nSTARTPROPERTIES 2\nFONT_ASCENT 6\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS 2\n"
    "STARTCHAR A\nENCODING 65\nDWIDTH 6 0\nBBX 5 6 0 0\nBITMAP\n70\n88\n88\nF8\n88\n88\nENDCHAR\n"
    "STARTCHAR g\nENCODING 103\nDWIDTH 5 0\nBBX 4 6 0 -2\nBITMAP\n70\n90\n90\n70\n10\nE0\nENDCHAR\n"
    "ENDFONT\n";

std::string FontFixture(const std::string& name) {
  // Fixtures are read from the source tree, not from the build directory.
  return ReadFile(std::filesystem::path(ZELTRA_SOURCE_DIR) / "tests" / "data" / "fonts" / name);
}

TEST(TextProcess, ATrueTypeFontDrawsTheBytesOfTheSameGlyphsInBdf) {
  const TTempDir dir;
  WriteFile(dir / "grid.bdf", kGridBdf);
  for (const char* name : {"grid.ttf", "grid.otf", "grid.woff2", "pair.ttc"}) {
    WriteFile(dir / name, FontFixture(name));
  }
  // Two lines at the bottom of 24 rows. The first is A, g, A: 6 + 1 + 5 + 1 + 6 = 19, the
  // picture's width. The second line, g and A, is 12 wide.
  const std::vector<std::string> message{"text=Ag{green}A{/}\\ngA", "size=0x24", "valign=bottom", "spacing=1"};
  std::vector<std::string> bdf = message;
  bdf.insert(bdf.end(), {"font=grid.bdf", "o=bdf.bmp", "csv=bdf.csv"});
  ASSERT_EQ(RunText(bdf, InDir(dir)).status, 0);
  const std::string picture = ReadFile(dir / "bdf.bmp");
  ExpectSignPicture(picture, 19, 24);
  EXPECT_EQ(CountOf(picture, 0x00FF00), 16U);  // the green A's dots
  for (const char* name : {"grid.ttf", "grid.otf", "grid.woff2", "pair.ttc"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> trueType = message;
    // `dots=8` asks for the size at which the outlines should match the BDF bitmaps; `face=0` is
    // given even for single-face files.
    trueType.insert(trueType.end(), {std::string("font=") + name, "dots=8", "face=0", "o=tt.bmp", "csv=tt.csv"});
    const TRunResult result = RunText(trueType, InDir(dir));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The whole file must match, not just a sample of pixels.
    EXPECT_EQ(ReadFile(dir / "tt.bmp"), picture);
    EXPECT_EQ(ReadFile(dir / "tt.csv"), ReadFile(dir / "bdf.csv"));
  }
}

TEST(TextProcess, TrueTypeFacesAndSizesThatAreNotThereAreReportedAndLeaveTheOldFiles) {
  // The first five cases fail when the font is opened, with `EFontError`. The last two are refused
  // as parameter values, before any font is read.
  const std::vector<TBadRun> runs{
      {{"text=A", "font=grid.ttf"},
       "EFontError",
       "アウトラインだけの TrueType, OpenType フォントです。dots= で大きさ (1 em のドット数) を指定してください"},
      {{"text=A", "font=pair.ttc", "dots=8", "face=2"},
       "EFontError",
       "face=2 はありません。このフォントファイルのフェイスは 2 個 (face=0 から) です"},
      {{"text=A", "font=strikes.ttf", "dots=16"},
       "EFontError",
       "このビットマップフォントに dots=16 の大きさはありません。あるのは dots=8, 12 です"},
      {{"text=A", "font=grid.bdf", "dots=8"},
       "EFontError",
       "BDF, PCF のフォントには face も dots も指定できません。どちらも TrueType, OpenType のフォントのためのものです"},
      {{"text=A", "font=noise.bin"},
       "EFontError",
       "フォントファイルではありません。読めるのは BDF, PCF (gzip 圧縮も), TrueType, OpenType (コレクション, WOFF, "
       "WOFF2 も) のフォントです"},
      {{"text=A", "font=grid.ttf", "dots=0"},
       "EParameterError",
       "パラメータ \"dots=0\" の値が正しくありません。dots は 1 から 240 までの整数です"},
      {{"text=A", "font=pair.ttc", "face=1000"},
       "EParameterError",
       "パラメータ \"face=1000\" の値が正しくありません。face は 0 から 999 までの整数です"},
  };
  for (const TBadRun& run : runs) {
    SCOPED_TRACE(run.parameters.back());
    const TTempDir dir;
    // Every fixture is copied into each fresh directory, so each case finds the file it names.
    for (const char* name : {"grid.ttf", "pair.ttc", "strikes.ttf"}) {
      WriteFile(dir / name, FontFixture(name));
    }
    WriteFile(dir / "grid.bdf", kGridBdf);
    // Bytes that begin no font format, so the font reader must refuse them.
    WriteFile(dir / "noise.bin", std::string("\x13\x37 no font at all \xFF\xFE"));
    WriteFile(dir / "old.bmp", kOldPicture);
    std::vector<std::string> parameters = run.parameters;
    parameters.emplace_back("o=old.bmp");
    // Only `o=` is added here, so only the picture is checked for being left untouched.
    ExpectTextReport(RunText(parameters, InDir(dir)), run.className, run.message);
    EXPECT_EQ(ReadFile(dir / "old.bmp"), kOldPicture);
  }
}

TEST(TextProcess, AWidthOfZeroIsTheWidestLine) {
  const TTempDir dir;
  // Width 0 must pick a width between 5 and 255, not the default 256.
  ASSERT_EQ(RunText({"text=OPEN", "size=0x24"}, InDir(dir)).status, 0);
  const std::string picture = ReadFile(dir / "text.bmp");
  const std::uint32_t width = FieldAt(picture, 18);
  EXPECT_GT(width, 4U);
  EXPECT_LT(width, 256U);
  ExpectSignPicture(picture, width, 24);
  // Exactly the line's width: the same picture at that width, and one column less is too narrow.
  const std::string exact = "size=" + std::to_string(width) + "x24";
  ASSERT_EQ(RunText({"text=OPEN", exact, "o=exact.bmp"}, InDir(dir)).status, 0);
  // Giving the computed width explicitly must not change a single byte.
  EXPECT_EQ(ReadFile(dir / "exact.bmp"), picture);
  const std::string narrow = "size=" + std::to_string(width - 1) + "x24";
  const TRunResult tooNarrow = RunText({"text=OPEN", narrow, "font=24", "o=narrow.bmp"}, InDir(dir));
  // One column fewer does not clip or shrink the text; the run fails with a text error.
  EXPECT_EQ(tooNarrow.status, 1);
  EXPECT_NE(tooNarrow.err.find("ETextError"), std::string::npos) << tooNarrow.err;
}

// A picture in the message ({img=PATH}): 2 x 4 red dots in kBdf's lines of 8, at rows 2
// to 5 ((8 - 4) / 2 = 2), before 'A' (columns 2 to 5).
const std::vector<std::uint8_t> kIcon = SolidBmp(2, 4, 0xFF0000);

void ExpectIconThenA(const std::string& picture) {
  // The icon's 2 columns plus A's advance of 5, with no gap between them.
  ExpectSignPicture(picture, 7, 8);
  for (std::uint32_t y = 0; y < 8; ++y) {
    const bool icon = y >= 2 && y < 6;
    EXPECT_EQ(PixelAt(picture, 0, y), icon ? 0xFF0000U : 0U) << y;
    EXPECT_EQ(PixelAt(picture, 1, y), icon ? 0xFF0000U : 0U) << y;
    EXPECT_EQ(PixelAt(picture, 2, y), 0xFFFFFFU) << y;
  }
}

TEST(TextProcess, APictureIsFoundBesideTheTextFileOrFromTheCurrentDirectory) {
  const TTempDir dir;
  std::filesystem::create_directory(dir / "sub");
  WriteFile(dir / "block.bdf", kBdf);
  WriteFile(dir / "sub" / "icon.bmp", kIcon);
  WriteFile(dir / "sub" / "note.txt", "{img=icon.bmp}A");
  // The text file says icon.bmp, which exists only in sub/, so the path must be taken from the
  // text file's directory.
  const TRunResult fromFile = RunText({"file=sub/note.txt", "font=block.bdf", "size=0x8", "o=file.bmp"}, InDir(dir));
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  ExpectIconThenA(ReadFile(dir / "file.bmp"));
  const TRunResult fromText =
      RunText({"text={img=sub/icon.bmp}A", "font=block.bdf", "size=0x8", "o=text.bmp"}, InDir(dir));
  ASSERT_EQ(fromText.status, 0) << fromText.err;
  EXPECT_EQ(ReadFile(dir / "text.bmp"), ReadFile(dir / "file.bmp"));
  // An absolute path is taken as it is.
  const std::string absolute = (dir / "sub" / "icon.bmp").string();
  // An absolute path in a file in the top directory must ignore that directory.
  WriteFile(dir / "absolute.txt", "{img=" + absolute + "}A");
  ASSERT_EQ(RunText({"file=absolute.txt", "font=block.bdf", "size=0x8", "o=absolute.bmp"}, InDir(dir)).status, 0);
  EXPECT_EQ(ReadFile(dir / "absolute.bmp"), ReadFile(dir / "file.bmp"));
}

TEST(TextProcess, AMissingOrBadPictureIsNamedAndNothingIsWritten) {
  const TTempDir dir;
  std::filesystem::create_directory(dir / "sub");
  WriteFile(dir / "block.bdf", kBdf);
  WriteFile(dir / "old.bmp", kOldPicture);
  WriteFile(dir / "cut.bmp", "BM not a picture");
  WriteFile(dir / "bad.bmp", std::string(64, 'x'));
  // 9 rows cannot fit in kBdf's 8-row line.
  WriteFile(dir / "tall.bmp", SolidBmp(1, 9, 0xFF0000));
  WriteFile(dir / "sub" / "note.txt", "A{img=none.bmp}");
  const std::vector<std::string> common{"font=block.bdf", "size=0x8", "o=old.bmp"};
  const auto run = [&](std::vector<std::string> parameters) {
    parameters.insert(parameters.end(), common.begin(), common.end());
    return RunText(parameters, InDir(dir));
  };
  ExpectTextReport(run({"text=A{img=none.bmp}"}), "ETextError",
                   "テキストの \"{img=none.bmp}\" のファイル \"none.bmp\" がありません");
  ExpectTextReport(run({"file=sub/note.txt"}), "ETextError",
                   "テキストの \"{img=none.bmp}\" のファイル \"sub/none.bmp\" がありません");
  ExpectTextReport(
      run({"text=A{img=cut.bmp}"}), "ETextError",
      "テキストの \"{img=cut.bmp}\" の画像ファイル \"cut.bmp\" を使えません。ストリームからの読み取りエラー");
  ExpectTextReport(
      run({"text=A{img=bad.bmp}"}), "ETextError",
      "テキストの \"{img=bad.bmp}\" の画像ファイル \"bad.bmp\" を使えません。ビットマップイメージが不正です");
  ExpectTextReport(run({"text=A{img=tall.bmp}"}), "ETextError",
                   "テキストの \"{img=tall.bmp}\" の画像は高さ 9 ドットで、行の高さ 8 ドットに収まりません。"
                   "大きいフォントか低い画像を指定してください");
  // None of the five failures replaced the old picture.
  EXPECT_EQ(ReadFile(dir / "old.bmp"), kOldPicture);
}

// The picture is a named pipe, which gives its bytes once: a second read would wait for
// a writer, who comes (and counts it) only once the run should long have ended.
TEST(TextProcess, ThePictureIsReadOnceHoweverOftenItStands) {
  if (UnderLauncher()) {
    GTEST_SKIP() << "named pipes are POSIX's";
  }
  const TTempDir dir;
  WriteFile(dir / "block.bdf", kBdf);
  const std::filesystem::path pipe = dir / "icon.bmp";
  // A FIFO in place of the icon: the program's open blocks until the writer thread opens it too.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // `done` is set by the main thread once the run returns, to end the writer's loop.
  std::atomic<bool> done = false;
  std::atomic<int> opens = 0;
  std::thread writer([&] {
    // This open blocks until the program opens the pipe for reading.
    const int fd = ::open(pipe.c_str(), O_WRONLY);  // waits for the program's open
    if (fd < 0) return;
    ++opens;
    (void)!::write(fd, kIcon.data(), kIcon.size());
    ::close(fd);
    // Up to 5 seconds after the one write, the thread only waits; a second read of the pipe would
    // stall for that long.
    const auto late = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (std::chrono::steady_clock::now() < late) continue;
      // A reader still there: one that opened the pipe again, let go with nothing.
      const int again = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (again >= 0) {
        ++opens;
        ::close(again);
      }
    }
  });
  const TRunResult result =
      RunText({"text={img=icon.bmp}A{img=icon.bmp}", "font=block.bdf", "size=0x8", "o=twice.bmp"}, InDir(dir));
  done = true;
  // Joined before any `ASSERT` can return, since a joinable `std::thread` that is destroyed ends
  // the process.
  writer.join();
  ASSERT_EQ(result.status, 0) << result.err;
  // Two `{img}` tags of the same path, yet only one open, so the program reused the bytes it read.
  EXPECT_EQ(opens, 1);
  const std::string picture = ReadFile(dir / "twice.bmp");
  // 2 + 5 + 2 columns: icon, A, icon.
  ExpectSignPicture(picture, 9, 8);
  EXPECT_EQ(PixelAt(picture, 7, 3), 0xFF0000U);  // the second one, after 'A'
}

}  // namespace
}  // namespace zeltra::test
