// The pictures that the tests of a message's pictures ({img=PATH}) put in it: small BMP
// files with an alpha channel, built in code.
#pragma once

#include <cstdint>
#include <vector>

#include "testing/bmp_builder.h"

namespace zeltra::test {

// A width x height 32-bit BMP with bit fields and an alpha mask (a 56-byte header), its
// pixels 0xAARRGGBB, rows from the top.
inline std::vector<std::uint8_t> RgbaBmp(std::int32_t width, std::int32_t height,
                                         const std::vector<std::uint32_t>& pixels) {
  const auto count = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height);
  constexpr std::uint32_t kHeader = 56;
  TBytes file;
  file.U8('B').U8('M').U32(14 + kHeader + 4 * count).U32(0).U32(14 + kHeader);
  file.U32(kHeader).U32(static_cast<std::uint32_t>(width)).U32(static_cast<std::uint32_t>(height));
  file.U16(1).U16(32).U32(3).U32(4 * count).U32(0).U32(0).U32(0).U32(0);
  file.U32(0x00FF0000).U32(0x0000FF00).U32(0x000000FF).U32(0xFF000000);
  for (std::int32_t y = height; y-- > 0;) {
    for (std::int32_t x = 0; x < width; ++x) {
      file.U32(pixels.at(static_cast<std::size_t>(y * width + x)));
    }
  }
  return file.Data();
}

// An opaque picture of one colour (0xRRGGBB).
inline std::vector<std::uint8_t> SolidBmp(std::int32_t width, std::int32_t height, std::uint32_t rgb) {
  return RgbaBmp(width, height,
                 std::vector<std::uint32_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                            0xFF000000U | rgb));
}

}  // namespace zeltra::test
