// The text program's command line, without a process.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "tool/text_program.h"

namespace zeltra::text_program {
namespace {

TEST(TextProgram, TheDefaults) {
  const TRequest request = ParseParameters({u"text=OPEN"});
  EXPECT_EQ(request.text, u"OPEN");
  EXPECT_EQ(request.textFileName, u"");
  EXPECT_EQ(request.outputFileName, u"text.bmp");
  EXPECT_EQ(request.csvFileName, u"");
  EXPECT_EQ(request.font, text::fsAuto);
  EXPECT_EQ(request.options.width, 256);
  EXPECT_EQ(request.options.height, 24);
  EXPECT_EQ(request.options.colour, text::scWhite);
  EXPECT_EQ(request.options.background, text::scBlack);
  EXPECT_EQ(request.options.align, text::taCentre);
  EXPECT_EQ(request.options.verticalAlign, text::tvMiddle);
  EXPECT_EQ(request.options.spacing, 0);
  EXPECT_EQ(request.options.leading, 0);
  EXPECT_FALSE(request.options.wrap);
  EXPECT_EQ(request.options.missing, text::mgError);
}

TEST(TextProgram, EveryParameter) {
  const TRequest request = ParseParameters({u"file=dir.v2/note.txt", u"csv=a.csv", u"size=0x32", u"font=16",
                                            u"colour=FF00FF", u"background=Cyan", u"align=right", u"valign=bottom",
                                            u"spacing=2", u"leading=240", u"wrap=yes", u"missing=box"});
  EXPECT_EQ(request.textFileName, u"dir.v2/note.txt");
  EXPECT_EQ(request.outputFileName, u"dir.v2/note.bmp");
  EXPECT_EQ(request.csvFileName, u"a.csv");
  EXPECT_EQ(request.font, text::fsBuiltin);
  EXPECT_EQ(request.fontSize, 16);
  EXPECT_EQ(request.options.width, 0);
  EXPECT_EQ(request.options.height, 32);
  EXPECT_EQ(request.options.colour, text::scMagenta);
  EXPECT_EQ(request.options.background, text::scCyan);
  EXPECT_EQ(request.options.align, text::taRight);
  EXPECT_EQ(request.options.verticalAlign, text::tvBottom);
  EXPECT_EQ(request.options.spacing, 2);
  EXPECT_EQ(request.options.leading, 240);
  EXPECT_TRUE(request.options.wrap);
  EXPECT_EQ(request.options.missing, text::mgBox);
}

TEST(TextProgram, TheFontChoices) {
  EXPECT_EQ(ParseParameters({u"text=a", u"font=AUTO"}).font, text::fsAuto);
  EXPECT_EQ(ParseParameters({u"text=a", u"font=24"}).fontSize, 24);
  for (const std::u16string_view path : {u"9", u"024", u"my.pcf.gz", u"autos"}) {
    const TRequest request = ParseParameters({u"text=a", u"font=" + std::u16string(path)});
    EXPECT_EQ(request.font, text::fsFile);
    EXPECT_EQ(request.fontFileName, path);
  }
}

TEST(TextProgram, TheTextComesFromExactlyOnePlace) {
  EXPECT_THROW(static_cast<void>(ParseParameters({u"o=a.bmp"})), EParameterError);
  EXPECT_THROW(static_cast<void>(ParseParameters({u"text=a", u"file=b"})), EParameterError);
  EXPECT_THROW(static_cast<void>(ParseParameters({u"text=a", u"colour=808080"})), EParameterError);
  EXPECT_EQ(DefaultOutputPath(u""), u"text.bmp");
  EXPECT_EQ(DefaultOutputPath(u"note"), u"note.bmp");
}

}  // namespace
}  // namespace zeltra::text_program
