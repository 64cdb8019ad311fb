// JPEG through libjpeg-turbo's libjpeg 6.2 interface: baseline and progressive, grey,
// YCbCr, RGB, CMYK and YCCK, the EXIF orientation applied.
#pragma once

#include <cstdint>
#include <span>

#include "convert/byte_reader.h"
#include "convert/colour_decoder.h"
#include "picture/picture.h"

namespace zeltra {

// Whether the file starts with a JPEG's SOI marker and another marker.
bool IsJpeg(std::span<const std::uint8_t> head);

// The picture to `sink` as it is shown (its EXIF orientation applied), decoded at the
// fraction JpegScaleDenominator chooses from request.shownSize (none without it), with
// TColourImageInfo::fullWidth and fullHeight then the picture's own size. What libjpeg
// only warns about (a cut or corrupt scan) is an error too: EInvalidGraphic naming JPEG.
// Memory: a few rows; a picture turned by its orientation (5-8) is held whole at the
// size it is decoded at, its size checked first.
void DecodeJpeg(TByteReader& reader, const TPictureRequest& request, TColourRowSink& sink);

}  // namespace zeltra
