/*
 * Paints the text picture's rows of sign colours straight into bit planes, the result the
 * converter gives for the BMP written of the same picture, without writing or decoding that file.
 */
#include "text/picture_planes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "convert/bit_planes.h"
#include "convert/bmp_format.h"

namespace zeltra::text {

// A sign colour's bits are the planes' lit code.
TBitmap PictureBitmap(const TTextPicture& picture) {
  static_assert(scRed == kLitRed && scGreen == kLitGreen && scBlue == kLitBlue);
  TBitPlanes planes(picture.width, picture.height);
  const auto width = static_cast<std::size_t>(picture.width);
  // Stops at the first row the planes do not keep, so no later row is painted.
  for (std::int32_t y = 0; y < picture.height && planes.Keeps(y); ++y) {
    planes.Paint(y, 0, std::span<const std::uint8_t>(picture.dots).subspan(static_cast<std::size_t>(y) * width, width));
  }
  constexpr std::uint16_t kBitCount = 24;
  // Labelled 24 bits and biRgb, as the 24-bit BMP WritePictureBmp writes.
  return {std::move(planes), kBitCount, biRgb};
}

}  // namespace zeltra::text
