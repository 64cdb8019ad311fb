// The tool as a user runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "process_support.h"
#include "testing/bmp_builder.h"

namespace zeltra::test {
namespace {

TEST(Usage, CharactersTheLocaleCannotShowBecomeQuestionMarks) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TRunResult result = RunTool({}, {.env = {{"LC_ALL", "C"}}});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, ConverterUsage(kUsageDescriptionWithoutJapanese));
}

TEST(QuietEnd, ParametersWithoutAPresentInputFileWriteNothing) {
  const TTempDir dir;
  // A directory named like a picture stands for an input that exists but cannot be read as a file.
  std::filesystem::create_directory(dir / "folder.bmp");
  const std::vector<std::vector<std::string>> cases = {
      {"x"}, {"o=out.csv"}, {"i="}, {"i=missing.bmp"}, {"i=folder.bmp"}, {"i", "=", "pic.bmp"}, {"input=pic.bmp"}};
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(4, 8), {}));
  for (const auto& parameters : cases) {
    const TRunResult result = RunTool(parameters, InDir(dir));
    EXPECT_EQ(result.status, 0) << parameters[0];
    EXPECT_EQ(result.out, "") << parameters[0];
    EXPECT_EQ(result.err, "") << parameters[0];
  }
  // Only folder.bmp and pic.bmp remain, so no case wrote an output file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

TEST(Conversion, WritesTheDisplayDataAtTheDefaultPath) {
  const TTempDir dir;
  const TPicture picture = SamplePicture(256, 24);
  WriteFile(dir / "pic.bmp", EncodeBmp(picture, {.storage = TStorage::bits32}));
  const TRunResult result = RunTool({"i=pic.bmp"}, InDir(dir));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  const std::string data = ReadFile(dir / "pic.csv");
  // 11776 is 256 × 46, and 46 bytes is the length of the single line that TheWorkedExample
  // expects.
  EXPECT_EQ(data.size(), 11776U);
  EXPECT_EQ(data, ExpectedDisplayData(picture));
}

TEST(Conversion, TheWorkedExample) {
  const TTempDir dir;
  TPicture picture(1, 24);
  picture.At(0, 0) = kRed;
  picture.At(0, 8) = kWhite;
  WriteFile(dir / "one.bmp", EncodeBmp(picture, {}));
  ASSERT_EQ(RunTool({"i=one.bmp"}, InDir(dir)).status, 0);
  // Nine comma-separated hex bytes and a CRLF for a picture one pixel wide and 24 high.
  EXPECT_EQ(ReadFile(dir / "one.csv"), "0x80,0x00,0x00,0x80,0x80,0x80,0x00,0x00,0x00\r\n");
}

TEST(Conversion, NamesMatchWithoutCaseAndTheFirstMatchWins) {
  const TTempDir dir;
  WriteFile(dir / "a=b.bmp", EncodeBmp(SamplePicture(3, 8), {}));
  // "I=" and "O=" match without case, the value starts after the first "=" (the file is named
  // "a=b.bmp"), "x=1" is ignored, and later "i=" and "o=" are not used.
  ASSERT_EQ(RunTool({"x=1", "I=a=b.bmp", "i=other.bmp", "O=first.csv", "o=second.csv"}, InDir(dir)).status, 0);
  EXPECT_EQ(ReadFile(dir / "first.csv"), ExpectedDisplayData(SamplePicture(3, 8)));
  EXPECT_FALSE(std::filesystem::exists(dir / "second.csv"));
}

TEST(Conversion, AnOutputPathIsUsedUnchangedAndAnEmptyOneGivesTheDefault) {
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(3, 8), {}));
  // No extension is added to an output path that is given.
  ASSERT_EQ(RunTool({"i=pic.bmp", "o=display"}, InDir(dir)).status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "display"));
  ASSERT_EQ(RunTool({"i=pic.bmp", "o="}, InDir(dir)).status, 0);
  // An empty "o=" gives the input's name with ".csv", as when "o" is absent.
  EXPECT_TRUE(std::filesystem::exists(dir / "pic.csv"));
}

TEST(Conversion, AnExistingOutputIsReplacedWhole) {
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(2, 8), {}));
  // The old file is 100000 bytes, far longer than the new data, so anything left over from it
  // would show.
  WriteFile(dir / "pic.csv", std::string(100000, 'x'));
  ASSERT_EQ(RunTool({"i=pic.bmp"}, InDir(dir)).status, 0);
  EXPECT_EQ(ReadFile(dir / "pic.csv"), ExpectedDisplayData(SamplePicture(2, 8)));
}

TEST(Conversion, TheOutputMayReplaceTheInput) {
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(5, 16), {}));
  // Passes only if the input has been read in full before the output replaces it.
  ASSERT_EQ(RunTool({"i=pic.bmp", "o=pic.bmp"}, InDir(dir)).status, 0);
  EXPECT_EQ(ReadFile(dir / "pic.bmp"), ExpectedDisplayData(SamplePicture(5, 16)));
}

TEST(Conversion, AnEmptyFileGivesAnEmptyDisplayDataFile) {
  const TTempDir dir;
  WriteFile(dir / "empty.bmp", std::string());
  ASSERT_EQ(RunTool({"i=empty.bmp"}, InDir(dir)).status, 0);
  EXPECT_EQ(ReadFile(dir / "empty.csv"), "");
}

TEST(Conversion, AFileNameThatIsNotValidUtf8WorksUnchanged) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TTempDir dir;
  // Bytes that are not valid UTF-8 must pass through to the file name unchanged; Wine has no such
  // names.
  const std::string name = "bild\xE4\xFF";
  WriteFile(dir / (name + ".bmp"), EncodeBmp(SamplePicture(3, 8), {}));
  ASSERT_EQ(RunTool({"i=" + name + ".bmp"}, InDir(dir)).status, 0);
  EXPECT_EQ(ReadFile(dir / (name + ".csv")), ExpectedDisplayData(SamplePicture(3, 8)));
}

TEST(Conversion, ADotInADirectoryNameIsNotTheExtension) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TTempDir dir;
  std::filesystem::create_directory(dir / "my.dir");
  WriteFile(dir / "my.dir" / "pic", EncodeBmp(SamplePicture(3, 8), {}));
  // The default output is my.dir/pic.csv, so only the last path component's extension is replaced.
  ASSERT_EQ(RunTool({"i=my.dir/pic"}, InDir(dir)).status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "my.dir" / "pic.csv"));
}

// Pictures large enough that the converter reads and decodes a file in two halves on two
// threads, the preview program reads its input ahead, and both write their output behind
// on second threads: the same display data, and the pixel preview converts back to them,
// whether the output is new, replaces the input, or the input comes through a named pipe
// (read as it comes, on one thread).
TEST(Conversion, LargePicturesGiveTheSameDataWhicheverWayTheyAreRead) {
  // Over a mebibyte of planes; 5.4 MB of display data, 8.6 MB of preview.
  const TPicture picture = SamplePicture(1100, 2600);
  const std::string expected = ExpectedDisplayData(picture);
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(picture, {.storage = TStorage::bits24}));
  ASSERT_EQ(RunTool({"i=pic.bmp", "o=pic.csv"}, InDir(dir)).status, 0);
  ASSERT_EQ(ReadFile(dir / "pic.csv"), expected);
  // The default encoding this time, converted with the output replacing the input.
  WriteFile(dir / "self.bmp", EncodeBmp(picture, {}));
  ASSERT_EQ(RunTool({"i=self.bmp", "o=self.bmp"}, InDir(dir)).status, 0);
  EXPECT_EQ(ReadFile(dir / "self.bmp"), expected);
  // Converts a pixel preview back, and its data must equal the original display data.
  const auto comesBack = [&dir, &expected](const std::string& preview) {
    ASSERT_EQ(RunTool({"i=" + preview, "o=back.csv"}, InDir(dir)).status, 0);
    EXPECT_EQ(ReadFile(dir / "back.csv"), expected) << preview;
  };
  ASSERT_EQ(RunPreview({"i=pic.csv", "o=new.bmp", "style=pixel"}, InDir(dir)).status, 0);
  comesBack("new.bmp");
  WriteFile(dir / "same.csv", expected);
  // The preview replaces its own input, keeping the name same.csv although the contents are a
  // picture.
  ASSERT_EQ(RunPreview({"i=same.csv", "o=same.csv", "style=pixel"}, InDir(dir)).status, 0);
  comesBack("same.csv");
  if (UnderLauncher()) {
    return;  // named pipes are POSIX only
  }
  const std::vector<std::uint8_t> bmp = EncodeBmp(picture, {.storage = TStorage::bits32});
  // A FIFO has no size and fills only as it is written, so the converter must read it as a stream.
  ASSERT_EQ(::mkfifo((dir / "pipe.bmp").c_str(), 0600), 0);
  // Opening a FIFO for writing blocks until a reader opens it, so the writer runs on its own
  // thread and is joined only after the tool has finished.
  std::thread bmpWriter([&dir, &bmp] { WriteFile(dir / "pipe.bmp", bmp); });
  const TRunResult converted = RunTool({"i=pipe.bmp", "o=piped.csv"}, InDir(dir));
  bmpWriter.join();
  ASSERT_EQ(converted.status, 0) << converted.err;
  EXPECT_EQ(ReadFile(dir / "piped.csv"), expected);
  ASSERT_EQ(::mkfifo((dir / "pipe.csv").c_str(), 0600), 0);
  std::thread writer([&dir, &expected] { WriteFile(dir / "pipe.csv", expected); });
  const TRunResult result = RunPreview({"i=pipe.csv", "o=pipe.preview.bmp", "style=pixel"}, InDir(dir));
  writer.join();
  ASSERT_EQ(result.status, 0) << result.err;
  comesBack("pipe.preview.bmp");
}

}  // namespace
}  // namespace zeltra::test
