// The reader of BDF fonts (Adobe's Glyph Bitmap Distribution Format 2.1), the form the
// LED matrix tools share: a row of the font files' table (text/font_file.h),
// which checks the file's size first. It takes the font's bytes; a malformed font raises
// EFontError naming the line.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "text/bitmap_font.h"

namespace zeltra::text {

// The font, each glyph placed by its BBX (negative offsets too) and moved by its
// DWIDTH; the line's ascent and descent from FONT_ASCENT and FONT_DESCENT, or from
// FONTBOUNDINGBOX where the properties do not give them; the character set from
// CHARSET_REGISTRY and CHARSET_ENCODING, else from FONT's XLFD name. A glyph of a
// negative ENCODING is read but never found.
[[nodiscard]] std::unique_ptr<TBitmapFont> ReadBdfFont(std::span<const std::uint8_t> bytes);

// Whether the bytes' first statement, past blank lines and COMMENTs, is STARTFONT.
[[nodiscard]] bool IsBdfFont(std::span<const std::uint8_t> bytes);

}  // namespace zeltra::text
