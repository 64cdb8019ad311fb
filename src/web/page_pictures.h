// The pictures the page's panels keep (page_preview.cpp, in every module of the page),
// and what the fit and text panels tell of their limits.
#pragma once

#include <emscripten/val.h>

#include <cstdint>
#include <optional>

#include "convert/bit_planes.h"

namespace zeltra::page {

// The pictures of the page: the one from the last BMP file, the one from the last
// display data file, the last fitted one and the text panel's last message. Each is kept until the next of its kind
// (one that is refused leaves none), so that a change of scale draws it again without
// reading the file again. The page names them Module.Slot.bitmap, .displayData, .fit
// and .text.
enum TSlot : std::int32_t { slBitmap = 0, slDisplayData = 1, slFit = 2, slText = 3 };

// The largest scale the page offers (the smallest is the library's): a choice of a
// dozen or so, at all of which the nominal 256 x 24 picture stays whole.
inline constexpr std::int32_t kPageMaxScale = 16;

// The picture kept in a slot; none before the first of its kind.
std::optional<TBitPlanes>& Picture(TSlot slot);

// The fit panel's sizes and choices, for PageLimits.
emscripten::val FitLimits();
// The text panel's, likewise.
emscripten::val TextLimits();

}  // namespace zeltra::page
