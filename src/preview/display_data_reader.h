// Reading display data back: the checker of display data files and the first step of
// the preview.
#pragma once

#include "convert/bit_planes.h"
#include "convert/byte_reader.h"

namespace zeltra {

// Reads display data that are exactly what the converter writes: lines ending in CR LF,
// each of them "0x" values with two upper-case hexadecimal digits joined by single
// commas, the same number of values on every line, a multiple of three and at least
// three. Returns the picture they describe: one column per line, eight rows for every
// three values of a line. Raises EDisplayDataError at the first byte that is not so,
// EReadError when the source fails or changes while it is read, EOutOfMemory when the
// picture cannot be held. The reader is a new one, of the source's start.
TBitPlanes ReadDisplayData(TByteReader& reader);

}  // namespace zeltra
