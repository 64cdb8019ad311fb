// The fitting of a picture of any kind, apart from fit.cpp so that a build that fits BMP
// files alone (the page's main modules) links none of the picture layer's readers.
#include "fit/fit.h"

#include <algorithm>
#include <cstdint>

#include "convert/bmp_format.h"

namespace zeltra {

// Every picture the picture layer accepts (at most kMaxBmpBytes of 24-bit pixels) has
// fewer pixels than the resampler takes.
static_assert(kMaxBmpBytes / 3 < kMaxSourcePixels);

TPictureRequest PictureRequestFor(const TFitOptions& options) {
  TPictureRequest request;
  request.frame = options.frame;
  // The options' fields by value: the request may outlive the options it was made from.
  request.shownSize = [width = options.width, height = options.height, mode = options.mode](TPictureSize size) {
    const TPlacement place = PlacePicture(size.width, size.height, width, height, mode);
    return TPictureSize{static_cast<std::int32_t>(std::min<std::int64_t>(place.width, INT32_MAX)),
                        static_cast<std::int32_t>(std::min<std::int64_t>(place.height, INT32_MAX))};
  };
  return request;
}

TRgbPicture ResamplePicture(TByteReader& reader, const TFitOptions& options) {
  TResampler resampler(options.width, options.height, options.mode, options.background);
  DecodePicture(reader, PictureRequestFor(options), resampler);
  return resampler.Take();
}

TRgbPicture FitPicture(TByteReader& reader, const TFitOptions& options) {
  return ApplyColours(ResamplePicture(reader, options), options.colours, options.threshold);
}

}  // namespace zeltra
