#include "convert/bitmap.h"

namespace zeltra {

void TBitmap::LoadFromReader(TByteReader& reader) {
  TDecodedImage image = DecodeBmp(reader);
  planes_ = std::move(image.planes);
  pixelFormat_ = image.format;
  bitCount_ = image.bitCount;
  compression_ = image.compression;
}

}  // namespace zeltra
