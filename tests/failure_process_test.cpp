// Every way a run can fail on Linux, end to end: the tool run as a process on a file
// on disk, its exact report on standard error, status 1, nothing on standard output,
// and an old display data file left as it was when the failure comes before the save.
// (EOSError, EOutOfResources and EInvalidOperation come from the graphics services of
// Windows; this build builds its images itself and cannot raise them.)
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "process_expectations.h"
#include "process_support.h"
#include "testing/bmp_builder.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__ under AddressSanitizer; the out-of-memory test below skips when
// this macro is set.
#define ZELTRA_TESTS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature instead, so the same macro is set from that
// check.
#define ZELTRA_TESTS_UNDER_ASAN 1
#endif
#endif

namespace zeltra::test {
namespace {

// Planted as the output file before a run that must fail. Every check after a failure expects
// these exact bytes, CRLF included, because the failure comes before the save.
const std::string kOldOutput = "old display data\r\n";

// The file header and a header-size field, for headers cut short or of odd sizes.
TBytes FileHeaderAnd(std::uint32_t headerSize) {
  // Gives the 14-byte file header with pixel data at offset 54, followed by the 4-byte size field
  // of the next header. The caller appends whatever follows. For example,
  // FileHeaderAnd(40).Zeros(10) claims a 40-byte header but holds only 14 of its bytes.
  TBytes file;
  file.U8('B').U8('M').U32(0).U16(0).U16(0).U32(54).U32(headerSize);
  return file;
}

// The first `units` characters of UTF-8 text (all of them in the Basic Multilingual
// Plane, so one UTF-16 unit each).
std::string FirstUnits(const std::string& text, std::size_t units) {
  // Walks lead bytes only: below 0x80 is one byte, below 0xE0 two, otherwise three. For example,
  // the two units of "ファ" are 6 bytes. A text shorter than units is returned whole.
  std::size_t i = 0;
  for (std::size_t n = 0; n < units && i < text.size(); ++n) {
    const auto lead = static_cast<unsigned char>(text[i]);
    i += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
  }
  return text.substr(0, i);
}

// A file whose loading fails, with the report it must give.
struct TLoadFailure {
  // Becomes the test's name suffix through the generator at INSTANTIATE_TEST_SUITE_P, so it must
  // be a valid test name and unique in the table.
  const char* name;
  std::vector<std::uint8_t> file;
  // The exception class name that ExpectReport looks for in the report.
  const char* className;
  std::string message;
};

// Two kinds of cases. Structures cut short before their end (header, core header, masks, colour
// table) are EReadError. Fields holding values the loader refuses, such as planes, bit count,
// compression or a zero size, are EInvalidGraphic.
std::vector<TLoadFailure> LoadFailures() {
  // Appends 4 * 8 * 4 = 128 zero bytes. That is a 4 x 8 picture at 4 bytes a pixel, so pixel data
  // never run out before the header is judged.
  const auto pixels = [](TBytes file) { return file.Zeros(4 * 8 * 4).Data(); };
  return {
      {"HeaderCutShort", FileHeaderAnd(40).Zeros(10).Data(), "EReadError", kReadErrorLine},
      {"CoreHeaderCutShort", FileHeaderAnd(12).U16(4).Data(), "EReadError", kReadErrorLine},
      {"MasksCutShort", InfoHeaderFile(4, 8, 32, 3).U32(0xFF0000).U16(0xFF00).Data(), "EReadError", kReadErrorLine},
      {"ColourTableCutShort", InfoHeaderFile(4, 8, 8).Zeros(100 * 4).Data(), "EReadError", kReadErrorLine},
      {"ColourTableOfColoursUsedCutShort", InfoHeaderFile(4, 8, 24, 0, 3).Zeros(8).Data(), "EReadError",
       kReadErrorLine},
      {"PlanesTwo", pixels(InfoHeaderFile(4, 8, 24, 0, 0, 0, 2)), "EInvalidGraphic", kInvalidGraphicLine},
      {"BitCountSeven", pixels(InfoHeaderFile(4, 8, 7)), "EInvalidGraphic", kInvalidGraphicLine},
      {"BitCountTwo", pixels(InfoHeaderFile(4, 8, 2).Zeros(16)), "EInvalidGraphic", kInvalidGraphicLine},
      {"RunLengthFor24Bits", pixels(InfoHeaderFile(4, 8, 24, 1)), "EInvalidGraphic", kInvalidGraphicLine},
      {"Rle4For8Bits", pixels(InfoHeaderFile(4, 8, 8, 2, 2).Zeros(8)), "EInvalidGraphic", kInvalidGraphicLine},
      {"BitFieldsFor8Bits", pixels(InfoHeaderFile(4, 8, 8, 3, 2).Zeros(8)), "EInvalidGraphic", kInvalidGraphicLine},
      {"JpegCompression", pixels(InfoHeaderFile(4, 8, 24, 4)), "EInvalidGraphic", kInvalidGraphicLine},
      {"RunLengthTopDown", InfoHeaderFile(4, -8, 8, 1, 2).Zeros(8).U8(0).U8(1).Data(), "EInvalidGraphic",
       kInvalidGraphicLine},
      {"WidthZero", pixels(InfoHeaderFile(0, 8, 24)), "EInvalidGraphic", kInvalidGraphicLine},
      {"HeightZero", pixels(InfoHeaderFile(4, 0, 24)), "EInvalidGraphic", kInvalidGraphicLine},
      {"HeaderSizeSixteen", pixels(FileHeaderAnd(16).U32(4).U32(8).U16(1).U16(24)), "EInvalidGraphic",
       kInvalidGraphicLine},
  };
}

// Named, not dumped byte by byte, in test listings.
void PrintTo(const TLoadFailure& failure, std::ostream* out) { *out << failure.name; }

// Each TLoadFailure from LoadFailures() is one instance of the test below.
class LoadFailureTest : public testing::TestWithParam<TLoadFailure> {};

TEST_P(LoadFailureTest, ReportsAndLeavesTheOldOutputUntouched) {
  const TTempDir dir;
  WriteFile(dir / "in.bmp", GetParam().file);
  WriteFile(dir / "in.csv", kOldOutput);
  // The run is given only the input, so the tool picks the output name in.csv. ExpectReport checks
  // the report text and class name on standard error.
  ExpectReport(RunTool({"i=in.bmp"}, InDir(dir)), GetParam().className, GetParam().message);
  EXPECT_EQ(ReadFile(dir / "in.csv"), kOldOutput);
}

// The generator names each instance after its case, e.g. .../HeaderCutShort, instead of a bare
// index.
INSTANTIATE_TEST_SUITE_P(Failures, LoadFailureTest, testing::ValuesIn(LoadFailures()),
                         [](const testing::TestParamInfo<TLoadFailure>& param) {
                           return std::string(param.param.name);
                         });

TEST(OpenFailure, ASymbolicLinkLoopLeavesTheOldOutputUntouched) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TTempDir dir;
  // The link points at its own name, so opening it fails with too many levels of symbolic links.
  // The report text for this case is checked in AnInputThatCannotBeOpenedIsAnOpenError.
  std::filesystem::create_symlink("loop.bmp", dir / "loop.bmp");
  WriteFile(dir / "loop.csv", kOldOutput);
  const TRunResult result = RunTool({"i=loop.bmp"}, InDir(dir));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadFile(dir / "loop.csv"), kOldOutput);
}

TEST(OpenFailure, ASocketExistsButCannotBeOpened) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TTempDir dir;
  const std::filesystem::path socketPath = dir / "socket.bmp";
  // A bound Unix socket is a file that exists on disk, but opening it fails with "No such device
  // or address".
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a fixed array and strcpy also writes the terminating NUL, so the path must be
  // strictly shorter than it.
  ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  // Binding creates socket.bmp on disk; without it the tool would see a missing file instead.
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  WriteFile(dir / "socket.csv", kOldOutput);
  ExpectReport(RunTool({"i=socket.bmp"}, InDir(dir)), "EFOpenError",
               "ファイル " + socketPath.string() + " は開けません。 No such device or address .");
  ::close(fd);
  EXPECT_EQ(ReadFile(dir / "socket.csv"), kOldOutput);
}

// Memory runs out under a limit on the address space. The picture is valid and its
// file tiny: run-length data that end at once, 20000 x 20000 pixels, whose bit planes
// alone take 150 MB.
TEST(OutOfMemory, AValidLargePictureUnderAMemoryLimit) {
#if defined(ZELTRA_TESTS_UNDER_ASAN)
  GTEST_SKIP() << "AddressSanitizer cannot start under a limit on the address space";
#endif
  // A launcher would run as the limited process itself and fail under the limit before the tool
  // starts.
  if (const char* launcher = std::getenv("ZELTRA_TOOL_LAUNCHER"); launcher != nullptr && *launcher != '\0') {
    GTEST_SKIP() << "the limit would fall on the launcher";
  }
  const TTempDir dir;
  // The colour table is black and white. It is followed by the bytes 0, 1, the run-length code
  // that ends the picture at once. The planes come to three of 20000 * 20000 / 8 = 50 MB each.
  WriteFile(dir / "big.bmp", InfoHeaderFile(20000, 20000, 8, 1, 2).U32(0).U32(0xFFFFFF).U8(0).U8(1).Data());
  WriteFile(dir / "big.csv", kOldOutput);
  TRunOptions options = InDir(dir);
  // 64 MiB of address space, well below the 150 MB the planes need.
  options.addressSpaceLimit = 64U << 20U;
  ExpectReport(RunTool({"i=big.bmp"}, options), "EOutOfMemory", "メモリが足りません.");
  // The size first: had the conversion gone through, the file would hold 750 MB.
  ASSERT_EQ(std::filesystem::file_size(dir / "big.csv"), kOldOutput.size());
  EXPECT_EQ(ReadFile(dir / "big.csv"), kOldOutput);
}

TEST(SaveFailure, AFolderAtTheOutputPathIsACreateError) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(3, 8), {}));
  // Creating a file where a folder stands fails with "Is a directory".
  std::filesystem::create_directory(dir / "out.csv");
  ExpectReport(RunTool({"i=pic.bmp", "o=out.csv"}, InDir(dir)), "EFCreateError",
               "ファイル \"" + (dir / "out.csv").string() + "\" を作成できません。Is a directory.");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "out.csv"));
}

TEST(SaveFailure, AFailedWriteLeavesTheFileWhereItIs) {
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(3, 8), {}));
  // Every write through this link fails because /dev/full reports a full disk.
  std::filesystem::create_symlink("/dev/full", dir / "full.csv");
  ExpectReport(RunTool({"i=pic.bmp", "o=full.csv"}, InDir(dir)), "EWriteError", "ストリームへの書き込みエラー.");
  // The link is still a link, so the output went through it and did not replace it.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "full.csv"));
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

TEST(ClosedStandardError, AFailedConversionStillEndsWithStatusOne) {
  const TTempDir dir;
  // "BA" is not the bitmap signature, so loading fails before any save.
  WriteFile(dir / "bad.bmp", std::string("BA") + std::string(60, '\0'));
  WriteFile(dir / "bad.csv", kOldOutput);
  TRunOptions options = InDir(dir);
  // With standard error closed the report cannot be written; the run must still end normally.
  options.stderrMode = TStream::closed;
  const TRunResult result = RunTool({"i=bad.bmp"}, options);
  // A signal of 0 means the process ended by itself and was not killed.
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadFile(dir / "bad.csv"), kOldOutput);
}

TEST(ClosedStandardError, AFailedSaveStillEndsWithStatusOne) {
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(3, 8), {}));
  TRunOptions options = InDir(dir);
  options.stderrMode = TStream::closed;
  // The folder "missing" does not exist, so the save fails at creation.
  const TRunResult result = RunTool({"i=pic.bmp", "o=missing/out.csv"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
}

TEST(Errors, AFileCutInsideItsHeaderIsAReadError) {
  const TTempDir dir;
  // The count is needed because the literal holds NULs; without it the string would stop after
  // "BM". Thirteen bytes are one short of the 14-byte file header.
  WriteFile(dir / "short.bmp", std::string("BM\0\0\0\0\0\0\0\0\0\0\0", 13));
  WriteFile(dir / "short.csv", std::string("old"));
  ExpectReport(RunTool({"i=short.bmp"}, InDir(dir)), "EReadError", kReadErrorLine);
  EXPECT_EQ(ReadFile(dir / "short.csv"), "old");
}

TEST(Errors, AFileThatIsNotABitmapIsAnInvalidGraphic) {
  const TTempDir dir;
  WriteFile(dir / "ba.bmp", std::string("BA") + std::string(60, '\0'));
  WriteFile(dir / "ba.csv", std::string("old"));
  ExpectReport(RunTool({"i=ba.bmp"}, InDir(dir)), "EInvalidGraphic", kInvalidGraphicLine);
  EXPECT_EQ(ReadFile(dir / "ba.csv"), "old");
}

TEST(Errors, AnOutputFolderThatDoesNotExistIsACreateError) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(3, 8), {}));
  // The report names the absolute path, although the argument was relative.
  const std::string absolute = (dir / "missing" / "out.csv").string();
  ExpectReport(RunTool({"i=pic.bmp", "o=missing/out.csv"}, InDir(dir)), "EFCreateError",
               "ファイル \"" + absolute + "\" を作成できません。No such file or directory.");
}

TEST(Errors, AFullDiskIsAWriteError) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(3, 8), {}));
  ExpectReport(RunTool({"i=pic.bmp", "o=/dev/full"}, InDir(dir)), "EWriteError", "ストリームへの書き込みエラー.");
}

TEST(Errors, AFullDiskIsAWriteErrorWhenAThreadWrites) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TTempDir dir;
  // Display data of more than 1 MiB, written behind by a second thread.
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(1100, 600), {}));
  // A picture this large makes the display data pass 1 MiB, so the writing goes through the second
  // thread named in the comment.
  ExpectReport(RunTool({"i=pic.bmp", "o=/dev/full"}, InDir(dir)), "EWriteError", "ストリームへの書き込みエラー.");
}

TEST(Errors, AFullDiskIsAWriteErrorWhenAThreadWritesThePreview) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TTempDir dir;
  // A preview of more than 1 MiB, from display data of more than 1 MiB: read ahead and
  // written behind by second threads.
  WriteFile(dir / "pic.csv", ExpectedDisplayData(SamplePicture(1100, 600)));
  // The report for this run starts with the preview tool's file name, which is passed as the last
  // argument.
  ExpectReport(RunPreview({"i=pic.csv", "o=/dev/full", "style=pixel"}, InDir(dir)), "EWriteError",
               "ストリームへの書き込みエラー.", PreviewPath().filename().string());
}

TEST(Errors, AnInputThatCannotBeOpenedIsAnOpenError) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TTempDir dir;
  std::filesystem::create_symlink("loop.bmp", dir / "loop.bmp");
  ExpectReport(RunTool({"i=loop.bmp"}, InDir(dir)), "EFOpenError",
               "ファイル " + (dir / "loop.bmp").string() + " は開けません。 Too many levels of symbolic links .");
}

TEST(Errors, StandardOutputThatCannotBeWrittenIsAnInOutError) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  TRunOptions full = kUtf8;
  full.stdoutMode = TStream::devFull;
  // With no arguments the tool still writes to standard output; a full device and a closed
  // descriptor give different reports.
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
  // Only the status can be checked, since both streams are closed.
  EXPECT_EQ(RunTool({}, options).status, 1);
}

TEST(Errors, ACopyUnderAnotherNameReportsThatName) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TTempDir dir;
  // The report's program name comes from the name the tool runs under, here renamed-tool.
  std::filesystem::copy_file(ToolPath(), dir / "renamed-tool");
  WriteFile(dir / "bad.bmp", std::string("XX") + std::string(60, '\0'));
  TRunOptions options = InDir(dir);
  options.executable = dir / "renamed-tool";
  ExpectReport(RunTool({"i=bad.bmp"}, options), "EInvalidGraphic", kInvalidGraphicLine, "renamed-tool");
}

TEST(Errors, AVeryLongReportIsCutAfter1024Units) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(3, 8), {}));
  // The folder is missing, so the save fails. Its report holds a path of more than 1500
  // characters.
  const std::string longName = "missing/" + std::string(1500, 'n');
  const TRunResult result = RunTool({"i=pic.bmp", "o=" + longName}, InDir(dir));
  EXPECT_EQ(result.status, 1);
  // The report's first line, which names the program, is taken as the tool printed it.
  const std::size_t lineEnd = result.err.find("\r\n");
  ASSERT_NE(lineEnd, std::string::npos);
  // The report as it would be uncut. FirstUnits counts each Japanese character as one unit,
  // although each takes three bytes.
  const std::string full = result.err.substr(0, lineEnd + 2) + "ファイル \"" + (dir / longName).string() +
                           "\" を作成できません。No such file or directory.\r\n";
  // Only the first 1024 units of the whole report are kept, and a line end is added after the cut.
  EXPECT_EQ(result.err, FirstUnits(full, 1024) + "\r\n");
}

}  // namespace
}  // namespace zeltra::test
