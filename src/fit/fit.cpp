/*
 * Both resample functions build a TResampler for the target's size, mode and background, feed it
 * rows, decoded from a BMP file or given as RGBA bytes, and take the picture it has built; FitBmp
 * then applies the colour step.
 */
#include "fit/fit.h"

#include "convert/colour_decoder.h"

namespace zeltra {

TRgbPicture ResampleBmp(TByteReader& reader, const TFitOptions& options) {
  TResampler resampler(options.width, options.height, options.mode, options.background);
  DecodeBmpColours(reader, resampler);
  return resampler.Take();
}

TRgbPicture ResampleRgba(std::span<const std::uint8_t> rgba, std::int32_t width, std::int32_t height,
                         const TFitOptions& options) {
  TResampler resampler(options.width, options.height, options.mode, options.background);
  DeliverRgbaRows(rgba, width, height, resampler);
  return resampler.Take();
}

TRgbPicture FitBmp(TByteReader& reader, const TFitOptions& options) {
  return ApplyColours(ResampleBmp(reader, options), options.colours, options.threshold);
}

}  // namespace zeltra
