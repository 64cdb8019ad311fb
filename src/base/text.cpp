#include "base/text.h"

namespace zeltra {

std::u16string Widen(std::string_view ascii) {
  std::u16string result;
  result.reserve(ascii.size());
  for (const char c : ascii) {
    result.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  }
  return result;
}

std::u16string DecimalText(std::int64_t value) { return Widen(std::to_string(value)); }

std::u16string Hex8Text(std::uint32_t value) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string result(8, u'0');
  for (int i = 7; i >= 0; --i) {
    result[static_cast<std::size_t>(i)] = kDigits[value & 0xFU];
    value >>= 4U;
  }
  return result;
}

std::u16string FillTemplate(std::u16string_view pattern, std::initializer_list<std::u16string_view> fields) {
  std::u16string result;
  const auto* next = fields.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char16_t c = pattern[i];
    if (c == u'%' && i + 1 < pattern.size()) {
      const char16_t kind = pattern[i + 1];
      if (kind == u's' || kind == u'd' || kind == u'p') {
        if (next != fields.end()) {
          result.append(*next);
          ++next;
        }
        ++i;
        continue;
      }
    }
    result.push_back(c);
  }
  return result;
}

namespace {
char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }
}  // namespace

bool SameTextAscii(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

std::u16string TrimSystemText(std::u16string text) {
  while (!text.empty() && (text.back() <= 32 || text.back() == u'.')) {
    text.pop_back();
  }
  return text;
}

}  // namespace zeltra
