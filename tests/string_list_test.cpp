// The parameter list: its name=value lookup.
#include <gtest/gtest.h>

#include <initializer_list>

#include "base/string_list.h"
#include "test_support.h"

namespace zeltra::test {
namespace {

// Items are added in the order given, so the first-match cases see their duplicates in that order.
TStringList ListOf(std::initializer_list<std::u16string> items) {
  TStringList list;
  for (const std::u16string& item : items) {
    list.Add(item);
  }
  return list;
}

TEST(NameValueLookup, FindsTheFirstMatchWithoutRegardToCase) {
  struct TCase {
    std::initializer_list<std::u16string> parameters;
    const char16_t* name;
    const char* value;
  };
  // The lookup compares the text before an item's first '=' with the name, ignoring case. Later
  // '=' stay in the value. A missing '=', blanks around the name, a longer name or no match each
  // give "".
  const TCase cases[] = {
      {{u"i=pic.bmp"}, u"i", "pic.bmp"},           {{u"I=pic.bmp"}, u"i", "pic.bmp"},
      {{u"O=out.csv"}, u"o", "out.csv"},           {{u"i=first.bmp", u"i=second.bmp"}, u"i", "first.bmp"},
      {{u"i=a=b.bmp"}, u"i", "a=b.bmp"},           {{u"i="}, u"i", ""},
      {{u"i", u"=", u"pic.bmp"}, u"i", ""},        {{u"i =pic.bmp", u" i=pic.bmp"}, u"i", ""},
      {{u"input=pic.bmp", u"x"}, u"i", ""},        {{u"o=out.csv"}, u"i", ""},
      {{u"i=ファイル.bmp"}, u"i", "ファイル.bmp"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Narrow(ListOf(c.parameters).Values(c.name)), c.value) << c.value;
  }
}

}  // namespace
}  // namespace zeltra::test
