// A text file's bytes as its encoding has them: the UTF-8, UTF-16 and Windows-31J
// (cp932) files that Windows programs write, told apart by a byte-order mark or by
// which encoding the bytes are valid in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zeltra::text {

// In the order of the encoding= words.
enum TTextEncoding : std::uint8_t {
  teAuto,   // a byte-order mark's word; else UTF-8 where all of it is, else cp932 where all of it is
  teUtf8,   // a byte-order mark skipped
  teUtf16,  // LE or BE by its byte-order mark; without one LE, as Windows writes it
  teCp932,  // Windows-31J, what Japanese Windows programs write as "ANSI" text
};

// The most bytes a file in `encoding` can take and still hold at most kMaxMessageChars
// characters: a larger one is refused unread.
[[nodiscard]] std::size_t MaxTextFileBytes(TTextEncoding encoding);

// The message's characters in the file's `bytes`, as DecodeMessageText gives them for a
// file (utf8_text.h: LF or CR LF break a line, the last one dropped, other control
// characters refused, at most kMaxMessageChars). Raises ETextError at bytes that are no
// character of the encoding, naming the offset of their first byte from the file's first
// byte, counted from 0: UTF-8 as DecodeMessageText; UTF-16 an unpaired surrogate or a
// last lone byte; cp932 a byte or pair its table lacks. With teAuto, bytes valid in
// neither UTF-8 nor cp932 are the UTF-8 error with where cp932 failed added.
[[nodiscard]] std::u32string DecodeTextFile(std::string_view bytes, TTextEncoding encoding);

}  // namespace zeltra::text
