// 256-bit paths of the row decoders: eight 32- or 24-bit or sixteen 16-bit pixels a
// vector, 32 palette indices a vector; and a whole tile's row or group painted at once.
#include <immintrin.h>

#include <utility>

#include "base/assert.h"
#include "kernels/vector_kernels.h"

namespace zeltra::kernels {

namespace {
struct TLanes {
  __m256i red, green, blue;
  __m256i litRed, litGreen, litBlue;
};

ZELTRA_AVX2 __m256i All32(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
// A 16-bit pixel has no bits above the 16th for a mask to find.
ZELTRA_AVX2 __m256i All16(std::uint32_t v) { return _mm256_set1_epi16(static_cast<short>(v & 0xFFFFU)); }

ZELTRA_AVX2 TLanes Lanes32(const TChannelMasks& masks) {
  return {All32(masks.red), All32(masks.green), All32(masks.blue), All32(kLitRed), All32(kLitGreen), All32(kLitBlue)};
}

ZELTRA_AVX2 TLanes Lanes16(const TChannelMasks& masks) {
  return {All16(masks.red), All16(masks.green), All16(masks.blue), All16(kLitRed), All16(kLitGreen), All16(kLitBlue)};
}

// 0xFF.. in every lane of `kLaneBits` bits that is zero.
template <int kLaneBits>
ZELTRA_AVX2 __m256i IsZero(__m256i v) {
  if constexpr (kLaneBits == 32) {
    return _mm256_cmpeq_epi32(v, _mm256_setzero_si256());
  } else {
    return _mm256_cmpeq_epi16(v, _mm256_setzero_si256());
  }
}

template <int kLaneBits>
ZELTRA_AVX2 __m256i Codes(__m256i value, const TLanes& lanes) {
  const __m256i r = _mm256_andnot_si256(IsZero<kLaneBits>(_mm256_and_si256(value, lanes.red)), lanes.litRed);
  const __m256i g = _mm256_andnot_si256(IsZero<kLaneBits>(_mm256_and_si256(value, lanes.green)), lanes.litGreen);
  const __m256i b = _mm256_andnot_si256(IsZero<kLaneBits>(_mm256_and_si256(value, lanes.blue)), lanes.litBlue);
  return _mm256_or_si256(_mm256_or_si256(r, g), b);
}

ZELTRA_AVX2 __m256i Load(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// The codes of eight pixels of bytes blue, green, red and one unused: each byte not
// zero gives its channel's bit, and two multiply-adds sum the bits of each pixel.
ZELTRA_AVX2 __m256i Codes888(__m256i value) {
  const __m256i bits = _mm256_set1_epi32(kLitBlue | (kLitGreen << 8U) | (kLitRed << 16U));
  const __m256i lit = _mm256_andnot_si256(_mm256_cmpeq_epi8(value, _mm256_setzero_si256()), bits);
  const __m256i pairs = _mm256_maddubs_epi16(lit, _mm256_set1_epi8(1));
  return _mm256_madd_epi16(pairs, _mm256_set1_epi16(1));
}

// Four vectors of eight 32-bit codes into 32 bytes, in pixel order: the packs work
// within 128-bit halves, and the permutation puts the halves' pieces back in order.
ZELTRA_AVX2 void Store32(__m256i a, __m256i b, __m256i c, __m256i d, std::uint8_t* codes) {
  const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, d));
  const __m256i ordered = _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(codes), ordered);
}
}  // namespace

ZELTRA_AVX2 std::size_t DecodeMasked32Avx2(std::span<const std::uint8_t> bytes, const TChannelMasks& masks,
                                           std::span<std::uint8_t> codes) {
  const std::size_t count = codes.size();
  ZELTRA_ASSERT(bytes.size() / 4 >= count);
  std::size_t i = 0;
  if (masks == kMasks888) {
    // The usual 32-bit pixels: a byte for each channel.
    for (; i + 32 <= count; i += 32) {
      const std::uint8_t* p = bytes.data() + 4 * i;
      Store32(Codes888(Load(p)), Codes888(Load(p + 32)), Codes888(Load(p + 64)), Codes888(Load(p + 96)),
              codes.data() + i);
    }
  } else {
    const TLanes lanes = Lanes32(masks);
    for (; i + 32 <= count; i += 32) {
      const std::uint8_t* p = bytes.data() + 4 * i;
      Store32(Codes<32>(Load(p), lanes), Codes<32>(Load(p + 32), lanes), Codes<32>(Load(p + 64), lanes),
              Codes<32>(Load(p + 96), lanes), codes.data() + i);
    }
  }
  return i + DecodeMasked32Sse2(bytes.subspan(4 * i), masks, codes.subspan(i));
}

ZELTRA_AVX2 std::size_t DecodeMasked16Avx2(std::span<const std::uint8_t> bytes, const TChannelMasks& masks,
                                           std::span<std::uint8_t> codes) {
  const std::size_t count = codes.size();
  ZELTRA_ASSERT(bytes.size() / 2 >= count);
  const TLanes lanes = Lanes16(masks);
  std::size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const std::uint8_t* p = bytes.data() + 2 * i;
    const __m256i packed = _mm256_packus_epi16(Codes<16>(Load(p), lanes), Codes<16>(Load(p + 32), lanes));
    // The packs work within 128-bit halves: the quarters back in pixel order.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(codes.data() + i), _mm256_permute4x64_epi64(packed, 0xD8));
  }
  return i + DecodeMasked16Sse2(bytes.subspan(2 * i), masks, codes.subspan(i));
}

namespace {
// A palette's three 256-bit tables, each as two 16-byte halves in both lanes of a vector.
class TPaletteLookup {
 public:
  ZELTRA_AVX2 explicit TPaletteLookup(const TPaletteBits& palette) {
    for (std::size_t p = 0; p < 3; ++p) {
      const auto* table = reinterpret_cast<const __m128i*>(palette.planes[p].data());
      low_[p] = _mm256_broadcastsi128_si256(_mm_loadu_si128(table));
      high_[p] = _mm256_broadcastsi128_si256(_mm_loadu_si128(table + 1));
    }
  }

  // The codes of 32 palette indices.
  [[nodiscard]] ZELTRA_AVX2 __m256i Codes(__m256i index) const {
    const __m256i bitOf = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128,  //
                                           1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    // Byte index / 8 of the tables (0 to 31), and the bit index % 8 within it.
    const __m256i byte = _mm256_and_si256(_mm256_srli_epi16(index, 3), _mm256_set1_epi8(0x1F));
    // Bit 4 of the byte number, moved to bit 7, picks the table's upper half.
    const __m256i upper = _mm256_slli_epi16(byte, 3);
    const __m256i bit = _mm256_shuffle_epi8(bitOf, _mm256_and_si256(index, _mm256_set1_epi8(7)));
    __m256i code = _mm256_setzero_si256();
    for (std::size_t p = 0; p < 3; ++p) {
      const __m256i entry =
          _mm256_blendv_epi8(_mm256_shuffle_epi8(low_[p], byte), _mm256_shuffle_epi8(high_[p], byte), upper);
      const __m256i on = _mm256_cmpeq_epi8(_mm256_and_si256(entry, bit), bit);
      code = _mm256_or_si256(code, _mm256_and_si256(on, _mm256_set1_epi8(static_cast<char>(1U << p))));
    }
    return code;
  }

 private:
  __m256i low_[3];   // NOLINT: vector types do not go into std::array without warnings
  __m256i high_[3];  // NOLINT
};
}  // namespace

ZELTRA_AVX2 std::size_t DecodeIndexed8Avx2(std::span<const std::uint8_t> bytes, const TPaletteBits& palette,
                                           std::span<std::uint8_t> codes) {
  const std::size_t count = codes.size();
  ZELTRA_ASSERT(bytes.size() >= count);
  const TPaletteLookup lookup(palette);
  std::size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(codes.data() + i), lookup.Codes(Load(bytes.data() + i)));
  }
  return i;
}

ZELTRA_AVX2 std::size_t DecodeIndexed4Avx2(std::span<const std::uint8_t> bytes, const TPaletteBits& palette,
                                           std::span<std::uint8_t> codes) {
  const std::size_t count = codes.size();
  ZELTRA_ASSERT(bytes.size() >= count / 2);
  const TPaletteLookup lookup(palette);
  const __m128i nibble = _mm_set1_epi8(0x0F);
  std::size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    // 16 bytes, the left pixel of each in its high nibble, into 32 indices in order.
    const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i / 2));
    const __m128i left = _mm_and_si128(_mm_srli_epi16(packed, 4), nibble);
    const __m128i right = _mm_and_si128(packed, nibble);
    const __m256i index = _mm256_set_m128i(_mm_unpackhi_epi8(left, right), _mm_unpacklo_epi8(left, right));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(codes.data() + i), lookup.Codes(index));
  }
  return i;
}

namespace {
// Four pixels of 3 bytes spread into four 32-bit lanes, in each half; the top byte zero.
ZELTRA_AVX2 __m256i EightRgb24(const std::uint8_t* p) {
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                          0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i halves =
      _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 12), reinterpret_cast<const __m128i*>(p));
  return Codes888(_mm256_shuffle_epi8(halves, spread));
}
}  // namespace

ZELTRA_AVX2 std::size_t DecodeRgb24Avx2(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> codes) {
  const std::size_t count = codes.size();
  ZELTRA_ASSERT(bytes.size() / 3 >= count);
  std::size_t i = 0;
  // Each load of 16 bytes uses 12: the last one reads 4 bytes past its pixels, so the
  // loop stops while two more pixels (6 bytes) lie behind.
  for (; i + 34 <= count; i += 32) {
    const std::uint8_t* p = bytes.data() + 3 * i;
    Store32(EightRgb24(p), EightRgb24(p + 24), EightRgb24(p + 48), EightRgb24(p + 72), codes.data() + i);
  }
  return i + DecodeRgb24Words(bytes.subspan(3 * i), codes.subspan(i));
}

static_assert(kTileColumns == 32, "a tile row is one vector of codes");

ZELTRA_AVX2 void PaintTileAvx2(std::span<const std::uint8_t, kTileColumns> codes, std::uint8_t bit,
                               std::span<std::uint8_t, kTileGroupBytes> planes) {
  const __m256i code = Load(codes.data());
  const __m256i rowBit = _mm256_set1_epi8(static_cast<char>(bit));
  for (std::uint8_t plane = 0; plane < 3; ++plane) {
    const __m256i lit = _mm256_set1_epi8(static_cast<char>(1U << plane));
    const __m256i on = _mm256_cmpeq_epi8(_mm256_and_si256(code, lit), lit);
    auto* bytes = reinterpret_cast<__m256i*>(planes.data() + kTileColumns * plane);
    _mm256_storeu_si256(bytes, _mm256_or_si256(_mm256_loadu_si256(bytes), _mm256_and_si256(on, rowBit)));
  }
}

namespace {
// Bit `plane` of each code moved to bit 7 - row of its byte, the other bits cleared. The
// 16-bit shifts cannot carry a bit into the next byte: only one bit is left to move.
template <int kPlane, int kRow>
ZELTRA_AVX2 __m256i PlaneBit(__m256i codes) {
  const __m256i bit = _mm256_and_si256(codes, _mm256_set1_epi8(static_cast<char>(1U << kPlane)));
  constexpr int kShift = 7 - kRow - kPlane;
  if constexpr (kShift > 0) {
    return _mm256_slli_epi16(bit, kShift);
  } else if constexpr (kShift < 0) {
    return _mm256_srli_epi16(bit, -kShift);
  } else {
    return bit;
  }
}

template <int kPlane, int... kRows>
ZELTRA_AVX2 __m256i PlaneByte(const __m256i* rows, std::integer_sequence<int, kRows...> /*rows*/) {
  return (... | PlaneBit<kPlane, kRows>(rows[kRows]));
}
}  // namespace

ZELTRA_AVX2 void SetTileGroupAvx2(std::span<const std::uint8_t> codes, std::size_t rowStride,
                                  std::span<std::uint8_t, kTileGroupBytes> planes) {
  ZELTRA_ASSERT(codes.size() >= 7 * rowStride + kTileColumns);
  __m256i rows[8];  // NOLINT: vector types do not go into std::array without warnings
  for (std::size_t k = 0; k < 8; ++k) {
    rows[k] = Load(codes.data() + k * rowStride);
  }
  constexpr auto kRows = std::make_integer_sequence<int, 8>{};
  std::uint8_t* red = planes.data();
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(red), PlaneByte<0>(rows, kRows));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(red + kTileColumns), PlaneByte<1>(rows, kRows));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(red + 2 * kTileColumns), PlaneByte<2>(rows, kRows));
}

}  // namespace zeltra::kernels
