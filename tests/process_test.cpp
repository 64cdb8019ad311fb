// The tool as a user runs it.
#include <gtest/gtest.h>

#include <regex>

#include "bmp_builder.h"
#include "process_support.h"

namespace zeltra::test {
namespace {

const std::string kUsage =
    "NAME\r\n"
    "\timg_zeltra_bmp2csv.exe Ver1.00\r\n"
    "\r\n"
    "SYNOPSYS\r\n"
    "\timg_zeltra_bmp2csv.exe [OPTION]...\r\n"
    "\r\n"
    "DESCRIPTION\r\n"
    "\tBMPファイルをZELTRA用データ(CSV)に変換します。\r\n"
    "\r\n"
    "\ti=input_filaneme 256x24 32bit BMP\r\n"
    "\to=output_filaneme CSV\r\n";

const TRunOptions kUtf8{.env = {{"LC_ALL", "C.UTF-8"}}};

TRunOptions In(const TTempDir& dir) {
  TRunOptions options = kUtf8;
  options.directory = dir.Path();
  return options;
}

// The report's first line names the class, the module and an eight-digit address;
// the second is the message with its closing full stop; an empty line ends it.
void ExpectReport(const TRunResult& result, const std::string& className, const std::string& messageLines,
                  const std::string& module = ToolPath().filename().string()) {
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  const std::regex first(className + " がモジュール " + module + " の [0-9A-F]{8} で発生しました。\r\n");
  const std::size_t lineEnd = result.err.find("\r\n");
  ASSERT_NE(lineEnd, std::string::npos) << result.err;
  EXPECT_TRUE(std::regex_match(result.err.substr(0, lineEnd + 2), first)) << result.err;
  EXPECT_EQ(result.err.substr(lineEnd + 2), messageLines + "\r\n\r\n");
}

TEST(Usage, NoParametersPrintsTheElevenLines) {
  const TRunResult result = RunTool({}, kUtf8);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kUsage);
  EXPECT_EQ(result.err, "");
}

TEST(Usage, EmptyArgumentsAreNoParameters) {
  EXPECT_EQ(RunTool({"", ""}, kUtf8).out, kUsage);
}

TEST(Usage, CharactersTheLocaleCannotShowBecomeQuestionMarks) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TRunResult result = RunTool({}, {.env = {{"LC_ALL", "C"}}});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("\tBMP?????ZELTRA???" "?(CSV)???????\r\n"), std::string::npos) << result.out;
}

TEST(QuietEnd, ParametersWithoutAPresentInputFileWriteNothing) {
  const TTempDir dir;
  std::filesystem::create_directory(dir / "folder.bmp");
  const std::vector<std::vector<std::string>> cases = {
      {"x"}, {"o=out.csv"}, {"i="}, {"i=missing.bmp"}, {"i=folder.bmp"}, {"i", "=", "pic.bmp"}, {"input=pic.bmp"}};
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(4, 8), {}));
  for (const auto& parameters : cases) {
    const TRunResult result = RunTool(parameters, In(dir));
    EXPECT_EQ(result.status, 0) << parameters[0];
    EXPECT_EQ(result.out, "") << parameters[0];
    EXPECT_EQ(result.err, "") << parameters[0];
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

TEST(Conversion, WritesTheDisplayDataAtTheDefaultPath) {
  const TTempDir dir;
  const TPicture picture = SamplePicture(256, 24);
  WriteFile(dir / "pic.bmp", EncodeBmp(picture, {.storage = TStorage::bits32}));
  const TRunResult result = RunTool({"i=pic.bmp"}, In(dir));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  const std::string data = ReadFile(dir / "pic.csv");
  EXPECT_EQ(data.size(), 11776U);
  EXPECT_EQ(data, ExpectedDisplayData(picture));
}

TEST(Conversion, TheWorkedExample) {
  const TTempDir dir;
  TPicture picture(1, 24);
  picture.At(0, 0) = kRed;
  picture.At(0, 8) = kWhite;
  WriteFile(dir / "one.bmp", EncodeBmp(picture, {}));
  ASSERT_EQ(RunTool({"i=one.bmp"}, In(dir)).status, 0);
  EXPECT_EQ(ReadFile(dir / "one.csv"), "0x80,0x00,0x00,0x80,0x80,0x80,0x00,0x00,0x00\r\n");
}

TEST(Conversion, NamesMatchWithoutCaseAndTheFirstMatchWins) {
  const TTempDir dir;
  WriteFile(dir / "a=b.bmp", EncodeBmp(SamplePicture(3, 8), {}));
  ASSERT_EQ(RunTool({"x=1", "I=a=b.bmp", "i=other.bmp", "O=first.csv", "o=second.csv"}, In(dir)).status, 0);
  EXPECT_EQ(ReadFile(dir / "first.csv"), ExpectedDisplayData(SamplePicture(3, 8)));
  EXPECT_FALSE(std::filesystem::exists(dir / "second.csv"));
}

TEST(Conversion, AnOutputPathIsUsedUnchangedAndAnEmptyOneGivesTheDefault) {
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(3, 8), {}));
  ASSERT_EQ(RunTool({"i=pic.bmp", "o=display"}, In(dir)).status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "display"));
  ASSERT_EQ(RunTool({"i=pic.bmp", "o="}, In(dir)).status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "pic.csv"));
}

TEST(Conversion, AnExistingOutputIsReplacedWhole) {
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(2, 8), {}));
  WriteFile(dir / "pic.csv", std::string(100000, 'x'));
  ASSERT_EQ(RunTool({"i=pic.bmp"}, In(dir)).status, 0);
  EXPECT_EQ(ReadFile(dir / "pic.csv"), ExpectedDisplayData(SamplePicture(2, 8)));
}

TEST(Conversion, TheOutputMayReplaceTheInput) {
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(5, 16), {}));
  ASSERT_EQ(RunTool({"i=pic.bmp", "o=pic.bmp"}, In(dir)).status, 0);
  EXPECT_EQ(ReadFile(dir / "pic.bmp"), ExpectedDisplayData(SamplePicture(5, 16)));
}

TEST(Conversion, AnEmptyFileGivesAnEmptyDisplayDataFile) {
  const TTempDir dir;
  WriteFile(dir / "empty.bmp", std::string());
  ASSERT_EQ(RunTool({"i=empty.bmp"}, In(dir)).status, 0);
  EXPECT_EQ(ReadFile(dir / "empty.csv"), "");
}

TEST(Conversion, AFileNameThatIsNotValidUtf8WorksUnchanged) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TTempDir dir;
  const std::string name = "bild\xE4\xFF";
  WriteFile(dir / (name + ".bmp"), EncodeBmp(SamplePicture(3, 8), {}));
  ASSERT_EQ(RunTool({"i=" + name + ".bmp"}, In(dir)).status, 0);
  EXPECT_EQ(ReadFile(dir / (name + ".csv")), ExpectedDisplayData(SamplePicture(3, 8)));
}

TEST(Conversion, ADotInADirectoryNameIsNotTheExtension) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TTempDir dir;
  std::filesystem::create_directory(dir / "my.dir");
  WriteFile(dir / "my.dir" / "pic", EncodeBmp(SamplePicture(3, 8), {}));
  ASSERT_EQ(RunTool({"i=my.dir/pic"}, In(dir)).status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "my.dir" / "pic.csv"));
}

TEST(Errors, AFileCutInsideItsHeaderIsAReadError) {
  const TTempDir dir;
  WriteFile(dir / "short.bmp", std::string("BM\0\0\0\0\0\0\0\0\0\0\0", 13));
  WriteFile(dir / "short.csv", std::string("old"));
  ExpectReport(RunTool({"i=short.bmp"}, In(dir)), "EReadError", "ストリームからの読み取りエラー.");
  EXPECT_EQ(ReadFile(dir / "short.csv"), "old");
}

TEST(Errors, AFileThatIsNotABitmapIsAnInvalidGraphic) {
  const TTempDir dir;
  WriteFile(dir / "ba.bmp", std::string("BA") + std::string(60, '\0'));
  WriteFile(dir / "ba.csv", std::string("old"));
  ExpectReport(RunTool({"i=ba.bmp"}, In(dir)), "EInvalidGraphic", "ビットマップイメージが不正です.");
  EXPECT_EQ(ReadFile(dir / "ba.csv"), "old");
}

TEST(Errors, AnOutputFolderThatDoesNotExistIsACreateError) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(3, 8), {}));
  const std::string absolute = (dir / "missing" / "out.csv").string();
  ExpectReport(RunTool({"i=pic.bmp", "o=missing/out.csv"}, In(dir)), "EFCreateError",
               "ファイル \"" + absolute + "\" を作成できません。No such file or directory.");
}

TEST(Errors, AFullDiskIsAWriteError) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(3, 8), {}));
  ExpectReport(RunTool({"i=pic.bmp", "o=/dev/full"}, In(dir)), "EWriteError", "ストリームへの書き込みエラー.");
}

TEST(Errors, AnInputThatCannotBeOpenedIsAnOpenError) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TTempDir dir;
  std::filesystem::create_symlink("loop.bmp", dir / "loop.bmp");
  ExpectReport(RunTool({"i=loop.bmp"}, In(dir)), "EFOpenError",
               "ファイル " + (dir / "loop.bmp").string() + " は開けません。 Too many levels of symbolic links .");
}

TEST(Errors, StandardOutputThatCannotBeWrittenIsAnInOutError) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  TRunOptions full = kUtf8;
  full.stdoutMode = TStream::devFull;
  ExpectReport(RunTool({}, full), "EInOutError", "ディスクがいっぱいです.");
  TRunOptions closed = kUtf8;
  closed.stdoutMode = TStream::closed;
  ExpectReport(RunTool({}, closed), "EInOutError", "I/O エラー (105).");
}

TEST(Errors, AClosedStandardErrorStillEndsWithStatusOne) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  TRunOptions options = kUtf8;
  options.stdoutMode = TStream::closed;
  options.stderrMode = TStream::closed;
  EXPECT_EQ(RunTool({}, options).status, 1);
}

TEST(Errors, ACopyUnderAnotherNameReportsThatName) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TTempDir dir;
  std::filesystem::copy_file(ToolPath(), dir / "renamed-tool");
  WriteFile(dir / "bad.bmp", std::string("XX") + std::string(60, '\0'));
  TRunOptions options = In(dir);
  options.executable = dir / "renamed-tool";
  ExpectReport(RunTool({"i=bad.bmp"}, options), "EInvalidGraphic", "ビットマップイメージが不正です.", "renamed-tool");
}

// The first `units` characters of UTF-8 text (all of them in the Basic Multilingual
// Plane, so one UTF-16 unit each).
std::string FirstUnits(const std::string& text, std::size_t units) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < units && i < text.size(); ++n) {
    const auto lead = static_cast<unsigned char>(text[i]);
    i += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
  }
  return text.substr(0, i);
}

TEST(Errors, AVeryLongReportIsCutAfter1024Units) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(3, 8), {}));
  const std::string longName = "missing/" + std::string(1500, 'n');
  const TRunResult result = RunTool({"i=pic.bmp", "o=" + longName}, In(dir));
  EXPECT_EQ(result.status, 1);
  const std::size_t lineEnd = result.err.find("\r\n");
  ASSERT_NE(lineEnd, std::string::npos);
  const std::string full = result.err.substr(0, lineEnd + 2) + "ファイル \"" + (dir / longName).string() +
                           "\" を作成できません。No such file or directory.\r\n";
  EXPECT_EQ(result.err, FirstUnits(full, 1024) + "\r\n");
}

}  // namespace
}  // namespace zeltra::test
