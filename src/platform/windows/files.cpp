// Files and paths on Windows.
#include <windows.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "platform/platform.h"
#include "platform/windows/code_page.h"

namespace zeltra::platform {

const std::u16string_view kExtensionDelimiters = u".\\:";

namespace {
HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// Reads and writes go in pieces that a DWORD can count.
constexpr std::size_t kMaxPiece = std::size_t{1} << 30U;
DWORD PieceOf(std::size_t size) { return static_cast<DWORD>(size < kMaxPiece ? size : kMaxPiece); }

// Where a read at an offset starts. On a handle opened for plain reads the call still
// waits until it is done, and moves the file pointer too.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFU);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32U);
  return at;
}
}  // namespace

bool InputFilePresent(const std::u16string& path) {
  if (path.empty()) {
    return false;
  }
  const std::wstring name = ToWide(path);
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }
  const DWORD error = ::GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME) {
    return false;
  }
  // Attributes can be refused (a file in use, a folder that cannot be listed) where a
  // search of the directory still sees the entry.
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(name.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return false;
  }
  ::FindClose(search);
  return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::u16string PathBeside(const std::u16string& beside, const std::u16string& path) {
  // Absolute: from a drive's or a share's root (\\, /), or on a drive (C:).
  const bool absolute =
      (!path.empty() && (path.front() == u'\\' || path.front() == u'/')) || (path.size() >= 2 && path[1] == u':');
  const std::size_t end = beside.find_last_of(u"\\/:");
  if (absolute || end == std::u16string::npos) {
    return path;
  }
  return beside.substr(0, end + 1) + path;
}

std::u16string AbsolutePath(const std::u16string& path) {
  const std::wstring name = ToWide(path);
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  while (true) {
    const DWORD length = ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0) {
      return path;  // nothing better to show than the name as given
    }
    if (length < buffer.size()) {
      return FromWide(std::wstring_view(buffer.data(), length));
    }
    // Too small: length is the size needed, the terminating zero included.
    buffer.resize(length + std::size_t{1});
  }
}

TInputFile::TInputFile(const std::u16string& path) {
  // Shared with readers only: no writer may hold it, and none may open it meanwhile.
  const HANDLE file = ::CreateFileW(ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    Raise(EFOpenError(AbsolutePath(path), SystemErrorText(error)));
  }
  handle_ = FromHandle(file);
}

TInputFile::~TInputFile() { ::CloseHandle(AsHandle(handle_)); }

namespace {
// Fills the buffer as far as the file goes, by calls of read(to, count, done, got),
// which reads `count` bytes into `to`, `done` being those read before, and says how
// many it got; EReadError on failure. A read at an offset reports the end as an error.
template <typename TRead>
std::size_t ReadFully(std::span<std::uint8_t> buffer, TRead read) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    DWORD got = 0;
    if (!read(buffer.data() + done, PieceOf(buffer.size() - done), done, got)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) {
        break;
      }
      Raise(EReadError());
    }
    if (got == 0) {
      break;  // the end of the file
    }
    done += got;
  }
  return done;
}
}  // namespace

std::size_t TInputFile::Read(std::span<std::uint8_t> buffer) {
  const HANDLE file = AsHandle(handle_);
  return ReadFully(buffer, [file](std::uint8_t* to, DWORD count, std::size_t /*done*/, DWORD& got) {
    return ::ReadFile(file, to, count, &got, nullptr) != FALSE;
  });
}

std::size_t TInputFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  const HANDLE file = AsHandle(handle_);
  return ReadFully(buffer, [file, offset](std::uint8_t* to, DWORD count, std::size_t done, DWORD& got) {
    OVERLAPPED at = At(offset + done);
    return ::ReadFile(file, to, count, &got, &at) != FALSE;
  });
}

std::optional<std::uint64_t> TInputFile::Size() const {
  LARGE_INTEGER size{};
  if (::GetFileType(AsHandle(handle_)) != FILE_TYPE_DISK || !::GetFileSizeEx(AsHandle(handle_), &size)) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

TOutputFile::TOutputFile(const std::u16string& path) {
  // Created or truncated, and held for this program alone while it is written.
  const HANDLE file = ::CreateFileW(ToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    Raise(EFCreateError(AbsolutePath(path), SystemErrorText(error)));
  }
  handle_ = FromHandle(file);
}

TOutputFile::~TOutputFile() { ::CloseHandle(AsHandle(handle_)); }

void TOutputFile::Write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const DWORD piece = PieceOf(bytes.size());
    DWORD written = 0;
    // A write that takes fewer bytes than it was given is a failure, not a pause.
    if (!::WriteFile(AsHandle(handle_), bytes.data(), piece, &written, nullptr) || written != piece) {
      Raise(EWriteError());
    }
    bytes = bytes.subspan(written);
  }
}

}  // namespace zeltra::platform
