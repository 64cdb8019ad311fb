#include <gtest/gtest.h>

#include "tool/bmp2csv.h"
#include "platform/platform.h"
#include "base/string_list.h"
#include "test_support.h"

namespace zeltra::test {
namespace {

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

TEST(DefaultOutputPath, ReplacesTheExtension) {
  struct TCase {
    const char16_t* input;
    const char16_t* output;
  };
  const TCase cases[] = {
      {u"pic.bmp", u"pic.csv"},
      {u"C:\\data\\pic.bmp", u"C:\\data\\pic.csv"},
      {u"pic", u"pic.csv"},
      {u"pic.", u"pic.csv"},
      {u"a.b.bmp", u"a.b.csv"},
      {u".bmp", u".csv"},
      {u"C:\\my.dir\\pic", u"C:\\my.dir\\pic.csv"},
      {u"C:pic", u"C:pic.csv"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Narrow(DefaultOutputPath(c.input)), Narrow(c.output)) << Narrow(c.input);
  }
}

TEST(DefaultOutputPath, ASlashEndsTheSearchWhereItIsThePathDelimiter) {
  const bool slashDelimits = platform::kExtensionDelimiters.find(u'/') != std::u16string_view::npos;
  EXPECT_EQ(Narrow(DefaultOutputPath(u"my.dir/pic")), slashDelimits ? "my.dir/pic.csv" : "my.csv");
  EXPECT_EQ(Narrow(DefaultOutputPath(u"../pics/banner")), slashDelimits ? "../pics/banner.csv" : "..csv");
}

}  // namespace
}  // namespace zeltra::test
