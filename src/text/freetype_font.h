// TrueType and OpenType fonts (.ttf, .otf with CFF outlines, the collections .ttc and
// .otc, WOFF and WOFF2) read through FreeType: a row of the font files' table
// (text/font_file.h), which checks the file's size first. The one file of the text layer
// that calls FreeType, so that the library is a single dependency.
//
// Sizes are in dots, never points: the em is `dots` dots. A face with bitmap strikes
// (EBLC/EBDT) is drawn from the strike of that size as it is; an outline font from its
// outlines, one bit a dot, unhinted, a dot inked where its centre lies inside. Each
// character is drawn once, the first time it is looked up (so a font is looked up on
// one thread at a time).
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "text/bitmap_font.h"
#include "text/font_file.h"

namespace zeltra::text {

// Whether the file's first four bytes are a TrueType (00 01 00 00 or "true"), CFF
// OpenType ("OTTO"), collection ("ttcf"), WOFF ("wOFF") or WOFF2 ("wOF2") font's.
[[nodiscard]] bool IsFreeTypeFont(std::span<const std::uint8_t> bytes);

// The face `options.face` of the file at `options.dots` dots an em (1 to kMaxFontDots). Without dots: the
// largest strike whose line fits `options.rows` (any, where rows is 0). Raises
// EFontError for a file FreeType refuses, a face past the collection, an outline font
// without dots (naming the size its name carries, if any), a size a bitmap-only font
// lacks (listing those it has), a face without a Unicode character map, or line
// metrics past kMaxGlyphDots. A glyph past the limits raises it when first looked up.
// The font keeps its own copy of the bytes, unless `options.kept` says they stay.
[[nodiscard]] std::unique_ptr<TFileFont> ReadFreeTypeFont(std::span<const std::uint8_t> bytes,
                                                          const TFontLoadOptions& options);

}  // namespace zeltra::text
