// The vector instructions the fast paths may use, as the processor reports them at run
// time. A build never assumes more than its baseline: the kernels for wider instructions
// (src/kernels) are compiled for them function by function, and the fast paths take
// them from the switchboard (kernels/kernels.h), the only place that asks for the level.
// Every path gives the same bytes as the plain one; tests and benchmarks lower the level
// to run and compare each.
#pragma once

#include <cstdint>
#include <string_view>

namespace zeltra {

enum class TSimdLevel : std::uint8_t {
  slPlain,  // portable C++, no vector instructions named
  slSse2,   // 128-bit: the x86-64 baseline, and WebAssembly SIMD through its SSE2 headers
  slAvx2,   // 256-bit, x86 only
};

// The best level this build and this processor have.
[[nodiscard]] TSimdLevel BestSimdLevel();
// The level the fast paths use: the best, unless lowered by LimitSimdLevel.
[[nodiscard]] TSimdLevel ActiveSimdLevel();
// Caps the level for the whole process (tests, benchmarks); a cap above the best has
// no effect. Not for use while another thread decodes.
void LimitSimdLevel(TSimdLevel cap);
// "plain", "sse2", "avx2"; the page reports "sse2" as "simd128".
[[nodiscard]] std::string_view SimdLevelName(TSimdLevel level);

}  // namespace zeltra
