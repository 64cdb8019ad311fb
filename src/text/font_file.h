// The user's font files, whatever their format: one table of the formats, each known by
// its first bytes (never by the file's name) and read by its own reader, as an image
// library keeps its codecs. A new format is one more row of the table. The file's size
// is checked here, once, for every reader and for the programs that read the file in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "text/bitmap_font.h"

namespace zeltra::text {

// One format of font file.
struct TFontFormat {
  std::string_view name;
  // Whether the file's first bytes are this format's.
  bool (*isFormat)(std::span<const std::uint8_t> bytes);
  // The font the bytes hold; raises EFontError where they are not one.
  std::unique_ptr<TBitmapFont> (*read)(std::span<const std::uint8_t> bytes);
  // Whether the format packs a file of another (gzip): it is unpacked once, and what it
  // holds is read by the other rows, never unpacked again.
  bool packs = false;
};

// The formats in the order in which they are tried: PCF, PCF or BDF packed by gzip (not
// in the page's build, where the browser unpacks such a file first), and last BDF,
// which has no first bytes of its own (comments and blank lines may come before its
// STARTFONT): it takes whatever the others do not, and its reader refuses what is no
// font naming the STARTFONT it lacks.
[[nodiscard]] std::span<const TFontFormat> FontFormats();

// The row that reads `bytes`; `unpacked` leaves out the packing formats.
[[nodiscard]] const TFontFormat& FontFormatOf(std::span<const std::uint8_t> bytes, bool unpacked = false);

// Raises EFontError, the file being too large, for a font file of more than
// kMaxFontFileBytes: for a program that reads it in, before it has read it all.
void CheckFontFileSize(std::uint64_t size);
// The same error for bytes of more than `limit` (a packed file's contents).
[[noreturn]] void FailFontFileTooLarge(std::size_t limit = kMaxFontFileBytes);

// The font of a font file's bytes, read by the row of its format; raises EFontError
// for a file too large or not a font.
[[nodiscard]] std::unique_ptr<TBitmapFont> ReadFontFile(std::span<const std::uint8_t> bytes);

}  // namespace zeltra::text
