// Fitting a picture to the sign: any BMP file the converter reads, a PNG or a JPEG (any
// picture the picture layer reads), or an RGBA picture from memory, scaled into a target of a given size and reduced to
// the channels an LED shows, every one 0 or 255.
//
//   TFitOptions options;                        // 256 x 24, contain, threshold 128
//   if (!FitPictureFits(options.width, options.height)) { /* EParameterError */ }
//   TRgbPicture levels = ResampleBmp(reader, options);     // the picture, in levels
//   TRgbPicture shown = ApplyColours(levels, options.colours, options.threshold);
//   WriteFitBmp(shown, sink);                   // or FitBmp(reader, options) at once
//
// The same input and options give the same bytes on every build: integers only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/chunk_writer.h"
#include "convert/bit_planes.h"
#include "convert/byte_reader.h"
#include "fit/colour_step.h"
#include "fit/fit_bmp.h"
#include "fit/placement.h"
#include "fit/resampler.h"
#include "picture/picture.h"

namespace zeltra {

// The modes' and colour steps' names, in the order of TFitMode and TFitColours: what the
// program's parameters and the page call them.
inline constexpr std::array<std::u16string_view, 4> kFitModeNames{u"contain", u"cover", u"stretch", u"none"};
static_assert(fmContain == 0 && fmCover == 1 && fmStretch == 2 && fmNone == 3);
inline constexpr std::array<std::u16string_view, 3> kFitColoursNames{u"threshold", u"diffuse", u"ordered"};
static_assert(fcThreshold == 0 && fcDiffuse == 1 && fcOrdered == 2);

// The threshold's range: level 0 is never lit, and 255 lights full channels only.
inline constexpr std::int32_t kMinThreshold = 1;
inline constexpr std::int32_t kMaxThreshold = 255;
// The sign shows whole groups of eight rows: a target's height is a multiple of this.
inline constexpr std::int32_t kFitHeightStep = TBitPlanes::kRowsPerGroup;

struct TFitOptions {
  std::int32_t width = 256;
  std::int32_t height = 24;
  TFitMode mode = fmContain;
  TFitColours colours = fcThreshold;
  std::uint8_t threshold = 128;         // 1-255, for fcThreshold
  std::uint32_t background = 0x000000;  // 0xRRGGBB, under transparent pixels and around the picture
  std::int32_t frame = 1;               // of an animated picture, from 1, as it is shown then
};

// The picture scaled into the target, before the colour step. A BMP file with the
// converter's checks and errors; the empty file gives the background alone.
TRgbPicture ResampleBmp(TByteReader& reader, const TFitOptions& options);
// The same from RGBA bytes (straight alpha, rows from the top), width x height x 4 of
// them; EInvalidGraphic when their count does not match.
TRgbPicture ResampleRgba(std::span<const std::uint8_t> rgba, std::int32_t width, std::int32_t height,
                         const TFitOptions& options);

// The same from a picture of any format the picture layer reads (picture/picture.h),
// options.frame of an animated one (from 1). A JPEG is decoded at the fraction of its size
// that the placement leaves room for (shrink-on-load).
TRgbPicture ResamplePicture(TByteReader& reader, const TFitOptions& options);
// What ResamplePicture asks the picture layer for: options.frame, and the size the
// placement gives a picture (for shrink-on-load). The page's picture module asks the same.
[[nodiscard]] TPictureRequest PictureRequestFor(const TFitOptions& options);

// Both steps at once: what the sign shows.
TRgbPicture FitBmp(TByteReader& reader, const TFitOptions& options);
TRgbPicture FitPicture(TByteReader& reader, const TFitOptions& options);

}  // namespace zeltra
