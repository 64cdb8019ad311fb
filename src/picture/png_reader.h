// PNG through libspng: every colour type and bit depth, palette with tRNS, interlaced.
#pragma once

#include <cstdint>
#include <span>

#include "convert/byte_reader.h"
#include "convert/colour_decoder.h"

namespace zeltra {

// Whether the file starts with the PNG signature.
bool IsPng(std::span<const std::uint8_t> head);

// The picture to `sink` from the top down: 8-bit rows (Row) for a picture of at most 8
// bits a channel, 16-bit ones (Row16) for 16. Transparency (an alpha channel or tRNS)
// is kept; gAMA, cHRM, iCCP and sRGB are not applied: the levels are taken as sRGB.
// A picture that is not interlaced is streamed a row at a time; an interlaced one is
// held whole (its size checked first). Errors: EInvalidGraphic naming PNG.
void DecodePng(TByteReader& reader, TColourRowSink& sink);

}  // namespace zeltra
