// The programs' pictures as PNG files: 8-bit RGB, not interlaced, through libspng's
// encoder. The rows come from the same row writers as the BMP files' (blue, green and
// red bytes, convert/bmp_format.h), so that both files of a picture hold the same
// pixels; they are drawn from the top down and encoded one at a time, so that memory
// follows the picture's width, never its height.
#pragma once

#include <cstdint>

#include "base/chunk_writer.h"
#include "convert/bmp_format.h"

namespace zeltra {

// The PNG file of a width x height picture (both at least 1), each row drawn by
// `writeRow` once, from the top one down, and handed to `sink` in pieces; `buffers` as
// for TChunkWriter. The same pixels always give the same bytes: the compression level
// and the filters are fixed, and no chunk holds a time or anything but the pixels.
// Raises what `sink` raises, and EOutOfMemory where the encoder's memory cannot be had.
void WritePng24(std::int32_t width, std::int32_t height, const TByteSink& sink, const TBmpRowWriter& writeRow,
                TChunkBuffers buffers = {});

}  // namespace zeltra
