#include "convert/pixel_rows.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "base/assert.h"
#include "convert/bmp_format.h"
#include "kernels/kernels.h"

namespace zeltra {

namespace {
// Pixels decoded at a time: a multiple of eight, so that every chunk of 1- and 4-bit
// pixels starts on a byte, and small enough for the codes to stay in cache.
constexpr std::size_t kChunkPixels = 16384;
constexpr std::size_t kByteValues = 256;

std::size_t BytesOfPixels(std::size_t pixels, std::uint16_t bitCount) { return (pixels * bitCount + 7) / 8; }
}  // namespace

kernels::TPaletteBits PaletteBits(const TColourTableCodes& codes) {
  kernels::TPaletteBits bits;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    for (std::size_t p = 0; p < bits.planes.size(); ++p) {
      if ((codes[i] & (1U << p)) != 0) {
        bits.planes[p][i / 8] = static_cast<std::uint8_t>(bits.planes[p][i / 8] | (1U << (i % 8)));
      }
    }
  }
  return bits;
}

namespace {
// The decoders: plain loops, one pixel at a time, which are also the reference the
// vector paths are tested against; the kernels of the level (kernels/kernels.h) take
// what whole vectors cover first, where the level has them. Palette pixels take their
// codes from tables at every level.
class TRowDecoder {
 public:
  explicit TRowDecoder(const TPixelLayout& layout)
      : layout_(layout), kernels_(Kernels()), paletteBits_(PaletteBits(layout.paletteCodes)) {
    if (layout.bitCount == 1 || layout.bitCount == 4) {
      // The codes of all the pixels of a byte, for every byte value.
      const unsigned bits = layout.bitCount;
      const unsigned perByte = 8 / bits;
      for (unsigned value = 0; value < kByteValues; ++value) {
        for (unsigned i = 0; i < perByte; ++i) {
          const unsigned index = (value >> (8 - bits * (i + 1))) & ((1U << bits) - 1);
          byteCodes_[value][i] = layout.paletteCodes[index];
        }
      }
    }
  }

  // Turns the bytes of `codes.size()` pixels that start on a byte boundary into lit
  // codes; `bytes` holds all of them.
  void Decode(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> codes) const {
    ZELTRA_ASSERT(bytes.size() >= BytesOfPixels(codes.size(), layout_.bitCount));
    switch (layout_.bitCount) {
      case 1:
        DecodePacked<8>(bytes.data(), codes);
        break;
      case 4:
        DecodeIndexed4(bytes, codes);
        break;
      case 8:
        DecodeIndexed8(bytes, codes);
        break;
      case 16:
        DecodeMasked<2>(bytes, codes, kernels_.decodeMasked16);
        break;
      case 24:
        DecodeRgb24(bytes, codes);
        break;
      default:
        DecodeMasked<4>(bytes, codes, kernels_.decodeMasked32);
        break;
    }
  }

 private:
  template <std::size_t perByte>
  void DecodePacked(const std::uint8_t* bytes, std::span<std::uint8_t> codes) const {
    const std::size_t whole = codes.size() / perByte;
    std::uint8_t* out = codes.data();
    for (std::size_t i = 0; i < whole; ++i, out += perByte) {
      std::memcpy(out, byteCodes_[bytes[i]].data(), perByte);
    }
    // A row's last byte may hold fewer pixels.
    if (const std::size_t rest = codes.size() - whole * perByte; rest > 0) {
      std::memcpy(out, byteCodes_[bytes[whole]].data(), rest);
    }
  }

  void DecodeIndexed4(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> codes) const {
    std::size_t i = 0;
    if (kernels_.decodeIndexed4 != nullptr) {
      i = kernels_.decodeIndexed4(bytes, paletteBits_, codes);
    }
    // The kernel stops on a byte boundary: an even number of pixels.
    DecodePacked<2>(bytes.data() + i / 2, codes.subspan(i));
  }

  void DecodeIndexed8(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> codes) const {
    std::size_t i = 0;
    if (kernels_.decodeIndexed8 != nullptr) {
      i = kernels_.decodeIndexed8(bytes, paletteBits_, codes);
    }
    for (; i < codes.size(); ++i) {
      codes[i] = layout_.paletteCodes[bytes[i]];
    }
  }

  void DecodeRgb24(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> codes) const {
    std::size_t i = 0;
    if (kernels_.decodeRgb24 != nullptr) {
      i = kernels_.decodeRgb24(bytes, codes);
    }
    for (; i < codes.size(); ++i) {
      const std::uint8_t* pixel = bytes.data() + 3 * i;  // blue, green, red
      codes[i] = LitCode(pixel[2], pixel[1], pixel[0]);
    }
  }

  // 16- or 32-bit pixels under the masks: whole vectors first, then one by one.
  template <std::size_t kPixelBytes>
  void DecodeMasked(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> codes,
                    decltype(TKernels::decodeMasked32) kernel) const {
    const TChannelMasks masks = layout_.masks;
    std::size_t i = 0;
    if (kernel != nullptr) {
      i = kernel(bytes, masks, codes);
    }
    for (; i < codes.size(); ++i) {
      const std::uint8_t* pixel = bytes.data() + kPixelBytes * i;  // little-endian
      std::uint32_t value = 0;
      for (std::size_t b = 0; b < kPixelBytes; ++b) {
        value |= static_cast<std::uint32_t>(pixel[b]) << (8U * b);
      }
      codes[i] = masks.Code(value);
    }
  }

  const TPixelLayout& layout_;
  const TKernels& kernels_;
  std::array<std::array<std::uint8_t, 8>, kByteValues> byteCodes_{};
  kernels::TPaletteBits paletteBits_;
};
}  // namespace

void ReadStoredPixels(TByteReader& reader, const TPixelLayout& layout, TPlaneWriter& writer) {
  const TRowDecoder decoder(layout);
  const auto width = static_cast<std::size_t>(layout.width);
  const std::uint64_t rowBytes = StoredRowBytes(width, layout.bitCount);
  const std::uint64_t padding = rowBytes - BytesOfPixels(width, layout.bitCount);
  // The bytes of one pixel, or of the eight or two pixels of one byte.
  const std::size_t pixelBytes = layout.bitCount >= 8 ? layout.bitCount / 8U : 1;
  const std::size_t bytePixels = layout.bitCount >= 8 ? 1 : 8U / layout.bitCount;
  std::vector<std::uint8_t> codes(std::min(width, kChunkPixels));

  bool dataEnded = false;
  while (!dataEnded && !writer.NothingMoreKept()) {
    if (!writer.RowKept()) {
      dataEnded = reader.SkipUpTo(rowBytes) < rowBytes;
      writer.EndRow(0);
      continue;
    }
    for (std::size_t x = 0; x < width;) {
      const std::size_t wanted = std::min(kChunkPixels, width - x);
      // The pixels are decoded where the reader holds them, piece by piece.
      const std::span<const std::uint8_t> piece = reader.Borrow(BytesOfPixels(wanted, layout.bitCount), pixelBytes);
      const std::size_t pixels = std::min(wanted, piece.size() / pixelBytes * bytePixels);
      if (pixels == 0) {
        // The data end here, perhaps inside a pixel: its missing bytes count as zero.
        if (!piece.empty()) {
          std::array<std::uint8_t, 4> last{};
          std::copy(piece.begin(), piece.end(), last.begin());
          decoder.Decode(last, std::span(codes).first(1));
          writer.Put(std::span(codes).first(1));
        }
        dataEnded = true;
        break;
      }
      decoder.Decode(piece, std::span(codes).first(pixels));
      writer.Put(std::span(codes).first(pixels));
      x += pixels;
    }
    if (!dataEnded) {
      dataEnded = reader.SkipUpTo(padding) < padding;
    }
    writer.EndRow(layout.ZeroPixelCode());
  }
  writer.FillRest(layout.ZeroPixelCode());
}

}  // namespace zeltra
