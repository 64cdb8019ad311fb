#include "convert/pixel_rows.h"

#include <algorithm>
#include <vector>

namespace zeltra {

namespace {
// Pixels decoded at a time: a multiple of eight, so that every chunk of 1- and 4-bit
// pixels starts on a byte, and small enough for the chunk to stay in cache.
constexpr std::size_t kChunkPixels = 16384;

std::size_t BytesOfPixels(std::size_t pixels, std::uint16_t bitCount) {
  return (pixels * bitCount + 7) / 8;
}

void DecodeIndexed(const TPixelLayout& layout, std::span<const std::uint8_t> bytes, std::span<std::uint8_t> codes) {
  const unsigned bits = layout.bitCount;
  const unsigned perByte = 8 / bits;
  const unsigned mask = (1U << bits) - 1;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const unsigned shift = 8 - bits * (1 + static_cast<unsigned>(i % perByte));
    codes[i] = layout.paletteCodes[(static_cast<unsigned>(bytes[i / perByte]) >> shift) & mask];
  }
}

void DecodeIndexed8(const TPixelLayout& layout, std::span<const std::uint8_t> bytes, std::span<std::uint8_t> codes) {
  for (std::size_t i = 0; i < codes.size(); ++i) {
    codes[i] = layout.paletteCodes[bytes[i]];
  }
}

void DecodeMasked16(const TPixelLayout& layout, std::span<const std::uint8_t> bytes, std::span<std::uint8_t> codes) {
  const TChannelMasks masks = layout.masks;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    codes[i] = masks.Code(static_cast<std::uint32_t>(bytes[2 * i]) | (static_cast<std::uint32_t>(bytes[2 * i + 1]) << 8U));
  }
}

void DecodeRgb24(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> codes) {
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const std::uint8_t* pixel = &bytes[3 * i];  // blue, green, red
    codes[i] = static_cast<std::uint8_t>((pixel[2] != 0 ? kLitRed : 0) | (pixel[1] != 0 ? kLitGreen : 0) |
                                         (pixel[0] != 0 ? kLitBlue : 0));
  }
}

void DecodeMasked32(const TPixelLayout& layout, std::span<const std::uint8_t> bytes, std::span<std::uint8_t> codes) {
  const TChannelMasks masks = layout.masks;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const std::uint8_t* pixel = &bytes[4 * i];
    codes[i] = masks.Code(static_cast<std::uint32_t>(pixel[0]) | (static_cast<std::uint32_t>(pixel[1]) << 8U) |
                          (static_cast<std::uint32_t>(pixel[2]) << 16U) | (static_cast<std::uint32_t>(pixel[3]) << 24U));
  }
}
}  // namespace

std::uint64_t StoredRowBytes(std::int32_t width, std::uint16_t bitCount) {
  return (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
}

void DecodePixels(const TPixelLayout& layout, std::span<const std::uint8_t> bytes, std::span<std::uint8_t> codes) {
  switch (layout.bitCount) {
    case 1:
    case 4:
      DecodeIndexed(layout, bytes, codes);
      break;
    case 8:
      DecodeIndexed8(layout, bytes, codes);
      break;
    case 16:
      DecodeMasked16(layout, bytes, codes);
      break;
    case 24:
      DecodeRgb24(bytes, codes);
      break;
    default:
      DecodeMasked32(layout, bytes, codes);
      break;
  }
}

void ReadStoredPixels(TByteReader& reader, const TPixelLayout& layout, TPlaneWriter& writer) {
  const auto width = static_cast<std::size_t>(layout.width);
  const std::uint64_t rowBytes = StoredRowBytes(layout.width, layout.bitCount);
  const std::uint64_t padding = rowBytes - BytesOfPixels(width, layout.bitCount);
  std::vector<std::uint8_t> bytes(BytesOfPixels(std::min(width, kChunkPixels), layout.bitCount));
  std::vector<std::uint8_t> codes(std::min(width, kChunkPixels));

  bool dataEnded = false;
  while (!dataEnded && !writer.NothingMoreKept()) {
    if (!writer.RowKept()) {
      dataEnded = reader.SkipUpTo(rowBytes) < rowBytes;
      writer.EndRow(0);
      continue;
    }
    for (std::size_t x = 0; x < width && !dataEnded; x += kChunkPixels) {
      const std::size_t pixels = std::min(kChunkPixels, width - x);
      const auto chunk = std::span(bytes).first(BytesOfPixels(pixels, layout.bitCount));
      const std::size_t got = reader.ReadUpTo(chunk);
      if (got < chunk.size()) {
        // The data stop inside this row: the missing bytes count as zero.
        std::fill(chunk.begin() + static_cast<std::ptrdiff_t>(got), chunk.end(), std::uint8_t{0});
        dataEnded = true;
      }
      DecodePixels(layout, chunk, std::span(codes).first(pixels));
      writer.Put(std::span(codes).first(pixels));
    }
    if (!dataEnded) {
      dataEnded = reader.SkipUpTo(padding) < padding;
    }
    writer.EndRow(layout.ZeroPixelCode());
  }
  writer.FillRest(layout.ZeroPixelCode());
}

}  // namespace zeltra
