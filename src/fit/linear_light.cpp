#include "fit/linear_light.h"

#include <algorithm>

namespace zeltra {

namespace {
// Every level survives the way to linear light and back: a picture that is not
// resampled keeps its pixels.
constexpr bool LevelsComeBack() {
  for (std::size_t level = 0; level < kLinearOfLevel.size(); ++level) {
    const auto* above = std::upper_bound(kLevelThresholds.begin(), kLevelThresholds.end(), kLinearOfLevel[level]);
    if (static_cast<std::size_t>(above - kLevelThresholds.begin()) != level) {
      return false;
    }
  }
  return true;
}
static_assert(LevelsComeBack());
}  // namespace

std::uint8_t LevelOfLinear(std::uint32_t linear) {
  const auto* above = std::upper_bound(kLevelThresholds.begin(), kLevelThresholds.end(), linear);
  return static_cast<std::uint8_t>(above - kLevelThresholds.begin());
}

}  // namespace zeltra
