// The picture file a program writes: a PNG where its name ends in `.png` (in any case),
// else a BMP, as the user names it; both of the same pixels, drawn by one row writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/bmp_format.h"
#include "io/files.h"

namespace zeltra {

// Whether the picture written to `path` is a PNG.
bool NamesPng(std::u16string_view path);

// The picture file of width x height at `path`, for WriteOutputFile or WriteOutputFiles:
// its rows drawn by `writeRow` (blue, green and red bytes, in the order the file stores
// them), which must outlive the writing. The caller has made sure that the picture's
// BMP file stays within kMaxBmpBytes, whichever kind is written.
TOutput PictureOutput(const std::u16string& path, std::int32_t width, std::int32_t height, TBmpRowWriter writeRow);

// Writes that file.
void WritePictureFile(const std::u16string& path, std::int32_t width, std::int32_t height, TBmpRowWriter writeRow);

}  // namespace zeltra
