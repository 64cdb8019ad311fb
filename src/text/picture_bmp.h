// The sign's picture as a 24-bit BMP file, every channel 0 or 255, as img_zeltra_fit
// writes one: a whole picture, or a plan's drawn a group of rows at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "base/chunk_writer.h"
#include "convert/bit_planes.h"
#include "convert/bmp_format.h"
#include "text/layout.h"

namespace zeltra::text {

// The picture's BMP file: its size and its bytes.
[[nodiscard]] std::uint64_t PictureBmpBytes(const TTextPicture& picture);
void WritePictureBmp(const TTextPicture& picture, const TByteSink& sink, TChunkBuffers buffers = {});

// The BMP of the plan's picture, the same bytes as WritePictureBmp's, drawn a group of
// rows at a time: a message far wider than the sign never has all its dots in memory
// (nor the faults of as much fresh memory).
class TPlanBmp {
 public:
  // Takes the memory for a group of rows: raises EOutOfMemory where it cannot be had.
  explicit TPlanBmp(const TTextPlan& plan);

  // Writes the file. Where `planes` is given (the picture's size, unlit), the rows the
  // sign shows are painted into it as PictureBitmap paints them.
  void Write(TBitPlanes* planes, const TByteSink& sink, TChunkBuffers buffers = {});
  // The rows of that file for any picture file's writer (convert/bmp_format.h), each
  // drawn once in whatever order it asks for them, `planes` painted as they are: a
  // writer of rows from the top draws each group of rows once too. Neither this object
  // nor `planes` may go before the writer.
  [[nodiscard]] TBmpRowWriter Rows(TBitPlanes* planes);

 private:
  [[nodiscard]] std::span<const std::uint8_t> Row(std::int32_t y);

  const TTextPlan& plan_;
  std::size_t width_;
  std::shared_ptr<std::uint8_t[]> memory_;
  std::int32_t first_ = -1;  // the first row of the group drawn there
};

}  // namespace zeltra::text
