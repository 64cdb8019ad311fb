// The bitmap: a picture loaded from a BMP file, as the column encoder reads it.
#pragma once

#include <cstdint>
#include <string>

#include "convert/bit_planes.h"
#include "convert/bmp_decoder.h"

namespace zeltra {

class TBitmap {
 public:
  // Replaces the picture with the one in the file. The file is open only during the
  // call, so it may be replaced as soon as the call returns. On failure the bitmap
  // keeps the picture it had.
  void LoadFromFile(const std::u16string& fileName);
  // Replaces the picture with one decoded from a reader (the file's bytes, or memory).
  void LoadFromReader(TByteReader& reader);

  // The picture keeps only whether each 8-bit channel is lit, which is the same for
  // every pixel format the picture could be converted to; a change of format
  // therefore changes nothing but the format recorded.
  void SetPixelFormat(TPixelFormat format) { pixelFormat_ = format; }
  [[nodiscard]] TPixelFormat PixelFormat() const { return pixelFormat_; }

  [[nodiscard]] std::int32_t Width() const { return planes_.Width(); }
  [[nodiscard]] std::int32_t Height() const { return planes_.Height(); }
  [[nodiscard]] const TBitPlanes& Planes() const { return planes_; }
  // The file's bits per pixel and compression code (0 for the empty file).
  [[nodiscard]] std::uint16_t BitCount() const { return bitCount_; }
  [[nodiscard]] std::uint32_t Compression() const { return compression_; }

 private:
  TBitPlanes planes_;
  TPixelFormat pixelFormat_ = pfDevice;
  std::uint16_t bitCount_ = 0;
  std::uint32_t compression_ = 0;
};

}  // namespace zeltra
