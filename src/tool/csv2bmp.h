// The preview program's driver: the command line, the usage screen and the preview.
#pragma once

#include <string>
#include <string_view>

#include "preview/preview.h"
#include "tool/parameters.h"
#include "tool/program.h"

namespace zeltra::csv2bmp {

// The name the program is shipped under.
inline constexpr std::u16string_view kProgramName = u"img_zeltra_csv2bmp";

// The parameters, for the documents made from them.
const TParameterTable& ParameterTable();

// The usage screen.
void PrintUsage();

// The input path with its extension replaced by ".preview.bmp", so that the preview
// of banner.csv never replaces the user's own banner.bmp.
std::u16string DefaultOutputPath(std::u16string_view inputFileName);

// What the command line asks for.
struct TRequest {
  std::u16string inputFileName;
  std::u16string outputFileName;
  TPreviewOptions options;
};

// The request of a command line with parameters. Raises EParameterError for a name it
// does not know, a missing i or a value out of range. Touches no file: whether the
// input file is there is for Run to find out.
TRequest ParseParameters(const TParameters& parameters);

// One run on the given parameters: the usage screen, or the preview picture of a
// display data file. Errors are raised, not caught.
void Run(const TParameters& parameters);

}  // namespace zeltra::csv2bmp
