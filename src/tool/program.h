// What the programs share above the libraries: the parameters (tool/parameters.h), the
// program's descriptor, the line writer, the usage screen of the newer programs, the
// input-file check and the top-level handler.
#pragma once

#include <string>
#include <string_view>

#include "tool/parameters.h"

namespace zeltra {

// One program: what its usage screen, its documents and its run are made of.
struct TProgram {
  // The name the program is shipped under (without ".exe").
  std::u16string_view name;
  // The usage screen's description line, a tab first (base/messages.h).
  std::u16string_view description;
  const TParameterTable& table;
  // One run on a command line with parameters. Errors are raised, not caught.
  void (*run)(const TParameters& parameters);
  // The program's own usage screen, where it is not PrintUsageScreen's (the converter's
  // is fixed); null: PrintUsageScreen.
  void (*printUsage)() = nullptr;
};

// What a program that reads one file and writes another asks for.
template <class TOptions>
struct TFileRequest {
  std::u16string inputFileName;
  std::u16string outputFileName;
  TOptions options;
};

// Writes `text` and CR LF to standard output; raises EInOutError when standard output
// cannot be written.
void PrintLine(std::u16string_view text);

// The usage screen of the programs after the converter, whose own screen is fixed:
// the name with the version, the synopsis, the description line and the table's
// parameter lines.
void PrintUsageScreen(const TProgram& program);

// The program's usage screen, its own or PrintUsageScreen's.
void PrintUsage(const TProgram& program);

// Raises EParameterError naming the parameter and its file when no file is there:
// checked after every value, so that a bad value is reported before a missing file.
void RequireInputFile(std::u16string_view parameter, const std::u16string& path);

// One run on the given parameters: the usage screen for none, else the program's run.
// Errors are raised, not caught.
void RunProgram(const TProgram& program, const TParameters& parameters);

// The whole program: RunProgram on the command line's parameters and, for any error
// that leaves it, the error report. The program's name names it in a report when the
// system cannot tell its file name. Returns the exit status: 0, or 1 after a report.
int ProgramMain(int argc, char** argv, const TProgram& program);

}  // namespace zeltra
