/*
 * Decodes UTF-8 message text by driving a TUtf8Reader through MessageLines, and raises the text
 * errors that loop and the reader report, each filled into its message template with a decimal
 * byte offset. It also turns code points into UTF-16 and into U+ names for messages.
 */
#include "text/utf8_text.h"

#include <cstddef>
#include <cstdint>

#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "text/message_lines.h"
#include "text/utf8_reader.h"

namespace zeltra::text {

namespace message_lines_detail {
void RaiseControl(std::size_t offset, char32_t codePoint) {
  Raise(ETextError(FillTemplate(messages::kTextControlTemplate,
                                {DecimalText(static_cast<std::int64_t>(offset)), CodePointText(codePoint)})));
}

void RaiseTooLong() {
  Raise(ETextError(
      FillTemplate(messages::kTextTooLongTemplate, {DecimalText(static_cast<std::int64_t>(kMaxMessageChars))})));
}
}  // namespace message_lines_detail

void TUtf8Reader::Fail(std::size_t offset) const {
  Raise(ETextError(FillTemplate(messages::kTextInvalidEncodingTemplate,
                                {DecimalText(static_cast<std::int64_t>(offset)), u"UTF-8"})));
}

std::u32string DecodeMessageText(std::string_view bytes, TTextOrigin origin) {
  TUtf8Reader reader(bytes);
  // Skip moves the reader's offset past the mark, so later error offsets still count from the
  // file's first byte; text= bytes keep theirs.
  if (origin == toFile && bytes.starts_with(kUtf8ByteOrderMark)) {
    reader.Skip(kUtf8ByteOrderMark.size());
  }
  return MessageLines(reader, origin, bytes.size());
}

std::u16string Utf16Of(std::u32string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char32_t c : text) {
    if (c >= 0x10000) {
      // For U+1F600, 0xF600 splits into 0x3D and 0x200, giving 0xD83D then 0xDE00.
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
  // Runs until the value is spent and four digits exist: 0x41 gives "0041", 0x1F600 "1F600", 0
  // "0000".
  for (std::uint32_t value = codePoint; value != 0 || digits.size() < 4; value >>= 4U) {
    digits.insert(digits.begin(), kDigits[value & 0xFU]);
  }
  return u"U+" + digits;
}

}  // namespace zeltra::text
