// The preview program's driver: the command line, the usage screen and the preview.
#pragma once

#include "preview/preview.h"
#include "tool/parameters.h"
#include "tool/program.h"

namespace zeltra::csv2bmp {

// What the command line asks for: the output's path, where o= is not given, the input
// path with its extension replaced by ".preview.bmp", so that the preview of banner.csv
// never replaces the user's own banner.bmp.
using TRequest = TFileRequest<TPreviewOptions>;

// The request of a command line with parameters. Raises EParameterError for a name it
// does not know, a missing i or a value out of range. Touches no file.
TRequest ParseParameters(const TParameters& parameters);

// img_zeltra_csv2bmp: the preview picture of a display data file.
const TProgram& Program();

}  // namespace zeltra::csv2bmp
