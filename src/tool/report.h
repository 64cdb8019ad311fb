// The top-level handler: the error report on standard error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/errors.h"

namespace zeltra {

// The longest report text, in UTF-16 code units; the rest is dropped.
inline constexpr std::size_t kReportLimit = 1024;
// The longest module name, in UTF-16 code units (the Windows path limit).
inline constexpr std::size_t kModuleNameLimit = 260;

// The report text without its final CR LF: class, module and address on the first
// line, then the message with its closing full stop, then an empty line.
std::u16string ComposeReport(std::u16string_view className, std::u16string_view moduleName, std::uint32_t address,
                             std::u16string_view message);

// Writes the report of `error` to standard error, then CR LF. Failures of these writes are ignored: the run ends with
// status 1 regardless.
void ReportError(const Exception& error);

}  // namespace zeltra
