// Splitting a Windows command-line text into words: one table, one row per rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/command_line.h"
#include "test_support.h"

namespace zeltra::test {
namespace {

// One row of the table: the rule's name for failure output, the raw command-line text, and the
// words SplitCommandLine must return.
struct TSplitCase {
  const char* what;
  // The NUL rows build this with an explicit length, because constructing it from the literal
  // alone would stop at the first NUL and the splitter would never see it.
  std::u16string text;
  std::vector<std::u16string> words;  // the program's name first
};

// Printed by GoogleTest when a row fails.
void PrintTo(const TSplitCase& row, std::ostream* os) { *os << row.what << ": [" << Narrow(row.text) << "]"; }

// The rows pin these rules. Blanks, tabs, line breaks and the other codes below the blank separate
// words, while 0x7F and everything above the blank stay in the word. A double quote opens or
// closes a stretch in which separators are kept, and the quote itself never becomes part of a
// word. A backslash escapes nothing. A quote left open runs to the end of the text. A word that
// comes out empty, such as one made only of a quote pair or a lone final quote, is not returned. A
// NUL ends the text, even inside a stretch.
const std::vector<TSplitCase> kCases = {
    {"an empty text has no words", u"", {}},
    {"the program's name alone", u"tool.exe", {u"tool.exe"}},
    {"blanks after the name", u"tool.exe   ", {u"tool.exe"}},
    {"blanks, tabs and line breaks after the name", u"tool.exe \t\r\n \t", {u"tool.exe"}},
    {"empty quote pairs after the name", u"tool.exe \"\" \"\"\"\"", {u"tool.exe"}},
    {"blanks before the name", u"  \ttool.exe i=a", {u"tool.exe", u"i=a"}},
    {"one parameter", u"tool.exe i=pic.bmp", {u"tool.exe", u"i=pic.bmp"}},
    {"runs of blanks between words", u"tool.exe  i=a \t o=b ", {u"tool.exe", u"i=a", u"o=b"}},
    {"every control character separates",
     u"tool.exe\x01i=a\x1Fo=b\x7F\x0B"
     u"c",
     {u"tool.exe", u"i=a", u"o=b\x7F", u"c"}},
    {"characters above 32 belong to the word",
     u"tool.exe i=\u00A0\u65E5\u672C.bmp \U0001F600",
     {u"tool.exe", u"i=\u00A0\u65E5\u672C.bmp", u"\U0001F600"}},
    {"blanks around = make three words", u"tool.exe i = pic.bmp", {u"tool.exe", u"i", u"=", u"pic.bmp"}},
    {"a quoted name keeps its blanks",
     u"\"C:\\Program Files\\tool.exe\" i=x",
     {u"C:\\Program Files\\tool.exe", u"i=x"}},
    {"a whole parameter in quotes", u"tool.exe \"i=my pic.bmp\"", {u"tool.exe", u"i=my pic.bmp"}},
    {"quotes around the value only", u"tool.exe i=\"my pic.bmp\" o=x", {u"tool.exe", u"i=my pic.bmp", u"o=x"}},
    {"a quoted stretch keeps tabs and line breaks", u"tool.exe \"a\tb\r\nc\"", {u"tool.exe", u"a\tb\r\nc"}},
    {"stretches anywhere in a word, any number of times",
     u"tool.exe i=\"a\"b\"c d\"e \"f\"",
     {u"tool.exe", u"i=abc de", u"f"}},
    {"two adjacent quotes inside a word add nothing", u"tool.exe ab\"\"cd", {u"tool.exe", u"abcd"}},
    {"a word ends at a blank after its closing quote", u"tool.exe \"a\" b", {u"tool.exe", u"a", u"b"}},
    {"an unclosed quote runs to the end of the text",
     u"tool.exe i=\"my pic.bmp o=out.csv",
     {u"tool.exe", u"i=my pic.bmp o=out.csv"}},
    {"an empty pair where a word begins is passed over", u"tool.exe \"\"i=x", {u"tool.exe", u"i=x"}},
    {"pairs are passed over again and again", u"tool.exe \"\" \"\"\"\" \t\"\"i=x", {u"tool.exe", u"i=x"}},
    {"an empty pair before the name", u"\"\"tool.exe x", {u"tool.exe", u"x"}},
    {"a pair, then a quoted stretch", u"tool.exe \"\"\"i=a b\"", {u"tool.exe", u"i=a b"}},
    {"a quoted blank is a word of its own", u"tool.exe \" \" x", {u"tool.exe", u" ", u"x"}},
    {"a lone quote at the end is an empty word: counting stops", u"tool.exe a \"", {u"tool.exe", u"a"}},
    {"a pair and a lone quote at the end", u"tool.exe a \"\"\"", {u"tool.exe", u"a"}},
    {"a backslash is an ordinary character", u"tool.exe C:\\dir\\ x\\y", {u"tool.exe", u"C:\\dir\\", u"x\\y"}},
    {"no escape: backslash-quote still opens a stretch", u"tool.exe a\\\"b c\\\" d", {u"tool.exe", u"a\\b c\\", u"d"}},
    {"no escape: a quote is never part of a word", u"tool.exe \"\"\"\"\"a\"\"\"", {u"tool.exe", u"a"}},
    {"a NUL ends the text", std::u16string(u"tool.exe a\0b c", 14), {u"tool.exe", u"a"}},
    {"a NUL inside a stretch ends the text too", std::u16string(u"tool.exe \"a\0b\" c", 16), {u"tool.exe", u"a"}},
};

// An empty fixture: TestWithParam only supplies GetParam() with the current row.
class SplitCommandLineTest : public ::testing::TestWithParam<TSplitCase> {};

TEST_P(SplitCommandLineTest, GivesTheWords) {
  const TSplitCase& row = GetParam();
  const std::vector<std::u16string> words = SplitCommandLine(row.text);
  // The words received and the words expected both pass through Narrow, so the two lists are
  // compared in the same form.
  std::vector<std::string> got;
  std::vector<std::string> expected;
  for (const std::u16string& word : words) {
    got.push_back(Narrow(word));
  }
  for (const std::u16string& word : row.words) {
    expected.push_back(Narrow(word));
  }
  EXPECT_EQ(got, expected) << row.what;
}

// ValuesIn creates one test instance per kCases row under the prefix Rules, and a failing row is
// printed through the PrintTo above.
INSTANTIATE_TEST_SUITE_P(Rules, SplitCommandLineTest, ::testing::ValuesIn(kCases));

// Checks across every row, including those made only of quote pairs, that the splitter drops empty
// words instead of returning them.
TEST(SplitCommandLine, NoWordIsEverEmpty) {
  for (const TSplitCase& row : kCases) {
    for (const std::u16string& word : SplitCommandLine(row.text)) {
      EXPECT_FALSE(word.empty()) << row.what;
    }
  }
}

}  // namespace
}  // namespace zeltra::test
