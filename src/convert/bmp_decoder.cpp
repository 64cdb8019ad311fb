#include "convert/bmp_decoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <utility>

#include "base/assert.h"
#include "base/errors.h"
#include "convert/bmp_format.h"
#include "convert/pixel_rows.h"
#include "convert/rle.h"

namespace zeltra {

namespace {
// The most pixels two bytes of run-length data can give: one run.
constexpr std::uint64_t kMostPixelsPerRunPair = kLongestRun;

// The fields of the 40-byte info header; a core header is widened into this form.
struct TInfoHeader {
  std::uint32_t headerSize = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t planes = 0;
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;
  std::uint32_t imageSize = 0;
  std::uint32_t coloursUsed = 0;
  // Bytes 40 to 51 of a longer header, where its masks would be.
  std::array<std::uint8_t, kMaskBlockSize> maskFields{};
  // Bytes 52 to 55 of a header of 56 bytes or more: the alpha mask.
  std::uint32_t alphaMask = 0;

  [[nodiscard]] bool Core() const { return headerSize == kCoreHeaderSize; }
  [[nodiscard]] bool TopDown() const { return height < 0; }
  [[nodiscard]] std::int64_t AbsHeight() const { return std::abs(static_cast<std::int64_t>(height)); }
  [[nodiscard]] bool HasBitFields() const { return compression == biBitFields && (bitCount == 16 || bitCount == 32); }
};

// Stage 1: the file header. Only its signature matters; its size and offset fields
// are not used, since pixel data are taken directly after the colour table.
// Returns false for the empty file.
bool ReadFileHeader(TByteReader& reader) {
  std::array<std::uint8_t, kFileHeaderSize> header{};
  const std::size_t got = reader.ReadUpTo(header);
  if (got == 0) {
    return false;
  }
  if (got < header.size()) {
    Raise(EReadError());
  }
  if (header[kFileSignatureField] != 'B' || header[kFileSignatureField + 1] != 'M') {
    Raise(EInvalidGraphic());
  }
  return true;
}

// Stage 2: the DIB header.
TInfoHeader ReadInfoHeader(TByteReader& reader) {
  std::array<std::uint8_t, kLongestHeaderSize> block{};
  reader.ReadExact(std::span(block).first(sizeof(std::uint32_t)));
  TInfoHeader info;
  info.headerSize = TFieldReader(block).U32(kHeaderSizeField);
  const bool longHeader =
      std::find(kLongHeaderSizes.begin(), kLongHeaderSizes.end(), info.headerSize) != kLongHeaderSizes.end();
  if (info.headerSize != kCoreHeaderSize && info.headerSize != kInfoHeaderSize && !longHeader) {
    Raise(EInvalidGraphic());
  }
  const auto header = std::span(block).first(info.headerSize);
  reader.ReadExact(header.subspan(sizeof(std::uint32_t)));
  const TFieldReader fields(header);
  if (info.Core()) {
    info.width = fields.U16(kCoreWidthField);
    info.height = fields.U16(kCoreHeightField);
    info.planes = fields.U16(kCorePlanesField);
    info.bitCount = fields.U16(kCoreBitCountField);
  } else {
    info.width = fields.I32(kInfoWidthField);
    info.height = fields.I32(kInfoHeightField);
    info.planes = fields.U16(kInfoPlanesField);
    info.bitCount = fields.U16(kInfoBitCountField);
    info.compression = fields.U32(kInfoCompressionField);
    info.imageSize = fields.U32(kInfoImageSizeField);
    info.coloursUsed = fields.U32(kInfoColoursUsedField);
  }
  if (info.planes != 1) {
    Raise(EInvalidGraphic());
  }
  if (longHeader) {
    const auto maskFields = header.subspan(kMaskFields, kMaskBlockSize);
    std::copy(maskFields.begin(), maskFields.end(), info.maskFields.begin());
  }
  if (info.headerSize >= kAlphaMaskField + 4) {
    info.alphaMask = fields.U32(kAlphaMaskField);
  }
  return info;
}

// Stage 3: the channel masks of 16- and 32-bit pixels. With bit fields they are the
// file's, in a longer header or in the 12 bytes after a 40-byte one; without, the
// bit count's own.
TChannelMasks ReadMasks(TByteReader& reader, const TInfoHeader& info) {
  if (!info.HasBitFields()) {
    return info.bitCount == 16 ? kMasks555 : kMasks888;
  }
  std::array<std::uint8_t, kMaskBlockSize> block = info.maskFields;
  if (info.headerSize == kInfoHeaderSize) {
    reader.ReadExact(block);
  }
  const TFieldReader fields(block);
  return {fields.U32(kRedMaskField), fields.U32(kGreenMaskField), fields.U32(kBlueMaskField)};
}

// Stage 4: the colour table. Entries are read whether or not the bit count uses them;
// only the first kColourTableSize are kept.
TColourTable ReadColourTable(TByteReader& reader, const TInfoHeader& info) {
  std::uint32_t count = info.coloursUsed;
  if (count == 0) {
    count = info.bitCount == 1 ? 2 : info.bitCount == 4 ? 16 : info.bitCount == 8 ? kColourTableSize : 0;
  }
  const std::size_t entrySize = info.Core() ? kCoreEntrySize : kInfoEntrySize;
  const std::uint32_t kept = std::min<std::uint32_t>(count, kColourTableSize);
  std::array<std::uint8_t, kColourTableSize * kInfoEntrySize> table{};
  reader.ReadExact(std::span(table).first(kept * entrySize));
  reader.SkipExact(static_cast<std::uint64_t>(count - kept) * entrySize);

  TColourTable colours{};
  for (std::size_t i = 0; i < kept; ++i) {
    const std::uint8_t* entry = &table[i * entrySize];  // blue, green, red (, reserved)
    colours[i] = {entry[2], entry[1], entry[0]};
  }
  return colours;
}

bool CompressionFits(const TInfoHeader& info) {
  switch (info.compression) {
    case biRgb:
      return true;
    case biRle8:
      return info.bitCount == 8 && !info.TopDown();
    case biRle4:
      return info.bitCount == 4 && !info.TopDown();
    case biBitFields:
      return info.bitCount == 16 || info.bitCount == 32;
    default:
      return false;
  }
}

// Stage 5: whether the header describes an image that can be built.
void CheckBuildable(const TInfoHeader& info) {
  constexpr std::array<std::uint16_t, 6> kBitCounts{1, 4, 8, 16, 24, 32};
  const bool bitCountKnown = std::find(kBitCounts.begin(), kBitCounts.end(), info.bitCount) != kBitCounts.end();
  if (!bitCountKnown || !CompressionFits(info) || info.width <= 0 || info.height == 0) {
    Raise(EInvalidGraphic());
  }
  // Its 24-bit pixels, without the headers, as the limit counts them.
  std::uint64_t bytes24 = 0;
  if (__builtin_mul_overflow(StoredRowBytes(static_cast<std::uint64_t>(info.width), 24),
                             static_cast<std::uint64_t>(info.AbsHeight()), &bytes24) ||
      bytes24 > kMaxBmpBytes) {
    Raise(EInvalidGraphic());
  }
}

// Whether the pixel data will write every byte of the planes: a file of known size
// that can hold all its pixels.
bool PaintsAll(const TBmpHeader& header, std::optional<std::uint64_t> fileSize) {
  if (!fileSize.has_value()) {
    return false;
  }
  const auto width = static_cast<std::uint64_t>(header.width);
  const auto height = static_cast<std::uint64_t>(header.height);
  if (header.runLength) {
    return *fileSize / 2 * kMostPixelsPerRunPair >= width * height;
  }
  return *fileSize >= StoredRowBytes(width, header.bitCount) * height;
}

// Where the stored rows lie, when the reader's source holds them all and the limit
// lets every one through.
std::optional<TStoredRows> RowsAllThere(const TBmpHeader& header, const TByteReader& reader) {
  const std::optional<std::uint64_t> fileSize = reader.SourceSize();
  if (header.runLength || !fileSize) {
    return std::nullopt;
  }
  const TStoredRows rows{.offset = reader.Position(),
                         .rowBytes = StoredRowBytes(static_cast<std::uint64_t>(header.width), header.bitCount),
                         .bottomUp = header.bottomUp};
  // At most 4 bytes for each of fewer than 2^62 pixels.
  const std::uint64_t bytes = rows.rowBytes * static_cast<std::uint64_t>(header.height);
  if (reader.Allowance() < bytes || *fileSize < rows.offset || *fileSize - rows.offset < bytes) {
    return std::nullopt;
  }
  return rows;
}

}  // namespace

bool ReadBmpHeader(TByteReader& reader, TBmpHeader& header) {
  if (!ReadFileHeader(reader)) {
    return false;
  }
  const TInfoHeader info = ReadInfoHeader(reader);
  header.masks = ReadMasks(reader, info);
  header.colourTable = ReadColourTable(reader, info);
  CheckBuildable(info);

  header.width = info.width;
  header.height = static_cast<std::int32_t>(info.AbsHeight());
  header.bottomUp = !info.TopDown();
  header.bitCount = info.bitCount;
  header.compression = info.compression;
  header.runLength = info.compression == biRle8 || info.compression == biRle4;
  if (info.HasBitFields() && info.bitCount == 32) {
    header.alphaMask = info.alphaMask;
  }
  if (info.bitCount > 8) {
    header.colourTable = {};  // a colour table there has no effect on the colours
  }

  // The pixel data: the computed size unless the file gives its own for compressed data.
  const std::uint64_t computedSize = StoredRowBytes(static_cast<std::uint64_t>(info.width), info.bitCount) *
                                     static_cast<std::uint64_t>(info.AbsHeight());
  const std::uint64_t dataSize = (info.compression == biRgb || info.imageSize == 0) ? computedSize : info.imageSize;
  reader.SetLimit(dataSize);
  return true;
}

std::optional<TBmpFound> DecodeBmp(TByteReader& reader) {
  TBmpFound found;
  if (!ReadBmpHeader(reader, found.header)) {
    return std::nullopt;
  }
  const TBmpHeader& header = found.header;
  TPixelLayout& layout = found.layout;
  layout.masks = header.masks;
  layout.width = header.width;
  layout.bitCount = header.bitCount;
  for (std::size_t i = 0; i < kColourTableSize; ++i) {
    const TRgb& colour = header.colourTable[i];
    layout.paletteCodes[i] = LitCode(colour.red, colour.green, colour.blue);
  }
  found.rows = RowsAllThere(header, reader);
  found.paintsAll = PaintsAll(header, reader.SourceSize());
  return found;
}

void ReadBmpPixels(TByteReader& reader, const TBmpFound& found, TBitPlanes& planes) {
  TPlaneWriter writer(planes, found.header.bottomUp);
  if (found.header.runLength) {
    ReadRunLengthPixels(reader, found.layout, writer);
  } else {
    ReadStoredPixels(reader, found.layout, writer);
  }
}

void ReadStoredRows(TPositionalSource& source, const TBmpFound& found, std::int32_t first, std::int32_t end,
                    TBitPlanes& planes) {
  ZELTRA_ASSERT(found.rows.has_value() && 0 <= first && first <= end && end <= planes.Height());
  const TStoredRows& rows = *found.rows;
  TRangeSource range(source, rows.offset + rows.rowBytes * static_cast<std::uint64_t>(first),
                     rows.rowBytes * static_cast<std::uint64_t>(end - first));
  TByteReader reader(range);
  TPlaneWriter writer(planes, rows.bottomUp, first, end);
  ReadStoredPixels(reader, found.layout, writer);
}

}  // namespace zeltra
