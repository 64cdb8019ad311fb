// Files and paths on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "platform/platform.h"
#include "platform/posix/locale_text.h"

namespace zeltra::platform {

// The slash is this system's path delimiter; the backslash and the colon are kept
// from the Windows rule so that names carry over unchanged.
const std::u16string_view kExtensionDelimiters = u".\\:/";

namespace {
// Names go to the system in the locale's bytes; escapes made by DecodeLocal give back their
// original bytes, so a name taken from the command line opens the file it named.
std::string FileSystemName(const std::u16string& path) { return EncodeLocal(path); }

// Reached only when stat failed for a reason that does not settle the question: the parent
// directory is listed and the leaf looked for there.
bool NamesDirectoryEntry(const std::string& name) {
  // The search of the name's own directory, for paths that stat cannot judge.
  const std::size_t slash = name.find_last_of('/');
  // Examples: "pics/a.webp" gives "pics" and "a.webp", "/a" gives "/" and "a", "a" gives "." and
  // "a"; a name ending in a slash gives an empty leaf, which is never a file.
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), &::closedir);
  if (!dir || leaf.empty()) {
    return false;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    if (leaf == entry->d_name) {
      struct stat status {};
      if (entry->d_type != DT_UNKNOWN) {
        // A symbolic link has type DT_LNK, not DT_DIR, so it counts as present here.
        return entry->d_type != DT_DIR;
      }
      return ::fstatat(::dirfd(dir.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
             !S_ISDIR(status.st_mode);
    }
  }
  return false;
}
}  // namespace

bool InputFilePresent(const std::u16string& path) {
  if (path.empty()) {
    return false;
  }
  const std::string name = FileSystemName(path);
  struct stat status {};
  if (::stat(name.c_str(), &status) == 0) {
    return !S_ISDIR(status.st_mode);
  }
  // These errors mean there is no such file; any other leaves it open, and the directory listing
  // decides.
  if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG) {
    return false;
  }
  return NamesDirectoryEntry(name);
}

// Example: beside "dir/a.txt" and "b.webp" give "dir/b.webp"; beside "a.txt" gives "b.webp"
// unchanged, and an absolute path is always returned as it is.
std::u16string PathBeside(const std::u16string& beside, const std::u16string& path) {
  const std::size_t slash = beside.rfind(u'/');
  if ((!path.empty() && path.front() == u'/') || slash == std::u16string::npos) {
    return path;
  }
  return beside.substr(0, slash + 1) + path;
}

std::u16string AbsolutePath(const std::u16string& path) {
  std::u16string joined;
  if (path.empty() || path.front() != u'/') {
    std::vector<char> directory(4096);
    // The buffer doubles while getcwd reports ERANGE; any other failure leaves the relative path
    // as it was.
    while (::getcwd(directory.data(), directory.size()) == nullptr) {
      if (errno != ERANGE) {
        return path;
      }
      directory.resize(directory.size() * 2);
    }
    joined = DecodeLocal(directory.data());
    joined.push_back(u'/');
  }
  joined.append(path);

  // "." and empty components go, ".." takes the one before it: the name as written,
  // without following links.
  std::vector<std::u16string_view> parts;
  // Components are resolved as text. Example: directory "/home/u" and "../x/./y" give "/home/x/y";
  // ".." at the root stays at the root.
  std::u16string_view rest(joined);
  while (!rest.empty()) {
    const std::size_t slash = rest.find(u'/');
    const std::u16string_view part = rest.substr(0, slash);
    rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash + 1);
    if (part.empty() || part == u".") {
      continue;
    }
    if (part == u"..") {
      if (!parts.empty()) {
        parts.pop_back();
      }
      continue;
    }
    parts.push_back(part);
  }
  std::u16string absolute;
  for (const std::u16string_view part : parts) {
    absolute.push_back(u'/');
    absolute.append(part);
  }
  // An empty result is the root "/", and a trailing slash of the input is kept.
  if (absolute.empty() || (!path.empty() && path.back() == u'/')) {
    absolute.push_back(u'/');
  }
  return absolute;
}

TInputFile::TInputFile(const std::u16string& path) {
  const int fd = ::open(FileSystemName(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // errno is saved before AbsolutePath, whose getcwd call may change it.
    const int error = errno;
    Raise(EFOpenError(AbsolutePath(path), SystemErrorText(error)));
  }
  handle_ = fd;
}

TInputFile::~TInputFile() { ::close(static_cast<int>(handle_)); }

namespace {
// Fills the buffer as far as the file goes, by calls of read(to, count, done), which
// reads `count` bytes into `to`, `done` being those read before; EReadError on failure.
template <typename TRead>
std::size_t ReadFully(std::span<std::uint8_t> buffer, TRead read) {
  // Stops short of the buffer's size only at end of file; EINTR retries the same call.
  std::size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t got = read(buffer.data() + done, buffer.size() - done, done);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      Raise(EReadError());
    }
    if (got == 0) {
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}
}  // namespace

std::size_t TInputFile::Read(std::span<std::uint8_t> buffer) {
  const int fd = static_cast<int>(handle_);
  return ReadFully(buffer,
                   [fd](std::uint8_t* to, std::size_t count, std::size_t /*done*/) { return ::read(fd, to, count); });
}

std::size_t TInputFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  const int fd = static_cast<int>(handle_);
  return ReadFully(buffer, [fd, offset](std::uint8_t* to, std::size_t count, std::size_t done) {
    // pread leaves the file offset alone, and offset plus done resumes each call where the last
    // stopped: at offset 100, a first read of 40 bytes makes the next start at 140.
    return ::pread(fd, to, count, static_cast<off_t>(offset + done));
  });
}

std::optional<std::uint64_t> TInputFile::Size() const {
  struct stat status {};
  // A pipe or device has no size, which is what ReadsAt() tests.
  if (::fstat(static_cast<int>(handle_), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(status.st_size);
}

TOutputFile::TOutputFile(const std::u16string& path) {
  const int fd = ::open(FileSystemName(path).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    // errno is saved before AbsolutePath, whose getcwd call may change it.
    const int error = errno;
    Raise(EFCreateError(AbsolutePath(path), SystemErrorText(error)));
  }
  handle_ = fd;
}

TOutputFile::~TOutputFile() { ::close(static_cast<int>(handle_)); }

void TOutputFile::Write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    // A write of zero bytes is taken as failure, which keeps the loop from spinning.
    if (written <= 0) {
      Raise(EWriteError());
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
}

}  // namespace zeltra::platform
