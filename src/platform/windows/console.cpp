// Standard output in the ANSI code page, standard error in the OEM code page.
#include <windows.h>

#include <cstdint>

#include "base/errors.h"
#include "platform/platform.h"
#include "platform/windows/code_page.h"

namespace zeltra::platform {

namespace {
// Writes every byte to the handle; returns 0 or the system's error code.
DWORD WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    constexpr std::size_t kMaxPiece = 1U << 30U;
    const auto piece = static_cast<DWORD>(bytes.size() < kMaxPiece ? bytes.size() : kMaxPiece);
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), piece, &written, nullptr)) {
      return ::GetLastError();
    }
    if (written == 0) {
      return ERROR_WRITE_FAULT;
    }
    bytes.remove_prefix(written);
  }
  return ERROR_SUCCESS;
}

bool Usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
}  // namespace

void WriteStandardOutput(std::u16string_view text) {
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (!Usable(out)) {
    Raise(EInOutError::FromCode(kStdOutUnavailable));
  }
  // Written straight through: nothing is held back, so there is nothing to flush.
  const DWORD error = WriteAll(out, ToCodePage(text, CP_ACP));
  if (error != ERROR_SUCCESS) {
    Raise(EInOutError::FromCode(static_cast<std::int32_t>(error)));
  }
}

void WriteStandardError(std::u16string_view text) noexcept {
  try {
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    if (Usable(err)) {
      static_cast<void>(WriteAll(err, ToCodePage(text, CP_OEMCP)));
    }
  } catch (...) {
    // A report that cannot be written is lost; the run still ends with status 1.
  }
}

}  // namespace zeltra::platform
