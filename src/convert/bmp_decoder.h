// Decoding a Windows BMP file, stage by stage: file header, DIB header, colour masks,
// colour table, pixel data.
#pragma once

#include <cstdint>

#include "convert/bit_planes.h"
#include "convert/byte_reader.h"

namespace zeltra {

// The pixel formats an image can have; the file's bit count decides which.
enum TPixelFormat : std::uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit };

struct TDecodedImage {
  TBitPlanes planes;
  TPixelFormat format = pfDevice;
  // As the file gives them, for a reader that wants to describe the file.
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;
};

// Reads a whole BMP file from the reader. An empty file gives the empty image. A
// picture whose 24-bit pixels would exceed kMaxBmpBytes is refused before anything is
// allocated, so that a small file cannot claim gigabytes.
// Raises EReadError when the file ends inside its headers, masks or colour table, and
// EInvalidGraphic when it is not a bitmap or describes an image that cannot be built.
TDecodedImage DecodeBmp(TByteReader& reader);

}  // namespace zeltra
