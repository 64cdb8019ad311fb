// The message's text (text= and file=, UTF-8) and its colour markup.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/markup.h"
#include "text/utf8_text.h"
#include "text_test_fonts.h"
#include "text_test_support.h"

namespace zeltra::text::test {
namespace {

// The decoded text with its line breaks shown as '|'.
std::string Decoded(std::string_view bytes, TTextOrigin origin) {
  // DecodeMessageText returns UTF-32 text in which each line break, whether it came from an
  // escape, a line feed or CRLF, is the single code kLineBreak.
  std::u32string text = DecodeMessageText(bytes, origin);
  // Each kLineBreak is swapped for '|' so that a case's expected lines fit in one string; none of
  // the inputs below contains a '|' of its own.
  for (char32_t& c : text) {
    if (c == kLineBreak) c = U'|';
  }
  return U8(text);
}

TEST(TextDecoding, LineBreaksEscapesAndByteOrderMarks) {
  struct TCase {
    std::string_view bytes;
    TTextOrigin origin;
    const char* text;
  };
  const TCase cases[] = {
      {"OPEN", toCommandLine, "OPEN"},
      {"", toCommandLine, ""},
      {"a\\nb", toCommandLine, "a|b"},
      {"a\nb", toCommandLine, "a|b"},  // a line feed that the shell passed
      {"a\\\\nb", toCommandLine, "a\\nb"},
      {"a\\\\b", toCommandLine, "a\\b"},
      {"a\\b\\", toCommandLine, "a\\b\\"},  // any other backslash stays
      {"a\\n", toCommandLine, "a"},         // a last line break is dropped
      {"a\\n\\n", toCommandLine, "a|"},     // only the last
      {"\\n", toCommandLine, ""},
      {"a\n", toCommandLine, "a"},
      {"\xEF\xBB\xBF"
       "a",
       toCommandLine,
       "\xEF\xBB\xBF"
       "a"},  // no byte-order mark on a command line
      {"\xEF\xBB\xBF"
       "a\r\nb\r\n",
       toFile, "a|b"},
      {"a\nb\n", toFile, "a|b"},
      {"a\\nb", toFile, "a\\nb"},  // escapes belong to text= only
      {"a\n\n", toFile, "a|"},
      {"\xEF\xBB\xBF", toFile, ""},
      {"営業中 OPEN", toFile, "営業中 OPEN"},
      {"\xF0\x9F\x98\x80", toFile, "\xF0\x9F\x98\x80"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF", toFile, "\xEF\xBB\xBF"},  // a second mark is a character
  };
  // The raw bytes are streamed on failure, so a broken case shows its input.
  for (const TCase& c : cases) {
    EXPECT_EQ(Decoded(c.bytes, c.origin), c.text) << c.bytes;
  }
}

TEST(TextDecoding, RefusesInvalidUtf8AtItsFirstByte) {
  struct TCase {
    std::string_view bytes;
    TTextOrigin origin;
    int offset;
  };
  // Each offset counts source bytes, not characters. "営" is three bytes in UTF-8, so the cut-short
  // sequence after it starts at 3. A byte-order mark still counts its three bytes even though it
  // is stripped. In "a\\n\xC3", the escape's backslash and 'n' are bytes 1 and 2, so the bad byte
  // is at 3.
  const TCase cases[] = {
      {"\x80", toFile, 0},
      {"ab\xFF", toFile, 2},
      {"a\xC0\xAF", toFile, 1},         // overlong
      {"a\xE0\x80\xAF", toFile, 1},     // overlong
      {"\xF0\x82\x82\xAC", toFile, 0},  // overlong
      {"\xED\xA0\x80", toFile, 0},      // a surrogate, high
      {"a\xED\xB0\x80", toFile, 1},     // and low
      {"\xF4\x90\x80\x80", toFile, 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", toFile, 0},
      {"営\xE6\xA5", toFile, 3},        // cut short at the end
      {"x\xE6\xA5y", toFile, 1},        // cut short by a plain byte
      {"\xEF\xBB\xBF\x80", toFile, 3},  // counted from the file's first byte
      {"a\\n\xC3", toCommandLine, 3},   // counted from the value's first byte
      {"\xEF\xBB\xBF\x80", toCommandLine, 3},
  };
  for (const TCase& c : cases) {
    // The expected message is built with the offset from the case, so every case shares one
    // wording.
    EXPECT_EQ(TextErrorOf([&] { (void)DecodeMessageText(c.bytes, c.origin); }),
              "テキストのバイト位置 " + std::to_string(c.offset) + " (先頭が 0) が UTF-8 として正しくありません")
        << c.bytes;
  }
}

TEST(TextDecoding, RefusesControlCharactersNamingThem) {
  struct TCase {
    std::string_view bytes;
    TTextOrigin origin;
    const char* message;
  };
  // Tab is refused from both origins. A lone CR is refused in a file, including at the end. On a
  // command line even CRLF is refused, at the CR's offset. The offset of U+0085 is 3 because it
  // follows the three bytes of "営", and U+001B after the mark is at 3 as well.
  const TCase cases[] = {
      {"a\tb", toCommandLine, "テキストのバイト位置 1 (先頭が 0) の制御文字 U+0009 は使えません"},
      {"a\tb", toFile, "テキストのバイト位置 1 (先頭が 0) の制御文字 U+0009 は使えません"},
      {"a\r\nb", toCommandLine, "テキストのバイト位置 1 (先頭が 0) の制御文字 U+000D は使えません"},
      {"a\rb", toFile, "テキストのバイト位置 1 (先頭が 0) の制御文字 U+000D は使えません"},
      {"ab\r", toFile, "テキストのバイト位置 2 (先頭が 0) の制御文字 U+000D は使えません"},
      {std::string_view("\0", 1), toFile, "テキストのバイト位置 0 (先頭が 0) の制御文字 U+0000 は使えません"},
      {"\x7F", toFile, "テキストのバイト位置 0 (先頭が 0) の制御文字 U+007F は使えません"},
      {"営\xC2\x85", toFile, "テキストのバイト位置 3 (先頭が 0) の制御文字 U+0085 は使えません"},
      {"\xEF\xBB\xBF\x1B", toFile, "テキストのバイト位置 3 (先頭が 0) の制御文字 U+001B は使えません"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(TextErrorOf([&] { (void)DecodeMessageText(c.bytes, c.origin); }), c.message) << c.bytes;
  }
}

TEST(TextDecoding, RefusesMoreThanTheMostCharacters) {
  // The limit counts decoded characters. A trailing line break that is dropped does not count, so
  // most + "\n" passes, while most + "\n\n" keeps one break and goes one character over.
  const std::string most(kMaxMessageChars, 'a');
  EXPECT_EQ(DecodeMessageText(most, toFile).size(), kMaxMessageChars);
  EXPECT_EQ(DecodeMessageText(most + "\n", toFile).size(), kMaxMessageChars);
  EXPECT_EQ(DecodeMessageText(most + "\\n", toCommandLine).size(), kMaxMessageChars);
  // The message names the limit as a literal number, so it must change along with
  // kMaxMessageChars.
  const std::string tooLong = "テキストは 524288 文字までです";
  EXPECT_EQ(TextErrorOf([&] { (void)DecodeMessageText(most + "a", toFile); }), tooLong);
  EXPECT_EQ(TextErrorOf([&] { (void)DecodeMessageText(most + "\n\n", toFile); }), tooLong);
  // Here the escape gives one kept break plus a space, which is two characters over the limit.
  EXPECT_EQ(TextErrorOf([&] { (void)DecodeMessageText(most + "\\n ", toCommandLine); }), tooLong);
}

TEST(TextDecoding, NamesCodePoints) {
  // Code points are written in upper-case hex with at least four digits. Ones past U+FFFF take
  // five or six digits, as in U+1F600 and U+10FFFF.
  EXPECT_EQ(Utf8Text(CodePointText(0x9)), "U+0009");
  EXPECT_EQ(Utf8Text(CodePointText(0x55B6)), "U+55B6");
  EXPECT_EQ(Utf8Text(CodePointText(0x1F600)), "U+1F600");
  EXPECT_EQ(Utf8Text(CodePointText(0x10FFFF)), "U+10FFFF");
  // Utf16Of and Utf8Text round-trip a character beyond the BMP through a UTF-16 surrogate pair.
  EXPECT_EQ(Utf8Text(Utf16Of(U"a営\U0001F600")), "a営\xF0\x9F\x98\x80");
}

TEST(SignColours, NamesAndHexadecimalForms) {
  struct TCase {
    std::u16string_view text;
    std::optional<TSignColour> colour;
  };
  // The eight names match in any case. The hex form must be exactly six digits, with each pair 00
  // or FF in either case. Mid values, five or seven digits, a '#', full-width letters, an empty
  // string and a non-hex digit give nullopt.
  const TCase cases[] = {
      {u"black", scBlack},
      {u"red", scRed},
      {u"green", scGreen},
      {u"yellow", scYellow},
      {u"blue", scBlue},
      {u"magenta", scMagenta},
      {u"cyan", scCyan},
      {u"white", scWhite},
      {u"RED", scRed},
      {u"White", scWhite},
      {u"000000", scBlack},
      {u"FF0000", scRed},
      {u"00FF00", scGreen},
      {u"0000FF", scBlue},
      {u"ffff00", scYellow},
      {u"FF00ff", scMagenta},
      {u"00FFFF", scCyan},
      {u"FFFFFF", scWhite},
      {u"FF0001", std::nullopt},
      {u"808080", std::nullopt},
      {u"FFFFF", std::nullopt},
      {u"FFFFFFF", std::nullopt},
      {u"#FF0000", std::nullopt},
      {u"", std::nullopt},
      {u"grey", std::nullopt},
      {u"re d", std::nullopt},
      {u"ＲＥＤ", std::nullopt},
      {u"FG0000", std::nullopt},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ParseSignColour(c.text), c.colour) << Utf8Text(c.text);
  }
  // The UTF-32 overload accepts the same names.
  EXPECT_EQ(ParseSignColour(std::u32string_view(U"magenta")), scMagenta);
  // RgbOf gives 0xRRGGBB, with each component either 00 or FF.
  EXPECT_EQ(RgbOf(scRed), 0xFF0000U);
  EXPECT_EQ(RgbOf(scYellow), 0xFFFF00U);
  EXPECT_EQ(RgbOf(scBlue), 0x0000FFU);
  EXPECT_EQ(RgbOf(scWhite), 0xFFFFFFU);
}

// The marked text with each colour switch shown as [digit] and the lines apart by '|'.
std::string Marked(std::string_view text, TSignColour colour = scWhite) {
  const TMarkedText marked = ParseMarkup(U32(text), colour);
  // The colour is printed as the enum's integer value. The cases below show black 0, red 1, green
  // 2, blue 4 and white 7.
  std::string shown;
  // current starts empty, so the first character always emits its colour tag even when that colour
  // is the default.
  std::optional<TSignColour> current;
  // current is not reset between lines, so a line starts with a tag only when its colour differs
  // from the previous character's.
  for (std::size_t l = 0; l < marked.lines.size(); ++l) {
    if (l > 0) shown += '|';
    for (const TStyledChar& c : marked.lines[l]) {
      if (current != c.colour) {
        shown += '[' + std::to_string(c.colour) + ']';
        current = c.colour;
      }
      shown += U8(std::u32string(1, c.codePoint));
    }
  }
  return shown;
}

TEST(TextMarkup, SwitchesColours) {
  struct TCase {
    std::string_view text;
    TSignColour colour;
    const char* marked;
  };
  // {/} returns to the colour passed to ParseMarkup, so "a{/}b" with scBlue stays [4]. "{{" is a
  // literal brace and a lone '}' is literal, so "{{{red}x" is a '{' and then red. A later switch
  // with no characters before it replaces the earlier one. Text that is only a switch yields
  // nothing.
  const TCase cases[] = {
      {"{red}営業中{/} OPEN", scWhite, "[1]営業中[7] OPEN"},
      {"{FF0000}a{00ff00}b{/}c", scWhite, "[1]a[2]b[7]c"},
      {"{RED}a", scBlue, "[1]a"},
      {"a{/}b", scBlue, "[4]ab"},
      {"{{red}", scWhite, "[7]{red}"},
      {"a}b", scWhite, "[7]a}b"},
      {"{{{red}x", scWhite, "[7]{[1]x"},
      {"{red}{green}x", scWhite, "[2]x"},
      {"{red}a\nb", scWhite, "[1]a|b"},  // a colour stays across a line break
      {"a\n\nb", scWhite, "[7]a||b"},
      {"", scWhite, ""},
      {"{red}", scWhite, ""},
      {"{black}x", scWhite, "[0]x"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Marked(c.text, c.colour), c.marked) << c.text;
  }
  // Even empty text is one line. ParseMarkup keeps a final line break that decoding would have
  // dropped, so "a\nb\n" makes three lines.
  EXPECT_EQ(ParseMarkup(U"", scWhite).lines.size(), 1U);
  EXPECT_EQ(ParseMarkup(U"a\nb\n", scWhite).lines.size(), 3U);  // ParseMarkup takes the text as decoded
}

TEST(TextMarkup, RefusesUnknownNamesAndUnclosedBraces) {
  const std::string colours =
      " は色ではありません。色は black, red, green, yellow, blue, magenta, cyan, white か RRGGBB (各 2 桁は 00 か FF) "
      "で、{/} は元の色、{{ は { そのものです";
  const std::string unclosed = " に閉じる } がありません。{ そのものは {{ と書きます";
  struct TCase {
    std::string_view text;
    std::string message;
  };
  // An unknown name is quoted with its braces. An unclosed brace is quoted from '{' to the end of
  // its line. A long quote keeps 32 characters, the brace included, and then '…'. In "x{{{", the
  // first two braces are a literal '{', and the third is quoted alone.
  const TCase cases[] = {
      {"{purple}x", "テキストの \"{purple}\"" + colours},
      {"ok {} x", "テキストの \"{}\"" + colours},
      {"{ red }", "テキストの \"{ red }\"" + colours},
      {"{808080}", "テキストの \"{808080}\"" + colours},
      {"{//}", "テキストの \"{//}\"" + colours},
      {"{赤}", "テキストの \"{赤}\"" + colours},
      {"a {red b", "テキストの \"{red b\"" + unclosed},
      {"a {red\nb}", "テキストの \"{red\"" + unclosed},  // braces do not span lines
      {"{", "テキストの \"{\"" + unclosed},
      {"x{{{", "テキストの \"{\"" + unclosed},
      {"{0123456789012345678901234567890123456789", "テキストの \"{0123456789012345678901234567890…\"" + unclosed},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(TextErrorOf([&] { (void)ParseMarkup(U32(c.text), scWhite); }), c.message) << c.text;
  }
}

}  // namespace
}  // namespace zeltra::text::test
