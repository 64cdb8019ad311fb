#include "convert/bitmap.h"

#include "platform/platform.h"

namespace zeltra {

void TBitmap::LoadFromFile(const std::u16string& fileName) {
  platform::TInputFile file(fileName);
  TByteReader reader(file);
  LoadFromReader(reader);
}

void TBitmap::LoadFromReader(TByteReader& reader) {
  TDecodedImage image = DecodeBmp(reader);
  planes_ = std::move(image.planes);
  pixelFormat_ = image.format;
}

}  // namespace zeltra
