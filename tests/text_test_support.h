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
