// The column encoder and the display data file.
//
// The display data hold one line per image column, left to right. A line holds three
// values for every complete group of eight rows, from the top down: the red, green and
// blue bit planes of the group, with the group's top row in bit 7. The text of the
// values and lines is described in convert/display_data_format.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "convert/bitmap.h"

namespace zeltra {

// The output line list. The lines are not held as values or text: the list keeps the
// bit planes of the pictures it was given, which already hold every value, and writes
// the text of the lines from them when it is saved.
class TDisplayData {
 public:
  [[nodiscard]] std::size_t Count() const { return count_; }
  [[nodiscard]] std::size_t ValuesPerLine() const { return valuesPerLine_; }

  // Appends one line per column of the picture. The picture's bytes are shared, not
  // copied. All lines of a list have the same number of values.
  void AppendColumns(const TBitPlanes& planes);

  // Creates or truncates the file and writes the text of every line into it.
  // Raises EFCreateError or EWriteError.
  void SaveToFile(const std::u16string& fileName) const;

  // Hands the text to `sink` in pieces, in order; the pieces joined are the file.
  void WriteText(const std::function<void(std::span<const char>)>& sink) const;

 private:
  std::size_t count_ = 0;
  std::size_t valuesPerLine_ = 0;
  std::vector<TBitPlanes> pictures_;
};

// Appends one line per column of the bitmap to `lines`.
void EncodeColumns(TDisplayData& lines, const TBitmap& bitmap);

}  // namespace zeltra
