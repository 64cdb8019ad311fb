// Small helpers for the program's UTF-16 text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zeltra {

// ASCII text as UTF-16; every byte must be below 0x80.
std::u16string Widen(std::string_view ascii);

std::u16string DecimalText(std::int64_t value);

// UTF-16 as UTF-8; a lone surrogate, which UTF-8 cannot hold, becomes U+FFFD.
std::string Utf8Text(std::u16string_view text);

// Exactly eight upper-case hexadecimal digits with leading zeros.
std::u16string Hex8Text(std::uint32_t value);

// Fills the placeholders of a message template (%s, %d and %p alike) with the
// given texts, in order. A placeholder without a text is dropped.
std::u16string FillTemplate(std::u16string_view pattern, std::initializer_list<std::u16string_view> fields);

// ASCII letters compared without regard to case; other characters must match exactly.
bool SameTextAscii(std::u16string_view a, std::u16string_view b);
// The same for bytes of ASCII (a font file's names); any other byte must match exactly.
bool SameTextAscii(std::string_view a, std::string_view b);

// An ASCII capital letter as its small letter; any other character as it is.
constexpr char32_t LowerAscii(char32_t c) { return (c >= U'A' && c <= U'Z') ? c - U'A' + U'a' : c; }

// The value of a hexadecimal digit (0-9, A-F, a-f), or -1 for any other character. A
// byte of text is given as unsigned char, so that one above 0x7F is no digit.
constexpr int HexDigit(char32_t c) {
  if (c >= U'0' && c <= U'9') {
    return static_cast<int>(c - U'0');
  }
  c = LowerAscii(c);
  if (c >= U'a' && c <= U'f') {
    return static_cast<int>(c - U'a') + 10;
  }
  return -1;
}

// Removes every trailing character of code 0 to 32 and every trailing ASCII full stop,
// which is how operating-system message texts are trimmed before they go into a message.
std::u16string TrimSystemText(std::u16string text);

// The path with its extension replaced by `extension` (which starts with its dot). The
// extension starts at the last of `delimiters` (the dot, then the path delimiters of the
// platform) when that one is a dot; a path without one gets `extension` appended.
std::u16string ReplaceExtension(std::u16string_view path, std::u16string_view extension,
                                std::u16string_view delimiters);

}  // namespace zeltra
