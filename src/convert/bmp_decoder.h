// Decoding a Windows BMP file, stage by stage: file header, DIB header, colour masks,
// colour table, pixel data.
#pragma once

#include <cstdint>

#include "convert/bitmap.h"
#include "convert/byte_reader.h"

namespace zeltra {

// Reads a whole BMP file from the reader. An empty file gives the empty picture. A
// picture whose 24-bit pixels would exceed kMaxBmpBytes is refused before anything is
// allocated, so that a small file cannot claim gigabytes.
// Raises EReadError when the file ends inside its headers, masks or colour table, and
// EInvalidGraphic when it is not a bitmap or describes an image that cannot be built.
TBitmap DecodeBmp(TByteReader& reader);

}  // namespace zeltra
