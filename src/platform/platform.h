// Our own small layer over the operating system: console, files, paths, error texts
// and the executable's identity. One source set per platform implements it
// (platform/posix, platform/windows); nothing else in the program touches the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_source.h"

namespace zeltra::platform {

// Prepares the process: character set, signals, the executable's name. `programName`
// (without ".exe") stands for that name when the system cannot tell it.
void InitProcess(int argc, char** argv, std::u16string_view programName);

// The command-line parameters: the words after the program's own name, none empty.
std::vector<std::u16string> Parameters(int argc, char** argv);

// A parameter as the UTF-8 that the user typed, for text that is read as UTF-8 whatever
// the system's character set: on Windows the UTF-16 command line in UTF-8; on POSIX the
// locale's characters in UTF-8 and each byte the locale could not decode as it was, so
// that in the "C" locale of scripts and containers UTF-8 still arrives whole, and a byte
// that is not UTF-8 is found where it stood.
std::string ParameterUtf8(std::u16string_view parameter);

// Writes text to standard output, converted to the narrow character set that
// standard output uses; nothing is left buffered. Raises EInOutError when the write fails.
void WriteStandardOutput(std::u16string_view text);

// Writes text to standard error in the character set of error reports; failures are ignored.
void WriteStandardError(std::u16string_view text) noexcept;

// The characters that end the search for a file name's extension, the dot first:
// the extension starts at the last of them when that one is a dot.
extern const std::u16string_view kExtensionDelimiters;

// `path` as seen from the directory of the file `beside`: `path` itself where it is
// absolute or `beside` names no directory (a bare name, for the current one).
std::u16string PathBeside(const std::u16string& beside, const std::u16string& path);

// True when the path names something that exists and is not a directory.
bool InputFilePresent(const std::u16string& path);

// The path made absolute against the current directory.
std::u16string AbsolutePath(const std::u16string& path);

// The input file, open for reading only, closed when the object goes.
// Opening raises EFOpenError; a failed read raises EReadError.
class TInputFile final : public TByteSource, public TPositionalSource {
 public:
  explicit TInputFile(const std::u16string& path);
  ~TInputFile() override;
  TInputFile(const TInputFile&) = delete;
  TInputFile& operator=(const TInputFile&) = delete;

  std::size_t Read(std::span<std::uint8_t> buffer) override;
  // The size of a regular file; nothing for a pipe or a device.
  [[nodiscard]] std::optional<std::uint64_t> Size() const override;
  // Only a regular file reads from any offset. Once ReadAt() is used, Read() may go on
  // from elsewhere (on Windows a read at an offset moves the file pointer): use one or
  // the other.
  [[nodiscard]] bool ReadsAt() const { return Size().has_value(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override;

 private:
  std::intptr_t handle_;
};

// The display data file, created or truncated, closed when the object goes.
// Creating raises EFCreateError; a write that does not take every byte raises EWriteError.
class TOutputFile {
 public:
  explicit TOutputFile(const std::u16string& path);
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  void Write(std::span<const std::uint8_t> bytes);

 private:
  std::intptr_t handle_;
};

// The size of a huge page on the machines measured (x86-64): blocks of memory, and the
// parts that threads share of them, are placed on its boundaries.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20U;

// `bytes` bytes of zeroed memory, or nullptr when they cannot be had. Pages cost
// nothing until they are first written.
std::shared_ptr<std::uint8_t[]> AllocateZeroed(std::size_t bytes);

// Makes the pages of a block from AllocateZeroed present at once, for a block every page
// of which is about to be written: on the machines measured, the system's zeroing of
// fresh pages costs as much as decoding into them. Only advice; where the system
// cannot, the pages come as they are first touched. Blocks of several huge pages are
// shared out among threads by the caller (io/threads.h).
void PopulatePages(std::uint8_t* bytes, std::size_t count);
// Whether PopulatePages() does anything here.
extern const bool kPopulatesPages;

// The file name, without directory, of the executable as it was started.
std::u16string ModuleFileName();

// An address in the program's code less the address at which the executable was loaded.
std::uint32_t ModuleOffset(std::uintptr_t address);

}  // namespace zeltra::platform
