#include "text/markup.h"

#include <array>
#include <cstddef>
#include <string>

#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "text/quoted_text.h"
#include "text/utf8_text.h"

namespace zeltra::text {
namespace {

template <class TChar>
std::optional<TSignColour> ParseColour(std::basic_string_view<TChar> text) {
  for (std::size_t i = 0; i < kSignColourNames.size(); ++i) {
    const std::u16string_view name = kSignColourNames[i];
    bool same = name.size() == text.size();
    for (std::size_t k = 0; same && k < name.size(); ++k) {
      same = LowerAscii(static_cast<char32_t>(text[k])) == name[k];
    }
    if (same) {
      return static_cast<TSignColour>(i);
    }
  }
  if (text.size() != 6) {
    return std::nullopt;
  }
  unsigned colour = 0;
  for (unsigned channel = 0; channel < 3; ++channel) {
    const int high = HexDigit(static_cast<char32_t>(text[channel * 2]));
    const int low = HexDigit(static_cast<char32_t>(text[channel * 2 + 1]));
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    const int level = high * 16 + low;
    if (level == 0xFF) {
      colour |= 1U << channel;  // RR GG BB: red first, in bit 0
    } else if (level != 0) {
      return std::nullopt;
    }
  }
  return static_cast<TSignColour>(colour);
}

}  // namespace

std::optional<TSignColour> ParseSignColour(std::u16string_view text) { return ParseColour(text); }
std::optional<TSignColour> ParseSignColour(std::u32string_view text) { return ParseColour(text); }

TMarkedText ParseMarkup(std::u32string_view text, TSignColour defaultColour) {
  TMarkedText marked;
  marked.lines.emplace_back();
  TSignColour colour = defaultColour;
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = text[i];
    if (c == kLineBreak) {
      marked.lines.emplace_back();
      ++i;
      continue;
    }
    if (c != U'{') {
      marked.lines.back().push_back({c, colour});
      ++i;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == U'{') {
      marked.lines.back().push_back({U'{', colour});
      i += 2;
      continue;
    }
    // A switch: the name runs to the next } of the same line.
    std::size_t close = i + 1;
    while (close < text.size() && text[close] != U'}' && text[close] != kLineBreak) {
      ++close;
    }
    if (close >= text.size() || text[close] != U'}') {
      Raise(ETextError(FillTemplate(messages::kTextUnclosedBraceTemplate, {QuotedText(text.substr(i, close - i))})));
    }
    const std::u32string_view name = text.substr(i + 1, close - i - 1);
    if (name == U"/") {
      colour = defaultColour;
    } else if (const std::optional<TSignColour> named = ParseColour(name)) {
      colour = *named;
    } else {
      Raise(
          ETextError(FillTemplate(messages::kTextUnknownColourTemplate, {QuotedText(text.substr(i, close + 1 - i))})));
    }
    i = close + 1;
  }
  return marked;
}

}  // namespace zeltra::text
