// 128-bit paths of the row decoders: four 32-bit or eight 16-bit pixels a vector.
#include <emmintrin.h>

#include <utility>

#include "convert/pixel_kernels.h"

namespace zeltra::kernels {

namespace {
// The masks and the lit bits, each in every lane of a vector.
struct TLanes {
  __m128i red, green, blue;
  __m128i litRed, litGreen, litBlue;
};

TLanes Lanes32(const TChannelMasks& masks) {
  const auto all = [](std::uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); };
  return {all(masks.red), all(masks.green), all(masks.blue), all(kLitRed), all(kLitGreen), all(kLitBlue)};
}

// A 16-bit pixel has no bits above the 16th for a mask to find.
TLanes Lanes16(const TChannelMasks& masks) {
  const auto all = [](std::uint32_t v) { return _mm_set1_epi16(static_cast<short>(v & 0xFFFFU)); };
  return {all(masks.red), all(masks.green), all(masks.blue), all(kLitRed), all(kLitGreen), all(kLitBlue)};
}

// The lit code of every lane: a channel lights its bit where its masked bits are not
// all zero. `isZero` compares lanes of the pixels' width.
template <typename TIsZero>
__m128i Codes(__m128i value, const TLanes& lanes, TIsZero isZero) {
  const __m128i r = _mm_andnot_si128(isZero(_mm_and_si128(value, lanes.red)), lanes.litRed);
  const __m128i g = _mm_andnot_si128(isZero(_mm_and_si128(value, lanes.green)), lanes.litGreen);
  const __m128i b = _mm_andnot_si128(isZero(_mm_and_si128(value, lanes.blue)), lanes.litBlue);
  return _mm_or_si128(_mm_or_si128(r, g), b);
}

__m128i Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
}  // namespace

std::size_t DecodeMasked32Sse2(const std::uint8_t* bytes, std::size_t count, const TChannelMasks& masks,
                               std::uint8_t* codes) {
  const TLanes lanes = Lanes32(masks);
  const auto isZero = [](__m128i v) { return _mm_cmpeq_epi32(v, _mm_setzero_si128()); };
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const std::uint8_t* p = bytes + 4 * i;
    const __m128i a = Codes(Load(p), lanes, isZero);
    const __m128i b = Codes(Load(p + 16), lanes, isZero);
    const __m128i c = Codes(Load(p + 32), lanes, isZero);
    const __m128i d = Codes(Load(p + 48), lanes, isZero);
    // Codes of 0 to 7: packing cannot saturate them.
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(codes + i), packed);
  }
  return i;
}

std::size_t DecodeMasked16Sse2(const std::uint8_t* bytes, std::size_t count, const TChannelMasks& masks,
                               std::uint8_t* codes) {
  const TLanes lanes = Lanes16(masks);
  const auto isZero = [](__m128i v) { return _mm_cmpeq_epi16(v, _mm_setzero_si128()); };
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const std::uint8_t* p = bytes + 2 * i;
    const __m128i a = Codes(Load(p), lanes, isZero);
    const __m128i b = Codes(Load(p + 16), lanes, isZero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(codes + i), _mm_packus_epi16(a, b));
  }
  return i;
}

namespace {
// Bit `plane` of each code moved to bit 7 - row of its byte, the other bits cleared. The
// 16-bit shifts cannot carry a bit into the next byte: only one bit is left to move.
template <int kPlane, int kRow>
__m128i PlaneBit(__m128i codes) {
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
__m128i PlaneByte(const __m128i* rows, std::integer_sequence<int, kRows...> /*rows*/) {
  return (... | PlaneBit<kPlane, kRows>(rows[kRows]));
}
}  // namespace

void SetTileGroupSse2(const std::uint8_t* codes, std::size_t rowStride, std::uint8_t* red) {
  constexpr auto kRows = std::make_integer_sequence<int, 8>{};
  for (std::size_t half = 0; half < 32; half += 16) {
    __m128i rows[8];  // NOLINT: vector types do not go into std::array without warnings
    for (std::size_t k = 0; k < 8; ++k) {
      rows[k] = Load(codes + k * rowStride + half);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(red + half), PlaneByte<0>(rows, kRows));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(red + 32 + half), PlaneByte<1>(rows, kRows));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(red + 64 + half), PlaneByte<2>(rows, kRows));
  }
}

}  // namespace zeltra::kernels
