/*
 * Cuts user text to kMaxQuotedChars code points before UTF-16, so no surrogate pair splits.
 */
#include "text/quoted_text.h"

#include "text/utf8_text.h"

namespace zeltra::text {

std::u16string QuotedText(std::u32string_view text) {
  if (text.size() <= kMaxQuotedChars) {
    return Utf16Of(text);
  }
  return Utf16Of(text.substr(0, kMaxQuotedChars)) + u"…";
}

}  // namespace zeltra::text
