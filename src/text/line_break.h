// The character classes that wrapping and the missing-character box go by: where a line
// may break, and which characters take a full-width cell.
#pragma once

namespace zeltra::text {

// A space that a line may break at, dropped there: U+0020 and the ideographic U+3000.
[[nodiscard]] bool IsBreakSpace(char32_t c);

// Kana (with the half-width katakana), CJK ideographs, full-width forms and CJK symbols
// and punctuation, and a message's pictures (markup.h's picture codes): between two
// characters of which one is of these, a line may break.
[[nodiscard]] bool IsCjk(char32_t c);

// A mark that never begins a line (、。，．」』）】〕！？ー・, the small kana and the
// half-width forms of these) or never ends one (「『（【〔｢).
[[nodiscard]] bool IsClosingMark(char32_t c);
[[nodiscard]] bool IsOpeningMark(char32_t c);

// Whether a line may break between `before` and `after`, which are not spaces and
// stand side by side: one of them CJK, `after` not closing, `before` not opening.
[[nodiscard]] bool BreaksBetween(char32_t before, char32_t after);

// Whether the character takes a full-width cell (East Asian wide and full-width
// characters); every other character takes a half-width one.
[[nodiscard]] bool IsFullWidth(char32_t c);

}  // namespace zeltra::text
