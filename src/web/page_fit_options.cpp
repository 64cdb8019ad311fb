/*
 * Checks the width, height, mode and background the page's script passes and turns them into the
 * fitting options, throwing on any value the fit panel could not have offered.
 */
#include "web/page_fit_options.h"

#include "base/errors.h"

namespace zeltra::page {

TFitOptions FitOptions(std::int32_t width, std::int32_t height, std::int32_t mode, double background) {
  // The background test is negated so that NaN, for which both comparisons are false, is refused
  // too; heights must be whole multiples of kFitHeightStep.
  if (width < 1 || width > kFitMaxSide || height < kFitHeightStep || height > kFitMaxSide ||
      height % kFitHeightStep != 0 || mode < 0 || mode >= static_cast<std::int32_t>(kFitModeNames.size()) ||
      !(background >= 0 && background <= 0xFFFFFF)) {
    throw Exception(u"no such fit");
  }
  TFitOptions options;
  options.width = width;
  options.height = height;
  options.mode = static_cast<TFitMode>(mode);
  options.background = static_cast<std::uint32_t>(background);
  return options;
}

}  // namespace zeltra::page
