// The converter's input: a BMP file loaded into a bitmap, its rows read and decoded the
// fastest way the file allows.
#pragma once

#include <string>

#include "convert/bitmap.h"

namespace zeltra {

// The picture of the BMP file; raises what TBitmap::LoadFromReader does, and
// EFOpenError. The file is open only during the call, so it may be replaced as soon as
// the call returns. A large picture of stored pixels that the file holds whole is read
// and decoded in two halves at once; others are read ahead while they are decoded
// (bench/README.md has the figures).
TBitmap LoadBmpFile(const std::u16string& path);

}  // namespace zeltra
