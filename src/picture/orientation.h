// A picture's EXIF orientation (the Orientation tag, 0x0112, of a JPEG's APP1 Exif
// segment) and what it does to the stored picture, as the pure functions the JPEG
// reader and its tests share.
#pragma once

#include <cstdint>
#include <span>

namespace zeltra {

// The eight orientations, by their EXIF values: how the stored picture is shown.
enum TOrientation : std::uint8_t {
  orNormal = 1,
  orMirrored = 2,     // left and right swapped
  orTurned180 = 3,    //
  orFlipped = 4,      // top and bottom swapped
  orTransposed = 5,   // swapped across the diagonal from the top left
  orTurnedRight = 6,  // turned a quarter clockwise
  orTransverse = 7,   // swapped across the diagonal from the top right
  orTurnedLeft = 8,   // turned a quarter anticlockwise
};

// The orientation an APP1 segment's data (after its length) states: orNormal for a
// segment that is not Exif, has no orientation, is cut or states a value outside 1-8,
// as viewers take it.
TOrientation ExifOrientation(std::span<const std::uint8_t> app1);

// Whether the orientation swaps the picture's width and height (5-8).
[[nodiscard]] constexpr bool Turns(TOrientation orientation) { return orientation >= orTransposed; }

// Where the shown pixel (x, y) lies in the stored picture of width x height.
struct TStoredPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
};
[[nodiscard]] TStoredPoint StoredPoint(TOrientation orientation, std::int64_t x, std::int64_t y, std::int64_t width,
                                       std::int64_t height);

// The denominator of libjpeg's scale (1, 2, 4 or 8) at which a stored picture of
// width x height is decoded: the largest whose reduced size (rounded up, as libjpeg
// does) is still at least twice `shownWidth` x `shownHeight`, the size it takes on the
// sign, in both directions (libvips's shrink-on-load); 1 where none is.
[[nodiscard]] std::int32_t JpegScaleDenominator(std::int64_t width, std::int64_t height, std::int64_t shownWidth,
                                                std::int64_t shownHeight);

}  // namespace zeltra
