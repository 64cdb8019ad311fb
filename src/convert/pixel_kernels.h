// The row decoders' vector paths: stored pixels of one row piece into lit codes, the
// same codes as the plain loops in pixel_rows.cpp give. Each handles as many pixels as
// whole vectors cover and returns how many; the caller decodes the rest the plain way.
// The same for painting a whole tile's row into the bit planes.
// Defined in pixel_kernels_sse2.cpp and pixel_kernels_avx2.cpp, which the build has only
// where ZELTRA_SSE2_FILES and ZELTRA_AVX2_FILES say; called only at that vector level.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "convert/pixel_rows.h"

namespace zeltra::kernels {

// 32-bit pixels (4 bytes each) under any masks.
std::size_t DecodeMasked32Sse2(const std::uint8_t* bytes, std::size_t count, const TChannelMasks& masks,
                               std::uint8_t* codes);
// 16-bit pixels (2 bytes each) under any masks; bits above the 16th do not matter.
std::size_t DecodeMasked16Sse2(const std::uint8_t* bytes, std::size_t count, const TChannelMasks& masks,
                               std::uint8_t* codes);

std::size_t DecodeMasked32Avx2(const std::uint8_t* bytes, std::size_t count, const TChannelMasks& masks,
                               std::uint8_t* codes);
std::size_t DecodeMasked16Avx2(const std::uint8_t* bytes, std::size_t count, const TChannelMasks& masks,
                               std::uint8_t* codes);
// A palette's codes as three tables of 256 bits, one per channel: bit i % 8 of byte
// i / 8 is whether index i lights the channel. Small enough for byte shuffles to look up.
struct TPaletteBits {
  std::array<std::array<std::uint8_t, 32>, 3> planes{};
};
TPaletteBits PaletteBits(const TColourTableCodes& codes);

// 8-bit palette indices.
std::size_t DecodeIndexed8Avx2(const std::uint8_t* bytes, std::size_t count, const TPaletteBits& palette,
                               std::uint8_t* codes);
// 4-bit palette indices, two to a byte, the left one in the high nibble; `count` pixels
// from a byte boundary.
std::size_t DecodeIndexed4Avx2(const std::uint8_t* bytes, std::size_t count, const TPaletteBits& palette,
                               std::uint8_t* codes);
// 24-bit pixels, blue, green, red.
std::size_t DecodeRgb24Avx2(const std::uint8_t* bytes, std::size_t count, std::uint8_t* codes);

// Lights row bit `bit` of a whole tile's 32 columns by their codes: red, green and blue
// planes of one group, 32 bytes each, from `red` on.
void PaintTileAvx2(const std::uint8_t* codes, std::uint8_t bit, std::uint8_t* red);
// Sets a whole tile's 32 columns of one group from the codes of its eight rows, the top
// one first, `rowStride` bytes apart: red, green and blue planes, 32 bytes each, from
// `red` on, each byte with the top row in bit 7.
void SetTileGroupAvx2(const std::uint8_t* codes, std::size_t rowStride, std::uint8_t* red);
void SetTileGroupSse2(const std::uint8_t* codes, std::size_t rowStride, std::uint8_t* red);

}  // namespace zeltra::kernels
