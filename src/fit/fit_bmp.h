// The fitted picture as a file: 24-bit BMP, 40-byte header, rows bottom-up and padded
// to four bytes; its rows for the other picture files too.
#pragma once

#include <cstdint>

#include "base/chunk_writer.h"
#include "convert/bmp_format.h"

namespace zeltra {

struct TRgbPicture;

// Whether a target of width x height can be made at all: both at least 1 and its file
// at most kMaxBmpBytes. Checked by the caller where it reads the size, before anything
// is allocated; the fitting and the writer take it as given.
bool FitPictureFits(std::int64_t width, std::int64_t height);

// The picture's rows for a picture file's writer (convert/bmp_format.h), which must not
// outlive it.
TBmpRowWriter FitRows(const TRgbPicture& picture);

// The picture as a BMP file, handed to `sink` in pieces; `buffers` as for TChunkWriter.
void WriteFitBmp(const TRgbPicture& picture, const TByteSink& sink, TChunkBuffers buffers = {});

}  // namespace zeltra
