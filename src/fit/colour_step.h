// The colour step: the resampled picture reduced to what an LED can show, every
// channel off (0) or on (255). Kept apart from the resampling, so that a change of the
// threshold or of the method redoes only this step.
#pragma once

#include <cstdint>

#include "fit/resampler.h"

namespace zeltra {

enum TFitColours : std::uint8_t {
  fcThreshold,  // a channel is on when its level is at least the threshold
  fcDiffuse,    // Floyd-Steinberg error diffusion in linear light, serpentine rows
  fcOrdered,    // an 8 x 8 Bayer matrix in linear light
};

// Every channel on its own. threshold (1-255) is used by fcThreshold only; 0 counts as 1,
// which lights exactly the channels that are not zero, as the converter does.
// - fcDiffuse: a level is on when its linear value plus the error carried to it is at
//   least half of full; the error goes on 7/16 ahead, 3/16 below behind, 5/16 below
//   and the rest below ahead, in sixteenths of a linear step, and leaves at the edges.
// - fcOrdered: a flat linear level L lights round(64 L) (halves up) of the 64 dots of
//   every 8 x 8 block aligned to the top-left corner.
TRgbPicture ApplyColours(const TRgbPicture& picture, TFitColours colours, std::uint8_t threshold);

}  // namespace zeltra
