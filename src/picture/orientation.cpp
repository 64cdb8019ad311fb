/*
 * Finds the EXIF orientation in a JPEG's APP1 block, maps a shown pixel to where it is stored
 * under each orientation, and picks the fraction libjpeg decodes at. Any cut or malformed Exif
 * gives orNormal rather than an error. Each byte cursor throws TNoOrientation when it reads past
 * its data, and ExifOrientation catches it.
 */
#include "picture/orientation.h"

#include <array>

#include "base/byte_cursor.h"

namespace zeltra {

namespace {
constexpr std::array<std::uint8_t, 6> kExifHeader{'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
// Bytes of an IFD entry: tag, type, count, value or offset.
constexpr std::size_t kIfdEntryBytes = 12;

// A cut or malformed Exif block: no orientation.
struct TNoOrientation {};
}  // namespace

TOrientation ExifOrientation(std::span<const std::uint8_t> app1) {
  if (app1.size() < kExifHeader.size() || !std::equal(kExifHeader.begin(), kExifHeader.end(), app1.begin())) {
    return orNormal;
  }
  // The TIFF structure: offsets count from its first byte.
  const std::span<const std::uint8_t> tiff = app1.subspan(kExifHeader.size());
  try {
    // The cursor starts little-endian, and "MM" switches it and every later cursor to big-endian.
    TByteCursor cursor(tiff, boLsbFirst, [] { throw TNoOrientation{}; });
    const std::uint16_t order = cursor.U16();
    if (order == 0x4D4D) {  // "MM"
      cursor.SetOrder(boMsbFirst);
    } else if (order != 0x4949) {  // "II"
      return orNormal;
    }
    if (cursor.U16() != 42) {
      return orNormal;
    }
    const std::uint32_t ifd = cursor.U32();
    // The IFD may neither point back into the eight bytes already read nor lie past the block. An
    // offset equal to the size leaves an empty span, whose count read throws.
    if (ifd < cursor.Position() || ifd > tiff.size()) {
      return orNormal;
    }
    TByteCursor entries(tiff.subspan(ifd), cursor.Order(), [] { throw TNoOrientation{}; });
    const std::uint16_t count = entries.U16();
    // Only the first IFD is searched. A count that runs past the data makes Take throw.
    for (std::uint16_t i = 0; i < count; ++i) {
      TByteCursor entry(entries.Take(kIfdEntryBytes), cursor.Order(), [] { throw TNoOrientation{}; });
      const std::uint16_t tag = entry.U16();
      const std::uint16_t type = entry.U16();
      const std::uint32_t values = entry.U32();
      if (tag == kOrientationTag) {
        // A single SHORT lies in the first two bytes of the four-byte value field, in the file's
        // byte order. Any other type or count, or a value outside orNormal..orTurnedLeft, gives
        // orNormal.
        const std::uint16_t value = entry.U16();
        if (type != kShortType || values != 1 || value < orNormal || value > orTurnedLeft) {
          return orNormal;
        }
        return static_cast<TOrientation>(value);
      }
    }
  } catch (const TNoOrientation&) {
  }
  return orNormal;
}

// (x, y) is in the shown picture, while width and height are the stored picture's. For example,
// orTurnedRight with a stored picture 4 wide and 3 tall maps shown (0, 0) to stored (0, 2).
TStoredPoint StoredPoint(TOrientation orientation, std::int64_t x, std::int64_t y, std::int64_t width,
                         std::int64_t height) {
  switch (orientation) {
    case orMirrored:
      return {width - 1 - x, y};
    case orTurned180:
      return {width - 1 - x, height - 1 - y};
    case orFlipped:
      return {x, height - 1 - y};
    case orTransposed:
      return {y, x};
    case orTurnedRight:
      return {y, height - 1 - x};
    case orTransverse:
      return {width - 1 - y, height - 1 - x};
    case orTurnedLeft:
      return {width - 1 - y, x};
    case orNormal:
    default:
      return {x, y};
  }
}

std::int32_t JpegScaleDenominator(std::int64_t width, std::int64_t height, std::int64_t shownWidth,
                                  std::int64_t shownHeight) {
  // The coarsest fraction is tried first. The largest of 8, 4 and 2 whose rounded-up size is still
  // at least twice the shown size both ways wins, else 1. For example, 4000×3000 shown at 400×300
  // gives 500×375 at 8, too small for 800×600, and 1000×750 at 4, so the result is 4.
  for (const std::int32_t denominator : {8, 4, 2}) {
    const std::int64_t reducedWidth = (width + denominator - 1) / denominator;
    const std::int64_t reducedHeight = (height + denominator - 1) / denominator;
    if (reducedWidth >= 2 * shownWidth && reducedHeight >= 2 * shownHeight) {
      return denominator;
    }
  }
  return 1;
}

}  // namespace zeltra
