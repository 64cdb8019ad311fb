// A handful of the JIS codes of text/jis.h, as the EUC-JP and Windows-31J tables give
// them, for the font readers' tests while the library has no tables of its own. The
// build leaves this file out once src/text defines the functions.
#include <array>

#include "text/jis.h"

namespace zeltra::text {
namespace {

struct TStubEntry {
  std::uint16_t code;
  std::array<char32_t, 2> forms;
  std::size_t count;
};

constexpr std::array<TStubEntry, 8> kStubTable{{
    {0x2121, {U'\u3000'}, 1},
    {0x2141, {U'\u301C', U'\uFF5E'}, 2},  // WAVE DASH; FULLWIDTH TILDE in Windows-31J
    {0x2171, {U'\u00A2', U'\uFFE0'}, 2},  // ¢ ; ￠
    {0x2172, {U'\u00A3', U'\uFFE1'}, 2},  // £ ; ￡
    {0x224C, {U'\u00AC', U'\uFFE2'}, 2},  // ¬ ; ￢
    {0x2262, {U'\u2252'}, 1},             // ≒, again in row 13 below
    {0x2422, {U'\u3042'}, 1},             // あ
    {0x2D70, {U'\u2252'}, 1},
}};

}  // namespace

std::span<const char32_t> UnicodeOfJisX0208(std::uint16_t code) {
  for (const TStubEntry& entry : kStubTable) {
    if (entry.code == code) {
      return std::span<const char32_t>(entry.forms).first(entry.count);
    }
  }
  return {};
}

std::optional<char32_t> UnicodeOfJisX0201(std::uint8_t code) {
  if (code >= 0x20 && code <= 0x7E) {
    return static_cast<char32_t>(code);
  }
  if (code >= 0xA1 && code <= 0xDF) {
    return static_cast<char32_t>(0xFF61 + (code - 0xA1));
  }
  return std::nullopt;
}

}  // namespace zeltra::text
