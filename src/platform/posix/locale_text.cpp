/*
 * Converts between the program's UTF-16 text and the locale's multibyte set through mbrtowc and
 * wcrtomb. A byte that does not decode is kept as an escape, U+DC80 plus the byte, which
 * EncodeLocal writes back as that byte, so a name read from the system reaches the system
 * unchanged. ParameterUtf8 turns escaped text into UTF-8 with the escaped bytes restored.
 */
#include "platform/posix/locale_text.h"

#include <climits>
#include <cstdint>
#include <cwchar>

#include "base/text.h"
#include "platform/platform.h"

namespace zeltra::platform {

namespace {
// An escape is kEscapeBase plus the byte; only bytes 0x80 to 0xFF land in the range kEscapeFirst
// to kEscapeLast that EncodeLocal and ParameterUtf8 give back.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char32_t kEscapeFirst = 0xDC80;
constexpr char32_t kEscapeLast = 0xDCFF;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Example: U+1F600 less 0x10000 is 0xF600, giving the pair D83D DE00.
void AppendUtf16(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10U)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FFU)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}
}  // namespace

std::u16string DecodeLocal(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  std::mbstate_t state{};
  std::size_t i = 0;
  while (i < bytes.size()) {
    wchar_t wide = 0;
    // mbrtowc returns -1 for an invalid sequence, -2 for one cut off at the end, 0 for a NUL byte;
    // each of these becomes a one-byte escape, the shift state is reset and decoding resumes at
    // the next byte.
    const std::size_t used = std::mbrtowc(&wide, bytes.data() + i, bytes.size() - i, &state);
    const auto c = static_cast<char32_t>(wide);
    // A decoded surrogate or a value beyond Unicode is escaped too, so no character from the
    // locale can pose as an escape. Example: byte 0xFF in a UTF-8 locale becomes U+DCFF.
    if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) || used == 0 || IsSurrogate(c) ||
        c > 0x10FFFF) {
      text.push_back(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i])));
      state = {};
      ++i;
      continue;
    }
    AppendUtf16(text, c);
    i += used;
  }
  return text;
}

std::string EncodeLocal(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  std::mbstate_t state{};
  char encoded[MB_LEN_MAX];
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A valid pair is joined first: D83D DE00 becomes U+1F600 before wcrtomb sees it.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10U) + (text[i + 1] - 0xDC00U);
      ++i;
    } else if (c >= kEscapeFirst && c <= kEscapeLast) {
      bytes.push_back(static_cast<char>(c - kEscapeBase));
      continue;
    } else if (IsSurrogate(c)) {
      bytes.push_back('?');
      continue;
    }
    const std::size_t length = std::wcrtomb(encoded, static_cast<wchar_t>(c), &state);
    // A failed wcrtomb leaves the shift state undefined, hence the reset.
    if (length == static_cast<std::size_t>(-1)) {
      bytes.push_back('?');
      state = {};
    } else {
      bytes.append(encoded, length);
    }
  }
  return bytes;
}

std::string ParameterUtf8(std::u16string_view parameter) {
  // Characters the locale decoded are the bytes' own in a UTF-8 locale; in the "C"
  // locale every byte above 0x7F is an escape, given back as it was.
  std::string bytes;
  bytes.reserve(parameter.size());
  std::size_t run = 0;
  // The loop runs one past the end so that the last run of ordinary text is flushed. Example: "a",
  // U+DCFF, "b" gives "a", byte 0xFF, "b".
  for (std::size_t i = 0; i <= parameter.size(); ++i) {
    if (i < parameter.size() && (parameter[i] < kEscapeFirst || parameter[i] > kEscapeLast)) {
      continue;
    }
    bytes += Utf8Text(parameter.substr(run, i - run));
    if (i < parameter.size()) {
      bytes.push_back(static_cast<char>(parameter[i] - kEscapeBase));
    }
    run = i + 1;
  }
  return bytes;
}

}  // namespace zeltra::platform
