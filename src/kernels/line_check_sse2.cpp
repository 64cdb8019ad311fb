// The quick check of a line, 128 bits at a time: one group of three values ("0xNN,"
// three times, 15 bytes) in each vector, checked byte by byte against the form.
#include <emmintrin.h>

#include "base/assert.h"
#include "convert/display_data_format.h"
#include "kernels/vector_kernels.h"

namespace zeltra::kernels {

namespace {
static_assert(kGroupBytes == 15 && kValueBytes == 5, "a group fills all but the last byte of a vector");

// The fixed bytes of a group, its last value followed by `separator`; a digit where a
// digit belongs, which the digit test accepts anyway. The 16th byte is not looked at.
ZELTRA_SSE2 __m128i GroupForm(char separator) {
  constexpr char p0 = kValuePrefix[0];
  constexpr char p1 = kValuePrefix[1];
  constexpr char d = kHexDigits[0];
  constexpr char c = kValueDelimiter;
  return _mm_setr_epi8(p0, p1, d, d, c, p0, p1, d, d, c, p0, p1, d, d, separator, 0);
}

ZELTRA_SSE2 __m128i DigitPlaces() { return _mm_setr_epi8(0, 0, -1, -1, 0, 0, 0, -1, -1, 0, 0, 0, -1, -1, 0, 0); }

// 0xFF in every byte of `text` that is what the form wants there (an upper-case
// hexadecimal digit where one belongs); every byte's value as a digit in `nibbles`.
ZELTRA_SSE2 __m128i CheckGroup(__m128i text, __m128i form, __m128i digitPlaces, __m128i& nibbles) {
  // A signed compare finds a range once it is moved to start at -128.
  const __m128i decimal = _mm_cmplt_epi8(_mm_add_epi8(text, _mm_set1_epi8(0x80 - '0')), _mm_set1_epi8(-128 + 10));
  const __m128i letter = _mm_cmplt_epi8(_mm_add_epi8(text, _mm_set1_epi8(0x80 - 'A')), _mm_set1_epi8(-128 + 6));
  nibbles = _mm_sub_epi8(_mm_sub_epi8(text, _mm_set1_epi8('0')), _mm_and_si128(letter, _mm_set1_epi8('A' - '9' - 1)));
  return _mm_or_si128(_mm_cmpeq_epi8(text, form), _mm_and_si128(_mm_or_si128(decimal, letter), digitPlaces));
}

// The group's three values, from the digits at bytes 2 and 3, 7 and 8, 12 and 13.
ZELTRA_SSE2 void StoreValues(__m128i nibbles, std::uint8_t* values) {
  // Byte i: its digit as the high nibble, the next byte's as the low one.
  const __m128i high = _mm_and_si128(_mm_slli_epi16(nibbles, 4), _mm_set1_epi8(static_cast<char>(0xF0)));
  const __m128i joined = _mm_or_si128(high, _mm_srli_si128(nibbles, 1));
  values[0] = static_cast<std::uint8_t>(_mm_extract_epi16(joined, 1));
  values[1] = static_cast<std::uint8_t>(_mm_extract_epi16(joined, 3) >> 8);
  values[2] = static_cast<std::uint8_t>(_mm_extract_epi16(joined, 6));
}
}  // namespace

ZELTRA_SSE2 bool CheckLineSse2(std::span<const std::uint8_t> line, std::size_t groups, std::span<std::uint8_t> values) {
  ZELTRA_ASSERT(groups >= 1 && line.size() >= groups * kGroupBytes + 1);
  ZELTRA_ASSERT(values.size() >= groups * kValuesPerGroup + kValueSlack);
  std::uint8_t* value = values.data();
  const __m128i digitPlaces = DigitPlaces();
  const __m128i form = GroupForm(kValueDelimiter);
  const __m128i lastForm = GroupForm(kLineEnd[0]);
  __m128i good = _mm_set1_epi8(-1);
  const std::uint8_t* p = line.data();
  for (std::size_t g = 0; g < groups; ++g, p += kGroupBytes, value += kValuesPerGroup) {
    // 16 bytes from the group's start: the last group's 16th byte is the line's LF.
    const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i nibbles;
    good = _mm_and_si128(good, CheckGroup(text, g + 1 < groups ? form : lastForm, digitPlaces, nibbles));
    StoreValues(nibbles, value);
  }
  return (_mm_movemask_epi8(good) & 0x7FFF) == 0x7FFF && *p == static_cast<std::uint8_t>(kLineEnd[1]);
}

}  // namespace zeltra::kernels
