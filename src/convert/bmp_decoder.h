// Decoding a Windows BMP file, stage by stage: file header, DIB header, colour masks,
// colour table, pixel data.
#pragma once

#include <cstdint>

#include "convert/bitmap.h"
#include "convert/byte_reader.h"
#include "convert/pixel_rows.h"

namespace zeltra {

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

// Where a picture's stored rows lie in its source: from `offset` on, `rowBytes` each,
// all of them there, the file's first row the picture's bottom one where `bottomUp`.
struct TStoredRows {
  std::uint64_t offset = 0;
  std::uint64_t rowBytes = 0;
  bool bottomUp = true;
};
// Decodes all the stored rows from a source that ReadsAt() into the planes, on more
// threads than one, as ReadStoredPixels() would on one; raises what it would.
using TStoredRowsDecoder = void (*)(TByteSource& source, const TStoredRows& rows, const TPixelLayout& layout,
                                    TBitPlanes& planes);

// Reads a whole BMP file from the reader. An empty file gives the empty picture. A
// picture whose 24-bit pixels would exceed kMaxBmpBytes is refused before anything is
// allocated, so that a small file cannot claim gigabytes.
// Raises EReadError when the file ends inside its headers, masks or colour table, and
// EInvalidGraphic when it is not a bitmap or describes an image that cannot be built.
// A large picture of stored pixels that its source holds whole goes to `onThreads`
// where given, and the source ReadsAt().
TBitmap DecodeBmp(TByteReader& reader, TStoredRowsDecoder onThreads = nullptr);

}  // namespace zeltra
