// The page's canvas with WebAssembly SIMD: the preview's blue, green and red bytes as
// RGBA, four pixels to a shuffle; a preview canvas has millions of them. Only the
// page's SIMD module has it (it has no x86 counterpart: the page runs nowhere else).
#include "kernels/vector_kernels.h"

#ifdef __wasm_simd128__
#include <wasm_simd128.h>

#include "base/assert.h"
#include "convert/rgba_pixel.h"

namespace zeltra::kernels {

namespace {
// A preview pixel: blue, green, red.
constexpr std::size_t kBgrBytes = 3;
}  // namespace

std::size_t BgrToRgbaSimd128(std::span<const std::uint8_t> bgr, std::span<std::uint8_t> rgba) {
  const std::size_t pixels = bgr.size() / kBgrBytes;
  ZELTRA_ASSERT(rgba.size() >= pixels * kRgbaBytes);
  // Lanes 3, 7, 11 and 15 pick no byte (an index past the vector gives 0) and take the alpha.
  const v128_t order = wasm_i8x16_make(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
  const v128_t opaque = wasm_i32x4_splat(static_cast<std::int32_t>(0xFF000000U));
  std::size_t p = 0;
  // Each load takes 16 bytes and uses 12: it goes on while six pixels (18 bytes) are
  // left, so that it never reads past the pixels; the last few are the caller's.
  for (; p + 6 <= pixels; p += 4) {
    const v128_t in = wasm_v128_load(bgr.data() + p * kBgrBytes);
    wasm_v128_store(rgba.data() + p * kRgbaBytes, wasm_v128_or(wasm_i8x16_swizzle(in, order), opaque));
  }
  return p;
}

}  // namespace zeltra::kernels
#endif
