#include "convert/pixel_rows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "base/simd.h"
#include "convert/bmp_format.h"
#include "convert/pixel_kernels.h"

namespace zeltra {

namespace {
// Pixels decoded at a time: a multiple of eight, so that every chunk of 1- and 4-bit
// pixels starts on a byte, and small enough for the codes to stay in cache.
constexpr std::size_t kChunkPixels = 16384;
constexpr std::size_t kByteValues = 256;

std::size_t BytesOfPixels(std::size_t pixels, std::uint16_t bitCount) { return (pixels * bitCount + 7) / 8; }

// One bit for each byte of a little-endian word that is not zero: byte j gives bit j.
std::uint64_t NonZeroBytes(std::uint64_t word) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  // Bit 7 of each byte: set when the byte is not zero, without carries between bytes.
  const std::uint64_t high = (((word & kLow7) + kLow7) | word) & ~kLow7;
  // Bit 7 of byte j moves to bit 56 + j; the other products fall elsewhere.
  return (high * 0x0002040810204081ULL) >> 56U;
}

// The codes of four 24-bit pixels from the 12 bits of their bytes being not zero,
// blue, green, red for each pixel from the lowest bit up.
constexpr std::array<std::array<std::uint8_t, 4>, 4096> kRgb24Codes = [] {
  std::array<std::array<std::uint8_t, 4>, 4096> codes{};
  for (std::size_t bits = 0; bits < codes.size(); ++bits) {
    for (std::size_t pixel = 0; pixel < 4; ++pixel) {
      const auto lit = static_cast<std::uint32_t>(bits >> (3 * pixel));
      codes[bits][pixel] = LitCode(lit & 4U, lit & 2U, lit & 1U);
    }
  }
  return codes;
}();

// 24-bit pixels eight at a time from three 64-bit words: whether each of their 24 bytes
// is zero, one bit per byte, then the codes of four pixels at a time from their 12 bits.
// Returns how many pixels it decoded.
std::size_t DecodeRgb24Words(const std::uint8_t* bytes, std::size_t count, std::uint8_t* codes) {
  if constexpr (std::endian::native != std::endian::little) {
    return 0;
  }
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::array<std::uint64_t, 3> words{};
    std::memcpy(words.data(), bytes + 3 * i, sizeof words);
    const auto lit = static_cast<std::size_t>(NonZeroBytes(words[0]) | (NonZeroBytes(words[1]) << 8U) |
                                              (NonZeroBytes(words[2]) << 16U));
    std::memcpy(codes + i, kRgb24Codes[lit & 0xFFFU].data(), 4);
    std::memcpy(codes + i + 4, kRgb24Codes[lit >> 12U].data(), 4);
  }
  return i;
}

}  // namespace

kernels::TPaletteBits kernels::PaletteBits(const TColourTableCodes& codes) {
  TPaletteBits bits;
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
// vector paths are tested against; above the plain level, 16-, 24- and 32-bit pixels
// go through whole vectors (pixel_kernels.h) and 24-bit ones without AVX2 through
// 64-bit words. Palette pixels take their codes from tables at every level.
class TRowDecoder {
 public:
  explicit TRowDecoder(const TPixelLayout& layout)
      : layout_(layout), level_(ActiveSimdLevel()), paletteBits_(kernels::PaletteBits(layout.paletteCodes)) {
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

  // Turns the bytes of `codes.size()` pixels that start on a byte boundary into lit codes.
  void Decode(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> codes) const {
    switch (layout_.bitCount) {
      case 1:
        DecodePacked<8>(bytes.data(), codes);
        break;
      case 4:
        DecodeIndexed4(bytes.data(), codes);
        break;
      case 8:
        DecodeIndexed8(bytes.data(), codes);
        break;
      case 16:
        DecodeMasked<2>(bytes.data(), codes);
        break;
      case 24:
        DecodeRgb24(bytes.data(), codes);
        break;
      default:
        DecodeMasked<4>(bytes.data(), codes);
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

  void DecodeIndexed4(const std::uint8_t* bytes, std::span<std::uint8_t> codes) const {
    std::size_t i = 0;
#if ZELTRA_AVX2_FILES
    if (level_ >= TSimdLevel::slAvx2) {
      i = kernels::DecodeIndexed4Avx2(bytes, codes.size(), paletteBits_, codes.data());
    }
#endif
    // The kernel stops on a byte boundary: an even number of pixels.
    DecodePacked<2>(bytes + i / 2, codes.subspan(i));
  }

  void DecodeIndexed8(const std::uint8_t* bytes, std::span<std::uint8_t> codes) const {
    std::size_t i = 0;
#if ZELTRA_AVX2_FILES
    if (level_ >= TSimdLevel::slAvx2) {
      i = kernels::DecodeIndexed8Avx2(bytes, codes.size(), paletteBits_, codes.data());
    }
#endif
    for (; i < codes.size(); ++i) {
      codes[i] = layout_.paletteCodes[bytes[i]];
    }
  }

  void DecodeRgb24(const std::uint8_t* bytes, std::span<std::uint8_t> codes) const {
    std::size_t i = 0;
#if ZELTRA_AVX2_FILES
    if (level_ >= TSimdLevel::slAvx2) {
      i = kernels::DecodeRgb24Avx2(bytes, codes.size(), codes.data());
    }
#endif
    if (level_ > TSimdLevel::slPlain) {
      i += DecodeRgb24Words(bytes + 3 * i, codes.size() - i, codes.data() + i);
    }
    for (; i < codes.size(); ++i) {
      const std::uint8_t* pixel = bytes + 3 * i;  // blue, green, red
      codes[i] = LitCode(pixel[2], pixel[1], pixel[0]);
    }
  }

  // 16- or 32-bit pixels under the masks: whole vectors first, then one by one.
  template <std::size_t kPixelBytes>
  void DecodeMasked(const std::uint8_t* bytes, std::span<std::uint8_t> codes) const {
    const TChannelMasks masks = layout_.masks;
    std::size_t i = 0;
#if ZELTRA_AVX2_FILES
    if (level_ >= TSimdLevel::slAvx2) {
      i = (kPixelBytes == 2 ? kernels::DecodeMasked16Avx2 : kernels::DecodeMasked32Avx2)(bytes, codes.size(), masks,
                                                                                         codes.data());
    }
#endif
#if ZELTRA_SSE2_FILES
    if (level_ >= TSimdLevel::slSse2) {
      i += (kPixelBytes == 2 ? kernels::DecodeMasked16Sse2 : kernels::DecodeMasked32Sse2)(
          bytes + kPixelBytes * i, codes.size() - i, masks, codes.data() + i);
    }
#endif
    for (; i < codes.size(); ++i) {
      const std::uint8_t* pixel = bytes + kPixelBytes * i;  // little-endian
      std::uint32_t value = 0;
      for (std::size_t b = 0; b < kPixelBytes; ++b) {
        value |= static_cast<std::uint32_t>(pixel[b]) << (8U * b);
      }
      codes[i] = masks.Code(value);
    }
  }

  const TPixelLayout& layout_;
  const TSimdLevel level_;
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
