#include "convert/bitmap.h"

#include "convert/bmp_decoder.h"

namespace zeltra {

void TBitmap::LoadFromReader(TByteReader& reader) { *this = DecodeBmp(reader); }

}  // namespace zeltra
