// The bitmap: a picture loaded from a BMP file, as the column encoder reads it.
#pragma once

#include <cstdint>
#include <utility>

#include "convert/bit_planes.h"
#include "convert/byte_reader.h"

namespace zeltra {

class TBitmap {
 public:
  TBitmap() = default;
  // A decoded picture with the bit count and compression code its file gave.
  TBitmap(TBitPlanes planes, std::uint16_t bitCount, std::uint32_t compression)
      : planes_(std::move(planes)), bitCount_(bitCount), compression_(compression) {}

  // Replaces the picture with one decoded from a reader (the file's bytes, or memory),
  // on this thread; io/bmp_file.h loads a file. On failure the bitmap keeps the
  // picture it had.
  void LoadFromReader(TByteReader& reader);

  [[nodiscard]] std::int32_t Width() const { return planes_.Width(); }
  [[nodiscard]] std::int32_t Height() const { return planes_.Height(); }
  [[nodiscard]] const TBitPlanes& Planes() const { return planes_; }
  // The file's bits per pixel and compression code (0 for the empty file), for a
  // reader that wants to describe the file.
  [[nodiscard]] std::uint16_t BitCount() const { return bitCount_; }
  [[nodiscard]] std::uint32_t Compression() const { return compression_; }

 private:
  TBitPlanes planes_;
  std::uint16_t bitCount_ = 0;
  std::uint32_t compression_ = 0;
};

}  // namespace zeltra
