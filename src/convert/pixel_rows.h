// Uncompressed and bit-field pixel data: each stored row turned into lit codes.
#pragma once

#include <array>
#include <cstdint>

#include "convert/bit_planes.h"
#include "convert/byte_reader.h"
#include "kernels/kernels.h"

namespace zeltra {

// The colour-table entries an index can reach: 256, for 8-bit indices. A file's table
// may be longer; the rest is read over.
inline constexpr std::size_t kColourTableSize = 256;
// The lit code of every colour-table entry.
using TColourTableCodes = std::array<std::uint8_t, kColourTableSize>;

// What the pixel decoders need to know of a picture's stored pixels.
struct TPixelLayout {
  std::int32_t width = 0;
  std::uint16_t bitCount = 0;
  // The lit code of every palette index; indices beyond the colour table stay dark.
  TColourTableCodes paletteCodes{};
  TChannelMasks masks;

  // The lit code of a pixel whose stored bytes are all zero: what pixels missing
  // from the file show.
  [[nodiscard]] std::uint8_t ZeroPixelCode() const { return bitCount <= 8 ? paletteCodes[0] : masks.Code(0); }
};

// A palette's codes as the palette kernels look them up.
[[nodiscard]] kernels::TPaletteBits PaletteBits(const TColourTableCodes& codes);

// Reads rows of stored pixels until the picture is complete or the data end; pixels
// that the data do not reach are as if their bytes were zero.
void ReadStoredPixels(TByteReader& reader, const TPixelLayout& layout, TPlaneWriter& writer);

}  // namespace zeltra
