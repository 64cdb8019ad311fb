// JIS character codes as Unicode, for the fonts that are coded in JIS X 0208 and
// JIS X 0201: the forms that the EUC-JP and the Windows-31J (cp932) tables give.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace zeltra::text {

// The Unicode code points that reach the glyph of JIS X 0208 code `code` (row and cell
// as a font's ENCODING gives them, 0x2121 to 0x7E7E): the EUC-JP form first, then the
// Windows-31J form where it differs (U+301C and U+FF5E for 0x2141); the rows beyond
// JIS X 0208 that Windows-31J fills (row 13: U+2460 ...) too. Empty where neither
// table maps the code.
[[nodiscard]] std::span<const char32_t> UnicodeOfJisX0208(std::uint16_t code);

// The code point of JIS X 0201 code `code`: 0x20-0x7E as ASCII, 0xA1-0xDF the
// half-width katakana U+FF61-U+FF9F; nothing for any other code.
[[nodiscard]] std::optional<char32_t> UnicodeOfJisX0201(std::uint8_t code);

}  // namespace zeltra::text
