// A text file's bytes in each encoding= (UTF-8, UTF-16, cp932 and the automatic choice),
// with their errors and their limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "text/text_file_decoding.h"
#include "text/utf8_text.h"
#include "text_test_fonts.h"
#include "text_test_support.h"

namespace zeltra::text::test {
namespace {

using namespace std::string_view_literals;

// The decoded text (UTF-8) with its line breaks shown as '|'.
std::string Decoded(std::string_view bytes, TTextEncoding encoding) {
  std::u32string text = DecodeTextFile(bytes, encoding);
  for (char32_t& c : text) {
    if (c == kLineBreak) c = U'|';
  }
  return U8(text);
}

struct TCase {
  std::string_view bytes;
  TTextEncoding encoding;
  const char* text;  // the decoded text, or the error's message
};

TEST(TextFileEncoding, EachEncodingAndTheAutomaticChoice) {
  const TCase cases[] = {
      // auto: a byte-order mark's word.
      {"\xEF\xBB\xBF\xE5\x96\xB6\xE6\xA5\xAD", teAuto, "営業"},
      {"\xFF\xFE\xB6\x55\x41\x00"sv, teAuto, "営A"},
      {"\xFE\xFF\x55\xB6\x00\x41"sv, teAuto, "営A"},
      // Without one: UTF-8 where all of it is, though every byte is valid cp932 too
      // (cp932 would read 蝟ｶ讌ｭ荳ｭ).
      {"\xE5\x96\xB6\xE6\xA5\xAD\xE4\xB8\xAD", teAuto, "営業中"},
      {"OPEN\r\n", teAuto, "OPEN"},
      // Else cp932: kanji, half-width katakana, line breaks.
      {"\x89\x63\x8B\xC6\x92\x86 OPEN", teAuto, "営業中 OPEN"},
      {"\xB1\xB2\xB3\r\n\xB4\r\n", teAuto, "ｱｲｳ|ｴ"},
      // Windows-31J's own: the NEC row 13 and the IBM extensions (and NEC's selection of
      // them), which Shift_JIS lacks; its wave dash and backslash.
      {"\x87\x40\x87\x82\x87\x90", teAuto, "①№≒"},
      {"\xFA\x40\xFA\x55\xFA\x5C\xED\x40", teAuto, "ⅰ￤纊纊"},
      {"\x81\x60\x5C\x7E\x81\x5F", teAuto, "～\\~＼"},
      // utf-8: as a file always was; cp932 bytes are no UTF-8 then.
      {"\xEF\xBB\xBF"
       "a\r\nb",
       teUtf8, "a|b"},
      // utf-16: LE or BE by the mark, LE without one; pairs; CR LF.
      {"A\0B\0"sv, teUtf16, "AB"},
      {"\xFF\xFE"
       "A\0\r\0\n\0B\0\r\0\n\0"sv,
       teUtf16, "A|B"},
      {"\xFE\xFF\0A\0\n\0B"sv, teUtf16, "A|B"},
      {"\x3D\xD8\x00\xDE"sv, teUtf16, "\xF0\x9F\x98\x80"},
      {"\xFE\xFF\xD8\x3D\xDE\x00"sv, teUtf16, "\xF0\x9F\x98\x80"},
      {"\xFF\xFE\xFF\xFE"sv, teUtf16, "\xEF\xBB\xBF"},  // a second mark is a character
      {""sv, teUtf16, ""},
      // cp932 as asked, even for bytes that are UTF-8; its single bytes beyond ASCII.
      {"\xE5\x96\xB6", teCp932, "蝟ｶ"},
      {"\xA0\xFD\xF0\x40", teCp932, "\xEF\xA3\xB0\xEF\xA3\xB1\xEE\x80\x80"},  // U+F8F0 U+F8F1 U+E000
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Decoded(c.bytes, c.encoding), c.text);
  }
}

TEST(TextFileEncoding, BytesThatAreNoCharacterAreNamedWhereTheyStart) {
  const TCase cases[] = {
      // auto: valid in neither; the UTF-8 error, and where cp932 failed.
      {"\x82\xA0\x81", teAuto,
       "テキストのバイト位置 0 (先頭が 0) が UTF-8 として正しくありません。cp932 としてもバイト位置 2 "
       "が正しくありません"},
      {"ab\x85\x40", teAuto,
       "テキストのバイト位置 2 (先頭が 0) が UTF-8 として正しくありません。cp932 としてもバイト位置 2 "
       "が正しくありません"},
      // A byte-order mark decides: no other encoding is tried.
      {"\xEF\xBB\xBF\x82\xA0", teAuto, "テキストのバイト位置 3 (先頭が 0) が UTF-8 として正しくありません"},
      {"\xFF\xFE\x00\xDC"sv, teAuto, "テキストのバイト位置 2 (先頭が 0) が UTF-16 LE として正しくありません"},
      {"\x82\xA0", teUtf8, "テキストのバイト位置 0 (先頭が 0) が UTF-8 として正しくありません"},
      // utf-16: a last lone byte, a low surrogate first, a high one unpaired or at the end.
      {"\xFF\xFE"
       "A\0B"sv,
       teUtf16, "テキストのバイト位置 4 (先頭が 0) が UTF-16 LE として正しくありません"},
      {"A"sv, teUtf16, "テキストのバイト位置 0 (先頭が 0) が UTF-16 LE として正しくありません"},
      {"A\0\x00\xDC"sv, teUtf16, "テキストのバイト位置 2 (先頭が 0) が UTF-16 LE として正しくありません"},
      {"\x3D\xD8"
       "A\0"sv,
       teUtf16, "テキストのバイト位置 0 (先頭が 0) が UTF-16 LE として正しくありません"},
      {"A\0\x3D\xD8"sv, teUtf16, "テキストのバイト位置 2 (先頭が 0) が UTF-16 LE として正しくありません"},
      {"A\0\x3D\xD8\x00"sv, teUtf16, "テキストのバイト位置 2 (先頭が 0) が UTF-16 LE として正しくありません"},
      {"\xFE\xFF\xD8\x3D\x00\x41"sv, teUtf16, "テキストのバイト位置 2 (先頭が 0) が UTF-16 BE として正しくありません"},
      // cp932: a lead byte at the end, a trail byte it does not take, a row it lacks.
      {"a\x81", teCp932, "テキストのバイト位置 1 (先頭が 0) が cp932 として正しくありません"},
      {"a\x81\x7F", teCp932, "テキストのバイト位置 1 (先頭が 0) が cp932 として正しくありません"},
      {"\x82\xA0\x81\x0A", teCp932, "テキストのバイト位置 2 (先頭が 0) が cp932 として正しくありません"},
      {"\xEF\x40", teCp932, "テキストのバイト位置 0 (先頭が 0) が cp932 として正しくありません"},
      {"\xEF\xBB\xBF", teCp932, "テキストのバイト位置 0 (先頭が 0) が cp932 として正しくありません"},  // no mark
      // Control characters, as in UTF-8, at their bytes' offsets.
      {"\xB1\t", teCp932, "テキストのバイト位置 1 (先頭が 0) の制御文字 U+0009 は使えません"},
      {"\x82\xA0\x80", teAuto, "テキストのバイト位置 2 (先頭が 0) の制御文字 U+0080 は使えません"},
      {"ab\r", teCp932, "テキストのバイト位置 2 (先頭が 0) の制御文字 U+000D は使えません"},
      {"\xFF\xFE\x09\x00"sv, teUtf16, "テキストのバイト位置 2 (先頭が 0) の制御文字 U+0009 は使えません"},
      {"A\0\r\0"sv, teUtf16, "テキストのバイト位置 2 (先頭が 0) の制御文字 U+000D は使えません"},
      // UTF-16 without its mark read as UTF-8: its zero bytes are what is named.
      {"A\0B\0"sv, teAuto, "テキストのバイト位置 1 (先頭が 0) の制御文字 U+0000 は使えません"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextErrorOf([&] { (void)DecodeTextFile(c.bytes, c.encoding); }), c.text);
  }
}

// Every pair of bytes decodes as Python's cp932 codec decodes it (the table's script
// makes the table from it; cp932_table_in_step checks that the table is as made): as
// many characters, the same code points.
TEST(TextFileEncoding, TheCp932TableHasEveryPairOfPythonsCodec) {
  std::size_t pairs = 0;
  std::uint64_t sum = 0;
  for (std::uint32_t lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead >= 0xA0 && lead <= 0xDF) {
      continue;  // single bytes
    }
    for (std::uint32_t trail = 0; trail <= 0xFF; ++trail) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      try {
        const std::u32string text = DecodeTextFile(bytes, teCp932);
        ASSERT_EQ(text.size(), 1U) << lead << " " << trail;
        ++pairs;
        sum += text[0];
      } catch (const ETextError&) {
        continue;  // a pair the codec lacks
      }
    }
  }
  EXPECT_EQ(pairs, 9604U);
  EXPECT_EQ(sum, 333558700U);  // sum(ord(pair.decode("cp932"))) in Python
}

// The largest file of kMaxMessageChars characters in each encoding is exactly the bound
// at which a file is refused unread: the widest characters, the mark, a last CR LF.
TEST(TextFileEncoding, TheLongestFileOfEachEncodingIsItsBound) {
  struct TLongest {
    TTextEncoding encoding;
    std::string_view mark;
    std::string_view character;  // the widest
    std::string_view lineBreak;
  };
  const TLongest longest[] = {
      {teUtf8, "\xEF\xBB\xBF", "\xF0\x9F\x98\x80", "\r\n"},
      {teUtf16, "\xFF\xFE", "\x3D\xD8\x00\xDE"sv, "\r\0\n\0"sv},
      {teCp932, "", "\x82\xA0", "\r\n"},
  };
  for (const TLongest& l : longest) {
    SCOPED_TRACE(static_cast<int>(l.encoding));
    std::string bytes(l.mark);
    for (std::size_t i = 0; i < kMaxMessageChars; ++i) {
      bytes += l.character;
    }
    bytes += l.lineBreak;
    EXPECT_EQ(bytes.size(), MaxTextFileBytes(l.encoding));
    EXPECT_LE(bytes.size(), MaxTextFileBytes(teAuto));
    EXPECT_EQ(DecodeTextFile(bytes, l.encoding).size(), kMaxMessageChars);
    EXPECT_EQ(DecodeTextFile(bytes, teAuto).size(), kMaxMessageChars);
    const std::string more = bytes + std::string(l.character);
    EXPECT_EQ(TextErrorOf([&] { (void)DecodeTextFile(more, l.encoding); }), "テキストは 524288 文字までです");
  }
}

}  // namespace
}  // namespace zeltra::text::test
