// A whole tile's row of the pixel picture with 256-bit vectors: the lit codes of its 32
// columns, each spread over its pixel's three bytes by byte shuffles and set to 0xFF
// where its channel is lit.
#include <immintrin.h>

#include "kernels/vector_kernels.h"

namespace zeltra::kernels {

namespace {
// The bit `count` names of each of a plane's 32 bytes, as 0 or 1: a 16-bit shift, then each
// byte's lowest bit alone, so that nothing crosses bytes.
ZELTRA_AVX2 __m256i PlaneBits(const std::uint8_t* plane, __m128i count) {
  return _mm256_and_si256(_mm256_srl_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(plane)), count),
                          _mm256_set1_epi8(1));
}

ZELTRA_AVX2 __m256i TileCodes(const std::uint8_t* red, unsigned shift) {
  const __m128i count = _mm_cvtsi32_si128(static_cast<int>(shift));
  const __m256i r = PlaneBits(red, count);
  const __m256i g = PlaneBits(red + kTileColumns, count);
  const __m256i b = PlaneBits(red + 2 * kTileColumns, count);
  return _mm256_or_si256(_mm256_or_si256(r, _mm256_add_epi8(g, g)), _mm256_slli_epi16(b, 2));
}

// 32 bytes of the row from the codes of the pixels they show: `spread` picks each byte's
// pixel in its lane, `channels` the code's bit of that byte (blue, green, red).
ZELTRA_AVX2 __m256i Spread(__m256i codes, __m256i spread, __m256i channels) {
  const __m256i lit = _mm256_and_si256(_mm256_shuffle_epi8(codes, spread), channels);
  return _mm256_cmpeq_epi8(lit, channels);
}
}  // namespace

ZELTRA_AVX2 void RenderPixelTileAvx2(std::span<const std::uint8_t, kTileGroupBytes> planes, unsigned shift,
                                     std::span<std::uint8_t, kTileGroupBytes> row) {
  static_assert(kLitRed == 1 && kLitGreen == 2 && kLitBlue == 4, "the channels' bits in the shuffles below");
  static_assert(kTileColumns == 32, "a tile's codes are one vector");
  const __m256i codes = TileCodes(planes.data(), shift);
  std::uint8_t* to = row.data();
  // Output bytes 0-31 show pixels 0-10, 32-63 pixels 10-21, 64-95 pixels 21-31: each
  // 16-byte lane draws on one half of the codes, the low, the low and high, the high.
  const __m256i low = _mm256_permute2x128_si256(codes, codes, 0x00);
  const __m256i high = _mm256_permute2x128_si256(codes, codes, 0x11);
  const __m256i spread0 = _mm256_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5,  //
                                           5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
  const __m256i spread1 = _mm256_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15,  //
                                           0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
  const __m256i spread2 = _mm256_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10,  //
                                           10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
  // Blue, green, red from byte 0 on; the lanes start at bytes 0, 16, 32, ... of the row.
  const __m256i channels0 = _mm256_setr_epi8(4, 2, 1, 4, 2, 1, 4, 2, 1, 4, 2, 1, 4, 2, 1, 4,  //
                                             2, 1, 4, 2, 1, 4, 2, 1, 4, 2, 1, 4, 2, 1, 4, 2);
  const __m256i channels1 = _mm256_setr_epi8(1, 4, 2, 1, 4, 2, 1, 4, 2, 1, 4, 2, 1, 4, 2, 1,  //
                                             4, 2, 1, 4, 2, 1, 4, 2, 1, 4, 2, 1, 4, 2, 1, 4);
  const __m256i channels2 = _mm256_setr_epi8(2, 1, 4, 2, 1, 4, 2, 1, 4, 2, 1, 4, 2, 1, 4, 2,  //
                                             1, 4, 2, 1, 4, 2, 1, 4, 2, 1, 4, 2, 1, 4, 2, 1);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), Spread(low, spread0, channels0));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), Spread(codes, spread1, channels1));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 64), Spread(high, spread2, channels2));
}

}  // namespace zeltra::kernels
