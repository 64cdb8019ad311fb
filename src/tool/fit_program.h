// The fitting program's driver: the command line, the usage screen and the fitted picture.
#pragma once

#include <string>
#include <string_view>

#include "fit/fit.h"
#include "tool/parameters.h"
#include "tool/program.h"

namespace zeltra::fit_program {

// The name the program is shipped under.
inline constexpr std::u16string_view kProgramName = u"img_zeltra_fit";

// The parameters, for the documents made from them.
const TParameterTable& ParameterTable();

// The usage screen.
void PrintUsage();

// The input path with its extension replaced by ".fit.bmp", so that the fitted picture
// of logo.bmp never replaces logo.bmp itself.
std::u16string DefaultOutputPath(std::u16string_view inputFileName);

// What the command line asks for.
struct TRequest {
  std::u16string inputFileName;
  std::u16string outputFileName;
  TFitOptions options;
};

// The request of a command line with parameters. Raises EParameterError for a name it
// does not know, a missing i, a bad value or a picture too large for a BMP file.
// Touches no file: whether the input file is there is for Run to find out.
TRequest ParseParameters(const TParameters& parameters);

// One run on the given parameters: the usage screen, or the fitted picture of a BMP
// file. Errors are raised, not caught.
void Run(const TParameters& parameters);

}  // namespace zeltra::fit_program
