#include <gtest/gtest.h>

#include <cctype>

#include "bmp_builder.h"
#include "test_support.h"

namespace zeltra::test {
namespace {

struct TVariant {
  const char* name;
  TBmpOptions options;
};

// One picture of sixteen colours, in every variant that stores it without loss.
const TVariant kVariants[] = {
    {"24-bit", {.storage = TStorage::bits24}},
    {"24-bit top-down", {.storage = TStorage::bits24, .topDown = true}},
    {"32-bit", {.storage = TStorage::bits32}},
    {"32-bit, fourth byte 0xFF", {.storage = TStorage::bits32, .alpha = 0xFF}},
    {"4-bit", {.storage = TStorage::bits4}},
    {"8-bit", {.storage = TStorage::bits8}},
    {"8-bit top-down", {.storage = TStorage::bits8, .topDown = true}},
    {"8-bit core header", {.storage = TStorage::bits8, .headerSize = 12}},
    {"4-bit core header", {.storage = TStorage::bits4, .headerSize = 12}},
    {"24-bit core header", {.storage = TStorage::bits24, .headerSize = 12}},
    {"RLE8", {.storage = TStorage::rle8}},
    {"RLE4", {.storage = TStorage::rle4}},
    {"16-bit 5-5-5", {.storage = TStorage::bits16}},
    {"16-bit bit fields 5-6-5", {.storage = TStorage::bits16BitFields, .redMask = 0xF800, .greenMask = 0x07E0, .blueMask = 0x001F}},
    {"32-bit bit fields, 124-byte header",
     {.storage = TStorage::bits32BitFields, .headerSize = 124, .redMask = 0xFF0000, .greenMask = 0xFF00, .blueMask = 0xFF}},
    {"32-bit bit fields after a 40-byte header",
     {.storage = TStorage::bits32BitFields, .redMask = 0xFF000000, .greenMask = 0xFF0000, .blueMask = 0xFF00}},
    {"32-bit bit fields 10-10-10", {.storage = TStorage::bits32BitFields, .headerSize = 108, .redMask = 0x3FF00000, .greenMask = 0xFFC00, .blueMask = 0x3FF}},
    {"16-bit bit fields, 56-byte header", {.storage = TStorage::bits16BitFields, .headerSize = 56, .redMask = 0x7C00, .greenMask = 0x03E0, .blueMask = 0x001F}},
    {"32-bit bit fields, 52-byte header", {.storage = TStorage::bits32BitFields, .headerSize = 52, .redMask = 0xFF, .greenMask = 0xFF00, .blueMask = 0xFF0000}},
    {"8-bit, 64-byte header", {.storage = TStorage::bits8, .headerSize = 64}},
};

class VariantTest : public testing::TestWithParam<TVariant> {};

TEST_P(VariantTest, EveryVariantOfOnePictureGivesItsDisplayData) {
  for (const auto& [width, height] : {std::pair{37, 24}, std::pair{16, 21}, std::pair{5, 8}}) {
    const TPicture picture = SamplePicture(width, height);
    EXPECT_EQ(DisplayDataOf(EncodeBmp(picture, GetParam().options)), ExpectedDisplayData(picture))
        << GetParam().name << ", " << width << " x " << height;
  }
}

std::string VariantName(const testing::TestParamInfo<TVariant>& info) {
  std::string name;
  for (const char* c = info.param.name; *c != '\0'; ++c) {
    name += std::isalnum(static_cast<unsigned char>(*c)) != 0 ? *c : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Bitmap, VariantTest, testing::ValuesIn(kVariants), VariantName);

}  // namespace
}  // namespace zeltra::test
