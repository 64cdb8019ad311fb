// The quick check of a line, 256 bits at a time: two groups of three values (15 bytes
// each), one in each 128-bit lane, so that every lane has the same form; the digits are
// gathered and joined into values by byte shuffles and a multiply-add.
#include <immintrin.h>

#include <cstring>

#include "base/assert.h"
#include "convert/display_data_format.h"
#include "kernels/vector_kernels.h"

namespace zeltra::kernels {

namespace {
static_assert(kGroupBytes == 15 && kValueBytes == 5, "a group fills all but the last byte of a lane");

// The fixed bytes of two groups, one to a lane, as GroupForm in line_check_sse2.cpp.
ZELTRA_AVX2 __m256i PairForm(char firstSeparator, char secondSeparator) {
  constexpr char p0 = kValuePrefix[0];
  constexpr char p1 = kValuePrefix[1];
  constexpr char d = kHexDigits[0];
  constexpr char c = kValueDelimiter;
  return _mm256_setr_epi8(p0, p1, d, d, c, p0, p1, d, d, c, p0, p1, d, d, firstSeparator, 0,  //
                          p0, p1, d, d, c, p0, p1, d, d, c, p0, p1, d, d, secondSeparator, 0);
}

// 0xFF in every byte of `text` that is what the form wants there: the fixed bytes, or an
// upper-case hexadecimal digit where one belongs (a digit in the form). Every byte's value
// as a digit in `nibbles`.
ZELTRA_AVX2 __m256i CheckPair(__m256i text, __m256i form, __m256i& nibbles) {
  const __m256i digitPlaces = _mm256_setr_epi8(0, 0, -1, -1, 0, 0, 0, -1, -1, 0, 0, 0, -1, -1, 0, 0,  //
                                               0, 0, -1, -1, 0, 0, 0, -1, -1, 0, 0, 0, -1, -1, 0, 0);
  // A signed compare finds a range once it is moved to start at -128.
  const __m256i decimal =
      _mm256_cmpgt_epi8(_mm256_set1_epi8(-128 + 10), _mm256_add_epi8(text, _mm256_set1_epi8(0x80 - '0')));
  const __m256i letter =
      _mm256_cmpgt_epi8(_mm256_set1_epi8(-128 + 6), _mm256_add_epi8(text, _mm256_set1_epi8(0x80 - 'A')));
  nibbles = _mm256_sub_epi8(_mm256_sub_epi8(text, _mm256_set1_epi8('0')),
                            _mm256_and_si256(letter, _mm256_set1_epi8('A' - '9' - 1)));
  return _mm256_or_si256(_mm256_cmpeq_epi8(text, form),
                         _mm256_and_si256(_mm256_or_si256(decimal, letter), digitPlaces));
}

// Each lane's three values in its first three bytes (then a zero).
ZELTRA_AVX2 __m256i PairValues(__m256i nibbles) {
  const __m256i digits = _mm256_setr_epi8(2, 3, 7, 8, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                          2, 3, 7, 8, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i weights = _mm256_setr_epi8(16, 1, 16, 1, 16, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                           16, 1, 16, 1, 16, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i words = _mm256_maddubs_epi16(_mm256_shuffle_epi8(nibbles, digits), weights);
  return _mm256_packus_epi16(words, words);
}

ZELTRA_AVX2 void StoreWord(std::uint8_t* to, __m128i lane) {
  const int word = _mm_cvtsi128_si32(lane);
  std::memcpy(to, &word, sizeof(word));
}

// Loads the group at p and the one after it, one to a lane.
ZELTRA_AVX2 __m256i LoadPair(const std::uint8_t* p) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + kGroupBytes)), 1);
}

// Checks and stores the pair at p; the four bytes stored for each group overlap the next.
ZELTRA_AVX2 __m256i DecodePair(const std::uint8_t* p, __m256i form, std::uint8_t* values) {
  __m256i nibbles;
  const __m256i good = CheckPair(LoadPair(p), form, nibbles);
  const __m256i pair = PairValues(nibbles);
  StoreWord(values, _mm256_castsi256_si128(pair));
  StoreWord(values + kValuesPerGroup, _mm256_extracti128_si256(pair, 1));
  return good;
}
}  // namespace

ZELTRA_AVX2 bool CheckLineAvx2(std::span<const std::uint8_t> line, std::size_t groups, std::span<std::uint8_t> values) {
  ZELTRA_ASSERT(groups >= 1 && line.size() >= groups * kGroupBytes + 1);
  ZELTRA_ASSERT(values.size() >= groups * kValuesPerGroup + kValueSlack);
  std::uint8_t* value = values.data();
  const __m256i form = PairForm(kValueDelimiter, kValueDelimiter);
  __m256i good = _mm256_set1_epi8(-1);
  const std::uint8_t* p = line.data();
  std::size_t g = 0;
  // Every lane's 16 bytes lie inside the line: the last group's 16th byte is its LF.
  for (; g + 2 < groups; g += 2, p += 2 * kGroupBytes, value += 2 * kValuesPerGroup) {
    good = _mm256_and_si256(good, DecodePair(p, form, value));
  }
  if (groups - g == 2) {
    good = _mm256_and_si256(good, DecodePair(p, PairForm(kValueDelimiter, kLineEnd[0]), value));
    p += 2 * kGroupBytes;
  } else {
    // The last group alone, in the low lane; the high lane checks it once more.
    const __m256i text = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    __m256i nibbles;
    good = _mm256_and_si256(good, CheckPair(text, PairForm(kLineEnd[0], kLineEnd[0]), nibbles));
    StoreWord(value, _mm256_castsi256_si128(PairValues(nibbles)));
    p += kGroupBytes;
  }
  return (static_cast<unsigned>(_mm256_movemask_epi8(good)) & 0x7FFF7FFFU) == 0x7FFF7FFFU &&
         *p == static_cast<std::uint8_t>(kLineEnd[1]);
}

}  // namespace zeltra::kernels
