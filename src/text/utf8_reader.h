// UTF-8 read a character at a time, never past the end: a reader for MessageLines
// (message_lines.h), and the check of a whole file's bytes (text_file_decoding.cpp).
#pragma once

#include <cstddef>
#include <string_view>

#include "text/message_lines.h"

namespace zeltra::text {

// What the readers of an encoding whose characters start with an ASCII byte share
// (UTF-8, cp932): where they are, and an ASCII character taken where it stands.
class TByteTextReader {
 public:
  explicit TByteTextReader(std::string_view bytes) : bytes_(bytes) {}

  [[nodiscard]] bool AtEnd() const { return at_ >= bytes_.size(); }
  [[nodiscard]] std::size_t Offset() const { return at_; }

  // An ASCII byte at a character's start is that character: no later byte of a
  // character is ASCII in UTF-8, nor below 0x40 in cp932.
  bool Take(char32_t ascii) {
    if (at_ < bytes_.size() && static_cast<unsigned char>(bytes_[at_]) == ascii) {
      ++at_;
      return true;
    }
    return false;
  }

 protected:
  // NOLINTBEGIN(cppcoreguidelines-non-private-member-variables-in-classes): each reader's Read moves them
  std::string_view bytes_;
  std::size_t at_ = 0;
  // NOLINTEND(cppcoreguidelines-non-private-member-variables-in-classes)
};

class TUtf8Reader : public TByteTextReader {
 public:
  using TByteTextReader::TByteTextReader;

  void Skip(std::size_t count) { at_ += count; }

  // The code point at the offset, which moves past it; kNotACharacter at an overlong
  // form, a surrogate, past U+10FFFF, a stray continuation byte or a sequence cut short.
  char32_t Read() {
    const auto lead = static_cast<unsigned char>(bytes_[at_++]);
    if (lead < 0x80) {
      return lead;
    }
    std::size_t more = 0;
    char32_t value = 0;
    char32_t least = 0;  // the smallest code point of this length: below it, an overlong form
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
      value = lead & 0x1FU;
      least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      value = lead & 0x0FU;
      least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      value = lead & 0x07U;
      least = 0x10000;
    } else {
      return kNotACharacter;  // a continuation byte, C0, C1 or F5-FF
    }
    for (std::size_t i = 0; i < more; ++i) {
      if (at_ >= bytes_.size()) {
        return kNotACharacter;
      }
      const auto next = static_cast<unsigned char>(bytes_[at_]);
      if ((next & 0xC0U) != 0x80) {
        return kNotACharacter;
      }
      value = (value << 6U) | (next & 0x3FU);
      ++at_;
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) {
      return kNotACharacter;
    }
    return value;
  }

  // The invalid UTF-8 at `offset` (named by its first byte).
  [[noreturn]] void Fail(std::size_t offset) const;
};

}  // namespace zeltra::text
