// Every picture the programs read: BMP with the converter's own reader, PNG, JPEG, GIF
// and WebP through the libraries made for them. One reader per kind, chosen by the
// file's first bytes, never by its name; each hands its pixels to a TColourRowSink a
// row at a time (convert/colour_decoder.h), as the BMP colour path does.
//
//   TResampler resampler(...);
//   DecodePicture(reader, TPictureRequest{.frame = 2}, resampler);
//
// A cut or malformed file raises an error naming its format and what is wrong; sizes
// are checked against the BMP input's limits before anything is allocated.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "convert/byte_reader.h"
#include "convert/colour_decoder.h"

namespace zeltra {

// In the order of the reader table (picture.cpp).
enum TPictureFormat : std::uint8_t {
  pfBmp,
  pfPng,
  pfJpeg,
  pfGif,
  pfWebp,
  pfUnknown,  // none of them: read as BMP, whose reader reports what it finds
};

// The most of a file's first bytes that choosing its reader looks at.
inline constexpr std::size_t kPictureSignatureBytes = TByteReader::kMaxPeek;

// The reader for a file whose first bytes (up to kPictureSignatureBytes) are `head`.
TPictureFormat PictureFormatOf(std::span<const std::uint8_t> head);

struct TPictureSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The last frame= asked for: more than any animation shown on a sign holds (at 100
// frames a second, close to three hours), and each frame before it is composed.
inline constexpr std::int32_t kMaxPictureFrame = 1000000;

struct TPictureRequest {
  // The frame of an animated GIF or WebP, from 1, as it is shown at that point; a
  // picture of one frame has only frame 1. Past the last: EParameterError naming the count.
  std::int32_t frame = 1;
  // The size a picture of the given size takes on the sign, for a reader that can
  // decode at a fraction of the size (JPEG); empty: always the full size.
  std::function<TPictureSize(TPictureSize)> shownSize;
};

// Decodes the whole picture into `sink`: Begin once, then every row once.
void DecodePicture(TByteReader& reader, const TPictureRequest& request, TColourRowSink& sink);

}  // namespace zeltra
