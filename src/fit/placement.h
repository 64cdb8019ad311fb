// Where a picture goes in the target: a pure function of the two sizes and the mode.
#pragma once

#include <cstdint>

namespace zeltra {

enum TFitMode : std::uint8_t {
  fmContain,  // the whole picture, aspect kept, centred; the rest is background
  fmCover,    // the whole target, aspect kept, centred; the rest of the picture is cut off
  fmStretch,  // the whole picture onto the whole target
  fmNone,     // the picture as it is, centred, padded or cut off
};

// The picture scaled to width x height, its top-left corner at (x, y) of the target.
// It may reach past the target on any side (cover, none): only what lies inside is
// drawn. 64 bits, since a cover of a very thin picture is scaled far past 32 bits.
struct TPlacement {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;

  friend bool operator==(const TPlacement&, const TPlacement&) = default;
};

// The placement of a source of sourceWidth x sourceHeight in a target of
// targetWidth x targetHeight (all at least 1, or an empty source: nothing placed).
// - A scaled side is rounded to the nearest pixel, halves up, and is at least 1.
// - Centring: of an odd margin, and of an odd number of pixels cut off, the extra
//   pixel is on the right or at the bottom; x = (targetWidth - width) / 2 rounded
//   towards zero.
// - A source of the target's size is placed at (0, 0) in its own size by every mode.
TPlacement PlacePicture(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t targetWidth,
                        std::int32_t targetHeight, TFitMode mode);

}  // namespace zeltra
