// The text program's command line, without a process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/errors.h"
#include "base/text.h"
#include "test_support.h"
#include "tool/text_program.h"

namespace zeltra::text_program {
namespace {

using test::Narrow;

// The table's defaults (the usage screen's), each given as a user would give it; but
// encoding=, which text= refuses (its default is checked with a file, text_process_test).
TParameters DefaultsGiven() {
  // Builds one parameter per table entry that has a default, written in the form a user would
  // type.
  TParameters given;
  for (const TParameterSpec& spec : Program().table.specs) {
    const std::u16string name = std::u16string(spec.name) + u"=";
    // Skipped before the kind is looked at, since a run with `text=` refuses `encoding=` even at
    // its default value.
    if (spec.name == u"encoding") {
      continue;
    }
    if (spec.kind == pkWord) {
      // Word parameters use the word that `DefaultWord` picks for the spec.
      given.push_back(name + std::u16string(spec.words[DefaultWord(spec)]));
    } else if (spec.kind == pkInteger && spec.ranges.front().noDefault) {
      continue;  // no default to give
    } else if (spec.kind == pkInteger) {
      given.push_back(name + DecimalText(spec.ranges.front().defaultValue));
    } else if (!spec.defaultText.empty()) {
      given.push_back(name + std::u16string(spec.defaultText));
    }
  }
  return given;
}

// The picture and display data a run writes, "" for a file it does not write.
std::string Written(const TParameters& parameters) {
  // The directory name carries the test run's random seed, and any leftover directory is removed
  // first, so each call starts empty.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("zeltra_text_program_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  TParameters run = parameters;
  run.push_back(u"o=" + (dir / "out.bmp").u16string());
  run.push_back(u"csv=" + (dir / "out.csv").u16string());
  // The run writes into that directory. A refused run leaves a file absent, and reading it then
  // gives "".
  RunProgram(Program(), run);
  const auto read = [](const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  };
  // The bar joins picture and CSV, so one comparison covers both files.
  std::string written = read(dir / "out.bmp") + "|" + read(dir / "out.csv");
  std::filesystem::remove_all(dir);
  return written;
}

TEST(TextProgram, EveryDefaultWritesWhatItsUsageLineSays) {
  const TParameters message{u"text=OPEN{red}営業"};
  const std::string byDefault = Written(message);
  // More than the 54-byte header, so a picture was actually drawn.
  ASSERT_GT(byDefault.size(), 54U);
  TParameters all = message;
  for (const std::u16string& given : DefaultsGiven()) {
    TParameters one = message;
    one.push_back(given);
    all.push_back(given);
    // Each default given alone must change nothing; the failure message shows which one did.
    EXPECT_EQ(Written(one), byDefault) << Narrow(given);
  }
  // size, font, face, colour, background, outline, align, valign, spacing, leading, scale, wrap, missing
  EXPECT_EQ(all.size(), message.size() + 13);
  // All of them given together must still draw the same picture.
  EXPECT_EQ(Written(all), byDefault);
  // And a default is not what any other value writes.
  for (const std::u16string_view other :
       {u"size=256x32", u"font=12", u"colour=green", u"background=blue", u"align=left", u"spacing=1"}) {
    TParameters one = message;
    one.emplace_back(other);
    // Each non-default value here must change the output, so the defaults are not compared with
    // values that draw the same thing.
    EXPECT_NE(Written(one), byDefault) << Narrow(other);
  }
  EXPECT_EQ(Narrow(ParseParameters(message).outputFileName), "text.bmp");
  // With no `csv=`, no display data file is named.
  EXPECT_EQ(ParseParameters(message).csvFileName, u"");
}

TEST(TextProgram, EveryParameter) {
  const TRequest request = ParseParameters({u"file=dir.v2/note.txt", u"csv=a.csv", u"size=0x32", u"font=16",
                                            u"colour=FF00FF", u"background=Cyan", u"align=right", u"valign=bottom",
                                            u"spacing=2", u"leading=240", u"wrap=yes", u"missing=box"});
  EXPECT_EQ(request.textFileName, u"dir.v2/note.txt");
  // The picture's name replaces only the last extension, so the dot in dir.v2 stays.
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
  // "9" is not a built-in size, "024" has a leading zero, and "autos" is not "auto", so each is
  // taken as a file name, kept exactly as given.
  for (const std::u16string_view path : {u"9", u"024", u"my.pcf.gz", u"autos"}) {
    const TRequest request = ParseParameters({u"text=a", u"font=" + std::u16string(path)});
    EXPECT_EQ(request.font, text::fsFile);
    EXPECT_EQ(request.fontFileName, path);
  }
}

TEST(TextProgram, TheTextComesFromExactlyOnePlace) {
  EXPECT_THROW(static_cast<void>(ParseParameters({u"o=a.bmp"})), EParameterError);
  EXPECT_THROW(static_cast<void>(ParseParameters({u"text=a", u"file=b"})), EParameterError);
  // A background colour with a channel other than 00 or FF is refused while the parameters are
  // still being parsed.
  EXPECT_THROW(static_cast<void>(ParseParameters({u"text=a", u"colour=808080"})), EParameterError);
  // encoding= is file='s alone, even its default.
  EXPECT_THROW(static_cast<void>(ParseParameters({u"text=a", u"encoding=auto"})), EParameterError);
  // Encoding names are matched regardless of case. With `file=` and no `encoding=`, the encoding
  // is auto.
  EXPECT_EQ(ParseParameters({u"file=note", u"encoding=CP932"}).encoding, text::teCp932);
  EXPECT_EQ(ParseParameters({u"file=note"}).encoding, text::teAuto);
  EXPECT_EQ(ParseParameters({u"text=a"}).outputFileName, u"text.bmp");
  // The output name is the text file's name with .bmp appended, even when it has no extension.
  EXPECT_EQ(ParseParameters({u"file=note"}).outputFileName, u"note.bmp");
}

}  // namespace
}  // namespace zeltra::text_program
