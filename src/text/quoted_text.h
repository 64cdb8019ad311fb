// The user's own text as a message quotes it: a word that no line holds, a brace's line,
// a line of a font file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zeltra::text {

// The most characters of the user's text that a message quotes: enough to find it, not a
// whole message's worth.
inline constexpr std::size_t kMaxQuotedChars = 32;

// `text`'s first kMaxQuotedChars characters, and "…" where it has more.
[[nodiscard]] std::u16string QuotedText(std::u32string_view text);

}  // namespace zeltra::text
