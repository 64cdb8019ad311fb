// Standard output and standard error, in the locale's character set.
#include <unistd.h>

#include <cerrno>

#include "base/errors.h"
#include "platform/platform.h"
#include "platform/posix/locale_text.h"

namespace zeltra::platform {

namespace {
// Writes every byte, resuming after interruptions and partial writes; returns 0 or errno.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    if (written == 0) {
      return EIO;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// errno numbers are not the codes of the I/O layer's message table; the codes that
// have a text of their own are found by meaning.
EInOutError InOutErrorFor(int error) {
  switch (error) {
    case ENOENT:
      return EInOutError::FromCode(2);
    case EMFILE:
      return EInOutError::FromCode(4);
    case EACCES:
      return EInOutError::FromCode(5);
    case ENOSPC:
      return EInOutError::FromCode(101);
    case EBADF:
      return EInOutError::FromCode(kStdOutUnavailable);
    default:
      return EInOutError::Unnamed(error);
  }
}
}  // namespace

void WriteStandardOutput(std::u16string_view text) {
  // Written straight through: nothing is held back, so there is nothing to flush.
  const int error = WriteAll(STDOUT_FILENO, EncodeLocal(text));
  if (error != 0) {
    Raise(InOutErrorFor(error));
  }
}

void WriteStandardError(std::u16string_view text) noexcept {
  try {
    static_cast<void>(WriteAll(STDERR_FILENO, EncodeLocal(text)));
  } catch (...) {
    // A report that cannot be written is lost; the run still ends with status 1.
  }
}

}  // namespace zeltra::platform
