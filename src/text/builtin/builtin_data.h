// The stored form of a built-in font, as scripts/import_fonts.py writes it: two byte
// strings that the font reads in place.
//
// `index` holds one entry of kEntryBytes per glyph, sorted by code point, big-endian:
// the code point (3 bytes), the offset of the glyph's rows in `rows` (3 bytes), width,
// height (1 byte each), xOffset, yOffset (1 byte each, two's complement), advance
// (1 byte). `rows` holds the glyphs' rows as TGlyph gives them; glyphs drawn alike share
// theirs.
#pragma once

// Only the smallest headers here: every generated source includes this file, and the
// builds compile those many times.
#include <cstddef>
#include <cstdint>

namespace zeltra::text::builtin {

// The bytes of one index entry: code point 3, offset 3, the five metrics 1 each.
inline constexpr std::size_t kEntryBytes = 11;

struct TFontData {
  std::int32_t ascent;
  std::int32_t descent;
  const char* index;
  std::size_t indexSize;
  const char* rows;
  std::size_t rowsSize;
};

// A member's place in its family (text/font_family.h): the ISO 8859-1, the JIS X 0201 or
// the main font.
enum TMemberRole : std::uint8_t { mrLatin, mrKana, mrMain };

// One member of the built-in families, as members.h lists them.
struct TMember {
  std::int32_t size;  // of its family: dots a line
  TMemberRole role;
};

}  // namespace zeltra::text::builtin
