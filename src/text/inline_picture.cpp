/*
 * Turns a decoded colour picture into the sign's dots, a byte a dot: the decoder calls Begin with
 * the size, then Row with rows, and Take hands the dots over. PictureDotsUsed totals what earlier
 * pictures hold, giving the next sink its dotsLeft.
 */
#include "text/inline_picture.h"

#include <cstddef>
#include <utility>

#include "base/assert.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "kernels/kernels.h"

namespace zeltra::text {

// The lit code's bits are the sign colour's: red in bit 0, green in bit 1, blue in bit 2.
static_assert(kLitRed == scRed && kLitGreen == scGreen && kLitBlue == scBlue);

void TPictureDotsSink::Begin(const TColourImageInfo& info) {
  ZELTRA_ASSERT(info.width >= 0 && info.height >= 0);
  // Widened before multiplying, so two large int32 sides cannot overflow.
  const std::int64_t dots = std::int64_t{info.width} * info.height;
  if (dots > dotsLeft_) {
    Raise(ETextError(FillTemplate(messages::kTextPicturesTooLargeTemplate, {DecimalText(kMaxMessagePictureDots)})));
  }
  dots_.width = info.width;
  dots_.height = info.height;
  // Every dot starts clear, so a row never delivered stays clear.
  dots_.dots.assign(static_cast<std::size_t>(dots), kClearDot);
}

void TPictureDotsSink::Row(std::int32_t y, std::span<const std::uint8_t> rgba) {
  const auto width = static_cast<std::size_t>(dots_.width);
  ZELTRA_ASSERT(y >= 0 && y < dots_.height && rgba.size() == width * kRgbaBytes);
  std::uint8_t* row = dots_.dots.data() + static_cast<std::size_t>(y) * width;
  for (std::size_t x = 0; x < width; ++x) {
    const std::uint8_t* pixel = rgba.data() + x * kRgbaBytes;
    // Alpha 127 gives a clear dot; alpha 128 lights the dot from its red, green and blue.
    row[x] = pixel[3] < kClearBelowAlpha ? kClearDot : LitCode(pixel[0], pixel[1], pixel[2]);
  }
}

std::int64_t PictureDotsUsed(const TMarkedText& text) {
  std::int64_t used = 0;
  for (const TMessagePicture& picture : text.pictures) {
    // A picture not yet read has no dots and adds nothing.
    if (picture.dots) {
      used += static_cast<std::int64_t>(picture.dots->dots.size());
    }
  }
  return used;
}

}  // namespace zeltra::text
