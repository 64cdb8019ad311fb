/*
 * Splits a command line in one scan, passing over separators and empty quote pairs between words
 * and switching a quoted state on each quote inside a word.
 */
#include "base/command_line.h"

namespace zeltra {

namespace {
bool IsSeparator(char16_t c) { return c >= 1 && c <= 32; }
}  // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view text) {
  std::vector<std::u16string> words;
  std::size_t i = 0;
  while (true) {
    // Between words: separators and empty quote pairs are passed over.
    while (i < text.size()) {
      if (IsSeparator(text[i])) {
        ++i;
      } else if (text[i] == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
        i += 2;
      } else {
        break;
      }
    }
    std::u16string word;
    bool quoted = false;
    // A NUL ends the word even inside quotes; the next pass then stops on it with an empty word,
    // which ends the split.
    while (i < text.size() && text[i] != u'\0' && (quoted || !IsSeparator(text[i]))) {
      if (text[i] == u'"') {
        quoted = !quoted;
      } else {
        word.push_back(text[i]);
      }
      ++i;
    }
    if (word.empty()) {
      return words;
    }
    words.push_back(std::move(word));
  }
}

}  // namespace zeltra
