// The facts of the Windows BMP format that both sides need: the decoder reads these
// headers and fields, the preview (and any other writer of pictures) writes them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "base/chunk_writer.h"

namespace zeltra {

// The file header: the signature "BM", the file's size, two reserved words, and where
// the pixel data start.
inline constexpr std::size_t kFileHeaderSize = 14;
inline constexpr std::size_t kFileSignatureField = 0;
inline constexpr std::size_t kFileSizeField = 2;
inline constexpr std::size_t kPixelOffsetField = 10;

// Every DIB header starts with its own size, which tells the kinds apart.
inline constexpr std::size_t kHeaderSizeField = 0;

// The 12-byte core header: 16-bit width and height, planes, bits per pixel.
inline constexpr std::uint32_t kCoreHeaderSize = 12;
inline constexpr std::size_t kCoreWidthField = 4;
inline constexpr std::size_t kCoreHeightField = 6;
inline constexpr std::size_t kCorePlanesField = 8;
inline constexpr std::size_t kCoreBitCountField = 10;

// The 40-byte info header; a negative height means the rows are stored top-down.
inline constexpr std::uint32_t kInfoHeaderSize = 40;
inline constexpr std::size_t kInfoWidthField = 4;
inline constexpr std::size_t kInfoHeightField = 8;
inline constexpr std::size_t kInfoPlanesField = 12;
inline constexpr std::size_t kInfoBitCountField = 14;
inline constexpr std::size_t kInfoCompressionField = 16;
inline constexpr std::size_t kInfoImageSizeField = 20;
inline constexpr std::size_t kInfoXPixelsPerMetreField = 24;
inline constexpr std::size_t kInfoYPixelsPerMetreField = 28;
inline constexpr std::size_t kInfoColoursUsedField = 32;

// Headers longer than 40 bytes that are read like the version 4 and 5 headers: the
// first 40 bytes as the info header, the masks at bytes 40 to 51.
inline constexpr std::array<std::uint32_t, 5> kLongHeaderSizes{52, 56, 64, 108, 124};
inline constexpr std::uint32_t kLongestHeaderSize = 124;
inline constexpr std::size_t kMaskFields = kInfoHeaderSize;
// Red, green and blue, four bytes each; after a 40-byte header with bit fields, the
// same twelve bytes follow the header.
inline constexpr std::size_t kMaskBlockSize = 12;
inline constexpr std::size_t kRedMaskField = 0;
inline constexpr std::size_t kGreenMaskField = 4;
inline constexpr std::size_t kBlueMaskField = 8;
// The alpha mask, after the colour masks, in headers of 56 bytes or more.
inline constexpr std::size_t kAlphaMaskField = kMaskFields + kMaskBlockSize;

// Colour-table entries: blue, green, red, and after an info header a reserved byte.
inline constexpr std::size_t kCoreEntrySize = 3;
inline constexpr std::size_t kInfoEntrySize = 4;

enum TCompression : std::uint32_t { biRgb = 0, biRle8 = 1, biRle4 = 2, biBitFields = 3 };

// 2^31 - 1 bytes, the most a BMP file's 32-bit size fields say as the many readers that
// take them signed see them, and what a 32-bit process can hold: the largest picture
// we decode (its 24-bit pixels) and the largest file we write.
inline constexpr std::uint64_t kMaxBmpBytes = 0x7FFFFFFF;

// The widest row StoredRowBytes takes: any width the format's 32-bit fields can hold,
// scaled by up to 2^8. At up to 32 bits a pixel its bits stay far from 2^64.
inline constexpr std::uint64_t kMaxRowPixels = std::uint64_t{1} << 40U;

// Bytes of one stored row, padded to a multiple of four; at most kMaxRowPixels pixels
// of at most 32 bits.
[[nodiscard]] std::uint64_t StoredRowBytes(std::uint64_t width, std::uint16_t bitCount);

// The size of the 24-bit file with a 40-byte header and no colour table; the largest
// 64-bit value when the size does not fit in 64 bits, which no limit admits.
[[nodiscard]] std::uint64_t Bmp24FileBytes(std::uint64_t width, std::uint64_t height);

// Adds the pixels of row y (0 is the top) as blue, green and red bytes, 3 x width in all.
using TBmpRowWriter = std::function<void(std::int32_t y, TChunkWriter& out)>;

// A 24-bit BMP file with a 40-byte header, rows bottom-up and padded, handed to `sink`
// in pieces; `writeRow` draws each row, from the bottom one up. The caller has made
// sure that the file stays within kMaxBmpBytes. `buffers` as for TChunkWriter.
void WriteBmp24(std::int32_t width, std::int32_t height, const TByteSink& sink, const TBmpRowWriter& writeRow,
                TChunkBuffers buffers = {});

}  // namespace zeltra
