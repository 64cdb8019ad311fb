// Runs the built tool as a user would: a process with arguments, in a directory of
// its own, with its streams captured as bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zeltra::test {

// A fresh directory, removed with everything in it when the object goes.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
  [[nodiscard]] std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

enum class TStream : std::uint8_t { captured, closed, devFull };

struct TRunOptions {
  std::filesystem::path directory;         // where the tool runs; the current directory if empty
  std::map<std::string, std::string> env;  // added to, or replacing, the test's own environment
  TStream stdoutMode = TStream::captured;
  TStream stderrMode = TStream::captured;
  std::optional<std::filesystem::path> executable;  // another copy of the tool
  bool launched = true;                             // false: started itself, not through $ZELTRA_TOOL_LAUNCHER
  std::optional<std::uint64_t> addressSpaceLimit;   // bytes, as prlimit --as sets it
};

struct TRunResult {
  int status = -1;  // the exit status; -1 when the process did not exit normally
  int signal = 0;   // the signal that ended it, if one did
  std::string out;
  std::string err;
};

// The tool under test: $ZELTRA_TOOL, or the one built with the tests.
std::filesystem::path ToolPath();

// The preview program under test: $ZELTRA_PREVIEW, or the one built with the tests.
std::filesystem::path PreviewPath();

// The fitting program under test: $ZELTRA_FIT, or the one built with the tests.
std::filesystem::path FitPath();

// The text program under test: $ZELTRA_TEXT, or the one built with the tests.
std::filesystem::path TextPath();

// The text program built with the tests, whatever $ZELTRA_TEXT names: the native one
// that the Windows program's output is compared with (run it with `launched` false).
std::filesystem::path BuiltTextPath();
// The same for the fitting and the preview programs.
std::filesystem::path BuiltFitPath();
std::filesystem::path BuiltPreviewPath();

// True when the tool is started through $ZELTRA_TOOL_LAUNCHER (the Windows build under
// Wine): what only a POSIX system offers (closed streams, /dev/full, symbolic links,
// byte-string file names, "/" paths in messages) cannot be tested then.
bool UnderLauncher();

// The locale most tests run the programs in: their text comes out in UTF-8.
inline const TRunOptions kUtf8{.env = {{"LC_ALL", "C.UTF-8"}}};

// `options`, run in `dir`.
TRunOptions InDir(const TTempDir& dir, TRunOptions options = kUtf8);

// Line 8 of the converter's usage screen, as the tool writes it in UTF-8.
inline const std::string kUsageDescription = "\tBMPファイルをZELTRA用データ(CSV)に変換します。\r\n";
// Line 8 where the output's character set has no Japanese: every such character a "?".
inline const std::string kUsageDescriptionWithoutJapanese =
    "\tBMP?????ZELTRA???"
    "?(CSV)???????\r\n";
// The converter's usage screen of eleven lines, with `description` as line 8 (the
// bytes of a code page, say).
std::string ConverterUsage(const std::string& description = kUsageDescription);

// Runs the tool with these parameters (argv after the program name). Under the launcher,
// a run that Wine could not start (not zero, and nothing on standard error but Wine's
// loader lines) is run once more, and a second such run throws "Wine could not start
// ...": it is never taken for the program's own result.
TRunResult RunTool(const std::vector<std::string>& parameters, const TRunOptions& options = {});
// Runs the preview program with these parameters.
TRunResult RunPreview(const std::vector<std::string>& parameters, TRunOptions options = {});
// Runs the fitting program with these parameters.
TRunResult RunFit(const std::vector<std::string>& parameters, TRunOptions options = {});
// Runs the text program with these parameters.
TRunResult RunText(const std::vector<std::string>& parameters, TRunOptions options = {});

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace zeltra::test
