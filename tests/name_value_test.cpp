// The name=value look-up of the parameters.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "base/name_value.h"
#include "test_support.h"

namespace zeltra::test {
namespace {

// The value found, or "" when no parameter has the name.
std::string ValueOf(std::initializer_list<std::u16string> items, std::u16string_view name) {
  // FindParameter takes a vector, so the braced list is copied into one first.
  const std::vector<std::u16string> parameters(items);
  const std::optional<TNameValue> found = FindParameter(parameters, name);
  // A parameter found with an empty value and no parameter at all both give "", so the cases that
  // expect "" cannot tell those two apart.
  return found ? Narrow(found->value) : std::string();
}

TEST(NameValueLookup, FindsTheFirstMatchWithoutRegardToCase) {
  struct TCase {
    std::initializer_list<std::u16string> parameters;
    const char16_t* name;
    const char* value;
  };
  // The name matches without regard to case, the first of two items with the name wins, the value
  // keeps every '=' after the first, separate items never join into one, and a name with spaces
  // around it or a longer name does not match.
  const TCase cases[] = {
      {{u"i=pic.bmp"}, u"i", "pic.bmp"},           {{u"I=pic.bmp"}, u"i", "pic.bmp"},
      {{u"O=out.csv"}, u"o", "out.csv"},           {{u"i=first.bmp", u"i=second.bmp"}, u"i", "first.bmp"},
      {{u"i=a=b.bmp"}, u"i", "a=b.bmp"},           {{u"i="}, u"i", ""},
      {{u"i", u"=", u"pic.bmp"}, u"i", ""},        {{u"i =pic.bmp", u" i=pic.bmp"}, u"i", ""},
      {{u"input=pic.bmp", u"x"}, u"i", ""},        {{u"o=out.csv"}, u"i", ""},
      {{u"i=ファイル.bmp"}, u"i", "ファイル.bmp"},
  };
  for (const TCase& c : cases) {
    // A failure shows the expected value only, not the parameters that produced it.
    EXPECT_EQ(ValueOf(c.parameters, c.name), c.value) << c.value;
  }
}

}  // namespace
}  // namespace zeltra::test
