// Decoding a Windows BMP file, stage by stage: file header, DIB header, colour masks,
// colour table, pixel data.
#pragma once

#include <cstdint>

#include "convert/bit_planes.h"
#include "convert/byte_reader.h"
#include "convert/pixel_rows.h"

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

// The largest picture we build: its 24-bit form must fit in 2^31 - 1 bytes, what a
// 32-bit process can hold. Checked before anything is allocated, so that a small
// file cannot claim gigabytes.
inline constexpr std::uint64_t kMaxImageBytes = 0x7FFFFFFF;

// A colour as a colour table stores it.
struct TRgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};
using TColourTable = std::array<TRgb, kColourTableSize>;

// What the headers of a BMP file say about its pixel data, read and checked.
struct TBmpHeader {
  std::int32_t width = 0;
  std::int32_t height = 0;  // rows, whichever way they are stored
  bool bottomUp = true;
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;
  bool runLength = false;  // RLE8 or RLE4
  TChannelMasks masks;
  // Of a 32-bit file with bit fields whose header has an alpha mask; 0 elsewhere.
  std::uint32_t alphaMask = 0;
  // Entries beyond the file's table, and every entry above 8 bits per pixel, are black.
  TColourTable colourTable{};
};

// The header stages of the decoder: file header, DIB header, masks, colour table and
// the check that the image can be built, with the errors DecodeBmp raises. Leaves
// the reader at the pixel data, limited to their size. False for the empty file.
bool ReadBmpHeader(TByteReader& reader, TBmpHeader& header);

// Reads a whole BMP file from the reader. An empty file gives the empty image.
// Raises EReadError when the file ends inside its headers, masks or colour table, and
// EInvalidGraphic when it is not a bitmap or describes an image that cannot be built.
TDecodedImage DecodeBmp(TByteReader& reader);

}  // namespace zeltra
