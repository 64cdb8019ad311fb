// The one way a message's characters, from any of its encodings, become its text: lines
// apart by kLineBreak (LF or, in a file, CR LF), a last line break dropped, every other
// control character refused, the length checked. A reader decodes one encoding:
//
//   bool AtEnd() const;                  every byte read
//   std::size_t Offset() const;          the byte at which the next character starts
//   bool Take(char32_t ascii);           the next character is `ascii`: read it
//   char32_t Read();                     the next character, or kNotACharacter where the
//                                        bytes there are not one (the offset then undefined)
//   [[noreturn]] void Fail(std::size_t offset) const;   the encoding's error at `offset`
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "text/utf8_text.h"

namespace zeltra::text {

// What Read gives for bytes that are no character: past every code point.
inline constexpr char32_t kNotACharacter = 0xFFFFFFFF;

namespace message_lines_detail {
[[noreturn]] void RaiseControl(std::size_t offset, char32_t codePoint);
[[noreturn]] void RaiseTooLong();
inline bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }
}  // namespace message_lines_detail

// The offset of the first bytes that `reader` finds to be no character, if any.
template <class TReader>
[[nodiscard]] std::optional<std::size_t> FirstInvalid(TReader reader) {
  while (!reader.AtEnd()) {
    const std::size_t offset = reader.Offset();
    if (reader.Read() == kNotACharacter) {
      return offset;
    }
  }
  return std::nullopt;
}

// The message's characters as DecodeMessageText (utf8_text.h) gives them, from any reader;
// `bytes`: how many the reader holds, for the reservation.
template <class TReader>
[[nodiscard]] std::u32string MessageLines(TReader& reader, TTextOrigin origin, std::size_t bytes) {
  std::u32string out;
  out.reserve(std::min(bytes, kMaxMessageChars + 2));
  while (!reader.AtEnd()) {
    if (out.size() > kMaxMessageChars) {
      message_lines_detail::RaiseTooLong();  // even a last line break would leave one too many
    }
    const std::size_t offset = reader.Offset();
    if (origin == toCommandLine && reader.Take(U'\\')) {
      if (reader.Take(U'n')) {
        out.push_back(kLineBreak);
        continue;
      }
      (void)reader.Take(U'\\');
      out.push_back(U'\\');  // any other backslash stays as it is
      continue;
    }
    const char32_t c = reader.Read();
    if (c == kNotACharacter) {
      reader.Fail(offset);
    }
    if (c == U'\n') {
      out.push_back(kLineBreak);
    } else if (c == U'\r' && origin == toFile && reader.Take(U'\n')) {
      out.push_back(kLineBreak);
    } else if (message_lines_detail::IsControl(c)) {
      message_lines_detail::RaiseControl(offset, c);
    } else {
      out.push_back(c);
    }
  }
  if (!out.empty() && out.back() == kLineBreak) {
    out.pop_back();
  }
  if (out.size() > kMaxMessageChars) {
    message_lines_detail::RaiseTooLong();
  }
  return out;
}

}  // namespace zeltra::text
