/*
 * Starts the programs under test as child processes and collects their exit status, ending signal
 * and captured output. The path functions take an executable from an environment variable, or,
 * when it is unset or empty, from a path fixed at build time. RunOnce builds argv, with the
 * launcher words first when the run is launched, and an environment merged from the test's own and
 * TRunOptions::env. It then forks, redirects the child's streams, waits, and reads the captured
 * files back from a temporary directory. RunTool wraps RunOnce with one retry for a start that
 * Wine failed, and RunPreview, RunFit and RunText only fill in the executable first.
 */
#include "process_support.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

// The test's own environment, copied by RunOnce into the child's envp.
extern char** environ;

namespace zeltra::test {

// mkdtemp replaces the trailing XXXXXX in place and creates the directory, so the pattern must be
// a writable string.
TTempDir::TTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zeltra-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
TTempDir::~TTempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ToolPath() {
  // An empty variable counts as unset, so ZELTRA_TOOL= still falls back to the built tool.
  if (const char* tool = std::getenv("ZELTRA_TOOL"); tool != nullptr && *tool != '\0') {
    return tool;
  }
  return ZELTRA_TOOL_PATH;
}

std::filesystem::path PreviewPath() {
  if (const char* preview = std::getenv("ZELTRA_PREVIEW"); preview != nullptr && *preview != '\0') {
    return preview;
  }
  return BuiltPreviewPath();
}

std::filesystem::path FitPath() {
  if (const char* fit = std::getenv("ZELTRA_FIT"); fit != nullptr && *fit != '\0') {
    return fit;
  }
  return BuiltFitPath();
}

std::filesystem::path TextPath() {
  if (const char* text = std::getenv("ZELTRA_TEXT"); text != nullptr && *text != '\0') {
    return text;
  }
  return BuiltTextPath();
}

// These ignore the environment, so a native build stays reachable while the variables name Windows
// builds.
std::filesystem::path BuiltTextPath() { return ZELTRA_TEXT_PATH; }
std::filesystem::path BuiltFitPath() { return ZELTRA_FIT_PATH; }
std::filesystem::path BuiltPreviewPath() { return ZELTRA_PREVIEW_PATH; }

// Taken by value, so the caller's options, kUtf8 by default, stay unchanged.
TRunOptions InDir(const TTempDir& dir, TRunOptions options) {
  options.directory = dir.Path();
  return options;
}

std::string ConverterUsage(const std::string& description) {
  return "NAME\r\n"
         "\timg_zeltra_bmp2csv.exe Ver1.00\r\n"
         "\r\n"
         "SYNOPSYS\r\n"
         "\timg_zeltra_bmp2csv.exe [OPTION]...\r\n"
         "\r\n"
         "DESCRIPTION\r\n" +
         description +
         "\r\n"
         "\ti=input_filaneme 256x24 32bit BMP\r\n"
         "\to=output_filaneme CSV\r\n";
}

std::string ReadFile(const std::filesystem::path& path) {
  // Binary mode, so CRLF line ends and non-text bytes come back unchanged.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path.string());
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream failed, so this one check covers both the open and the write.
  if (!out) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

namespace {
// Runs in the child after fork. A closed descriptor lets the program see a missing stream, and
// /dev/full makes every write fail with ENOSPC. Captured output goes to a file created 0600 and
// truncated.
void SetUpStream(int fd, TStream mode, const std::filesystem::path& capture) {
  switch (mode) {
    case TStream::closed:
      ::close(fd);
      return;
    case TStream::devFull: {
      const int full = ::open("/dev/full", O_WRONLY);
      ::dup2(full, fd);
      ::close(full);
      return;
    }
    case TStream::captured: {
      const int file = ::open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(file, fd);
      ::close(file);
      return;
    }
  }
}

// The launcher words in $ZELTRA_TOOL_LAUNCHER (for example Wine's loader), split at blanks.
std::vector<std::string> LauncherWords() {
  // Split on whitespace only, with no quoting. An unset or blank variable gives no words, which
  // means the program runs directly.
  std::vector<std::string> words;
  if (const char* launcher = std::getenv("ZELTRA_TOOL_LAUNCHER"); launcher != nullptr) {
    std::istringstream in(launcher);
    for (std::string word; in >> word;) {
      words.push_back(word);
    }
  }
  return words;
}

// One run of the program, as it came out.
TRunResult RunOnce(const std::vector<std::string>& parameters, const TRunOptions& options) {
  // A directory apart from options.directory, so the captured files never appear among the files
  // the tool writes. It lives until the function returns, after they are read.
  const TTempDir streams;
  const std::filesystem::path outPath = streams / "stdout";
  const std::filesystem::path errPath = streams / "stderr";

  // The launcher, when present, becomes argv[0], and execve does no PATH search, so the first word
  // must be a path. The argv pointers point into `words`, which must not change afterwards.
  std::vector<std::string> words = options.launched ? LauncherWords() : std::vector<std::string>{};
  words.push_back(options.executable.value_or(ToolPath()).string());
  words.insert(words.end(), parameters.begin(), parameters.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  std::vector<std::string> envStrings;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    // An inherited variable is dropped when options.env names it, so each name appears once. For
    // example, LC_ALL=en_US.UTF-8 with env {LC_ALL: C.UTF-8} leaves only LC_ALL=C.UTF-8.
    if (options.env.count(entry.substr(0, entry.find('='))) == 0) {
      envStrings.push_back(entry);
    }
  }
  for (const auto& [name, value] : options.env) {
    envStrings.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  for (std::string& entry : envStrings) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);

  // argv and envp are built before the fork, so the child only redirects, changes directory and
  // execs.
  const pid_t child = ::fork();
  if (child < 0) {
    throw std::runtime_error("fork failed");
  }
  if (child == 0) {
    // Standard input is /dev/null, so a program that reads it sees end of file at once instead of
    // the test's terminal.
    const int devNull = ::open("/dev/null", O_RDONLY);
    ::dup2(devNull, STDIN_FILENO);
    ::close(devNull);
    SetUpStream(STDOUT_FILENO, options.stdoutMode, outPath);
    SetUpStream(STDERR_FILENO, options.stderrMode, errPath);
    // Exit statuses 126 (no such directory) and 127 (exec failed) reach the test as ordinary
    // statuses.
    if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) {
      ::_exit(126);
    }
    if (options.addressSpaceLimit) {
      // Sets the soft and the hard address-space limit to the same number of bytes.
      const rlimit limit{*options.addressSpaceLimit, *options.addressSpaceLimit};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  int status = 0;
  // waitpid is repeated until it reaps the child, for example after an interrupting signal.
  while (::waitpid(child, &status, 0) < 0) {
  }
  TRunResult result;
  // A normal exit sets status, and a signal sets signal while status stays -1.
  if (WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  // Streams that are closed or sent to /dev/full leave out and err empty.
  if (options.stdoutMode == TStream::captured) {
    result.out = ReadFile(outPath);
  }
  if (options.stderrMode == TStream::captured) {
    result.err = ReadFile(errPath);
  }
  return result;
}

// Wine's own loader reports a program it could not start on standard error, each line
// beginning so (its MESSAGE and fatal_error texts); no program of ours writes that.
constexpr std::string_view kWineLoaderLine = "wine: ";

// The text without its line ends at the end.
std::string Chomped(std::string text) {
  // Strips every trailing CR and LF, so "wine: x\r\n" ends the exception message as "wine: x".
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.pop_back();
  }
  return text;
}

// True when a run under the launcher ended as Wine ends a program it could not start:
// not zero, and nothing on standard error but Wine's loader lines. A program of ours
// that fails always writes its report there first.
bool NotStartedByWine(const TRunResult& result, const TRunOptions& options) {
  // Only a launched run with captured standard error that exited non-zero without a signal can
  // qualify.
  if (!options.launched || options.stderrMode != TStream::captured || result.status == 0 || result.signal != 0 ||
      !UnderLauncher()) {
    return false;
  }
  std::istringstream lines(result.err);
  // An empty standard error skips the loop and counts as a failed start as well.
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with(kWineLoaderLine)) {
      return false;
    }
  }
  return true;
}
}  // namespace

// Reads the environment on each call instead of caching it.
bool UnderLauncher() { return !LauncherWords().empty(); }

TRunResult RunTool(const std::vector<std::string>& parameters, const TRunOptions& options) {
  TRunResult result = RunOnce(parameters, options);
  // Checked again after the retry: a second failed start throws, and anything else returns as the
  // program's result.
  if (NotStartedByWine(result, options)) {
    // Once more, a moment later: a start that Wine failed on a busy machine (its prefix
    // still being written) is not the program's failure, and a second one is rarer.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    result = RunOnce(parameters, options);
  }
  if (NotStartedByWine(result, options)) {
    throw std::runtime_error(
        "Wine could not start " + options.executable.value_or(ToolPath()).string() + ": it ended with status " +
        std::to_string(result.status) + ", twice, and " +
        (result.err.empty() ? "wrote nothing on standard error" : "wrote only: " + Chomped(result.err)));
  }
  return result;
}

TRunResult RunPreview(const std::vector<std::string>& parameters, TRunOptions options) {
  // A caller's own executable is kept; otherwise the preview program under test is used.
  if (!options.executable) {
    options.executable = PreviewPath();
  }
  return RunTool(parameters, options);
}

TRunResult RunFit(const std::vector<std::string>& parameters, TRunOptions options) {
  if (!options.executable) {
    options.executable = FitPath();
  }
  return RunTool(parameters, options);
}

TRunResult RunText(const std::vector<std::string>& parameters, TRunOptions options) {
  if (!options.executable) {
    options.executable = TextPath();
  }
  return RunTool(parameters, options);
}

}  // namespace zeltra::test
