// The error objects of a run. Every failure is raised as one of these and travels,
// uncaught, to the top-level handler that reports it (tool/report.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zeltra {

class Exception {
 public:
  explicit Exception(std::u16string message = {}) : message_(std::move(message)) {}
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;
  virtual ~Exception() = default;

  [[nodiscard]] virtual std::u16string_view ClassName() const { return u"Exception"; }
  [[nodiscard]] virtual std::u16string_view Message() const { return message_; }

  // Where in the program's code the error was raised; filled in by Raise().
  [[nodiscard]] std::uintptr_t RaiseAddress() const { return raiseAddress_; }
  void SetRaiseAddress(std::uintptr_t address) { raiseAddress_ = address; }

 private:
  std::u16string message_;
  std::uintptr_t raiseAddress_ = 0;
};

#define ZELTRA_ERROR_CLASS_NAME(Name) \
  [[nodiscard]] std::u16string_view ClassName() const override { return u"" #Name; }

class EStreamError : public Exception {
 public:
  using Exception::Exception;
  ZELTRA_ERROR_CLASS_NAME(EStreamError)
};

class EFileStreamError : public EStreamError {
 public:
  using EStreamError::EStreamError;
  ZELTRA_ERROR_CLASS_NAME(EFileStreamError)
};

// The input file cannot be opened.
class EFOpenError : public EFileStreamError {
 public:
  EFOpenError(std::u16string_view absolutePath, std::u16string_view systemText);
  ZELTRA_ERROR_CLASS_NAME(EFOpenError)
};

// The display data file cannot be created.
class EFCreateError : public EFileStreamError {
 public:
  EFCreateError(std::u16string_view absolutePath, std::u16string_view systemText);
  ZELTRA_ERROR_CLASS_NAME(EFCreateError)
};

class EFilerError : public EStreamError {
 public:
  using EStreamError::EStreamError;
  ZELTRA_ERROR_CLASS_NAME(EFilerError)
};

// The input ends inside a part of the file that must be read whole.
class EReadError : public EFilerError {
 public:
  EReadError();
  ZELTRA_ERROR_CLASS_NAME(EReadError)
};

// The display data file took fewer bytes than it was given.
class EWriteError : public EFilerError {
 public:
  EWriteError();
  ZELTRA_ERROR_CLASS_NAME(EWriteError)
};

class EHeapException : public Exception {
 public:
  using Exception::Exception;
  ZELTRA_ERROR_CLASS_NAME(EHeapException)
};

// Memory is exhausted. Its message is a constant, so raising it needs no memory.
class EOutOfMemory : public EHeapException {
 public:
  EOutOfMemory() = default;
  ZELTRA_ERROR_CLASS_NAME(EOutOfMemory)
  [[nodiscard]] std::u16string_view Message() const override;
};

// The file is not a bitmap, or describes an image that cannot be built.
class EInvalidGraphic : public Exception {
 public:
  EInvalidGraphic();
  // A picture of another format, with what is wrong with it (messages::kPictureBadTemplate).
  explicit EInvalidGraphic(std::u16string message) : Exception(std::move(message)) {}
  ZELTRA_ERROR_CLASS_NAME(EInvalidGraphic)
};

// Standard output cannot be written.
class EInOutError : public Exception {
 public:
  using Exception::Exception;
  ZELTRA_ERROR_CLASS_NAME(EInOutError)

  // The message that belongs to a code of the I/O layer's table.
  static EInOutError FromCode(std::int32_t errorCode);
  // The message for a code that has no text of its own: "I/O エラー (N)".
  static EInOutError Unnamed(std::int32_t errorCode);
};

// The preview program's command line asks for something that cannot be done: a name
// it does not know, a value out of range, a picture too large for a BMP file.
class EParameterError : public Exception {
 public:
  using Exception::Exception;
  ZELTRA_ERROR_CLASS_NAME(EParameterError)
};

// A display data file is not exactly what the converter writes. The message names the
// line and the value (both counted from 1), the text found there and what belongs there.
class EDisplayDataError : public Exception {
 public:
  EDisplayDataError(std::int64_t line, std::int64_t value, std::u16string_view text, std::u16string_view expected);
  ZELTRA_ERROR_CLASS_NAME(EDisplayDataError)
};

// The text program's message cannot be laid out as asked: its text, its markup, a
// font that lacks characters or a picture that is too small for it.
class ETextError : public EParameterError {
 public:
  using EParameterError::EParameterError;
  ZELTRA_ERROR_CLASS_NAME(ETextError)
};

// A font of the text program is malformed, of a character set the program does not
// draw, or does not fit its family. The message names the line (BDF) or the table (PCF).
class EFontError : public Exception {
 public:
  using Exception::Exception;
  ZELTRA_ERROR_CLASS_NAME(EFontError)
};

#undef ZELTRA_ERROR_CLASS_NAME

// What a report puts after a message: a full stop, unless the message is empty or
// already ends with one.
std::u16string_view ClosingFullStop(std::u16string_view message);

// The message as a report shows it, with its closing full stop.
std::u16string MessageWithFullStop(const Exception& error);

// The I/O layer's code when standard output is not available for writing.
inline constexpr std::int32_t kStdOutUnavailable = 105;

#if defined(__GNUC__)
#define ZELTRA_NOINLINE __attribute__((noinline))
#else
#define ZELTRA_NOINLINE
#endif

#define ZELTRA_RETURN_ADDRESS() \
  reinterpret_cast<std::uintptr_t>(__builtin_extract_return_addr(__builtin_return_address(0)))

// Raises an error, recording the caller's address as the raise address of the report.
template <class E>
[[noreturn]] ZELTRA_NOINLINE void Raise(E error) {
  error.SetRaiseAddress(ZELTRA_RETURN_ADDRESS());
  throw error;
}

// The error with the caller's address as its raise address, for a failure that was
// detected there rather than raised.
template <class E>
ZELTRA_NOINLINE E DetectedHere(E error) {
  error.SetRaiseAddress(ZELTRA_RETURN_ADDRESS());
  return error;
}

}  // namespace zeltra
