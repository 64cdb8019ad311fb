// The quick check of a display data line of the expected length, decoding its values on
// the way: a plain path and vector paths that must agree with it on every line, good or
// bad. A line that fails is read again byte by byte, which names the place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/simd.h"

namespace zeltra {

// Bytes a decoder may write past a line's 3 x groups values (whole words stored at once).
inline constexpr std::size_t kValueSlack = 8;

// Checks that `line` is exactly `groups` groups of "0xNN" values, joined by commas and
// ended by CR LF (groups x 15 + 1 bytes, all readable), and stores its values, red,
// green and blue of each group from the top down, at `values` (room for 3 x groups +
// kValueSlack bytes). False when any byte is not as it should be; `values` is then
// undefined. `groups` is at least 1.
using TLineDecoder = bool (*)(const std::uint8_t* line, std::size_t groups, std::uint8_t* values);

bool DecodeLinePlain(const std::uint8_t* line, std::size_t groups, std::uint8_t* values);
#if ZELTRA_SSE2_FILES
bool DecodeLineSse2(const std::uint8_t* line, std::size_t groups, std::uint8_t* values);
#endif
#if ZELTRA_AVX2_FILES
bool DecodeLineAvx2(const std::uint8_t* line, std::size_t groups, std::uint8_t* values);
#endif

// The fastest decoder at `level` (or below, where this build lacks it).
TLineDecoder LineDecoderFor(TSimdLevel level);

}  // namespace zeltra
