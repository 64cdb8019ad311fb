// The column encoder and the display data file.
//
// The display data hold one line per image column, left to right. A line holds three
// values for every complete group of eight rows, from the top down: the red, green and
// blue bit planes of the group, with the group's top row in bit 7. Values are written
// "0x" and two upper-case hexadecimal digits, separated by commas, and every line ends
// with CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "convert/bitmap.h"

namespace zeltra {

// The output line list: the values of every line, kept as bytes until they are saved.
class TDisplayData {
 public:
  [[nodiscard]] std::size_t Count() const { return count_; }
  [[nodiscard]] std::size_t ValuesPerLine() const { return valuesPerLine_; }
  [[nodiscard]] std::span<const std::uint8_t> Line(std::size_t index) const;

  // Appends `count` lines of `valuesPerLine` values and returns their values to fill
  // in, line after line. All lines of a list have the same number of values.
  std::span<std::uint8_t> AppendLines(std::size_t count, std::size_t valuesPerLine);

  // Creates or truncates the file and writes the text of every line into it.
  // Raises EFCreateError or EWriteError.
  void SaveToFile(const std::u16string& fileName) const;

  // Hands the text to `sink` in pieces, in order; the pieces joined are the file.
  void WriteText(const std::function<void(std::span<const char>)>& sink) const;

 private:
  std::size_t count_ = 0;
  std::size_t valuesPerLine_ = 0;
  std::vector<std::uint8_t> values_;
};

// Appends one line per column of the bitmap to `lines`.
void EncodeColumns(TDisplayData& lines, const TBitmap& bitmap);

// The values of one line as text, joined by commas, without the line's CR LF.
std::string CommaText(std::span<const std::uint8_t> values);

}  // namespace zeltra
