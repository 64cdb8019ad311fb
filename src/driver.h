// The program driver: the command line, the three outcomes of a run and the usage screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zeltra {

// Writes `text` and CR LF to standard output and flushes it; raises EInOutError when
// standard output cannot be written.
void PrintLine(std::u16string_view text);

// The usage screen: eleven lines.
void PrintUsage();

// The input path with its extension replaced by ".csv". The extension starts at the
// last dot that no path delimiter follows.
std::u16string DefaultOutputPath(std::u16string_view inputFileName);

// One run on the given parameters: the usage screen, the quiet end or the conversion.
// Errors are raised, not caught.
void Run(const std::vector<std::u16string>& parameters);

// The whole program: the run and, for any error that leaves it, the error report.
// Returns the exit status.
int ProgramMain(int argc, char** argv);

}  // namespace zeltra
