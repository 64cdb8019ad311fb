// The pieces of a preview row that have vector paths: the lit codes of a tile's columns
// in one row, and the pixel picture's bytes of a whole tile at scale 1.
#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/bit_planes.h"

namespace zeltra {

#if ZELTRA_AVX2_FILES
// The 32 pixels of a whole tile's row from its red, green and blue planes (bit `shift`
// of each byte), 96 bytes at `to`; nothing is written beyond them.
void RenderPixelTileAvx2(const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue, unsigned shift,
                         std::uint8_t* to);
#endif

}  // namespace zeltra
