// Decoding a Windows BMP file, stage by stage: file header, DIB header, colour masks,
// colour table, pixel data.
#pragma once

#include <cstdint>
#include <optional>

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
// the file's first row the picture's bottom one where `bottomUp`.
struct TStoredRows {
  std::uint64_t offset = 0;
  std::uint64_t rowBytes = 0;
  bool bottomUp = true;
};

// What DecodeBmp found before the pixel data.
struct TBmpFound {
  TBmpHeader header;
  TPixelLayout layout;
  // For stored pixels that are all there: the source, of known size, holds every row,
  // and the data's size (the file's image-size field, where it gives one) lets every
  // row through. Another reader may then read the rows at their offsets, in any order.
  // Nothing for run-length data or rows cut short.
  std::optional<TStoredRows> rows;
  // Whether the pixel data will paint every byte of the planes: a source of known size
  // that can hold all its pixels. The planes' memory may then be made present at once;
  // one that claims more than it holds would never touch it.
  bool paintsAll = false;
};

// Reads a BMP file's headers, masks and colour table from the reader, and leaves it at
// the pixel data, limited to their size. Nothing for the empty file, which gives the
// empty picture. A picture whose 24-bit pixels would exceed kMaxBmpBytes is refused
// before anything is allocated, so that a small file cannot claim gigabytes.
// Raises EReadError when the file ends inside its headers, masks or colour table, and
// EInvalidGraphic when it is not a bitmap or describes an image that cannot be built.
std::optional<TBmpFound> DecodeBmp(TByteReader& reader);

// Reads the pixel data that DecodeBmp left the reader at, on this thread, into planes
// of the header's size.
void ReadBmpPixels(TByteReader& reader, const TBmpFound& found, TBitPlanes& planes);

// Decodes the file's rows `first` to `end` - 1, in the order it stores them, on
// boundaries of groups (TPlaneWriter), from a source that holds them at their offsets
// (found.rows), as ReadBmpPixels would: one part of the rows per thread.
void ReadStoredRows(TPositionalSource& source, const TBmpFound& found, std::int32_t first, std::int32_t end,
                    TBitPlanes& planes);

}  // namespace zeltra
