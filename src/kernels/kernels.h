// The switchboard of the vector fast paths: one table of kernels for every vector level,
// filled once from what the processor reports (base/simd.h), and the one the fast paths
// take, Kernels(), at the level tests and benchmarks may have lowered. A slot without a
// kernel at a level is empty, and the caller's own plain loop does the whole job there;
// no other place asks for the level.
//
// Kernels work on whole rows or tiles: a call through the table costs a few cycles, so
// that none is made for a pixel. Each takes its memory as spans and asserts their length.
// The kernels for wider instructions are compiled for them function by function (the
// ZELTRA_SSE2 and ZELTRA_AVX2 attributes of kernels/vector_kernels.h), never whole files,
// so that nothing the compiler makes of an inline library function for them can be linked
// in place of the plain one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/simd.h"

namespace zeltra {

// A pixel's lit channels: one bit per channel that is not zero.
inline constexpr std::uint8_t kLitRed = 1;
inline constexpr std::uint8_t kLitGreen = 2;
inline constexpr std::uint8_t kLitBlue = 4;

// The lit code of a pixel from its red, green and blue: each lit when not zero,
// whatever its width.
[[nodiscard]] constexpr std::uint8_t LitCode(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return static_cast<std::uint8_t>((red != 0 ? kLitRed : 0) | (green != 0 ? kLitGreen : 0) |
                                   (blue != 0 ? kLitBlue : 0));
}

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
  [[nodiscard]] constexpr bool operator==(const TChannelMasks&) const = default;
};

// 16 bits without compression: 5-5-5, bit 15 unused.
inline constexpr TChannelMasks kMasks555{0x7C00U, 0x03E0U, 0x001FU};
// 32 bits without compression: bytes blue, green, red, and one that is not used.
inline constexpr TChannelMasks kMasks888{0x00FF0000U, 0x0000FF00U, 0x000000FFU};

namespace kernels {

// The columns of a tile of the bit planes: one 256-bit vector of codes.
inline constexpr std::size_t kTileColumns = 32;
// A tile's red, green and blue planes of one group, one byte a column each.
inline constexpr std::size_t kTileGroupBytes = 3 * kTileColumns;
// The columns of a display data reader's block: a 16 x 16 transposition in 128-bit vectors.
inline constexpr std::size_t kBlockColumns = 16;
// Bytes a line checker may write past a line's 3 x groups values (whole words stored at once).
inline constexpr std::size_t kValueSlack = 8;

// A palette's codes as three tables of 256 bits, one per channel: bit i % 8 of byte
// i / 8 is whether index i lights the channel. Small enough for byte shuffles to look up.
struct TPaletteBits {
  std::array<std::array<std::uint8_t, 32>, 3> planes{};
};

}  // namespace kernels

// The kernels of one vector level.
struct TKernels {
  // The level these kernels are of: the one asked for, or the best below it that this
  // build and processor have.
  TSimdLevel level = TSimdLevel::slPlain;

  // Row decoders: the stored pixels of `codes.size()` pixels (`bytes` holds all of them)
  // into lit codes, the same as the plain loops in convert/pixel_rows.cpp give. Each
  // decodes as many pixels from the start as whole vectors cover and returns how many;
  // the caller decodes the rest.
  // 32-bit pixels (4 bytes each), or 16-bit ones (2 bytes each; bits above the 16th do not
  // matter), under any masks.
  std::size_t (*decodeMasked32)(std::span<const std::uint8_t> bytes, const TChannelMasks& masks,
                                std::span<std::uint8_t> codes) = nullptr;
  std::size_t (*decodeMasked16)(std::span<const std::uint8_t> bytes, const TChannelMasks& masks,
                                std::span<std::uint8_t> codes) = nullptr;
  // 8-bit palette indices; 4-bit ones, two to a byte, the left one in the high nibble.
  std::size_t (*decodeIndexed8)(std::span<const std::uint8_t> bytes, const kernels::TPaletteBits& palette,
                                std::span<std::uint8_t> codes) = nullptr;
  std::size_t (*decodeIndexed4)(std::span<const std::uint8_t> bytes, const kernels::TPaletteBits& palette,
                                std::span<std::uint8_t> codes) = nullptr;
  // 24-bit pixels: blue, green, red.
  std::size_t (*decodeRgb24)(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> codes) = nullptr;

  // Lights row bit `bit` of a whole tile's columns by their codes, adding it to what the
  // group's red, green and blue planes (`planes`) hold.
  void (*paintTile)(std::span<const std::uint8_t, kernels::kTileColumns> codes, std::uint8_t bit,
                    std::span<std::uint8_t, kernels::kTileGroupBytes> planes) = nullptr;
  // Sets a whole tile's columns of one group from the codes of its eight rows, the top
  // one first, `rowStride` bytes apart in `codes`: each plane byte with the top row in bit 7.
  void (*setTileGroup)(std::span<const std::uint8_t> codes, std::size_t rowStride,
                       std::span<std::uint8_t, kernels::kTileGroupBytes> planes) = nullptr;

  // Checks that `line` is exactly `groups` groups of "0xNN" values, joined by commas and
  // ended by CR LF (groups x 15 + 1 bytes), and stores its values, red, green and blue of
  // each group from the top down, in `values` (3 x groups + kValueSlack bytes). False
  // when any byte is not as it should be; `values` is then undefined. `groups` >= 1.
  bool (*checkLine)(std::span<const std::uint8_t> line, std::size_t groups, std::span<std::uint8_t> values) = nullptr;
  // Stores the values of kBlockColumns columns, `count` of them in each row of `rows`
  // (rows `stride` bytes apart, each readable up to the next multiple of 16), into a tile
  // whose planes are `tileWidth` bytes apart: value i of row r at to[i * tileWidth + r].
  void (*storeBlock)(std::span<const std::uint8_t> rows, std::size_t stride, std::size_t count,
                     std::span<std::uint8_t> to, std::size_t tileWidth) = nullptr;
  // The pixel picture's row of a whole tile at scale 1: blue, green and red bytes of its
  // columns from bit `shift` of each plane byte (`planes`: red, green, blue of one group).
  void (*renderPixelTile)(std::span<const std::uint8_t, kernels::kTileGroupBytes> planes, unsigned shift,
                          std::span<std::uint8_t, kernels::kTileGroupBytes> to) = nullptr;
  // The page's canvas: pixels of blue, green and red bytes as red, green, blue and an
  // opaque alpha, as many from the start as whole vectors cover; returns how many.
  std::size_t (*bgrToRgba)(std::span<const std::uint8_t> bgr, std::span<std::uint8_t> rgba) = nullptr;
};

// The kernels of the level the fast paths use now (ActiveSimdLevel()).
[[nodiscard]] const TKernels& Kernels();
// The kernels of `level`, or of the best level below it that this build and processor have.
[[nodiscard]] const TKernels& KernelsAt(TSimdLevel level);

}  // namespace zeltra
