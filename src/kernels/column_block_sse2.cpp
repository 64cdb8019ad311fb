// A block of 16 columns into its tile with 128-bit vectors: 16 x 16 bytes transposed in
// registers.
#include <emmintrin.h>

#include "base/assert.h"
#include "kernels/vector_kernels.h"

namespace zeltra::kernels {

ZELTRA_SSE2 void StoreBlockSse2(std::span<const std::uint8_t> rows, std::size_t stride, std::size_t count,
                                std::span<std::uint8_t> to, std::size_t tileWidth) {
  constexpr std::size_t kSide = kBlockColumns;
  // Rows readable to the next multiple of 16, and every value's run of 16 inside `to`.
  ZELTRA_ASSERT(count == 0 || (rows.size() >= (kSide - 1) * stride + (count + kSide - 1) / kSide * kSide &&
                               to.size() >= (count - 1) * tileWidth + kSide));
  for (std::size_t i = 0; i < count; i += kSide) {
    __m128i a[kSide];
    for (std::size_t r = 0; r < kSide; ++r) {
      a[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.data() + r * stride + i));
    }
    // Interleaving the bytes of vector k with those of vector k + 8 moves the element at
    // row r, column c (the index 16r + c) to the index rotated left by one bit; four times
    // over, row and column have swapped.
    for (int round = 0; round < 4; ++round) {
      __m128i b[kSide];
      for (std::size_t k = 0; k < kSide / 2; ++k) {
        b[2 * k] = _mm_unpacklo_epi8(a[k], a[k + kSide / 2]);
        b[2 * k + 1] = _mm_unpackhi_epi8(a[k], a[k + kSide / 2]);
      }
      for (std::size_t k = 0; k < kSide; ++k) {
        a[k] = b[k];
      }
    }
    const std::size_t last = count - i < kSide ? count - i : kSide;
    for (std::size_t j = 0; j < last; ++j) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to.data() + (i + j) * tileWidth), a[j]);
    }
  }
}

}  // namespace zeltra::kernels
