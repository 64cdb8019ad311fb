/*
 * Probes the processor once for its best vector level and keeps a process-wide cap that tests may
 * lower. The fast paths use the smaller of the two, so lowering the cap switches every caller at
 * once.
 */
#include "base/simd.h"

#include <algorithm>
#include <atomic>

namespace zeltra {

namespace {
TSimdLevel DetectSimdLevel() {
#if defined(__x86_64__) || defined(__i386__)
  // Initialises the data that the `__builtin_cpu_supports` checks below read.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) {
    return TSimdLevel::slAvx2;
  }
  if (__builtin_cpu_supports("sse2")) {
    return TSimdLevel::slSse2;
  }
  return TSimdLevel::slPlain;
#elif ZELTRA_SSE2_FILES
  // A WebAssembly module built with SIMD loads only where the browser has it.
  return TSimdLevel::slSse2;
#else
  return TSimdLevel::slPlain;
#endif
}

// Starts at the highest level, so the active level equals the best one until a cap is set. Relaxed
// order is enough because only this one value is shared.
std::atomic<TSimdLevel> gCap{TSimdLevel::slAvx2};
}  // namespace

TSimdLevel BestSimdLevel() {
  // The probe runs on the first call only; later calls return the stored result.
  static const TSimdLevel best = DetectSimdLevel();
  return best;
}

// The enumerators rise from plain to avx2, so min applies the cap: best avx2 with cap sse2 gives
// sse2.
TSimdLevel ActiveSimdLevel() { return std::min(BestSimdLevel(), gCap.load(std::memory_order_relaxed)); }

void LimitSimdLevel(TSimdLevel cap) { gCap.store(cap, std::memory_order_relaxed); }

std::string_view SimdLevelName(TSimdLevel level) {
  switch (level) {
    case TSimdLevel::slSse2:
#if defined(__wasm__)
      return "simd128";
#else
      return "sse2";
#endif
    case TSimdLevel::slAvx2:
      return "avx2";
    case TSimdLevel::slPlain:
      break;
  }
  return "plain";
}

}  // namespace zeltra
