// The picture scaled into the target, streamed: source rows come in one at a time
// (convert/colour_decoder.h) and are summed into the target rows they cover, so that
// memory follows the target's size, not the source's.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "convert/bit_planes.h"
#include "convert/colour_decoder.h"
#include "fit/placement.h"

namespace zeltra {

// A picture of 8-bit sRGB levels: rows from the top, red, green, blue per pixel.
struct TRgbPicture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> rgb;

  [[nodiscard]] const std::uint8_t* Pixel(std::int32_t x, std::int32_t y) const {
    return rgb.data() +
           (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * kChannels;
  }
};

// The most source pixels a picture may have: a target pixel sums at most kLinearFull
// (2^16) per source pixel, and 2^16 x 2^32 leaves its 64-bit sum room. A BMP file the
// converter accepts has fewer (its 24-bit form fits in 2^31 bytes).
inline constexpr std::uint64_t kMaxSourcePixels = std::uint64_t{1} << 32U;

// The target side per axis: a shrinking axis averages the exact area each target pixel
// covers; an enlarging one repeats the nearest source pixel; a side of the same size
// takes every pixel as it is. Alpha is composited over the background in linear light
// before anything else; the averages are in linear light too, rounded back to sRGB.
// A picture decoded at a fraction of its size (TColourImageInfo::fullWidth) is placed as
// the whole one and its rows averaged over that place.
class TResampler final : public TColourRowSink {
 public:
  // background: 0xRRGGBB. The target is one that FitPictureFits allows (the caller
  // checks it where it reads the size). Raises EOutOfMemory when the target cannot be
  // held.
  TResampler(std::int32_t targetWidth, std::int32_t targetHeight, TFitMode mode, std::uint32_t background);
  ~TResampler() override;

  void Begin(const TColourImageInfo& info) override;
  void Row(std::int32_t y, std::span<const std::uint8_t> rgba) override;
  // 16-bit channels at their precision: each level to linear light exactly
  // (LinearOfLevel16), alpha composited over the background at 16 bits.
  void Row16(std::int32_t y, std::span<const std::uint16_t> rgba) override;

  // The target once every row has come in; pixels the picture does not cover are the
  // background. Takes the picture out of the resampler.
  TRgbPicture Take();

 private:
  class TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace zeltra
