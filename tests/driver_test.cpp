// The converter's driver: the output path it takes when none is given.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "test_support.h"
#include "tool/bmp2csv.h"

namespace zeltra::test {
namespace {

// The output path of a run without o=.
std::string DefaultOutputPath(std::u16string_view input) {
  // Parses a parameter list holding only i=, so outputFileName is whatever ParseParameters derives
  // from the input path by itself.
  return Narrow(bmp2csv::ParseParameters({u"i=" + std::u16string(input)}).outputFileName);
}

TEST(DefaultOutputPath, ReplacesTheExtension) {
  struct TCase {
    const char16_t* input;
    const char16_t* output;
  };
  // The part from the last dot is replaced, or .csv is appended when there is no dot. A lone
  // trailing dot and a leading dot both count as extensions, and a dot that comes before a
  // backslash is not one.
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
    EXPECT_EQ(DefaultOutputPath(c.input), Narrow(c.output)) << Narrow(c.input);
  }
}

TEST(DefaultOutputPath, ASlashEndsTheSearchWhereItIsThePathDelimiter) {
  // Where / is not in kExtensionDelimiters, the search runs past it to the last dot: my.dir/pic
  // gives my.csv and ../pics/banner gives ..csv.
  const bool slashDelimits = platform::kExtensionDelimiters.find(u'/') != std::u16string_view::npos;
  EXPECT_EQ(DefaultOutputPath(u"my.dir/pic"), slashDelimits ? "my.dir/pic.csv" : "my.csv");
  EXPECT_EQ(DefaultOutputPath(u"../pics/banner"), slashDelimits ? "../pics/banner.csv" : "..csv");
}

}  // namespace
}  // namespace zeltra::test
