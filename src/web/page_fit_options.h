// The fit panel's options as the page's modules take them: the main modules scale a BMP
// file, the picture module every other picture (page_picture.cpp).
#pragma once

#include <cstdint>

#include "fit/fit.h"

namespace zeltra::page {

// A side at most this long keeps the picture, its file and its text well inside the
// page's memory.
inline constexpr std::int32_t kFitMaxSide = 4096;
static_assert(kFitMaxSide % kFitHeightStep == 0);

// The options the page chose; a choice it could not have offered is a slip of the page.
TFitOptions FitOptions(std::int32_t width, std::int32_t height, std::int32_t mode, double background);

}  // namespace zeltra::page
