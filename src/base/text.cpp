/*
 * Holds the UTF-16 text helpers: widening ASCII, encoding UTF-8, formatting numbers, filling
 * message templates, comparing names without case and trimming or renaming paths.
 */
#include "base/text.h"

#include "base/assert.h"

namespace zeltra {

std::u16string Widen(std::string_view ascii) {
  std::u16string result;
  result.reserve(ascii.size());
  for (const char c : ascii) {
    // Each byte is copied as one code unit, which is right only for ASCII.
    ZELTRA_ASSERT(static_cast<unsigned char>(c) < 0x80);
    result.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  }
  return result;
}

std::string Utf8Text(std::u16string_view text) {
  std::string out;
  // Three bytes per unit is the most any unit needs: a BMP unit takes up to 3 bytes, and a
  // surrogate pair takes 4 bytes for 2 units.
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10U) + (text[i + 1] - 0xDC00U);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    // Each range takes one byte more: U+3042 becomes E3 81 82.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6U));
      out += static_cast<char>(0x80 | (c & 0x3FU));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12U));
      out += static_cast<char>(0x80 | ((c >> 6U) & 0x3FU));
      out += static_cast<char>(0x80 | (c & 0x3FU));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18U));
      out += static_cast<char>(0x80 | ((c >> 12U) & 0x3FU));
      out += static_cast<char>(0x80 | ((c >> 6U) & 0x3FU));
      out += static_cast<char>(0x80 | (c & 0x3FU));
    }
  }
  return out;
}

std::u16string DecimalText(std::int64_t value) { return Widen(std::to_string(value)); }

std::u16string Hex8Text(std::uint32_t value) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string result(8, u'0');
  // Fills the digits from the right, one nibble at a time: 0x1A becomes "0000001A".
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
    // A '%' at the end, or one followed by any other letter, is copied literally.
    if (c == u'%' && i + 1 < pattern.size()) {
      const char16_t kind = pattern[i + 1];
      if (kind == u's' || kind == u'd' || kind == u'p') {
        // Extra fields are ignored. With too few fields, the placeholder is still consumed: "%d 行
        // %s" with {"3"} gives "3 行 ".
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
template <class TChar, class TUnit>
bool SameFolded(std::basic_string_view<TChar> a, std::basic_string_view<TChar> b) {
  // Folding ASCII case never changes length, so unequal lengths cannot match.
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(static_cast<TUnit>(a[i])) != LowerAscii(static_cast<TUnit>(b[i]))) {
      return false;
    }
  }
  return true;
}
}  // namespace

// The byte version reads each char as unsigned char, so bytes above 0x7F compare as themselves.
bool SameTextAscii(std::u16string_view a, std::u16string_view b) { return SameFolded<char16_t, char16_t>(a, b); }

bool SameTextAscii(std::string_view a, std::string_view b) { return SameFolded<char, unsigned char>(a, b); }

std::u16string TrimSystemText(std::u16string text) {
  // Trims "Access denied.\r\n" to "Access denied"; this covers NUL, tabs, spaces, CR and LF.
  while (!text.empty() && (text.back() <= 32 || text.back() == u'.')) {
    text.pop_back();
  }
  return text;
}

std::u16string ReplaceExtension(std::u16string_view path, std::u16string_view extension,
                                std::u16string_view delimiters) {
  // With delimiters ".\\/", "a/b.csv" becomes "a/b.bmp", but "dir.v2/name" ends at '/', so the
  // extension is appended instead.
  const std::size_t last = path.find_last_of(delimiters);
  if (last != std::u16string_view::npos && path[last] == u'.') {
    path = path.substr(0, last);
  }
  std::u16string result(path);
  result.append(extension);
  return result;
}

}  // namespace zeltra
