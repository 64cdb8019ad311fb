// The colour path of the decoder: every BMP file the converter reads, delivered as
// full 8-bit colour, a row at a time, for pictures that are scaled and dithered
// rather than reduced to lit bits. The converter's own path (bmp_decoder.h) is not
// touched by it: both share the header stages and their checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "convert/byte_reader.h"
#include "convert/rgba_pixel.h"

namespace zeltra {

struct TColourImageInfo {
  std::int32_t width = 0;
  std::int32_t height = 0;
  // The rows arrive from the bottom up (the usual BMP order), else from the top down.
  bool bottomUp = false;
  // Some pixel may be less than opaque; without, every alpha byte is 255.
  bool hasAlpha = false;
  // The size of the picture the rows were decoded from where they are a reduction of it
  // (a JPEG decoded at 1/2, 1/4 or 1/8): the picture is placed as one of this size. Zero:
  // the rows are the picture at its own size.
  std::int32_t fullWidth = 0;
  std::int32_t fullHeight = 0;
};

// Where the rows go. Every row arrives exactly once, in the order the file stores them.
class TColourRowSink {
 public:
  TColourRowSink() = default;
  TColourRowSink(const TColourRowSink&) = delete;
  TColourRowSink& operator=(const TColourRowSink&) = delete;
  virtual ~TColourRowSink() = default;

  // Once, before any row. The empty file gives a picture of 0 x 0 and no rows.
  virtual void Begin(const TColourImageInfo& info) = 0;
  // Row y of the picture (0 is the top): width x kRgbaBytes bytes, valid during the call.
  virtual void Row(std::int32_t y, std::span<const std::uint8_t> rgba) = 0;
  // The same of 16-bit channels (0-65535, alpha 65535 opaque), width x kRgbaBytes values,
  // for a sink that keeps their precision; by default each is rounded to the nearest
  // 8-bit level (v x 255 / 65535) and handed to Row.
  virtual void Row16(std::int32_t y, std::span<const std::uint16_t> rgba);

 private:
  std::vector<std::uint8_t> rounded_;  // Row16's default: the row in 8 bits
};

// A 16-bit level rounded to the nearest 8-bit one.
[[nodiscard]] constexpr std::uint8_t Level8Of16(std::uint16_t level) {
  return static_cast<std::uint8_t>((std::uint32_t{level} * 255U + 32767U) / 65535U);
}

// Decodes a whole BMP file with the converter's checks and errors (EReadError,
// EInvalidGraphic) and its rules for data that end early or leave pixels out: those
// take colour-table entry 0, or black above 8 bits per pixel.
// - Channels narrower or wider than 8 bits are scaled to 0-255 with rounding, except
//   that a channel that is not zero in the file never becomes zero: the converter
//   lights it, and a threshold of 1 must light what the converter lights.
// - Alpha comes only from a 32-bit file with bit fields whose header (56 bytes or more)
//   has an alpha mask; every other pixel is opaque.
// Memory: one stored row and one colour row, whatever the height.
void DecodeBmpColours(TByteReader& reader, TColourRowSink& sink);

// An RGBA buffer in memory (straight alpha, rows from the top, as a browser decodes a
// picture) handed to a sink the same way.
void DeliverRgbaRows(std::span<const std::uint8_t> rgba, std::int32_t width, std::int32_t height, TColourRowSink& sink);

}  // namespace zeltra
