// The user's font files, whatever their format: one table of the formats, each known by
// its first bytes (never by the file's name) and read by its own reader, as an image
// library keeps its codecs. A new format is one more row of the table. The file's size
// is checked here, once, for every reader and for the programs that read the file in.
// A file that no row knows is refused as none of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "text/bitmap_font.h"

namespace zeltra::text {

// The faces of a collection that face= may name: far beyond any collection made (the
// largest shipped hold a few dozen), and short enough for a message.
inline constexpr std::int32_t kMaxFontFace = 999;
// The em of an outline font, or a strike's, in dots: ten times the sign's height, beyond
// any font that fits a line of it, and within the glyphs' limit (kMaxGlyphDots).
inline constexpr std::int32_t kMaxFontDots = 240;

// What a font file leaves to the reader's choice, for the formats that have it
// (TrueType and OpenType, text/freetype_font.h); BDF and PCF have one face of one size.
struct TFontLoadOptions {
  // The face of a collection (.ttc, .otc), from 0; a single font has face 0 alone.
  std::int32_t face = 0;
  // The em in dots (1 to kMaxFontDots); none: a bitmap font's largest strike that fits
  // `rows`, an outline font none at all.
  std::optional<std::int32_t> dots;
  // The rows a line may take where `dots` is not given: the picture's height.
  std::int32_t rows = 0;
  // A further font of a chain (fallback=): `face` and `dots` are for the chain's fonts
  // that have faces and sizes to choose from, and one of a single face and size keeps it.
  bool further = false;
  // The bytes stay where they are, unchanged, as long as the font: a reader that reads
  // them as the glyphs are drawn (FreeType's) then reads them there instead of copying
  // them (a large font's copy costs more than drawing a line in it).
  bool kept = false;

  // Whether anything is asked that only such a format can give.
  [[nodiscard]] bool AsksForFace() const { return face != 0 || dots.has_value(); }
};

// One format of font file.
struct TFontFormat {
  std::string_view name;
  // Whether the file's first bytes are this format's.
  bool (*isFormat)(std::span<const std::uint8_t> bytes);
  // The font the bytes hold, as `options` choose; raises EFontError where they are not
  // one, or where the format has no face or size to choose and `options` ask for one.
  std::unique_ptr<TFileFont> (*read)(std::span<const std::uint8_t> bytes, const TFontLoadOptions& options);

  // Whether the format packs a file of another (gzip): it is unpacked once, and what it
  // holds is read by the other rows, never unpacked again.
  bool packs = false;
};

// The formats in the order in which they are tried: TrueType and OpenType through
// FreeType, PCF, PCF or BDF packed by gzip (not in the page's build, where the browser
// unpacks such a file first), BDF, known by its first statement (comments and blank
// lines may come before its STARTFONT), and last "none", which takes whatever the others
// do not and refuses it, naming the formats that the table reads.
[[nodiscard]] std::span<const TFontFormat> FontFormats();

// The row that reads `bytes`; `unpacked` leaves out the packing formats.
[[nodiscard]] const TFontFormat& FontFormatOf(std::span<const std::uint8_t> bytes, bool unpacked = false);

// Raises EFontError, the file being too large, for a font file of more than
// kMaxFontFileBytes: for a program that reads it in, before it has read it all.
void CheckFontFileSize(std::uint64_t size);
// The same error for bytes of more than `limit` (a packed file's contents).
[[noreturn]] void FailFontFileTooLarge(std::size_t limit = kMaxFontFileBytes);

// The font of a font file's bytes, read by the row of its format; raises EFontError
// for a file too large, of no format of the table, not a font, or asked for a face or
// a size (`options`) where its format has none to choose.
[[nodiscard]] std::unique_ptr<TFileFont> ReadFontFile(std::span<const std::uint8_t> bytes,
                                                      const TFontLoadOptions& options = {});

}  // namespace zeltra::text
