/*
 * Turns a message's text into lines of coloured characters, reading brace switches as it goes.
 * Each line break starts a new line. "{{" gives a literal brace, "{/}" goes back to the default
 * colour, and a colour name or six hex digits sets the colour for the characters that follow.
 * "{img=PATH}" puts a picture code in the line, and TPictureCodes records each distinct path once,
 * with its dots not yet read. An unclosed brace, an empty picture path or an unknown colour raises
 * ETextError.
 */
#include "text/markup.h"

#include <array>
#include <cstddef>
#include <string>
#include <unordered_map>

#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "text/quoted_text.h"
#include "text/utf8_text.h"

namespace zeltra::text {
namespace {

// A name matches in any ASCII case, and its index in kSignColourNames is the colour; otherwise
// each hex channel must be exactly 00 or FF.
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
  // Each FF channel sets one bit. For example, "00FFFF" sets green in bit 1 and blue in bit 2,
  // giving colour 6.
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

// {img=PATH}: the name's first four characters, img in either case.
constexpr std::u32string_view kPictureName = U"img=";

bool IsPictureName(std::u32string_view name) {
  if (name.size() < kPictureName.size()) {
    return false;
  }
  // Only the prefix is compared; ParseMarkup takes the rest as the path and rejects it if empty.
  for (std::size_t k = 0; k < kPictureName.size(); ++k) {
    if (LowerAscii(name[k]) != kPictureName[k]) {
      return false;
    }
  }
  return true;
}

// The pictures of a message, each path recorded at its first use.
class TPictureCodes {
 public:
  explicit TPictureCodes(TMarkedText& marked) : marked_(marked) {}

  // The code that stands for the picture at `path` (a view into the message's text).
  char32_t CodeOf(std::u32string_view path) {
    // The key is a view into the text being parsed. A repeated path reuses its first index, so
    // "{img=a}{img=a}" gives one picture and the same code twice.
    const auto [entry, added] = indexOf_.try_emplace(path, marked_.pictures.size());
    if (added) {
      marked_.pictures.push_back({.path = std::u32string(path), .dots = std::nullopt});
    }
    // At most one picture per kPictureName.size() + 2 characters of a message of at
    // most kMaxMessageChars: far from the end of char32_t.
    return kFirstPictureCode + static_cast<char32_t>(entry->second);
  }

 private:
  TMarkedText& marked_;
  std::unordered_map<std::u32string_view, std::size_t> indexOf_;
};

}  // namespace

std::u32string PictureMarkup(const TMessagePicture& picture) {
  return U"{" + std::u32string(kPictureName) + picture.path + U"}";
}

std::optional<TSignColour> ParseSignColour(std::u16string_view text) { return ParseColour(text); }
std::optional<TSignColour> ParseSignColour(std::u32string_view text) { return ParseColour(text); }

TMarkedText ParseMarkup(std::u32string_view text, TSignColour defaultColour) {
  TMarkedText marked;
  // Starting with one line gives characters before any break a line to go to; a break at the end
  // leaves an empty last line.
  marked.lines.emplace_back();
  TSignColour colour = defaultColour;
  TPictureCodes pictures(marked);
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
    // A lone "}" has already been kept as an ordinary character by the branch above.
    if (i + 1 < text.size() && text[i + 1] == U'{') {
      marked.lines.back().push_back({U'{', colour});
      i += 2;
      continue;
    }
    // A switch: the name runs to the next } of the same line.
    std::size_t close = i + 1;
    // The scan stops at a line break so that a switch cannot span lines; the error then quotes
    // from the brace up to where the scan stopped.
    while (close < text.size() && text[close] != U'}' && text[close] != kLineBreak) {
      ++close;
    }
    if (close >= text.size() || text[close] != U'}') {
      Raise(ETextError(FillTemplate(messages::kTextUnclosedBraceTemplate, {QuotedText(text.substr(i, close - i))})));
    }
    const std::u32string_view name = text.substr(i + 1, close - i - 1);
    if (IsPictureName(name)) {
      const std::u32string_view path = name.substr(kPictureName.size());
      if (path.empty()) {
        Raise(ETextError(
            FillTemplate(messages::kTextPictureNoPathTemplate, {QuotedText(text.substr(i, close + 1 - i))})));
      }
      marked.lines.back().push_back({pictures.CodeOf(path), colour});
    } else if (name == U"/") {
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
