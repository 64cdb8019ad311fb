// The message's text as it comes in (the text= value or a file's bytes, UTF-8) turned
// into characters, with its lines apart; and the characters named in messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zeltra::text {

// Where the bytes come from, which decides what a line break is.
enum TTextOrigin : std::uint8_t {
  toCommandLine,  // text=: "\n" and a line feed itself break a line, "\\" is one backslash
  toFile,         // file=: a leading byte-order mark is skipped; LF or CR LF break a line
};

// The most characters a message may have: at about 36 bytes a character on its way to the
// picture, 18 MiB, which leaves the picture's 32 MiB within the 64 MiB of a run; still 26
// times the 20,000 characters of a long scrolling message.
inline constexpr std::size_t kMaxMessageChars = std::size_t{1} << 19U;

// The line break in the decoded text; every other control character is refused there.
inline constexpr char32_t kLineBreak = U'\n';

// U+FEFF in UTF-8, which Windows programs put at the start of a UTF-8 file.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The characters of `bytes`, its lines apart by kLineBreak, a last line break dropped.
// Raises ETextError at invalid UTF-8 (an overlong form, a surrogate, past U+10FFFF, a
// stray continuation byte, a sequence cut short: named by its first byte) and at any
// control character (C0, DEL, C1) other than a line break, naming its byte offset from
// the first byte of `bytes`, counted from 0; and where it has more than kMaxMessageChars
// characters (line breaks counted).
[[nodiscard]] std::u32string DecodeMessageText(std::string_view bytes, TTextOrigin origin);

// `text` as UTF-16.
[[nodiscard]] std::u16string Utf16Of(std::u32string_view text);

// "U+XXXX": at least four upper-case hexadecimal digits.
[[nodiscard]] std::u16string CodePointText(char32_t codePoint);

}  // namespace zeltra::text
