// Uncompressed and bit-field pixel data: each stored row turned into lit codes.
#pragma once

#include <array>
#include <cstdint>

#include "convert/bit_planes.h"
#include "convert/byte_reader.h"

namespace zeltra {

// The channel masks of 16- and 32-bit pixels. A channel is lit when any of the bits
// under its mask is set: however wide or narrow the channel, 0 stays dark and every
// other value lights the LED.
struct TChannelMasks {
  std::uint32_t red = 0;
  std::uint32_t green = 0;
  std::uint32_t blue = 0;

  [[nodiscard]] std::uint8_t Code(std::uint32_t value) const {
    return LitCode(value & red, value & green, value & blue);
  }
};

// 16 bits without compression: 5-5-5, bit 15 unused.
inline constexpr TChannelMasks kMasks555{0x7C00U, 0x03E0U, 0x001FU};
// 32 bits without compression: bytes blue, green, red, and one that is not used.
inline constexpr TChannelMasks kMasks888{0x00FF0000U, 0x0000FF00U, 0x000000FFU};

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

// Reads rows of stored pixels until the picture is complete or the data end; pixels
// that the data do not reach are as if their bytes were zero.
void ReadStoredPixels(TByteReader& reader, const TPixelLayout& layout, TPlaneWriter& writer);

}  // namespace zeltra
