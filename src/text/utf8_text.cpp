#include "text/utf8_text.h"

#include <algorithm>
#include <cstddef>

#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"

namespace zeltra::text {
namespace {

[[noreturn]] void RaiseInvalid(std::size_t offset) {
  Raise(ETextError(FillTemplate(messages::kTextInvalidUtf8Template, {DecimalText(static_cast<std::int64_t>(offset))})));
}

[[noreturn]] void RaiseControl(std::size_t offset, char32_t codePoint) {
  Raise(ETextError(FillTemplate(messages::kTextControlTemplate,
                                {DecimalText(static_cast<std::int64_t>(offset)), CodePointText(codePoint)})));
}

[[noreturn]] void RaiseTooLong() {
  Raise(ETextError(
      FillTemplate(messages::kTextTooLongTemplate, {DecimalText(static_cast<std::int64_t>(kMaxMessageChars))})));
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The bytes read one at a time, never past the end.
class TUtf8Reader {
 public:
  explicit TUtf8Reader(std::string_view bytes) : bytes_(bytes) {}

  [[nodiscard]] bool AtEnd() const { return at_ >= bytes_.size(); }
  [[nodiscard]] std::size_t Offset() const { return at_; }
  [[nodiscard]] bool Next(char byte) const { return at_ < bytes_.size() && bytes_[at_] == byte; }
  void Skip(std::size_t count) { at_ += count; }

  // The code point at the offset, which moves past it.
  char32_t Read() {
    const std::size_t start = at_;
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
      RaiseInvalid(start);  // a continuation byte, C0, C1 or F5-FF
    }
    for (std::size_t i = 0; i < more; ++i) {
      if (at_ >= bytes_.size()) {
        RaiseInvalid(start);
      }
      const auto next = static_cast<unsigned char>(bytes_[at_]);
      if ((next & 0xC0U) != 0x80) {
        RaiseInvalid(start);
      }
      value = (value << 6U) | (next & 0x3FU);
      ++at_;
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) {
      RaiseInvalid(start);
    }
    return value;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::u32string DecodeMessageText(std::string_view bytes, TTextOrigin origin) {
  std::u32string out;
  out.reserve(std::min(bytes.size(), kMaxMessageChars + 2));
  TUtf8Reader reader(bytes);
  if (origin == toFile && bytes.starts_with("\xEF\xBB\xBF")) {
    reader.Skip(3);
  }
  while (!reader.AtEnd()) {
    if (out.size() > kMaxMessageChars) {
      RaiseTooLong();  // even a last line break would leave one too many
    }
    const std::size_t offset = reader.Offset();
    if (origin == toCommandLine && reader.Next('\\')) {
      reader.Skip(1);
      if (reader.Next('n')) {
        reader.Skip(1);
        out.push_back(kLineBreak);
        continue;
      }
      if (reader.Next('\\')) {
        reader.Skip(1);
      }
      out.push_back(U'\\');  // any other backslash stays as it is
      continue;
    }
    const char32_t c = reader.Read();
    if (c == U'\n') {
      out.push_back(kLineBreak);
    } else if (c == U'\r' && origin == toFile && reader.Next('\n')) {
      reader.Skip(1);
      out.push_back(kLineBreak);
    } else if (IsControl(c)) {
      RaiseControl(offset, c);
    } else {
      out.push_back(c);
    }
  }
  if (!out.empty() && out.back() == kLineBreak) {
    out.pop_back();
  }
  if (out.size() > kMaxMessageChars) {
    RaiseTooLong();
  }
  return out;
}

std::u16string Utf16Of(std::u32string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char32_t c : text) {
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10U)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FFU)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::u16string CodePointText(char32_t codePoint) {
  constexpr std::u16string_view kDigits = u"0123456789ABCDEF";
  std::u16string digits;
  for (std::uint32_t value = codePoint; value != 0 || digits.size() < 4; value >>= 4U) {
    digits.insert(digits.begin(), kDigits[value & 0xFU]);
  }
  return u"U+" + digits;
}

}  // namespace zeltra::text
