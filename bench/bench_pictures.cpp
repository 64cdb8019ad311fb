#include "bench_pictures.h"

namespace zeltra::bench {

test::TPicture BenchPicture(std::int32_t width, std::int32_t height, test::TStorage storage) {
  test::TPicture picture = test::SamplePicture(width, height);
  if (storage == test::TStorage::bits1) {
    // Two colours only, still changing from pixel to pixel in no simple pattern.
    for (std::uint32_t& pixel : picture.pixels) {
      pixel = (pixel & 0x010101U) != 0 ? test::kWhite : test::kRed;
    }
  }
  return picture;
}

std::vector<std::uint8_t> BenchFile(std::int32_t width, std::int32_t height, const TFormat& format) {
  return test::EncodeBmp(BenchPicture(width, height, format.options.storage), format.options);
}

}  // namespace zeltra::bench
