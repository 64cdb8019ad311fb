// The pieces of a preview row that have vector paths: the lit codes of a tile's columns
// in one row, and the pixel picture's bytes of a whole tile at scale 1.
#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/bit_planes.h"

namespace zeltra {

// Bytes a tile of the pixel picture at scale 1 takes: blue, green and red of 32 pixels.
inline constexpr std::size_t kPixelTileBytes = 3 * TBitPlanes::kTileColumns;

}  // namespace zeltra
