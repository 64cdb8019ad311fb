// The converter's driver: the command line, the three outcomes of a run and the usage screen.
#pragma once

#include <string>
#include <string_view>

#include "tool/parameters.h"
#include "tool/program.h"

namespace zeltra::bmp2csv {

// The name the program is shipped under.
inline constexpr std::u16string_view kProgramName = u"img_zeltra_bmp2csv";

// The parameters, for the documents made from them.
const TParameterTable& ParameterTable();

// The usage screen: eleven lines.
void PrintUsage();

// The input path with its extension replaced by ".csv".
std::u16string DefaultOutputPath(std::u16string_view inputFileName);

// One run on the given parameters: the usage screen, the quiet end or the conversion.
// Errors are raised, not caught.
void Run(const TParameters& parameters);

}  // namespace zeltra::bmp2csv
