// The sign's picture as the display data's bit planes.
#pragma once

#include "convert/bitmap.h"
#include "text/layout.h"

namespace zeltra::text {

// The picture's bit planes, as the converter decodes the BMP written of it.
[[nodiscard]] TBitmap PictureBitmap(const TTextPicture& picture);

}  // namespace zeltra::text
