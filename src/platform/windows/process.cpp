// The process on Windows: parameters from the command-line text, the executable's identity.
#include <windows.h>

#include <vector>

#include "base/command_line.h"
#include "base/text.h"
#include "platform/platform.h"
#include "platform/windows/code_page.h"

namespace zeltra::platform {

namespace {
std::u16string gModuleFileName;

// The executable's file name, or the name the program is shipped under when the system
// cannot tell.
std::u16string ExecutableFileName(std::u16string_view programName) {
  const std::u16string fallbackName = std::u16string(programName) + u".exe";
  // The full path can be longer than MAX_PATH; the buffer grows until it fits.
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  while (true) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      return fallbackName;
    }
    if (length < buffer.size()) {
      const std::wstring_view path(buffer.data(), length);
      const std::size_t slash = path.find_last_of(L"\\/");
      const std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
      return FromWide(name);
    }
    if (buffer.size() >= 32768) {
      return fallbackName;
    }
    buffer.resize(buffer.size() * 2);
  }
}
}  // namespace

void InitProcess(int /*argc*/, char** /*argv*/, std::u16string_view programName) {
  // Taken now, so that a report needs no system call that could fail late in the run.
  gModuleFileName = ExecutableFileName(programName);
}

std::vector<std::u16string> Parameters(int /*argc*/, char** /*argv*/) {
  // The C run-time's argv follows other quoting rules; the tool splits the text itself.
  std::vector<std::u16string> words = SplitCommandLine(FromWide(::GetCommandLineW()));
  if (!words.empty()) {
    words.erase(words.begin());  // the program's own name
  }
  return words;
}

std::string ParameterUtf8(std::u16string_view parameter) { return Utf8Text(parameter); }

std::u16string ModuleFileName() { return gModuleFileName; }

std::uint32_t ModuleOffset(std::uintptr_t address) {
  const auto base = reinterpret_cast<std::uintptr_t>(::GetModuleHandleW(nullptr));
  return static_cast<std::uint32_t>(address - base);
}

}  // namespace zeltra::platform
