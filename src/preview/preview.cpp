#include "preview/preview.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "base/assert.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"

namespace zeltra {

namespace {
constexpr std::size_t kCodes = 8;  // every combination of lit channels

constexpr std::u16string_view kTooLargeTemplate = messages::kPictureTooLargeTemplate;

// The colour of a lit code at full brightness, blue first.
std::array<std::uint8_t, kChannels> LitColour(std::uint8_t code) {
  const auto level = [code](std::uint8_t channel) {
    return (code & channel) != 0 ? std::uint8_t{0xFF} : std::uint8_t{0};
  };
  return {level(kLitBlue), level(kLitGreen), level(kLitRed)};
}
}  // namespace

std::int32_t MinScale(TPreviewStyle style) { return style == psLed ? kMinLedScale : kMinPixelScale; }

TPreview::TPreview(TBitPlanes planes, TPreviewOptions options)
    : planes_(std::move(planes)), options_(options), renderPixelTile_(Kernels().renderPixelTile) {
  const std::int32_t scale = options.scale;
  // Checked where it is read: the preview program's parameter table, the page's choices.
  ZELTRA_ASSERT(scale >= MinScale(options.style) && scale <= kMaxScale);
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  const bool sizeOverflows =
      __builtin_mul_overflow(static_cast<std::uint64_t>(planes_.Width()), static_cast<std::uint64_t>(scale), &width) ||
      __builtin_mul_overflow(static_cast<std::uint64_t>(planes_.GroupCount()) * TBitPlanes::kRowsPerGroup,
                             static_cast<std::uint64_t>(scale), &height);
  if (sizeOverflows || Bmp24FileBytes(width, height) > kMaxBmpBytes) {
    Raise(EParameterError(
        FillTemplate(kTooLargeTemplate, {DecimalText(static_cast<std::int64_t>(width)),
                                         DecimalText(static_cast<std::int64_t>(height)), messages::kBmpFileLimit})));
  }
  width_ = static_cast<std::int32_t>(width);
  height_ = static_cast<std::int32_t>(height);

  // The dot: the pixels of a cell whose centres lie inside a circle centred in the
  // cell, at least one pixel (a quarter of the cell) short of its edges. In units of
  // half a pixel, so that the test is exact: (2x + 1 - N)^2 + (2y + 1 - N)^2 < D^2.
  const std::int32_t diameter = scale - std::max(1, scale / 4);
  for (std::int32_t y = 0; y < scale; ++y) {
    const std::int32_t dy = 2 * y + 1 - scale;
    std::int32_t first = 0;
    while (first < scale && (2 * first + 1 - scale) * (2 * first + 1 - scale) + dy * dy >= diameter * diameter) {
      ++first;
    }
    // The circle is symmetric: what it leaves on the left it leaves on the right.
    dot_.emplace_back(first, std::max(first, scale - first));
  }
}

namespace {
// The lit codes of `count` columns in one row: bit `shift` of their red, green and blue
// bytes. Eight at a time in a 64-bit word, each byte on its own: the shift moves bits
// across bytes, the mask takes them away again.
void TileCodes(const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue, unsigned shift,
               std::size_t count, std::uint8_t* codes) {
  constexpr std::uint64_t kLowBits = 0x0101010101010101U;
  static_assert(kLitRed == 1 && kLitGreen == 2 && kLitBlue == 4);
  std::size_t c = 0;
  for (; c + sizeof(std::uint64_t) <= count; c += sizeof(std::uint64_t)) {
    std::uint64_t r = 0;
    std::uint64_t g = 0;
    std::uint64_t b = 0;
    std::memcpy(&r, red + c, sizeof(r));
    std::memcpy(&g, green + c, sizeof(g));
    std::memcpy(&b, blue + c, sizeof(b));
    const std::uint64_t word =
        ((r >> shift) & kLowBits) | ((g >> shift) & kLowBits) << 1U | ((b >> shift) & kLowBits) << 2U;
    std::memcpy(codes + c, &word, sizeof(word));
  }
  for (; c < count; ++c) {
    codes[c] = static_cast<std::uint8_t>(((red[c] >> shift) & 1U) * kLitRed | ((green[c] >> shift) & 1U) * kLitGreen |
                                         ((blue[c] >> shift) & 1U) * kLitBlue);
  }
}

// Two neighbouring pixels of the pixel picture at scale 1, for the codes of both (the
// first in the low three bits): six bytes, stored as eight.
constexpr std::array<std::array<std::uint8_t, 8>, kCodes* kCodes> kPixelPairs = [] {
  std::array<std::array<std::uint8_t, 8>, kCodes * kCodes> pairs{};
  for (std::size_t both = 0; both < pairs.size(); ++both) {
    for (std::size_t half = 0; half < 2; ++half) {
      const auto code = static_cast<std::uint8_t>(both >> (3 * half) & 7U);
      const auto level = [code](std::uint8_t channel) {
        return (code & channel) != 0 ? std::uint8_t{0xFF} : std::uint8_t{0};
      };
      pairs[both][3 * half] = level(kLitBlue);
      pairs[both][3 * half + 1] = level(kLitGreen);
      pairs[both][3 * half + 2] = level(kLitRed);
    }
  }
  return pairs;
}();

// The pixel picture at scale 1, plainly: pixels two at a time from the table above, each
// pair stored as eight bytes that the next pair overwrites; `to` has room for two more.
void RenderPixels(const std::uint8_t* codes, std::size_t count, std::uint8_t* to) {
  std::size_t c = 0;
  for (; c + 2 <= count; c += 2, to += 2 * kChannels) {
    std::memcpy(to, kPixelPairs[codes[c] | static_cast<unsigned>(codes[c + 1]) << 3U].data(), 8);
  }
  if (c < count) {
    std::memcpy(to, kPixelPairs[codes[c]].data(), 8);
  }
}

// Copies `count` cells of `Bytes` bytes (a whole number of vectors, at least the cell),
// each cell's bytes following the last: what lies past a cell is overwritten by the next.
// Not inlined: GCC 12, seeing the whole row, stores these pieces with aligned vector
// stores to places that are not aligned.
template <std::size_t Bytes>
[[gnu::noinline]] void CopyCells(const std::uint8_t* codes, std::size_t count, const std::uint8_t* cells,
                                 std::size_t cellStride, std::size_t cellBytes, std::uint8_t* to) {
  for (std::size_t c = 0; c < count; ++c, to += cellBytes) {
    std::memcpy(to, cells + codes[c] * cellStride, Bytes);
  }
}
}  // namespace

void TPreview::RenderRow(std::int32_t y, TChunkWriter& out) const {
  const std::int32_t scale = options_.scale;
  const std::int32_t pictureY = y / scale;
  const auto cellBytes = static_cast<std::size_t>(scale) * kChannels;
  const auto shift = static_cast<unsigned>(7 - pictureY % TBitPlanes::kRowsPerGroup);
  const auto group = static_cast<std::size_t>(pictureY / TBitPlanes::kRowsPerGroup);
  const bool pixels = cellBytes == kChannels;

  // What one cell adds to this row, for every code: its colour across the whole cell,
  // or the board, the dot and the board again. Each cell is followed by room for the
  // whole vectors it is copied in.
  constexpr std::size_t kCellRoom = 32;
  const std::size_t cellStride = cellBytes + kCellRoom;
  std::array<std::uint8_t, kCodes*(static_cast<std::size_t>(kMaxScale) * kChannels + kCellRoom)> cells{};
  if (!pixels) {
    const auto [dotFirst, dotLast] = options_.style == psLed ? dot_[static_cast<std::size_t>(y % scale)]
                                                             : std::pair<std::int32_t, std::int32_t>{0, scale};
    for (std::size_t code = 0; code < kCodes; ++code) {
      std::array<std::uint8_t, kChannels> colour = LitColour(static_cast<std::uint8_t>(code));
      if (options_.style == psLed && code == 0) {
        colour = {kUnlitGrey, kUnlitGrey, kUnlitGrey};
      }
      for (auto x = static_cast<std::size_t>(dotFirst); x < static_cast<std::size_t>(dotLast); ++x) {
        std::copy(colour.begin(), colour.end(),
                  cells.begin() + static_cast<std::ptrdiff_t>(code * cellStride + x * kChannels));
      }
    }
  }

  std::array<std::uint8_t, TBitPlanes::kTileColumns> codes{};
  for (std::int32_t t = 0; t < planes_.TileCount(); ++t) {
    const auto tileWidth = static_cast<std::size_t>(planes_.TileWidth(t));
    const std::uint8_t* red = planes_.Tile(t).data() + group * TBitPlanes::kPlanes * tileWidth;
    const std::uint8_t* green = red + tileWidth;
    const std::uint8_t* blue = green + tileWidth;
    const std::size_t bytes = tileWidth * cellBytes;
    // Room for a whole vector more than is kept.
    std::uint8_t* to = out.Reserve(bytes + kCellRoom);
    if (pixels && renderPixelTile_ != nullptr && tileWidth == kernels::kTileColumns) {
      renderPixelTile_(std::span<const std::uint8_t, kernels::kTileGroupBytes>(red, kernels::kTileGroupBytes), shift,
                       std::span<std::uint8_t, kernels::kTileGroupBytes>(to, kernels::kTileGroupBytes));
      out.Commit(bytes);
      continue;
    }
    TileCodes(red, green, blue, shift, tileWidth, codes.data());
    if (pixels) {
      RenderPixels(codes.data(), tileWidth, to);
    } else if (cellBytes <= 16) {
      CopyCells<16>(codes.data(), tileWidth, cells.data(), cellStride, cellBytes, to);
    } else if (cellBytes <= 32) {
      CopyCells<32>(codes.data(), tileWidth, cells.data(), cellStride, cellBytes, to);
    } else {
      for (std::size_t c = 0; c < tileWidth; ++c) {
        std::memcpy(to + c * cellBytes, cells.data() + codes[c] * cellStride, cellBytes);
      }
    }
    out.Commit(bytes);
  }
}

void TPreview::RenderRow(std::int32_t y, const TByteSink& sink) const {
  TChunkWriter out(sink);
  RenderRow(y, out);
  out.Flush();
}

void WriteBmp(const TPreview& preview, const TByteSink& sink, TChunkBuffers buffers) {
  // The size was checked against kMaxBmpBytes when the preview was made.
  WriteBmp24(
      preview.Width(), preview.Height(), sink,
      [&preview](std::int32_t y, TChunkWriter& out) { preview.RenderRow(y, out); }, std::move(buffers));
}

}  // namespace zeltra
