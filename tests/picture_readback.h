// The programs' pictures read back for comparison, as RGB rows from the top: a PNG
// through libspng's decoder, a 24-bit BMP of the kind the programs write by its fields.
#pragma once

#include <gtest/gtest.h>
#include <spng.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zeltra::test {

struct TRgbRows {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgb;
  bool operator==(const TRgbRows&) const = default;
};

// The pixels of a PNG file, which must be 8-bit RGB and not interlaced (a test failure
// where not); empty where libspng refuses it.
inline TRgbRows PngPixels(const std::string& file) {
  const std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> context(spng_ctx_new(0), spng_ctx_free);
  TRgbRows rows;
  spng_ihdr header{};
  if (spng_set_png_buffer(context.get(), file.data(), file.size()) != 0 || spng_get_ihdr(context.get(), &header) != 0) {
    ADD_FAILURE() << "not a PNG file";
    return rows;
  }
  EXPECT_EQ(header.bit_depth, 8);
  EXPECT_EQ(header.color_type, SPNG_COLOR_TYPE_TRUECOLOR);
  EXPECT_EQ(header.interlace_method, SPNG_INTERLACE_NONE);
  std::size_t bytes = 0;
  if (spng_decoded_image_size(context.get(), SPNG_FMT_RGB8, &bytes) != 0) {
    ADD_FAILURE() << "no size";
    return rows;
  }
  std::vector<std::uint8_t> rgb(bytes);
  const int result = spng_decode_image(context.get(), rgb.data(), rgb.size(), SPNG_FMT_RGB8, 0);
  if (result != 0) {
    ADD_FAILURE() << spng_strerror(result);
    return rows;
  }
  rows.width = header.width;
  rows.height = header.height;
  rows.rgb = std::move(rgb);
  return rows;
}

// The pixels of a 24-bit BMP file with a 40-byte header, rows bottom-up and padded.
inline TRgbRows BmpPixels(const std::string& file) {
  const auto field = [&file](std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(file.at(offset + i))) << (8U * i);
    }
    return value;
  };
  TRgbRows rows{.width = field(18), .height = field(22), .rgb = {}};
  const std::size_t stride = (rows.width * 3 + 3) / 4 * 4;
  const std::size_t start = field(10);
  for (std::size_t y = 0; y < rows.height; ++y) {
    const std::size_t row = start + (rows.height - 1 - y) * stride;
    for (std::size_t x = 0; x < rows.width; ++x) {
      for (const std::size_t channel : {2U, 1U, 0U}) {
        rows.rgb.push_back(static_cast<std::uint8_t>(file.at(row + x * 3 + channel)));
      }
    }
  }
  return rows;
}

// The types of a PNG file's chunks, in order.
inline std::vector<std::string> PngChunkTypes(const std::string& file) {
  std::vector<std::string> types;
  constexpr std::size_t kSignature = 8;
  constexpr std::size_t kFraming = 12;  // length, type, CRC
  for (std::size_t at = kSignature; at + kFraming <= file.size();) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      length = length << 8U | static_cast<std::uint8_t>(file[at + i]);
    }
    types.push_back(file.substr(at + 4, 4));
    at += kFraming + length;
  }
  return types;
}

}  // namespace zeltra::test
