// The process on POSIX systems: parameters, locale, the executable's identity.
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>

#include "base/text.h"
#include "platform/platform.h"
#include "platform/posix/locale_text.h"

namespace zeltra::platform {

namespace {
std::u16string gModuleFileName;

std::u16string BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return DecodeLocal(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A standard stream that is not open is given a descriptor that can do nothing, so
// that no file opened later takes its number and receives text meant for the stream.
void HoldClosedStream(int fd, int flags) {
  if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
    const int placeholder = ::open("/dev/null", flags);
    if (placeholder >= 0 && placeholder != fd) {
      ::dup2(placeholder, fd);
      ::close(placeholder);
    }
  }
}

int FindExecutable(dl_phdr_info* info, std::size_t /*size*/, void* data) {
  // The first object listed is the executable itself.
  *static_cast<std::uintptr_t*>(data) = info->dlpi_addr;
  return 1;
}
}  // namespace

std::u16string SystemErrorText(int error) {
  char buffer[512] = {};
  // The GNU form may return a static text instead of filling the buffer.
  const char* text = ::strerror_r(error, buffer, sizeof buffer);
  return TrimSystemText(DecodeLocal(text));
}

void InitProcess(int argc, char** argv, std::u16string_view programName) {
  std::setlocale(LC_ALL, "");
  // A reader that goes away makes the next write fail with EPIPE, reported like any
  // other failed write, instead of ending the process by a signal.
  std::signal(SIGPIPE, SIG_IGN);
  // Writes to a stream that was closed fail, as the closed stream would.
  HoldClosedStream(STDIN_FILENO, O_RDONLY);
  HoldClosedStream(STDOUT_FILENO, O_RDONLY);
  HoldClosedStream(STDERR_FILENO, O_RDONLY);

  if (argc > 0 && argv[0] != nullptr && argv[0][0] != '\0') {
    gModuleFileName = BaseName(argv[0]);
  } else {
    char path[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    gModuleFileName =
        length > 0 ? BaseName(std::string_view(path, static_cast<std::size_t>(length))) : std::u16string(programName);
  }
}

std::vector<std::u16string> Parameters(int argc, char** argv) {
  std::vector<std::u16string> parameters;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr && argv[i][0] != '\0') {
      parameters.push_back(DecodeLocal(argv[i]));
    }
  }
  return parameters;
}

std::u16string ModuleFileName() { return gModuleFileName; }

std::uint32_t ModuleOffset(std::uintptr_t address) {
  std::uintptr_t base = 0;
  ::dl_iterate_phdr(&FindExecutable, &base);
  return static_cast<std::uint32_t>(address - base);
}

}  // namespace zeltra::platform
