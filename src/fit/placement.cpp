#include "fit/placement.h"

#include <algorithm>

namespace zeltra {

namespace {
// round(a / b), halves up. Both below 2^62, so 2a + b stays in 64 bits.
std::uint64_t RoundedQuotient(std::uint64_t a, std::uint64_t b) { return (2 * a + b) / (2 * b); }

// The side that follows from scaling `side` by target / source (aspect kept).
std::int64_t ScaledSide(std::int32_t side, std::int32_t target, std::int32_t source) {
  const std::uint64_t scaled = RoundedQuotient(static_cast<std::uint64_t>(side) * static_cast<std::uint64_t>(target),
                                               static_cast<std::uint64_t>(source));
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(scaled));
}
}  // namespace

TPlacement PlacePicture(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t targetWidth,
                        std::int32_t targetHeight, TFitMode mode) {
  if (sourceWidth <= 0 || sourceHeight <= 0) {
    return {};
  }
  std::int64_t width = sourceWidth;
  std::int64_t height = sourceHeight;
  // Whether the target is wider, for its height, than the source.
  const bool targetWider =
      static_cast<std::int64_t>(targetWidth) * sourceHeight > static_cast<std::int64_t>(targetHeight) * sourceWidth;
  switch (mode) {
    case fmContain:
    case fmCover:
      // Contain fits the side that is tighter, cover the one that is looser; a source
      // of the target's aspect fits both exactly.
      if (targetWider == (mode == fmContain)) {
        height = targetHeight;
        width = ScaledSide(sourceWidth, targetHeight, sourceHeight);
      } else {
        width = targetWidth;
        height = ScaledSide(sourceHeight, targetWidth, sourceWidth);
      }
      if (mode == fmContain) {
        width = std::min<std::int64_t>(width, targetWidth);
        height = std::min<std::int64_t>(height, targetHeight);
      } else {
        width = std::max<std::int64_t>(width, targetWidth);
        height = std::max<std::int64_t>(height, targetHeight);
      }
      break;
    case fmStretch:
      width = targetWidth;
      height = targetHeight;
      break;
    case fmNone:
      break;
  }
  return {(targetWidth - width) / 2, (targetHeight - height) / 2, width, height};
}

}  // namespace zeltra
