// The pictures the benchmarks convert, and the storages they are measured in.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "testing/bmp_builder.h"

namespace zeltra::bench {

// A format under the name the benchmarks and bench/run.sh call it by.
using TFormat = test::TBmpVariant;

// Every pixel format the tool reads, each stored the way files of it usually are.
inline const std::array<TFormat, 10> kFormats{{
    {"32", {.storage = test::TStorage::bits32, .alpha = 0xFF}},
    {"24", {.storage = test::TStorage::bits24}},
    {"16", {.storage = test::TStorage::bits16}},
    {"16bf", {.storage = test::TStorage::bits16BitFields, .redMask = 0xF800, .greenMask = 0x07E0, .blueMask = 0x001F}},
    {"32bf",
     {.storage = test::TStorage::bits32BitFields,
      .headerSize = 124,
      .redMask = 0xFF0000,
      .greenMask = 0xFF00,
      .blueMask = 0xFF}},
    {"8", {.storage = test::TStorage::bits8}},
    {"4", {.storage = test::TStorage::bits4}},
    {"1", {.storage = test::TStorage::bits1}},
    {"rle8", {.storage = test::TStorage::rle8}},
    {"rle4", {.storage = test::TStorage::rle4}},
}};

// A picture with as many colours as the storage can hold (16, or 2 for 1 bit), which
// change from pixel to pixel: no run of equal pixels for a branch or a run-length code
// to take advantage of, the hardest case for every decoder.
test::TPicture BenchPicture(std::int32_t width, std::int32_t height, test::TStorage storage);

// The picture stored as a BMP file.
std::vector<std::uint8_t> BenchFile(std::int32_t width, std::int32_t height, const TFormat& format);

}  // namespace zeltra::bench
