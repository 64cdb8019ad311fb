// The PNG writer against the BMP writer fed by the same rows, and the choice between
// them by the file's name.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "convert/bmp_format.h"
#include "picture/png_writer.h"
#include "picture_readback.h"
#include "tool/picture_file.h"

namespace zeltra::test {
namespace {

// Every pixel's blue, green and red made of its place, so that a row or a channel out
// of place shows.
TBmpRowWriter Pattern(std::int32_t width) {
  return [width](std::int32_t y, TChunkWriter& out) {
    for (std::int32_t x = 0; x < width; ++x) {
      const auto seed = static_cast<std::uint32_t>(x) * 2654435761U ^ static_cast<std::uint32_t>(y) * 40503U;
      const std::uint8_t pixel[3] = {static_cast<std::uint8_t>(seed), static_cast<std::uint8_t>(seed >> 8U),
                                     static_cast<std::uint8_t>(seed >> 16U)};
      out.Append(pixel);
    }
  };
}

std::string Narrow(std::u16string_view text) { return Utf8Text(text); }

std::string Collected(const std::function<void(const TByteSink&)>& write) {
  std::string bytes;
  write([&bytes](std::span<const std::uint8_t> piece) { bytes.append(piece.begin(), piece.end()); });
  return bytes;
}

TEST(PngWriter, TheSamePixelsAsTheBmpOfTheSameRows) {
  struct TSize {
    std::int32_t width;
    std::int32_t height;
  };
  // One pixel; odd sizes; a row longer than the chunk writer holds at once.
  const TSize sizes[] = {{1, 1}, {3, 2}, {257, 9}, {100'000, 2}};
  for (const TSize size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    const TBmpRowWriter rows = Pattern(size.width);
    const std::string png = Collected([&](const TByteSink& sink) { WritePng24(size.width, size.height, sink, rows); });
    const std::string bmp = Collected([&](const TByteSink& sink) { WriteBmp24(size.width, size.height, sink, rows); });
    const TRgbRows fromPng = PngPixels(png);
    EXPECT_EQ(fromPng.width, static_cast<std::uint32_t>(size.width));
    EXPECT_EQ(fromPng.height, static_cast<std::uint32_t>(size.height));
    EXPECT_TRUE(fromPng == BmpPixels(bmp));
  }
}

TEST(PngWriter, TheSamePixelsGiveTheSameBytesAndNothingButThePixels) {
  const auto write = [](const TByteSink& sink) { WritePng24(300, 24, sink, Pattern(300)); };
  const std::string first = Collected(write);
  EXPECT_EQ(Collected(write), first);
  const std::vector<std::string> types = PngChunkTypes(first);
  ASSERT_GE(types.size(), 3U);
  EXPECT_EQ(types.front(), "IHDR");
  EXPECT_EQ(types.back(), "IEND");
  for (std::size_t i = 1; i + 1 < types.size(); ++i) {
    EXPECT_EQ(types[i], "IDAT");
  }
}

TEST(PngWriter, WhatTheSinkRaisesComesOut) {
  const TByteSink failing = [](std::span<const std::uint8_t> /*piece*/) { Raise(EWriteError()); };
  // Handed over once the library is done; and, for a file larger than the chunk
  // writer's buffer, while the library is writing, from inside its callback.
  EXPECT_THROW(WritePng24(64, 8, failing, Pattern(64)), EWriteError);
  EXPECT_THROW(WritePng24(400, 400, failing, Pattern(400)), EWriteError);
}

TEST(PictureFile, APngByItsNameInAnyCase) {
  for (const std::u16string_view name : {u"a.png", u"a.PNG", u"dir.bmp/a.Png", u".png"}) {
    EXPECT_TRUE(NamesPng(name)) << Narrow(name);
  }
  for (const std::u16string_view name : {u"a.bmp", u"png", u"a.png.bmp", u"a.pngx", u"a_png", u""}) {
    EXPECT_FALSE(NamesPng(name)) << Narrow(name);
  }
}

}  // namespace
}  // namespace zeltra::test
