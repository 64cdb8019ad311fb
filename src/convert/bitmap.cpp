/*
 * Decodes a BMP's header, reads its pixels into planes of that size, and only then replaces the
 * bitmap's contents.
 */
#include "convert/bitmap.h"

#include <optional>

#include "convert/bmp_decoder.h"

namespace zeltra {

void TBitmap::LoadFromReader(TByteReader& reader) {
  const std::optional<TBmpFound> found = DecodeBmp(reader);
  // An empty source resets the bitmap to empty.
  if (!found) {
    *this = {};
    return;
  }
  TBitPlanes planes(found->header.width, found->header.height);
  ReadBmpPixels(reader, *found, planes);
  *this = {std::move(planes), found->header.bitCount, found->header.compression};
}

}  // namespace zeltra
