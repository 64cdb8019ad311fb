// The reader of PCF fonts, the form X11 installs its bitmap fonts in (the bytes after
// gzip, for a .pcf.gz): a row of the font files' table (text/font_file.h), which checks
// the file's size first. It takes the font's bytes; a malformed font raises EFontError
// naming the table.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "text/bitmap_font.h"

namespace zeltra::text {

// Whether the bytes begin as a PCF file does.
[[nodiscard]] bool IsPcfFont(std::span<const std::uint8_t> bytes);

// The font: every glyph of PCF_METRICS (compressed or not) with its rows from
// PCF_BITMAPS, reached through PCF_BDF_ENCODINGS; the line's ascent and descent from
// the accelerators (BDF_ACCELERATORS before PCF_ACCELERATORS), or FONT_ASCENT and
// FONT_DESCENT where there are none; the character set from PCF_PROPERTIES
// (CHARSET_REGISTRY and CHARSET_ENCODING, else the FONT property's XLFD name).
[[nodiscard]] std::unique_ptr<TBitmapFont> ReadPcfFont(std::span<const std::uint8_t> bytes);

}  // namespace zeltra::text
