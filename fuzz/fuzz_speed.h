// What keeps the fuzzers quick.
//
// What one fuzz input may describe. Most inputs the fuzzer makes claim pictures of
// millions of pixels, and decoding those took the bitmap and fitting targets down to
// tens of inputs a second; the programs read such pictures, but the fuzzer learns
// little more from them than from a small one. The fuzzers (ZELTRA_FUZZ_PICTURE_CAP)
// refuse them themselves, as too large, before the code under test sees them; the
// replay drivers take every input, so that the large findings kept in fuzz/regress
// are still run through the code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "convert/bmp_format.h"

// A target's own checks tell the fuzzer nothing about the code under test, and tracing
// their comparisons for every byte or pixel took the targets half their time. Kept out
// of line, so that they are not traced where they would be inlined.
#if defined(__clang__)
#define ZELTRA_NOT_TRACED __attribute__((no_sanitize("coverage"), noinline))
#else
#define ZELTRA_NOT_TRACED
#endif

namespace zeltra::fuzz {

// 2^20 pixels: the largest take a fifth of a second under the sanitizers, and they are
// few enough among the inputs that the fuzzer still runs about a thousand a second.
inline constexpr std::uint64_t kMostFuzzedPixels = std::uint64_t{1} << 20U;

// Whether the headers of `bytes` describe more pixels than kMostFuzzedPixels: the
// width and height fields read where every DIB header has them, without a reader of
// its own (whose buffer would cost each input a large block). Anything too short to
// hold them is left to the code under test.
[[nodiscard]] inline bool DescribesTooManyPixels(std::span<const std::uint8_t> bytes) {
#if !defined(ZELTRA_FUZZ_PICTURE_CAP)
  static_cast<void>(bytes);
  return false;
#else
  const auto field = [bytes](std::size_t at, std::size_t size) -> std::uint64_t {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
      value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    }
    // A 32-bit field is signed (a negative height is a top-down picture).
    return size == 4 ? static_cast<std::uint64_t>(std::llabs(static_cast<std::int32_t>(value))) : value;
  };
  const std::size_t header = kFileHeaderSize;
  if (bytes.size() < header + kInfoHeightField + 4) {
    return false;
  }
  if (field(header + kHeaderSizeField, 4) == kCoreHeaderSize) {
    return field(header + kCoreWidthField, 2) * field(header + kCoreHeightField, 2) > kMostFuzzedPixels;
  }
  return field(header + kInfoWidthField, 4) * field(header + kInfoHeightField, 4) > kMostFuzzedPixels;
#endif
}

}  // namespace zeltra::fuzz
