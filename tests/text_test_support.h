// The helpers that the text layer's tests share: an error's message as text, and a
// glyph drawn as text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "text/font.h"

namespace zeltra::text::test {

// The message (UTF-8) of the error of class `E` that `run` raises, or "" where it
// raises none.
template <class E>
std::string ErrorOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const E& error) {
    return Utf8Text(error.Message());
  }
  return "";
}

inline std::string FontErrorOf(const std::function<void()>& run) { return ErrorOf<EFontError>(run); }
inline std::string TextErrorOf(const std::function<void()>& run) { return ErrorOf<ETextError>(run); }

// The message that refuses a font's character set `name` (registry-encoding), as UTF-8.
inline std::string RegistryError(const std::string& name) {
  return "フォントの文字集合 \"" + name +
         "\" には対応していません。使えるのは ISO10646, ISO8859-1～16, KOI8-R, KOI8-U, ISO646.1991-IRV, JISX0201, "
         "JISX0208, JISX0212, KSC5601, GB2312, BIG5, TIS620 です";
}

// The glyph's box as rows of '#' (ink) and '.' (none).
inline std::vector<std::string> Drawn(const TGlyph& glyph) {
  std::vector<std::string> rows;
  for (std::int32_t y = 0; y < glyph.height; ++y) {
    std::string row;
    for (std::int32_t x = 0; x < glyph.width; ++x) {
      row += glyph.Ink(x, y) ? '#' : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace zeltra::text::test
