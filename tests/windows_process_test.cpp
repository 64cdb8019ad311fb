// The Windows executables under Wine, seen from outside: the code pages of their two
// streams, their command-line text, their Windows paths, their pictures (the libraries
// of their own build) against the native programs'. Run by scripts/test-windows.sh with
// $ZELTRA_TOOL, $ZELTRA_PREVIEW, $ZELTRA_FIT and $ZELTRA_TEXT (the .exe files) and
// $ZELTRA_TOOL_LAUNCHER (Wine's loader).
//
// Wine takes its code pages from LC_ALL: ja_JP.UTF-8 gives 932 for both, the ANSI
// and the OEM code page; en_US.UTF-8 gives 1252 (ANSI) and 437 (OEM).
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <regex>
#include <string>

#include "process_support.h"
#include "testing/bmp_builder.h"

namespace zeltra::test {
namespace {

const TRunOptions kJapanese{.env = {{"LC_ALL", "ja_JP.UTF-8"}}};
const TRunOptions kWestern{.env = {{"LC_ALL", "en_US.UTF-8"}}};

// Bytes from one character set into another by iconv(3); an empty result with
// `ok` false when the bytes are not valid in `from`.
std::string Convert(const std::string& bytes, const char* from, const char* to, bool& ok) {
  ok = false;
  const iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv has no " << from << " to " << to;
    return {};
  }
  std::string in = bytes;
  std::string out(bytes.size() * 4 + 16, '\0');
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  const std::size_t result = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  ::iconv_close(cd);
  if (result == static_cast<std::size_t>(-1) || inLeft != 0) {
    return {};
  }
  ok = true;
  out.resize(out.size() - outLeft);
  return out;
}

std::string FromCp932(const std::string& bytes) {
  bool ok = false;
  std::string text = Convert(bytes, "CP932", "UTF-8", ok);
  EXPECT_TRUE(ok) << "not code page 932: " << bytes;
  return text;
}

// The Windows form of a directory that Wine shows on drive Z:.
std::string WindowsPath(const std::filesystem::path& path) {
  std::string text = "Z:" + path.string();
  for (char& c : text) {
    if (c == '/') {
      c = '\\';
    }
  }
  return text;
}

// Line 8 of the usage screen in code page 932, byte by byte.
const std::string kDescription932 =
    "\tBMP\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0ZELTRA\x97\x70\x83\x66\x81\x5B\x83\x5E(CSV)"
    "\x82\xC9\x95\xCF\x8A\xB7\x82\xB5\x82\xDC\x82\xB7\x81\x42\r\n";

TEST(WindowsCodePages, TheUsageScreenIsInCodePage932) {
  const TRunResult result = RunTool({}, kJapanese);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, ConverterUsage(kDescription932));
  EXPECT_EQ(result.err, "");
  bool ok = false;
  EXPECT_EQ(result.out, Convert(ConverterUsage(), "UTF-8", "CP932", ok));
  EXPECT_TRUE(ok);
}

TEST(WindowsCodePages, CharactersCodePage1252LacksBecomeQuestionMarks) {
  const TRunResult result = RunTool({}, kWestern);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, ConverterUsage(kUsageDescriptionWithoutJapanese));
}

TEST(WindowsCodePages, TheErrorReportIsInCodePage932) {
  const TTempDir dir;
  WriteFile(dir / "ba.bmp", std::string("BA") + std::string(60, '\0'));
  const TRunResult result = RunTool({"i=ba.bmp"}, InDir(dir, kJapanese));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  // " がモジュール " and "ビットマップイメージが不正です." byte by byte.
  EXPECT_NE(result.err.find("EInvalidGraphic \x82\xAA\x83\x82\x83\x57\x83\x85\x81\x5B\x83\x8B img_zeltra_bmp2csv.exe "),
            std::string::npos);
  EXPECT_NE(result.err.find("\r\n\x83\x72\x83\x62\x83\x67\x83\x7D\x83\x62\x83\x76\x83\x43\x83\x81\x81\x5B\x83\x57"
                            "\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7.\r\n\r\n"),
            std::string::npos);
  const std::regex report(
      "EInvalidGraphic がモジュール img_zeltra_bmp2csv\\.exe の [0-9A-F]{8} で発生しました。\r\n"
      "ビットマップイメージが不正です\\.\r\n\r\n");
  const std::string text = FromCp932(result.err);
  EXPECT_TRUE(std::regex_match(text, report)) << text;
}

TEST(WindowsCodePages, StandardErrorTakesTheOemCodePage) {
  // é is 0xE9 in code page 1252 and 0x82 in code page 437.
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(3, 8), {}));
  const TRunResult result = RunTool({"i=pic.bmp", "o=missing\\caf\xC3\xA9.csv"}, InDir(dir, kWestern));
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("EFCreateError ?????? img_zeltra_bmp2csv.exe ? "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("\\missing\\caf\x82.csv\" "), std::string::npos) << result.err;
}

TEST(WindowsCodePages, ACharacterCodePage932LacksBecomesItsDefaultCharacter) {
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(3, 8), {}));
  const TRunResult result = RunTool({"i=pic.bmp", "o=missing\\\xC3\xBC\xE6\x97\xA5.csv"}, InDir(dir, kJapanese));
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("\\missing\\?\x93\xFA.csv\""), std::string::npos) << result.err;
}

TEST(WindowsReports, ACreateErrorNamesTheWindowsAbsolutePath) {
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(3, 8), {}));
  const TRunResult result = RunTool({"i=pic.bmp", "o=missing\\out.csv"}, InDir(dir, kJapanese));
  EXPECT_EQ(result.status, 1);
  const std::string text = FromCp932(result.err);
  const std::string line2 = "ファイル \"" + WindowsPath(dir / "missing" / "out.csv") + "\" を作成できません。";
  const std::size_t lineEnd = text.find("\r\n");
  ASSERT_NE(lineEnd, std::string::npos) << text;
  EXPECT_EQ(text.substr(lineEnd + 2, line2.size()), line2) << text;
  // The system's text follows, trimmed, then the closing full stop and the empty line.
  const std::string rest = text.substr(lineEnd + 2 + line2.size());
  ASSERT_GT(rest.size(), std::string(".\r\n\r\n").size()) << text;
  EXPECT_EQ(rest.substr(rest.size() - 5), ".\r\n\r\n");
  EXPECT_NE(rest[rest.size() - 6], '.');
  EXPECT_NE(rest[rest.size() - 6], ' ');
}

TEST(WindowsCommandLine, QuotedBlanksStayInTheParameter) {
  const TTempDir dir;
  WriteFile(dir / "my pic.bmp", EncodeBmp(SamplePicture(3, 8), {}));
  ASSERT_EQ(RunTool({"i=my pic.bmp", "o=my out.csv"}, InDir(dir, kJapanese)).status, 0);
  EXPECT_EQ(ReadFile(dir / "my out.csv"), ExpectedDisplayData(SamplePicture(3, 8)));
}

TEST(WindowsCommandLine, EmptyArgumentsAreNoParameters) {
  const TRunResult result = RunTool({"", ""}, kJapanese);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, ConverterUsage(kDescription932));
}

// A message reaches the text program as Windows hands it over, in UTF-16: Wine makes
// the command line from the Linux arguments, read in the locale's UTF-8, and the
// program reads GetCommandLineW, so characters that the ANSI code page lacks arrive
// whole (through the ANSI command line they would be "?"). The picture and the display
// data must be the native program's of the same message, byte for byte; the output
// files may have such names too.
TEST(WindowsCommandLine, AMessageBeyondTheAnsiCodePageIsDrawnAsNatively) {
  ASSERT_TRUE(UnderLauncher()) << "the Windows program under Wine: scripts/test-windows.sh runs this";
  struct TCase {
    const char* what;
    TRunOptions options;
    std::string text;
    std::string picture;  // the Windows program's output files, without their extension
  };
  const TCase cases[] = {
      {"kanji, code page 1252", kWestern, "{red}営業中{/} OPEN", "sign"},
      {"kanji file names, code page 1252", kWestern, "営業中", "営業中"},
      // Code page 932 has Japanese but no accented Latin letters.
      {"é, code page 932", kJapanese, "Caf\xC3\xA9 {green}営業中", "cafe"},
  };
  for (const TCase& run : cases) {
    SCOPED_TRACE(run.what);
    const TTempDir dir;
    TRunOptions native = InDir(dir);
    native.executable = BuiltTextPath();
    native.launched = false;
    const TRunResult expected = RunText({"text=" + run.text, "o=native.bmp", "csv=native.csv"}, native);
    ASSERT_EQ(expected.status, 0) << expected.err;
    const TRunResult result = RunText({"text=" + run.text, "o=" + run.picture + ".bmp", "csv=" + run.picture + ".csv"},
                                      InDir(dir, run.options));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadFile(dir / (run.picture + ".bmp")), ReadFile(dir / "native.bmp"));
    EXPECT_EQ(ReadFile(dir / (run.picture + ".csv")), ReadFile(dir / "native.csv"));
  }
}

TEST(WindowsPaths, TheDefaultOutputPathEndsTheExtensionAtBackslashOrColonOnly) {
  const TTempDir dir;
  std::filesystem::create_directory(dir / "my.dir");
  WriteFile(dir / "my.dir" / "pic", EncodeBmp(SamplePicture(3, 8), {}));
  ASSERT_EQ(RunTool({"i=my.dir\\pic"}, InDir(dir, kJapanese)).status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "my.dir" / "pic.csv"));
  // The slash is no delimiter here: the dot of the folder's name starts the extension.
  ASSERT_EQ(RunTool({"i=my.dir/pic"}, InDir(dir, kJapanese)).status, 0);
  EXPECT_EQ(ReadFile(dir / "my.csv"), ExpectedDisplayData(SamplePicture(3, 8)));
}

TEST(WindowsPaths, BackslashPathsReachTheFile) {
  const TTempDir dir;
  std::filesystem::create_directory(dir / "in");
  WriteFile(dir / "in" / "pic.bmp", EncodeBmp(SamplePicture(4, 16), {}));
  ASSERT_EQ(RunTool({"i=" + WindowsPath(dir / "in" / "pic.bmp"), "o=.\\in\\..\\out.csv"}, InDir(dir, kJapanese)).status,
            0);
  EXPECT_EQ(ReadFile(dir / "out.csv"), ExpectedDisplayData(SamplePicture(4, 16)));
}

// The pictures read and written through the libraries the Windows build links
// (scripts/third-party.sh) give the native program's bytes: a JPEG, a PNG, a GIF's and a
// WebP's frame fitted, a picture in a message, PNG files and display data out.
TEST(WindowsPictures, PicturesInAndOutAreTheNativeProgramsBytes) {
  using TRunner = TRunResult (*)(const std::vector<std::string>&, TRunOptions);
  struct TCase {
    const char* what;
    TRunner run;
    std::filesystem::path native;
    std::vector<std::string> parameters;
    std::vector<std::string> outputs;
  };
  const TCase cases[] = {
      {"a JPEG", RunFit, BuiltFitPath(), {"i=baseline.jpg", "o=out.png", "csv=out.csv"}, {"out.png", "out.csv"}},
      {"a PNG, shrunk", RunFit, BuiltFitPath(), {"i=rgba16.png", "size=13x8", "o=out.png"}, {"out.png"}},
      {"a GIF's frame",
       RunFit,
       BuiltFitPath(),
       {"i=anim.gif", "frame=2", "o=out.png", "csv=out.csv"},
       {"out.png", "out.csv"}},
      {"a WebP's frame", RunFit, BuiltFitPath(), {"i=anim-lossy.webp", "frame=3", "o=out.bmp"}, {"out.bmp"}},
      {"a preview", RunPreview, BuiltPreviewPath(), {"i=sign.csv", "o=out.png"}, {"out.png"}},
      {"a picture in a message",
       RunText,
       BuiltTextPath(),
       {"text=A{img=rgba8.png}B", "o=out.png", "csv=out.csv"},
       {"out.png", "out.csv"}},
  };
  const std::filesystem::path pictures = std::filesystem::path(ZELTRA_SOURCE_DIR) / "tests" / "data" / "pictures";
  const auto filled = [&](const TTempDir& dir) {
    for (const char* name : {"baseline.jpg", "rgba16.png", "rgba8.png", "anim.gif", "anim-lossy.webp"}) {
      WriteFile(dir / name, ReadFile(pictures / name));
    }
    WriteFile(dir / "sign.csv", ExpectedDisplayData(SamplePicture(12, 8)));
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TTempDir nativeDir;
    const TTempDir windowsDir;
    filled(nativeDir);
    filled(windowsDir);
    TRunOptions native = InDir(nativeDir);
    native.executable = c.native;
    native.launched = false;
    const TRunResult expected = c.run(c.parameters, native);
    ASSERT_EQ(expected.status, 0) << expected.err;
    const TRunResult result = c.run(c.parameters, InDir(windowsDir, kJapanese));
    ASSERT_EQ(result.status, 0) << FromCp932(result.err);
    EXPECT_EQ(result.err, "");
    for (const std::string& output : c.outputs) {
      EXPECT_EQ(ReadFile(windowsDir / output), ReadFile(nativeDir / output)) << output;
    }
  }
}

// {img=PATH} in a text file: a relative path is found beside the file however either is
// written (backslashes, slashes, a drive), an absolute one (a drive's, the current drive's
// root) as it is; the picture drawn is the native program's, byte for byte.
TEST(WindowsPaths, APictureInATextFileIsFoundBesideItAsNatively) {
  const TTempDir dir;
  std::filesystem::create_directories(dir / "sub" / "pics");
  WriteFile(dir / "sub" / "pics" / "icon.png",
            ReadFile(std::filesystem::path(ZELTRA_SOURCE_DIR) / "tests" / "data" / "pictures" / "rgba8.png"));
  WriteFile(dir / "sub" / "native.txt", "A{img=pics/icon.png}B");
  TRunOptions native = InDir(dir);
  native.executable = BuiltTextPath();
  native.launched = false;
  const TRunResult expected = RunText({"file=sub/native.txt", "o=native.bmp", "csv=native.csv"}, native);
  ASSERT_EQ(expected.status, 0) << expected.err;

  const std::string icon = WindowsPath(dir / "sub" / "pics" / "icon.png");
  struct TCase {
    const char* what;
    std::string name;  // the file's, in dir
    std::string file;  // as file= names it
    std::string text;
  };
  const TCase cases[] = {
      {"backslashes", "sub/backslash.txt", "sub\\backslash.txt", "A{img=pics\\icon.png}B"},
      {"a slash beside a backslash", "sub/mixed.txt", "sub/mixed.txt", "A{img=pics\\icon.png}B"},
      {"the file on a drive", "sub/drive.txt", WindowsPath(dir / "sub" / "drive.txt"), "A{img=pics/icon.png}B"},
      {"the picture on a drive", "absolute.txt", "absolute.txt", "A{img=" + icon + "}B"},
      {"the picture from the drive's root", "root.txt", "root.txt", "A{img=" + icon.substr(2) + "}B"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir / c.name, c.text);
    const TRunResult result = RunText({"file=" + c.file, "o=out.bmp", "csv=out.csv"}, InDir(dir, kJapanese));
    ASSERT_EQ(result.status, 0) << FromCp932(result.err);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadFile(dir / "out.bmp"), ReadFile(dir / "native.bmp"));
    EXPECT_EQ(ReadFile(dir / "out.csv"), ReadFile(dir / "native.csv"));
  }

  // A missing one is named as it was looked for: beside the file, in the file's separator.
  WriteFile(dir / "sub" / "missing.txt", "A{img=none.png}");
  WriteFile(dir / "old.bmp", "old");
  const TRunResult missing = RunText({"file=sub\\missing.txt", "o=old.bmp"}, InDir(dir, kJapanese));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(FromCp932(missing.err).find("\"{img=none.png}\" のファイル \"sub\\none.png\" がありません"),
            std::string::npos)
      << FromCp932(missing.err);
  EXPECT_EQ(ReadFile(dir / "old.bmp"), "old");
}

}  // namespace
}  // namespace zeltra::test
