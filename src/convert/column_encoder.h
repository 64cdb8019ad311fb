// The column encoder and the display data file.
//
// The display data hold one line per image column, left to right. A line holds three
// values for every complete group of eight rows, from the top down: the red, green and
// blue bit planes of the group, with the group's top row in bit 7. The text of the
// values and lines is described in convert/display_data_format.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/chunk_writer.h"
#include "convert/bitmap.h"

namespace zeltra {

// The output line list. The lines are not held as values or text: the list keeps the
// bit planes of the picture it was given, which already hold every value, and writes
// the text of the lines from them when it is saved.
class TDisplayData {
 public:
  [[nodiscard]] std::size_t Count() const { return static_cast<std::size_t>(planes_.Width()); }
  [[nodiscard]] std::size_t ValuesPerLine() const {
    return static_cast<std::size_t>(planes_.GroupCount()) * TBitPlanes::kPlanes;
  }

  // Makes the lines those of the picture, one per column, in place of any held before.
  // The picture's bytes are shared, not copied.
  void Assign(const TBitPlanes& planes);

  // Hands the text to `sink` in pieces, in order; the pieces joined are the file.
  // `buffers` as for TChunkWriter: more than one lets the sink keep pieces a while.
  void WriteText(const TByteSink& sink, TChunkWriter::TBuffers buffers = {}) const;
  // The size of that text, in bytes.
  [[nodiscard]] std::uint64_t TextBytes() const;

 private:
  TBitPlanes planes_;
};

// Makes `lines` one line per column of the bitmap.
void EncodeColumns(TDisplayData& lines, const TBitmap& bitmap);

}  // namespace zeltra
