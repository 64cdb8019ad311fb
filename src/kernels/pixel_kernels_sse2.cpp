// 128-bit paths of the row decoders: four 32-bit or eight 16-bit pixels a vector; and
// the setting of a whole tile's group from the codes of its eight rows.
#include <emmintrin.h>

#include <utility>

#include "base/assert.h"
#include "kernels/vector_kernels.h"

namespace zeltra::kernels {

namespace {
// The masks and the lit bits, each in every lane of a vector.
struct TLanes {
  __m128i red, green, blue;
  __m128i litRed, litGreen, litBlue;
};

ZELTRA_SSE2 __m128i All32(std::uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
// A 16-bit pixel has no bits above the 16th for a mask to find.
ZELTRA_SSE2 __m128i All16(std::uint32_t v) { return _mm_set1_epi16(static_cast<short>(v & 0xFFFFU)); }

ZELTRA_SSE2 TLanes Lanes32(const TChannelMasks& masks) {
  return {All32(masks.red), All32(masks.green), All32(masks.blue), All32(kLitRed), All32(kLitGreen), All32(kLitBlue)};
}

ZELTRA_SSE2 TLanes Lanes16(const TChannelMasks& masks) {
  return {All16(masks.red), All16(masks.green), All16(masks.blue), All16(kLitRed), All16(kLitGreen), All16(kLitBlue)};
}

// 0xFF.. in every lane of `kLaneBits` bits that is zero.
template <int kLaneBits>
ZELTRA_SSE2 __m128i IsZero(__m128i v) {
  if constexpr (kLaneBits == 32) {
    return _mm_cmpeq_epi32(v, _mm_setzero_si128());
  } else {
    return _mm_cmpeq_epi16(v, _mm_setzero_si128());
  }
}

// The lit code of every lane: a channel lights its bit where its masked bits are not
// all zero. Lanes of the pixels' width, `kLaneBits`.
template <int kLaneBits>
ZELTRA_SSE2 __m128i Codes(__m128i value, const TLanes& lanes) {
  const __m128i r = _mm_andnot_si128(IsZero<kLaneBits>(_mm_and_si128(value, lanes.red)), lanes.litRed);
  const __m128i g = _mm_andnot_si128(IsZero<kLaneBits>(_mm_and_si128(value, lanes.green)), lanes.litGreen);
  const __m128i b = _mm_andnot_si128(IsZero<kLaneBits>(_mm_and_si128(value, lanes.blue)), lanes.litBlue);
  return _mm_or_si128(_mm_or_si128(r, g), b);
}

ZELTRA_SSE2 __m128i Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
}  // namespace

ZELTRA_SSE2 std::size_t DecodeMasked32Sse2(std::span<const std::uint8_t> bytes, const TChannelMasks& masks,
                                           std::span<std::uint8_t> codes) {
  const std::size_t count = codes.size();
  ZELTRA_ASSERT(bytes.size() / 4 >= count);
  const TLanes lanes = Lanes32(masks);
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const std::uint8_t* p = bytes.data() + 4 * i;
    const __m128i a = Codes<32>(Load(p), lanes);
    const __m128i b = Codes<32>(Load(p + 16), lanes);
    const __m128i c = Codes<32>(Load(p + 32), lanes);
    const __m128i d = Codes<32>(Load(p + 48), lanes);
    // Codes of 0 to 7: packing cannot saturate them.
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(codes.data() + i), packed);
  }
  return i;
}

ZELTRA_SSE2 std::size_t DecodeMasked16Sse2(std::span<const std::uint8_t> bytes, const TChannelMasks& masks,
                                           std::span<std::uint8_t> codes) {
  const std::size_t count = codes.size();
  ZELTRA_ASSERT(bytes.size() / 2 >= count);
  const TLanes lanes = Lanes16(masks);
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const std::uint8_t* p = bytes.data() + 2 * i;
    const __m128i a = Codes<16>(Load(p), lanes);
    const __m128i b = Codes<16>(Load(p + 16), lanes);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(codes.data() + i), _mm_packus_epi16(a, b));
  }
  return i;
}

namespace {
// Bit `plane` of each code moved to bit 7 - row of its byte, the other bits cleared. The
// 16-bit shifts cannot carry a bit into the next byte: only one bit is left to move.
template <int kPlane, int kRow>
ZELTRA_SSE2 __m128i PlaneBit(__m128i codes) {
  const __m128i bit = _mm_and_si128(codes, _mm_set1_epi8(static_cast<char>(1U << kPlane)));
  constexpr int kShift = 7 - kRow - kPlane;
  if constexpr (kShift > 0) {
    return _mm_slli_epi16(bit, kShift);
  } else if constexpr (kShift < 0) {
    return _mm_srli_epi16(bit, -kShift);
  } else {
    return bit;
  }
}

template <int kPlane, int... kRows>
ZELTRA_SSE2 __m128i PlaneByte(const __m128i* rows, std::integer_sequence<int, kRows...> /*rows*/) {
  return (... | PlaneBit<kPlane, kRows>(rows[kRows]));
}
}  // namespace

ZELTRA_SSE2 void SetTileGroupSse2(std::span<const std::uint8_t> codes, std::size_t rowStride,
                                  std::span<std::uint8_t, kTileGroupBytes> planes) {
  ZELTRA_ASSERT(codes.size() >= 7 * rowStride + kTileColumns);
  constexpr auto kRows = std::make_integer_sequence<int, 8>{};
  std::uint8_t* red = planes.data();
  for (std::size_t half = 0; half < kTileColumns; half += 16) {
    __m128i rows[8];  // NOLINT: vector types do not go into std::array without warnings
    for (std::size_t k = 0; k < 8; ++k) {
      rows[k] = Load(codes.data() + k * rowStride + half);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(red + half), PlaneByte<0>(rows, kRows));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(red + kTileColumns + half), PlaneByte<1>(rows, kRows));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(red + 2 * kTileColumns + half), PlaneByte<2>(rows, kRows));
  }
}

}  // namespace zeltra::kernels
