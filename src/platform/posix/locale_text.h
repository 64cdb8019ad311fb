// Conversion between the program's UTF-16 text and the locale's narrow character set.
#pragma once

#include <string>
#include <string_view>

namespace zeltra::platform {

// Decodes bytes in the locale's character set. A byte that does not decode becomes a
// lone low surrogate, U+DC80 plus the byte, so that it can be given back unchanged.
std::u16string DecodeLocal(std::string_view bytes);

// Encodes text in the locale's character set; the lone surrogates of DecodeLocal give
// their bytes back, and a character the set cannot represent becomes "?".
std::string EncodeLocal(std::u16string_view text);

// The C library's text for an errno value, trimmed for use inside a message.
std::u16string SystemErrorText(int error);

}  // namespace zeltra::platform
