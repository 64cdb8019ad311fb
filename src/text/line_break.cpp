#include "text/line_break.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "text/markup.h"

namespace zeltra::text {
namespace {

struct TRange {
  char32_t first;
  char32_t last;
};

template <std::size_t N>
bool InRanges(const std::array<TRange, N>& ranges, char32_t c) {
  return std::any_of(ranges.begin(), ranges.end(), [c](const TRange& r) { return c >= r.first && c <= r.last; });
}

constexpr std::array<TRange, 11> kCjkRanges{{
    {0x3000, 0x303F},    // CJK symbols and punctuation
    {0x3040, 0x309F},    // hiragana
    {0x30A0, 0x30FF},    // katakana
    {0x31F0, 0x31FF},    // katakana phonetic extensions (small kana)
    {0x3400, 0x4DBF},    // CJK ideographs, extension A
    {0x4E00, 0x9FFF},    // CJK unified ideographs
    {0xF900, 0xFAFF},    // CJK compatibility ideographs
    {0xFF01, 0xFF9F},    // full-width forms and half-width katakana
    {0xFFE0, 0xFFE6},    // full-width signs
    {0x1B000, 0x1B16F},  // kana supplement and extensions
    {0x20000, 0x3FFFF},  // CJK ideographs, extensions B and beyond
}};

constexpr std::u32string_view kClosingMarks =
    U"、。，．」』）】〕！？ー・"
    U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ"
    U"｡｣､･ｰｧｨｩｪｫｬｭｮｯ";
constexpr std::u32string_view kOpeningMarks = U"「『（【〔｢";

constexpr std::array<TRange, 15> kFullWidthRanges{{
    {0x1100, 0x115F},    // Hangul initial jamo
    {0x2E80, 0x303E},    // CJK radicals, ideographic description, CJK symbols and punctuation
    {0x3041, 0x33FF},    // kana, bopomofo, Hangul compatibility jamo, enclosed CJK, CJK compatibility
    {0x3400, 0x4DBF},    // CJK ideographs, extension A
    {0x4E00, 0x9FFF},    // CJK unified ideographs
    {0xA000, 0xA4CF},    // Yi
    {0xAC00, 0xD7A3},    // Hangul syllables
    {0xF900, 0xFAFF},    // CJK compatibility ideographs
    {0xFE30, 0xFE4F},    // CJK compatibility forms
    {0xFF00, 0xFF60},    // full-width forms
    {0xFFE0, 0xFFE6},    // full-width signs
    {0x1B000, 0x1B16F},  // kana supplement and extensions
    {0x1F300, 0x1F64F},  // pictographs and emoticons
    {0x1F900, 0x1F9FF},  // supplemental pictographs
    {0x20000, 0x3FFFD},  // CJK ideographs, extensions B and beyond
}};

}  // namespace

bool IsBreakSpace(char32_t c) { return c == U' ' || c == 0x3000; }

bool IsCjk(char32_t c) { return IsPictureCode(c) || InRanges(kCjkRanges, c); }

bool IsClosingMark(char32_t c) { return kClosingMarks.find(c) != std::u32string_view::npos; }

bool IsOpeningMark(char32_t c) { return kOpeningMarks.find(c) != std::u32string_view::npos; }

bool BreaksBetween(char32_t before, char32_t after) {
  return (IsCjk(before) || IsCjk(after)) && !IsClosingMark(after) && !IsOpeningMark(before);
}

bool IsFullWidth(char32_t c) { return InRanges(kFullWidthRanges, c); }

}  // namespace zeltra::text
