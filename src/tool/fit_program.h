// The fitting program's driver: the command line, the usage screen and the fitted picture.
#pragma once

#include <string>

#include "fit/fit.h"
#include "tool/parameters.h"
#include "tool/program.h"

namespace zeltra::fit_program {

// What the command line asks for: the output's path, where o= is not given, the input
// path with its extension replaced by ".fit.bmp", so that the fitted picture of
// logo.bmp never replaces logo.bmp itself.
struct TRequest {
  std::u16string inputFileName;
  std::u16string outputFileName;
  std::u16string csvFileName;  // the display data too; empty: none
  TFitOptions options;
};

// The request of a command line with parameters. Raises EParameterError for a name it
// does not know, a missing i, a bad value or a picture too large for a BMP file.
// Touches no file.
TRequest ParseParameters(const TParameters& parameters);

// img_zeltra_fit: the fitted picture of a BMP file.
const TProgram& Program();

}  // namespace zeltra::fit_program
