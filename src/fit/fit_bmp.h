// The fitted picture as a file: 24-bit BMP, 40-byte header, rows bottom-up and padded
// to four bytes. Kept in one place, so that it can give way to a shared BMP writer.
#pragma once

#include <cstdint>

#include "base/chunk_writer.h"

namespace zeltra {

struct TRgbPicture;

// The largest file: what a BMP file's 32-bit size fields can say.
inline constexpr std::uint64_t kMaxFitFileBytes = 0x7FFFFFFF;

// The size of the 24-bit BMP file of a picture of width x height.
std::uint64_t FitBmpFileBytes(std::uint64_t width, std::uint64_t height);

// Whether a target of width x height can be made at all: both at least 1 and its file
// at most kMaxFitFileBytes. Checked by the caller before anything is allocated; the
// fitting raises a bare EParameterError for a target that fails it.
bool FitPictureFits(std::int64_t width, std::int64_t height);

// The picture as a BMP file, handed to `sink` in pieces.
void WriteFitBmp(const TRgbPicture& picture, const TByteSink& sink);

}  // namespace zeltra
