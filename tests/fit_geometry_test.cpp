// Where the picture goes in the target, for every mode; odd margins and odd crops put
// their extra pixel on the right and at the bottom.
#include <gtest/gtest.h>

#include "fit/placement.h"

namespace zeltra {
namespace {

struct TPlacementCase {
  const char* name;
  std::int32_t sourceWidth;
  std::int32_t sourceHeight;
  std::int32_t targetWidth;
  std::int32_t targetHeight;
  TFitMode mode;
  TPlacement expected;
};

const TPlacementCase kCases[] = {
    // Contain: the tighter side fills; margins of 99 (49 left, 50 right) and 1 (0 above, 1 below).
    {"contain, tall source", 10, 20, 111, 24, fmContain, {49, 0, 12, 24}},
    {"contain, wide source", 100, 9, 256, 24, fmContain, {0, 0, 256, 23}},
    {"contain, same aspect", 512, 48, 256, 24, fmContain, {0, 0, 256, 24}},
    {"contain, a line", 1, 1000, 256, 24, fmContain, {127, 0, 1, 24}},
    // Cover: the looser side fills; 11 columns cut, 5 on the left and 6 on the right, and
    // of 1 column cut, none on the left.
    {"cover, wide source", 100, 9, 256, 24, fmCover, {-5, 0, 267, 24}},
    {"cover, tall source", 10, 20, 111, 24, fmCover, {0, -99, 111, 222}},
    {"cover, odd crop", 31, 30, 30, 30, fmCover, {0, 0, 31, 30}},
    {"cover, a thin line", 1, 1000000, 256, 24, fmCover, {0, -127999988, 256, 256000000}},
    {"stretch", 10, 20, 111, 24, fmStretch, {0, 0, 111, 24}},
    // None: padded by 101 (50 left, 51 right), cut by 3 (1 above, 2 below).
    {"none, padded and cut", 10, 27, 111, 24, fmNone, {50, -1, 10, 27}},
    {"none, cut by 5", 261, 24, 256, 24, fmNone, {-2, 0, 261, 24}},
    {"contain, empty source", 0, 0, 256, 24, fmContain, {0, 0, 0, 0}},
};

class PlacementTest : public testing::TestWithParam<TPlacementCase> {};

TEST_P(PlacementTest, PutsThePictureWhereItsModeSays) {
  const TPlacementCase& c = GetParam();
  const TPlacement got = PlacePicture(c.sourceWidth, c.sourceHeight, c.targetWidth, c.targetHeight, c.mode);
  EXPECT_EQ(got, c.expected) << got.x << ", " << got.y << ", " << got.width << " x " << got.height;
}

std::string CaseName(const testing::TestParamInfo<TPlacementCase>& info) {
  std::string name;
  for (const char ch : std::string(info.param.name)) {
    name += std::isalnum(static_cast<unsigned char>(ch)) != 0 ? ch : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Fit, PlacementTest, testing::ValuesIn(kCases), CaseName);

TEST(Placement, ASourceOfTheTargetsSizeIsPlacedAsItIsByEveryMode) {
  for (const TFitMode mode : {fmContain, fmCover, fmStretch, fmNone}) {
    for (const auto& [width, height] : {std::pair{256, 24}, std::pair{1, 1}, std::pair{7, 3000}}) {
      EXPECT_EQ(PlacePicture(width, height, width, height, mode), (TPlacement{0, 0, width, height}));
    }
  }
}

}  // namespace
}  // namespace zeltra
