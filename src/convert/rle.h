// Run-length encoded pixel data (RLE8 and RLE4), decoded as the BMP format defines them.
#pragma once

#include "convert/bit_planes.h"
#include "convert/byte_reader.h"
#include "convert/pixel_rows.h"

namespace zeltra {

// Decodes run-length data until the end-of-bitmap code, the last row, or the end of
// the data. Malformed data never fail:
// - a run longer than the rest of its row is clipped, its bytes still consumed;
// - a delta or line end that moves past the last row ends the decoding;
// - pixels the data leave out (by a delta, an early end of line or of bitmap, or data
//   that stop) take colour-table entry 0, as in an uncompressed palette file cut short.
void ReadRunLengthPixels(TByteReader& reader, const TPixelLayout& layout, TPlaneWriter& writer);

}  // namespace zeltra
