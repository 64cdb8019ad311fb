/*
 * Turns one decode into a string that two vector levels can be compared by. It limits the level,
 * loads the bytes through a memory source and byte reader, and writes the planes' size, the bit
 * count, the compression and every tile's bytes. If an Exception is raised, the string is its
 * class and message instead.
 */
#include "testing/decode_outcome.h"

#include "base/errors.h"
#include "base/text.h"
#include "convert/bitmap.h"
#include "convert/byte_reader.h"

namespace zeltra::test {

std::string DecodeOutcome(std::span<const std::uint8_t> file, TSimdLevel level) {
  // The level in force is saved first and put back after either a result or a caught Exception.
  const TSimdLevel before = ActiveSimdLevel();
  LimitSimdLevel(level);
  std::string outcome;
  try {
    TMemorySource source(file);
    TByteReader reader(source);
    TBitmap bitmap;
    bitmap.LoadFromReader(reader);
    const TBitPlanes& planes = bitmap.Planes();
    outcome = std::to_string(planes.Width()) + "x" + std::to_string(planes.Height()) + " " +
              std::to_string(bitmap.BitCount()) + "/" + std::to_string(bitmap.Compression()) + ":";
    // With no row groups the tiles are skipped, so such a picture gives only the size and file
    // facts.
    for (std::int32_t t = 0; t < planes.TileCount() && planes.GroupCount() > 0; ++t) {
      const std::span<const std::uint8_t> tile = planes.Tile(t);
      outcome.append(tile.begin(), tile.end());
    }
  } catch (const Exception& error) {
    outcome = "raised " + Utf8Text(error.ClassName()) + ": " + Utf8Text(error.Message());
  }
  LimitSimdLevel(before);
  return outcome;
}

}  // namespace zeltra::test
