// The converter's driver: the command line, the three outcomes of a run and the usage screen.
#pragma once

#include <string>

#include "tool/parameters.h"
#include "tool/program.h"

namespace zeltra::bmp2csv {

// What the command line asks for: the output's path, where o= is not given, the input
// path with its extension replaced by ".csv".
struct TRequest {
  std::u16string inputFileName;
  std::u16string outputFileName;
};

// The request of a command line with parameters. Touches no file.
TRequest ParseParameters(const TParameters& parameters);

// img_zeltra_bmp2csv: the usage screen (eleven lines), the quiet end or the conversion.
const TProgram& Program();

}  // namespace zeltra::bmp2csv
