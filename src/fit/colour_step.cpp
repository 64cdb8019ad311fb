/*
 * Reduces every channel of a resampled picture to off (0) or on (255), each channel on its own, by
 * the method ApplyColours picks: a plain threshold on the stored level, an 8 x 8 ordered dither,
 * or serpentine error diffusion. The last two compare linear-light values from kLinearOfLevel
 * against kLinearFull rather than raw levels. Each method fills an output picture that
 * ApplyColours allocates at the input's size.
 */
#include "fit/colour_step.h"

#include <array>

#include "fit/linear_light.h"

namespace zeltra {

namespace {
constexpr std::uint8_t kOn = 255;

// Rank of each dot of an 8 x 8 block: 0 lights first, 63 last.
constexpr std::array<std::array<std::uint8_t, 8>, 8> kBayer{{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

std::uint8_t OnOff(bool on) { return on ? kOn : 0; }

void Threshold(const TRgbPicture& picture, std::uint8_t threshold, TRgbPicture& out) {
  // A threshold of 0 is raised to 1, so level 0 never lights and any level from 1 up does.
  const std::uint8_t least = threshold == 0 ? 1 : threshold;
  for (std::size_t i = 0; i < picture.rgb.size(); ++i) {
    out.rgb[i] = OnOff(picture.rgb[i] >= least);
  }
}

void Ordered(const TRgbPicture& picture, TRgbPicture& out) {
  for (std::int32_t y = 0; y < picture.height; ++y) {
    for (std::int32_t x = 0; x < picture.width; ++x) {
      // On when 64 L >= rank + 1/2, with L = linear / kLinearFull: exact in integers.
      const std::uint32_t rank = kBayer[static_cast<std::size_t>(y % 8)][static_cast<std::size_t>(x % 8)];
      const std::size_t i =
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(x)) *
          kChannels;
      for (std::size_t c = 0; c < kChannels; ++c) {
        // The rule 64 L >= rank + 1/2, multiplied by 2 kLinearFull, keeps integers only; a full
        // channel gives 128 kLinearFull, which passes even rank 63 (127 kLinearFull), so all 64
        // dots light.
        out.rgb[i + c] = OnOff(128 * std::uint32_t{kLinearOfLevel[picture.rgb[i + c]]} >= (2 * rank + 1) * kLinearFull);
      }
    }
  }
}

void Diffuse(const TRgbPicture& picture, TRgbPicture& out) {
  // Errors carried to this row and the next, in sixteenths of a linear step, with a
  // pixel of room on both sides for what leaves at the edges.
  constexpr std::int32_t kFull16 = 16 * static_cast<std::int32_t>(kLinearFull);
  const auto width = static_cast<std::size_t>(picture.width);
  // Pixel x sits at index x + 1, so indices 0 and width + 1 catch the error that leaves past
  // either edge and is never read back.
  std::vector<std::int32_t> current((width + 2) * kChannels);
  std::vector<std::int32_t> next((width + 2) * kChannels);
  for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y) {
    // Even rows run left to right and odd rows right to left, so ahead and behind swap sides each
    // row.
    const bool leftToRight = y % 2 == 0;
    for (std::size_t step = 0; step < width; ++step) {
      const std::size_t x = leftToRight ? step : width - 1 - step;
      const std::size_t ahead = leftToRight ? x + 2 : x;  // in the error rows, x + 1 is pixel x
      const std::size_t behind = leftToRight ? x : x + 2;
      const std::size_t i = (y * width + x) * kChannels;
      for (std::size_t c = 0; c < kChannels; ++c) {
        const std::int32_t value =
            16 * std::int32_t{kLinearOfLevel[picture.rgb[i + c]]} + current[(x + 1) * kChannels + c];
        // Comparing twice the value with full avoids halving kFull16.
        const bool on = 2 * value >= kFull16;
        out.rgb[i + c] = OnOff(on);
        const std::int32_t error = value - (on ? kFull16 : 0);
        const std::int32_t toAhead = error * 7 / 16;
        const std::int32_t toBehindBelow = error * 3 / 16;
        const std::int32_t toBelow = error * 5 / 16;
        current[ahead * kChannels + c] += toAhead;
        next[behind * kChannels + c] += toBehindBelow;
        next[(x + 1) * kChannels + c] += toBelow;
        // The fourth share is the remainder, so truncated division loses nothing: an error of 17
        // splits into 7, 3, 5 and 2.
        next[ahead * kChannels + c] += error - toAhead - toBehindBelow - toBelow;
      }
    }
    current.swap(next);
    // The swapped-in buffer still holds the finished row's carries and must be zeroed before it
    // collects the next row's.
    std::fill(next.begin(), next.end(), 0);
  }
}
}  // namespace

TRgbPicture ApplyColours(const TRgbPicture& picture, TFitColours colours, std::uint8_t threshold) {
  TRgbPicture out{picture.width, picture.height, std::vector<std::uint8_t>(picture.rgb.size())};
  switch (colours) {
    case fcThreshold:
      Threshold(picture, threshold, out);
      break;
    case fcDiffuse:
      Diffuse(picture, out);
      break;
    case fcOrdered:
      Ordered(picture, out);
      break;
  }
  return out;
}

}  // namespace zeltra
