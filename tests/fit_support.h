// Helpers of the fitting tests: the colour path's rows collected into one picture, and
// pictures handed to the fitting as BMP files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "convert/colour_decoder.h"
#include "fit/fit.h"
#include "testing/bmp_builder.h"

namespace zeltra::test {

// The whole picture the colour path delivered.
struct TCollectedColours {
  TColourImageInfo info;
  std::vector<std::uint8_t> rgba;
  std::vector<bool> seen;
  bool began = false;

  // True only after Begin and once every row has been flagged; a Begin for zero rows counts as
  // complete, since all_of over no flags is true.
  [[nodiscard]] bool Complete() const {
    return began && std::all_of(seen.begin(), seen.end(), [](bool rowSeen) { return rowSeen; });
  }
  [[nodiscard]] const TColourImageInfo& Info() const { return info; }
  // Pixels are laid out row after row, so in a picture 10 wide, pixel (3, 2) starts (2 × 10 + 3) ×
  // kRgbaBytes = 23 × kRgbaBytes bytes in.
  [[nodiscard]] std::size_t Offset(std::int32_t x, std::int32_t y) const {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(info.width) + static_cast<std::size_t>(x)) *
           kRgbaBytes;
  }
  [[nodiscard]] const std::uint8_t* At(std::int32_t x, std::int32_t y) const { return &rgba[Offset(x, y)]; }
};

// Collects the rows, each checked to come exactly once.
class TColourCollector final : public TColourRowSink {
 public:
  explicit TColourCollector(TCollectedColours& out) : out_(out) {}

  // Sizes the buffer and the row flags afresh, so a second Begin throws away every row collected
  // before it.
  void Begin(const TColourImageInfo& info) override {
    out_.info = info;
    out_.rgba.assign(static_cast<std::size_t>(info.width) * static_cast<std::size_t>(info.height) * kRgbaBytes, 0);
    out_.seen.assign(static_cast<std::size_t>(info.height), false);
    out_.began = true;
  }
  void Row(std::int32_t y, std::span<const std::uint8_t> rgba) override {
    // A failed ASSERT returns from Row at once, so a bad or repeated row is reported and never
    // copied.
    ASSERT_TRUE(out_.began);
    ASSERT_GE(y, 0);
    ASSERT_LT(y, out_.info.height);
    ASSERT_FALSE(out_.seen[static_cast<std::size_t>(y)]) << "row " << y << " twice";
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(out_.info.width) * kRgbaBytes);
    out_.seen[static_cast<std::size_t>(y)] = true;
    std::copy(rgba.begin(), rgba.end(), out_.rgba.begin() + static_cast<std::ptrdiff_t>(out_.Offset(0, y)));
  }

 private:
  TCollectedColours& out_;
};

// The collector writes into colours through a reference; call Complete on the result to learn
// whether every row arrived.
inline TCollectedColours DecodeColours(const std::vector<std::uint8_t>& file) {
  TMemorySource source(file);
  TByteReader reader(source);
  TCollectedColours colours;
  TColourCollector collector(colours);
  DecodeBmpColours(reader, collector);
  return colours;
}

// A test picture's colour 0x00BBGGRR as RGBA bytes, opaque.
inline std::vector<std::uint8_t> RgbaOf(const TPicture& picture) {
  std::vector<std::uint8_t> rgba;
  for (const std::uint32_t colour : picture.pixels) {
    // Red is the low byte of the colour, so the bytes come out red, green, blue, then alpha 255.
    rgba.insert(rgba.end(), {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8U),
                             static_cast<std::uint8_t>(colour >> 16U), 255});
  }
  return rgba;
}

// The source and reader live only for this call; only the fitted picture outlives it.
inline TRgbPicture ResampleFile(const std::vector<std::uint8_t>& file, const TFitOptions& options) {
  TMemorySource source(file);
  TByteReader reader(source);
  return ResampleBmp(reader, options);
}

inline TRgbPicture FitFile(const std::vector<std::uint8_t>& file, const TFitOptions& options) {
  TMemorySource source(file);
  TByteReader reader(source);
  return FitBmp(reader, options);
}

// The colour 0x00BBGGRR of a pixel of a fitted picture.
inline std::uint32_t ColourAt(const TRgbPicture& picture, std::int32_t x, std::int32_t y) {
  // Packs the first three bytes back into 0x00BBGGRR, matching RgbaOf's byte order without alpha.
  const std::uint8_t* p = picture.Pixel(x, y);
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8U) |
         (static_cast<std::uint32_t>(p[2]) << 16U);
}

}  // namespace zeltra::test
