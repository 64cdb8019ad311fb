#include "fit/fit.h"

#include <algorithm>
#include <cstdint>

#include "convert/bmp_format.h"
#include "convert/colour_decoder.h"
#include "picture/picture.h"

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

// Every picture the picture layer accepts (at most kMaxBmpBytes of 24-bit pixels) has
// fewer pixels than the resampler takes.
static_assert(kMaxBmpBytes / 3 < kMaxSourcePixels);

TRgbPicture ResamplePicture(TByteReader& reader, const TFitOptions& options, std::int32_t frame) {
  TResampler resampler(options.width, options.height, options.mode, options.background);
  TPictureRequest request;
  request.frame = frame;
  request.shownSize = [&options](TPictureSize size) {
    const TPlacement place = PlacePicture(size.width, size.height, options.width, options.height, options.mode);
    return TPictureSize{static_cast<std::int32_t>(std::min<std::int64_t>(place.width, INT32_MAX)),
                        static_cast<std::int32_t>(std::min<std::int64_t>(place.height, INT32_MAX))};
  };
  DecodePicture(reader, request, resampler);
  return resampler.Take();
}

TRgbPicture FitBmp(TByteReader& reader, const TFitOptions& options) {
  return ApplyColours(ResampleBmp(reader, options), options.colours, options.threshold);
}

TRgbPicture FitPicture(TByteReader& reader, const TFitOptions& options, std::int32_t frame) {
  return ApplyColours(ResamplePicture(reader, options, frame), options.colours, options.threshold);
}

}  // namespace zeltra
