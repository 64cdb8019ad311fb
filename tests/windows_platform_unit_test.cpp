// The Windows side of the platform layer, run under Windows or Wine: sharing modes,
// paths, code pages, standard output and the executable's identity.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "base/text.h"
#include "platform/platform.h"
#include "platform/windows/code_page.h"
#include "test_support.h"
#include "tool/program.h"
#include "tool/report.h"

namespace zeltra::test {
namespace {

// Goes through the path's wide form to the UTF-16 string the platform functions take.
std::u16string U16(const std::filesystem::path& path) { return platform::FromWide(path.wstring()); }

// The messages of an open error and a create error, with the system's text for `code`.
std::string OpenErrorText(const std::u16string& path, DWORD code) {
  // The exact text EFOpenError must carry, with the trailing space included; tests compare the
  // whole message, so spacing matters.
  return "ファイル " + Narrow(path) + " は開けません。 " + Narrow(platform::SystemErrorText(code)) + " ";
}
std::string CreateErrorText(const std::u16string& path, DWORD code) {
  // The create error quotes the path and joins the system text with no space between them.
  return "ファイル \"" + Narrow(path) + "\" を作成できません。" + Narrow(platform::SystemErrorText(code));
}

// A fresh folder under the temporary directory, removed with everything in it.
class TWinTempDir {
 public:
  // The process id and a per-process counter that rises with each folder keep names apart across
  // test processes and within one; the second folder in process 4242 is zeltra-win-4242-2.
  TWinTempDir() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("zeltra-win-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(path_);
  }
  ~TWinTempDir() {
    // The error_code overload does not throw, so a destructor running during a failed test cannot
    // raise a second error.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // Not copyable, so only one object removes the folder.
  TWinTempDir(const TWinTempDir&) = delete;
  TWinTempDir& operator=(const TWinTempDir&) = delete;
  [[nodiscard]] std::filesystem::path operator/(const char* name) const { return path_ / name; }
  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Creates or truncates the file with no sharing and closes it before returning. ASSERT_* in a void
// helper only returns from the helper, not from the test.
void Put(const std::filesystem::path& path, const std::string& bytes) {
  const HANDLE file =
      ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  ::CloseHandle(file);
}

std::string Get(const std::filesystem::path& path) {
  // Opens only an existing file and lets others read it; when the open fails, a test failure is
  // recorded and empty text comes back.
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot read " << path.string();
    return {};
  }
  // One ReadFile of at most 1 << 16 = 65536 bytes; the resize trims the string to the bytes that
  // arrived.
  std::string bytes(1 << 16, '\0');
  DWORD got = 0;
  ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  ::CloseHandle(file);
  bytes.resize(got);
  return bytes;
}

// Another program's handle on the file, closed when the object goes.
class THeld {
 public:
  // The error is read in the initializer list right after CreateFileW, before any other call can
  // change the thread's last-error value. This depends on handle_ being declared before error_.
  THeld(const std::filesystem::path& path, DWORD access, DWORD share)
      : handle_(::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)),
        error_(::GetLastError()) {}
  ~THeld() {
    if (Opened()) {
      ::CloseHandle(handle_);
    }
  }
  THeld(const THeld&) = delete;
  THeld& operator=(const THeld&) = delete;
  [[nodiscard]] bool Opened() const { return handle_ != INVALID_HANDLE_VALUE; }
  [[nodiscard]] DWORD Error() const { return error_; }

 private:
  HANDLE handle_;
  DWORD error_;
};

// Lets other handles read, write and delete, so a sharing violation in a test comes from the file
// object under test, not from THeld.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A single Read into a 64-byte buffer; the string is cut to the count Read returns.
std::string Read(platform::TInputFile& file) {
  std::string bytes(64, '\0');
  std::span<std::uint8_t> buffer(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
  bytes.resize(file.Read(buffer));
  return bytes;
}

TEST(WindowsInputFile, ReadsTheFile) {
  const TWinTempDir dir;
  Put(dir / "pic.bmp", "BM-bytes");
  platform::TInputFile file(U16(dir / "pic.bmp"));
  EXPECT_EQ(Read(file), "BM-bytes");
}

TEST(WindowsInputFile, OtherReadersMayHoldIt) {
  const TWinTempDir dir;
  Put(dir / "pic.bmp", "BM");
  // This reader lets others only read, so the TInputFile below can open only if it asks for read
  // access alone.
  const THeld reader(dir / "pic.bmp", GENERIC_READ, FILE_SHARE_READ);
  ASSERT_TRUE(reader.Opened());
  platform::TInputFile file(U16(dir / "pic.bmp"));
  EXPECT_EQ(Read(file), "BM");
}

TEST(WindowsInputFile, AFileHeldOpenForWritingCannotBeOpened) {
  const TWinTempDir dir;
  Put(dir / "pic.bmp", "BM");
  // The writer shares everything, so the refusal must come from TInputFile's own share mode, which
  // does not let a writer in.
  const THeld writer(dir / "pic.bmp", GENERIC_WRITE, kShareAll);
  ASSERT_TRUE(writer.Opened());
  const std::u16string absolute = U16(dir / "pic.bmp");
  EXPECT_RAISES(platform::TInputFile file(absolute), EFOpenError, OpenErrorText(absolute, ERROR_SHARING_VIOLATION));
}

TEST(WindowsInputFile, NoWriterCanOpenItWhileItIsRead) {
  const TWinTempDir dir;
  Put(dir / "pic.bmp", "BM");
  platform::TInputFile file(U16(dir / "pic.bmp"));
  // Opened after the TInputFile: a writer is refused while a reader is let in, so the input file
  // shares reading but not writing.
  const THeld writer(dir / "pic.bmp", GENERIC_WRITE, kShareAll);
  EXPECT_FALSE(writer.Opened());
  EXPECT_EQ(writer.Error(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  const THeld reader(dir / "pic.bmp", GENERIC_READ, kShareAll);
  EXPECT_TRUE(reader.Opened());
}

TEST(WindowsInputFile, AMissingFileIsAnOpenErrorWithItsAbsolutePath) {
  const TWinTempDir dir;
  const std::filesystem::path current = std::filesystem::current_path();
  // The relative name resolves inside `dir`, and the message must name the absolute path. The old
  // directory is restored afterwards because EXPECT_RAISES does not end the test.
  std::filesystem::current_path(dir.Path());
  const std::u16string expected = U16(dir / "missing.bmp");
  EXPECT_RAISES(platform::TInputFile file(u"missing.bmp"), EFOpenError, OpenErrorText(expected, ERROR_FILE_NOT_FOUND));
  std::filesystem::current_path(current);
}

TEST(WindowsOutputFile, CreatesTruncatesAndWrites) {
  const TWinTempDir dir;
  Put(dir / "out.csv", std::string(1000, 'x'));
  {
    // The 1000-byte file must be truncated; the block closes the file before Get reads it back.
    platform::TOutputFile file(U16(dir / "out.csv"));
    const std::uint8_t bytes[] = {'0', 'x', '0', '0', '\r', '\n'};
    file.Write(bytes);
  }
  EXPECT_EQ(Get(dir / "out.csv"), "0x00\r\n");
  { const platform::TOutputFile file(U16(dir / "new.csv")); }
  EXPECT_EQ(Get(dir / "new.csv"), "");
}

TEST(WindowsOutputFile, IsHeldExclusivelyWhileItIsWritten) {
  const TWinTempDir dir;
  // Even a reader that shares everything is refused, so the output file shares nothing while it is
  // open.
  const platform::TOutputFile file(U16(dir / "out.csv"));
  const THeld reader(dir / "out.csv", GENERIC_READ, kShareAll);
  EXPECT_FALSE(reader.Opened());
  EXPECT_EQ(reader.Error(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

TEST(WindowsOutputFile, AFileInUseIsACreateErrorAndKeepsItsContents) {
  const TWinTempDir dir;
  Put(dir / "out.csv", "old");
  {
    // This reader does not share writing, so creation fails. The old bytes must survive, which
    // means the failed create must not truncate the file.
    const THeld reader(dir / "out.csv", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(reader.Opened());
    const std::u16string path = U16(dir / "out.csv");
    EXPECT_RAISES(platform::TOutputFile file(path), EFCreateError, CreateErrorText(path, ERROR_SHARING_VIOLATION));
  }
  EXPECT_EQ(Get(dir / "out.csv"), "old");
}

TEST(WindowsOutputFile, AMissingFolderIsACreateError) {
  const TWinTempDir dir;
  // A missing parent folder gives ERROR_PATH_NOT_FOUND in the message, not ERROR_FILE_NOT_FOUND.
  const std::u16string path = U16(dir / "missing" / "out.csv");
  EXPECT_RAISES(platform::TOutputFile file(path), EFCreateError, CreateErrorText(path, ERROR_PATH_NOT_FOUND));
}

TEST(WindowsInputFileTest, TellsFilesFromFoldersAndMissingNames) {
  const TWinTempDir dir;
  Put(dir / "pic.bmp", "BM");
  // A folder named like a picture is not a present input file.
  std::filesystem::create_directory(dir / "folder.bmp");
  EXPECT_TRUE(platform::InputFilePresent(U16(dir / "pic.bmp")));
  EXPECT_FALSE(platform::InputFilePresent(U16(dir / "folder.bmp")));
  EXPECT_FALSE(platform::InputFilePresent(U16(dir / "missing.bmp")));
  EXPECT_FALSE(platform::InputFilePresent(U16(dir / "missing" / "pic.bmp")));
  // An empty name and a name with characters Windows forbids both answer false rather than
  // raising.
  EXPECT_FALSE(platform::InputFilePresent(u""));
  EXPECT_FALSE(platform::InputFilePresent(u"a<b>c|d?.bmp"));
}

TEST(WindowsInputFileTest, AFileHeldExclusivelyIsPresent) {
  const TWinTempDir dir;
  Put(dir / "pic.bmp", "BM");
  // The owner shares nothing, yet the file counts as present; presence does not depend on being
  // able to open the file.
  const THeld owner(dir / "pic.bmp", GENERIC_READ | GENERIC_WRITE, 0);
  ASSERT_TRUE(owner.Opened());
  EXPECT_TRUE(platform::InputFilePresent(U16(dir / "pic.bmp")));
}

TEST(WindowsPaths, AbsolutePathsAgainstTheCurrentDirectory) {
  const TWinTempDir dir;
  const std::filesystem::path current = std::filesystem::current_path();
  // Relative names resolve against the current directory. The drive-absolute case runs after it is
  // restored, since that case does not depend on it.
  std::filesystem::current_path(dir.Path());
  EXPECT_EQ(Narrow(platform::AbsolutePath(u"pic.bmp")), Narrow(U16(dir / "pic.bmp")));
  // `sub\..` collapses away and forward slashes are accepted as separators.
  EXPECT_EQ(Narrow(platform::AbsolutePath(u"sub\\..\\pic.bmp")), Narrow(U16(dir / "pic.bmp")));
  EXPECT_EQ(Narrow(platform::AbsolutePath(u"sub/pic.bmp")), Narrow(U16(dir / "sub" / "pic.bmp")));
  std::filesystem::current_path(current);
  EXPECT_EQ(Narrow(platform::AbsolutePath(u"C:\\data\\.\\x\\..\\pic.bmp")), "C:\\data\\pic.bmp");
  // A 603-character path, longer than the classic 260-character MAX_PATH, must come back
  // unchanged.
  const std::u16string longName = u"C:\\" + std::u16string(600, u'n');
  EXPECT_EQ(platform::AbsolutePath(longName), longName);
}

// A picture named in a text file ({img=PATH}): a relative path joined to the file's
// folder as that is written, an absolute one (a root, a drive, a share) as it is.
TEST(WindowsPaths, APathBesideAFileJoinsItsFolderUnlessAbsolute) {
  struct TCase {
    std::u16string beside;
    std::u16string path;
    std::u16string expected;
  };
  const TCase cases[] = {
      {u"note.txt", u"icon.png", u"icon.png"},  // the current folder
      {u"sub\\note.txt", u"icon.png", u"sub\\icon.png"},
      {u"sub/note.txt", u"icon.png", u"sub/icon.png"},
      {u"a/b\\note.txt", u"pics/icon.png", u"a/b\\pics/icon.png"},
      {u"C:\\msg\\note.txt", u"..\\icon.png", u"C:\\msg\\..\\icon.png"},
      {u"C:note.txt", u"icon.png", u"C:icon.png"},
      {u"\\\\server\\share\\note.txt", u"icon.png", u"\\\\server\\share\\icon.png"},
      {u"sub\\note.txt", u"\\icons\\icon.png", u"\\icons\\icon.png"},
      {u"sub\\note.txt", u"/icons/icon.png", u"/icons/icon.png"},
      {u"sub\\note.txt", u"D:\\icon.png", u"D:\\icon.png"},
      {u"sub\\note.txt", u"D:icon.png", u"D:icon.png"},
      {u"sub\\note.txt", u"\\\\server\\share\\icon.png", u"\\\\server\\share\\icon.png"},
      {u"sub\\note.txt", u"//server/share/icon.png", u"//server/share/icon.png"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Narrow(platform::PathBeside(c.beside, c.path)), Narrow(c.expected))
        << Narrow(c.beside) << " + " << Narrow(c.path);
  }
}

// The default output paths these delimiters give are the driver's tests
// (driver_test.cpp), which run here too.
TEST(WindowsPaths, TheExtensionEndsAtDotBackslashOrColon) { EXPECT_EQ(Narrow(platform::kExtensionDelimiters), ".\\:"); }

TEST(WindowsCodePages, ConvertsWithTheDefaultCharacter) {
  EXPECT_EQ(platform::ToCodePage(u"a\tb\r\n", 1252), "a\tb\r\n");
  EXPECT_EQ(platform::ToCodePage(u"\u00E9\u20AC", 1252), "\xE9\x80");
  EXPECT_EQ(platform::ToCodePage(u"\u00E9", 437), "\x82");
  EXPECT_EQ(platform::ToCodePage(u"\u65E5\u672C\u3002", 932), "\x93\xFA\x96\x7B\x81\x42");
  // No look-alike: a character the code page lacks becomes its default character.
  EXPECT_EQ(platform::ToCodePage(u"\u00FC\u0101", 932), "??");
  // 65001 is the UTF-8 code page.
  EXPECT_EQ(platform::ToCodePage(u"\u65E5", 65001), "\xE6\x97\xA5");
  EXPECT_EQ(platform::ToCodePage(u"", CP_ACP), "");
}

TEST(WindowsCodePages, TextAndWideStringsCarryEveryUnit) {
  // The text holds a surrogate pair and a lone high surrogate, 0xD800; the round trip must keep
  // every 16-bit unit, unpaired ones too.
  const std::u16string text = u"a\u00E9\u65E5\U0001F600\xD800z";
  EXPECT_EQ(platform::FromWide(platform::ToWide(text)), text);
  // A null wide pointer gives an empty string.
  EXPECT_EQ(platform::FromWide(static_cast<const wchar_t*>(nullptr)), u"");
}

TEST(WindowsSystemText, IsTrimmedAndEmptyForUnknownCodes) {
  // The system text must end neither in whitespace nor in a full stop, since callers join it into
  // their own messages.
  const std::u16string text = platform::SystemErrorText(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(text.empty());
  EXPECT_GT(text.back(), u' ');
  EXPECT_NE(text.back(), u'.');
  // A code with no system message gives empty text rather than an error.
  EXPECT_EQ(platform::SystemErrorText(0x2000FFFFU), u"");
}

// Standard output replaced for the length of one test.
class TStdOutReplaced {
 public:
  // Saves the current standard-output handle and installs the replacement. The destructor puts the
  // saved handle back, so later tests write to the real output even when an assertion ends this
  // one early.
  explicit TStdOutReplaced(HANDLE replacement) : saved_(::GetStdHandle(STD_OUTPUT_HANDLE)) {
    ::SetStdHandle(STD_OUTPUT_HANDLE, replacement);
  }
  ~TStdOutReplaced() { ::SetStdHandle(STD_OUTPUT_HANDLE, saved_); }
  TStdOutReplaced(const TStdOutReplaced&) = delete;
  TStdOutReplaced& operator=(const TStdOutReplaced&) = delete;

 private:
  HANDLE saved_;
};

TEST(WindowsConsole, WritesToTheStandardOutputHandleInTheAnsiCodePage) {
  const TWinTempDir dir;
  const HANDLE file = ::CreateFileW((dir / "out.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  {
    const TStdOutReplaced replaced(file);
    // Tab and ASCII pass unchanged, the ideographic full stop goes out in the ANSI code page, and
    // PrintLine adds CRLF.
    PrintLine(u"\tBMP\u3002");
  }
  ::CloseHandle(file);
  // The expected bytes are built with GetACP, so the test holds whatever the system's ANSI code
  // page is.
  EXPECT_EQ(Get(dir / "out.txt"), "\tBMP" + platform::ToCodePage(u"\u3002", ::GetACP()) + "\r\n");
}

TEST(WindowsConsole, NoStandardOutputIsCode105) {
  // With no standard-output handle at all, PrintLine raises EInOutError with code 105.
  const TStdOutReplaced replaced(nullptr);
  EXPECT_RAISES(PrintLine(u"NAME"), EInOutError, "I/O エラー (105)");
}

TEST(WindowsConsole, AFailedWriteCarriesTheSystemCode) {
  const TWinTempDir dir;
  Put(dir / "ro.txt", "");
  // A handle opened for reading only, so PrintLine's write through it fails and the error carries
  // the system's text for that failure.
  const HANDLE readOnly =
      ::CreateFileW((dir / "ro.txt").c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
  {
    const TStdOutReplaced replaced(readOnly);
    EXPECT_RAISES(PrintLine(u"NAME"), EInOutError, "ファイルへのアクセスが拒否されました");
  }
  ::CloseHandle(readOnly);
}

TEST(WindowsModule, TheNameIsTheExecutableWithoutItsFolder) {
  // Set up the process first; ModuleFileName then gives the executable's file name with `.exe` and
  // no folder.
  platform::InitProcess(0, nullptr, u"zeltra_unit_tests");
  EXPECT_EQ(Narrow(platform::ModuleFileName()), "zeltra_unit_tests.exe");
}

TEST(WindowsModule, AddressesCountFromTheLoadAddress) {
  const auto base = reinterpret_cast<std::uintptr_t>(::GetModuleHandleW(nullptr));
  // ModuleOffset subtracts the load address: base maps to 0 and base + 0x1234 to 0x1234.
  EXPECT_EQ(platform::ModuleOffset(base), 0U);
  EXPECT_EQ(platform::ModuleOffset(base + 0x1234), 0x1234U);

  // A real raise address lies inside the executable's image.
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  // In the PE format, e_lfanew in the DOS header gives the offset of the NT headers, and
  // SizeOfImage is the size of the loaded image, which bounds every offset inside it.
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + static_cast<std::uintptr_t>(dos->e_lfanew));
  try {
    // A folder that does not exist makes the constructor raise EFOpenError, whose raise address
    // must fall inside this executable.
    platform::TInputFile file(u"Z:\\no\\such\\folder\\pic.bmp");
    FAIL() << "no error raised";
  } catch (const EFOpenError& error) {
    const std::uint32_t offset = platform::ModuleOffset(error.RaiseAddress());
    EXPECT_GT(offset, 0U);
    EXPECT_LT(offset, nt->OptionalHeader.SizeOfImage);

    platform::InitProcess(0, nullptr, u"zeltra_unit_tests");
    const std::string report =
        Narrow(ComposeReport(error.ClassName(), platform::ModuleFileName(), offset, error.Message()));
    // The first report line names the class, the module and an eight-digit uppercase hex offset,
    // then CRLF; `[\s\S]*` matches the remaining lines, since `.` does not match a newline.
    const std::regex first(
        "EFOpenError がモジュール zeltra_unit_tests\\.exe の [0-9A-F]{8} で発生しました。\r\n[\\s\\S]*");
    EXPECT_TRUE(std::regex_match(report, first)) << report;
    // The offset the report prints must be the same one computed from the raise address.
    EXPECT_NE(report.find(Narrow(Hex8Text(offset))), std::string::npos);
  }
}

}  // namespace
}  // namespace zeltra::test
