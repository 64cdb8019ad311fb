#include "fit/linear_light.h"

#include <algorithm>
#include <cmath>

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

const std::array<std::uint16_t, 65536>& LinearOfLevel16Table() {
  static const std::array<std::uint16_t, 65536> table = [] {
    std::array<std::uint16_t, 65536> made{};
    for (std::size_t level = 0; level < made.size(); ++level) {
      const double encoded = static_cast<double>(level) / 65535.0;
      // The sRGB transfer function's decoding (IEC 61966-2-1).
      const double linear = encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
      made[level] = static_cast<std::uint16_t>(std::lround(linear * kLinearFull));
    }
    return made;
  }();
  return table;
}

std::uint16_t LinearOfLevel16(std::uint16_t level) { return LinearOfLevel16Table()[level]; }

std::uint8_t LevelOfLinear(std::uint32_t linear) {
  const auto* above = std::upper_bound(kLevelThresholds.begin(), kLevelThresholds.end(), linear);
  return static_cast<std::uint8_t>(above - kLevelThresholds.begin());
}

}  // namespace zeltra
