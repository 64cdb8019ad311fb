// A whole tile's row of the pixel picture with 256-bit vectors: the lit codes of its 32
// columns, each spread over its pixel's three bytes by byte shuffles and set to 0xFF
// where its channel is lit.
#include <immintrin.h>

#include "preview/preview_row.h"

namespace zeltra {

namespace {
// The lit codes of 32 columns: bit `shift` of each plane's byte, as kLitRed, kLitGreen
// and kLitBlue.
__m256i TileCodes(const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue, unsigned shift) {
  const __m128i count = _mm_cvtsi32_si128(static_cast<int>(shift));
  const __m256i one = _mm256_set1_epi8(1);
  const auto bit = [&](const std::uint8_t* plane) {
    // A 16-bit shift, then only each byte's lowest bit kept: nothing crosses bytes.
    return _mm256_and_si256(_mm256_srl_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(plane)), count), one);
  };
  const __m256i r = bit(red);
  const __m256i g = bit(green);
  const __m256i b = bit(blue);
  return _mm256_or_si256(_mm256_or_si256(r, _mm256_add_epi8(g, g)), _mm256_slli_epi16(b, 2));
}

// 32 bytes of the row from the codes of the pixels they show: `spread` picks each byte's
// pixel in its lane, `channels` the code's bit of that byte (blue, green, red).
__m256i Spread(__m256i codes, __m256i spread, __m256i channels) {
  const __m256i lit = _mm256_and_si256(_mm256_shuffle_epi8(codes, spread), channels);
  return _mm256_cmpeq_epi8(lit, channels);
}
}  // namespace

void RenderPixelTileAvx2(const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue, unsigned shift,
                         std::uint8_t* to) {
  static_assert(kLitRed == 1 && kLitGreen == 2 && kLitBlue == 4, "the channels' bits in the shuffles below");
  const __m256i codes = TileCodes(red, green, blue, shift);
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

}  // namespace zeltra
