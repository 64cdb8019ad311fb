// The preview: the picture of what the sign shows, drawn from its bit planes a row at
// a time, so that memory does not grow with the picture or the scale.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "base/chunk_writer.h"
#include "convert/bit_planes.h"
#include "convert/bmp_format.h"

namespace zeltra {

enum TPreviewStyle : std::uint8_t {
  psLed,    // every pixel a round dot in a cell on a black board, as the sign looks
  psPixel,  // every pixel a square block in its colour: the picture the data came from
};

// The largest scale: a cell of 256 x 256 pixels is already larger than a screen shows
// whole, and the bound keeps every size below in 64-bit arithmetic.
inline constexpr std::int32_t kMaxScale = 256;
// The smallest cell that still has a dot and a gap around it.
inline constexpr std::int32_t kMinLedScale = 3;
inline constexpr std::int32_t kMinPixelScale = 1;
inline constexpr std::int32_t kDefaultLedScale = 8;
inline constexpr std::int32_t kDefaultPixelScale = 1;

struct TPreviewOptions {
  TPreviewStyle style = psLed;
  std::int32_t scale = kDefaultLedScale;
};

// The smallest scale a style allows.
std::int32_t MinScale(TPreviewStyle style);

// The level of all three channels of an unlit dot: dim, so that the grid reads as a sign.
inline constexpr std::uint8_t kUnlitGrey = 0x40;

class TPreview {
 public:
  // The scale in range for the style (MinScale to kMaxScale). Raises EParameterError
  // when the picture's BMP file would exceed kMaxBmpBytes.
  TPreview(TBitPlanes planes, TPreviewOptions options);

  // Only rows in complete groups of eight: those are what the sign shows.
  [[nodiscard]] std::int32_t Width() const { return width_; }
  [[nodiscard]] std::int32_t Height() const { return height_; }

  // Row y of the picture (0 is the top), as blue, green and red bytes, 3 x Width() in
  // all, added to `out`.
  void RenderRow(std::int32_t y, TChunkWriter& out) const;
  // The same, handed to `sink` in pieces.
  void RenderRow(std::int32_t y, const TByteSink& sink) const;

 private:
  TBitPlanes planes_;
  TPreviewOptions options_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  // For every row of a cell, the stretch of it that the dot covers: [first, last).
  std::vector<std::pair<std::int32_t, std::int32_t>> dot_;
  // The pixel picture's kernel for whole tiles, of the level when the preview was made.
  decltype(TKernels::renderPixelTile) renderPixelTile_ = nullptr;
};

// The preview as a 24-bit BMP file with a 40-byte header, rows bottom-up, handed to
// `sink` in pieces; `buffers` as for TChunkWriter.
void WriteBmp(const TPreview& preview, const TByteSink& sink, TChunkBuffers buffers = {});

}  // namespace zeltra
