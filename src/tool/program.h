// What the programs share above the libraries: the parameters (tool/parameters.h), the
// line writer, the usage screen of the newer programs, the input-file check, the
// extension rule and the top-level handler.
#pragma once

#include <string>
#include <string_view>

#include "tool/parameters.h"

namespace zeltra {

// Writes `text` and CR LF to standard output; raises EInOutError when standard output
// cannot be written.
void PrintLine(std::u16string_view text);

// The usage screen of the programs after the converter, whose own screen is fixed:
// the name with the version, the synopsis, the description line (a tab first) and the
// table's parameter lines.
void PrintUsageScreen(std::u16string_view programName, std::u16string_view description, const TParameterTable& table);

// Raises EParameterError naming the `i` parameter's file when no file is there: checked
// after every value, so that a bad value is reported before a missing file.
void RequireInputFile(const std::u16string& inputFileName);

// The path with its extension replaced by `extension` (which starts with its dot). The
// extension starts at the last dot that no path delimiter follows; a path without one
// gets `extension` appended.
std::u16string ReplaceExtension(std::u16string_view path, std::u16string_view extension);

// The whole program: `run` on the command line's parameters and, for any error that
// leaves it, the error report. `programName` (without ".exe") names the program in a
// report when the system cannot tell its file name. Returns the exit status: 0, or 1
// after a report.
int ProgramMain(int argc, char** argv, std::u16string_view programName, void (*run)(const TParameters& parameters));

}  // namespace zeltra
