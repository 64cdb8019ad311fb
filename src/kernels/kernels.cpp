#include "kernels/kernels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "base/assert.h"
#include "kernels/vector_kernels.h"

namespace zeltra {

namespace kernels {
namespace {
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
}  // namespace

// 24-bit pixels eight at a time from three 64-bit words: whether each of their 24 bytes
// is zero, one bit per byte, then the codes of four pixels at a time from their 12 bits.
std::size_t DecodeRgb24Words(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> codes) {
  if constexpr (std::endian::native != std::endian::little) {
    return 0;
  }
  const std::size_t count = codes.size();
  ZELTRA_ASSERT(bytes.size() / 3 >= count);
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::array<std::uint64_t, 3> words{};
    std::memcpy(words.data(), bytes.data() + 3 * i, sizeof words);
    const auto lit = static_cast<std::size_t>(NonZeroBytes(words[0]) | (NonZeroBytes(words[1]) << 8U) |
                                              (NonZeroBytes(words[2]) << 16U));
    std::memcpy(codes.data() + i, kRgb24Codes[lit & 0xFFFU].data(), 4);
    std::memcpy(codes.data() + i + 4, kRgb24Codes[lit >> 12U].data(), 4);
  }
  return i;
}
}  // namespace kernels

namespace {
using namespace kernels;

constexpr std::size_t kLevels = 3;

// Every level's kernels, each level with those of the level below where it has none of
// its own. Which files this build has decides what can be named here, and only here:
// ZELTRA_SSE2_FILES and ZELTRA_AVX2_FILES.
constexpr std::array<TKernels, kLevels> kTables = [] {
  std::array<TKernels, kLevels> tables{};
  TKernels k;  // the plain level: no vector kernels
  tables[static_cast<std::size_t>(TSimdLevel::slPlain)] = k;
#if ZELTRA_SSE2_FILES
  k.level = TSimdLevel::slSse2;
  k.decodeMasked32 = DecodeMasked32Sse2;
  k.decodeMasked16 = DecodeMasked16Sse2;
  k.decodeRgb24 = DecodeRgb24Words;
  k.setTileGroup = SetTileGroupSse2;
  k.checkLine = CheckLineSse2;
  k.storeBlock = StoreBlockSse2;
#if defined(__wasm__)
  k.bgrToRgba = BgrToRgbaSimd128;
#endif
#endif
  tables[static_cast<std::size_t>(TSimdLevel::slSse2)] = k;
#if ZELTRA_AVX2_FILES
  k.level = TSimdLevel::slAvx2;
  k.decodeMasked32 = DecodeMasked32Avx2;
  k.decodeMasked16 = DecodeMasked16Avx2;
  k.decodeIndexed8 = DecodeIndexed8Avx2;
  k.decodeIndexed4 = DecodeIndexed4Avx2;
  k.decodeRgb24 = DecodeRgb24Avx2;
  k.paintTile = PaintTileAvx2;
  k.setTileGroup = SetTileGroupAvx2;
  k.checkLine = CheckLineAvx2;
  // A block is 16 columns: the 128-bit storer serves the wider level too.
  k.renderPixelTile = RenderPixelTileAvx2;
#endif
  tables[static_cast<std::size_t>(TSimdLevel::slAvx2)] = k;
  return tables;
}();
}  // namespace

const TKernels& KernelsAt(TSimdLevel level) {
  // The processor's report, asked once; above it, the best it has.
  static const TSimdLevel best = BestSimdLevel();
  const auto index = static_cast<std::size_t>(std::min(level, best));
  ZELTRA_ASSERT(index < kLevels);
  return kTables[index];
}

const TKernels& Kernels() { return KernelsAt(ActiveSimdLevel()); }

}  // namespace zeltra
