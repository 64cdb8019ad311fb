/*
 * Sizes and writes 24-bit BMP files. StoredRowBytes and Bmp24FileBytes give the sizes a caller
 * checks against kMaxBmpBytes. WriteBmp24 then builds the 54-byte file and info header in a fixed
 * array and hands it to a TChunkWriter first. It then has the caller's row writer add each row,
 * from the bottom one up, pads each row to its stored size, and flushes at the end.
 */
#include "convert/bmp_format.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/assert.h"

namespace zeltra {

namespace {
constexpr std::uint16_t kBitsPerPixel24 = 24;
constexpr std::size_t kBytesPerPixel24 = 3;
// 72 dots per inch, in dots per metre: what most programs write.
constexpr std::uint32_t kPixelsPerMetre = 2835;

// Least significant byte first: value 0x01020304 with 4 bytes gives 04 03 02 01.
void PutLittleEndian(std::span<std::uint8_t> header, std::size_t offset, std::uint32_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) {
    header[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}
}  // namespace

std::uint64_t StoredRowBytes(std::uint64_t width, std::uint16_t bitCount) {
  ZELTRA_ASSERT(width <= kMaxRowPixels && bitCount <= 32);
  // Bits are rounded up to a multiple of 32, then turned into bytes: width 5 at 24 bits is 120
  // bits, (120 + 31) / 32 = 4 words, 16 bytes.
  return (width * bitCount + 31) / 32 * 4;
}

std::uint64_t Bmp24FileBytes(std::uint64_t width, std::uint64_t height) {
  std::uint64_t pixelBytes = 0;
  std::uint64_t fileBytes = 0;
  // The width test comes first because StoredRowBytes asserts on wider rows. Any overflow gives
  // the largest value, so no size limit admits it.
  if (width > kMaxRowPixels || __builtin_mul_overflow(StoredRowBytes(width, kBitsPerPixel24), height, &pixelBytes) ||
      __builtin_add_overflow(pixelBytes, kFileHeaderSize + kInfoHeaderSize, &fileBytes)) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return fileBytes;
}

void WriteBmp24(std::int32_t width, std::int32_t height, const TByteSink& sink, const TBmpRowWriter& writeRow,
                TChunkBuffers buffers) {
  ZELTRA_ASSERT(width >= 0 && height >= 0);
  ZELTRA_ASSERT(Bmp24FileBytes(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)) <= kMaxBmpBytes);
  const auto rowBytes = StoredRowBytes(static_cast<std::uint64_t>(width), kBitsPerPixel24);
  const auto fileBytes = Bmp24FileBytes(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));

  std::array<std::uint8_t, kFileHeaderSize + kInfoHeaderSize> header{};
  const std::span<std::uint8_t> file(header);
  file[kFileSignatureField] = 'B';
  file[kFileSignatureField + 1] = 'M';
  // The 32-bit cast keeps the whole size because the assert above bounds it by kMaxBmpBytes.
  PutLittleEndian(file, kFileSizeField, static_cast<std::uint32_t>(fileBytes), 4);
  PutLittleEndian(file, kPixelOffsetField, kFileHeaderSize + kInfoHeaderSize, 4);
  const std::span<std::uint8_t> info = file.subspan(kFileHeaderSize);
  PutLittleEndian(info, kHeaderSizeField, kInfoHeaderSize, 4);
  PutLittleEndian(info, kInfoWidthField, static_cast<std::uint32_t>(width), 4);
  PutLittleEndian(info, kInfoHeightField, static_cast<std::uint32_t>(height), 4);  // positive: bottom-up
  PutLittleEndian(info, kInfoPlanesField, 1, 2);
  PutLittleEndian(info, kInfoBitCountField, kBitsPerPixel24, 2);
  PutLittleEndian(info, kInfoCompressionField, biRgb, 4);
  // The pixel data alone: the file's size less the 54 header bytes.
  PutLittleEndian(info, kInfoImageSizeField, static_cast<std::uint32_t>(fileBytes - header.size()), 4);
  PutLittleEndian(info, kInfoXPixelsPerMetreField, kPixelsPerMetre, 4);
  PutLittleEndian(info, kInfoYPixelsPerMetreField, kPixelsPerMetre, 4);

  TChunkWriter out(sink, std::move(buffers));
  out.Append(header);
  // A width of 5 stores 16 bytes but writes 15, so 1 zero byte pads each row.
  const auto padding = static_cast<std::size_t>(rowBytes - static_cast<std::uint64_t>(width) * kBytesPerPixel24);
  // y counts from the top row, so starting at height - 1 gives the bottom-up order that the
  // positive height field declares.
  for (std::int32_t y = height - 1; y >= 0; --y) {
    writeRow(y, out);
    std::fill_n(out.Reserve(padding), padding, std::uint8_t{0});
    out.Commit(padding);
  }
  out.Flush();
}

}  // namespace zeltra
