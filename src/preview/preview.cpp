#include "preview/preview.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"

namespace zeltra {

namespace {
constexpr std::size_t kChannels = 3;  // blue, green, red
constexpr std::size_t kCodes = 8;     // every combination of lit channels

constexpr std::u16string_view kTooLargeTemplate = messages::kPictureTooLargeTemplate;
constexpr std::u16string_view kScaleTemplate = messages::kPreviewScaleTemplate;

// The colour of a lit code at full brightness, blue first.
std::array<std::uint8_t, kChannels> LitColour(std::uint8_t code) {
  const auto level = [code](std::uint8_t channel) {
    return (code & channel) != 0 ? std::uint8_t{0xFF} : std::uint8_t{0};
  };
  return {level(kLitBlue), level(kLitGreen), level(kLitRed)};
}
}  // namespace

std::int32_t MinScale(TPreviewStyle style) { return style == psLed ? kMinLedScale : kMinPixelScale; }

TPreview::TPreview(TBitPlanes planes, TPreviewOptions options) : planes_(std::move(planes)), options_(options) {
  const std::int32_t scale = options.scale;
  if (scale < MinScale(options.style) || scale > kMaxScale) {
    Raise(EParameterError(FillTemplate(kScaleTemplate, {DecimalText(scale), DecimalText(MinScale(options.style))})));
  }
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  const bool sizeOverflows =
      __builtin_mul_overflow(static_cast<std::uint64_t>(planes_.Width()), static_cast<std::uint64_t>(scale), &width) ||
      __builtin_mul_overflow(static_cast<std::uint64_t>(planes_.GroupCount()) * TBitPlanes::kRowsPerGroup,
                             static_cast<std::uint64_t>(scale), &height);
  if (sizeOverflows || Bmp24FileBytes(width, height) > kMaxBmpBytes) {
    Raise(EParameterError(FillTemplate(kTooLargeTemplate, {DecimalText(static_cast<std::int64_t>(width)),
                                                           DecimalText(static_cast<std::int64_t>(height))})));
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

void TPreview::RenderRow(std::int32_t y, TChunkWriter& out) const {
  const std::int32_t scale = options_.scale;
  const std::int32_t pictureY = y / scale;
  const auto cellBytes = static_cast<std::size_t>(scale) * kChannels;

  // What one cell adds to this row, for every code: its colour across the whole cell,
  // or the board, the dot and the board again.
  // A one-pixel cell takes four bytes, so that it can be stored as one word.
  const std::size_t cellStride = cellBytes == kChannels ? sizeof(std::uint32_t) : cellBytes;
  std::vector<std::uint8_t> cells(kCodes * cellStride, 0);
  for (std::size_t code = 0; code < kCodes; ++code) {
    std::size_t first = 0;
    std::size_t last = static_cast<std::size_t>(scale);
    std::array<std::uint8_t, kChannels> colour = LitColour(static_cast<std::uint8_t>(code));
    if (options_.style == psLed) {
      const auto& [dotFirst, dotLast] = dot_[static_cast<std::size_t>(y % scale)];
      first = static_cast<std::size_t>(dotFirst);
      last = static_cast<std::size_t>(dotLast);
      if (code == 0) {
        colour = {kUnlitGrey, kUnlitGrey, kUnlitGrey};
      }
    }
    for (std::size_t x = first; x < last; ++x) {
      std::copy(colour.begin(), colour.end(),
                cells.begin() + static_cast<std::ptrdiff_t>(code * cellStride + x * kChannels));
    }
  }

  const auto shift = static_cast<unsigned>(7 - pictureY % TBitPlanes::kRowsPerGroup);
  const auto group = static_cast<std::size_t>(pictureY / TBitPlanes::kRowsPerGroup);
  for (std::int32_t t = 0; t < planes_.TileCount(); ++t) {
    const auto tileWidth = static_cast<std::size_t>(planes_.TileWidth(t));
    const std::uint8_t* red = planes_.Tile(t).data() + group * TBitPlanes::kPlanes * tileWidth;
    const std::uint8_t* green = red + tileWidth;
    const std::uint8_t* blue = green + tileWidth;
    const auto codeAt = [=](std::size_t c) {
      return ((red[c] >> shift) & 1U) * kLitRed | ((green[c] >> shift) & 1U) * kLitGreen |
             ((blue[c] >> shift) & 1U) * kLitBlue;
    };
    if (cellBytes == kChannels) {
      // One pixel a pixel, the common case of the pixel picture: its three bytes are
      // stored as four, the fourth overwritten by the next pixel or left in the slack.
      static_assert(sizeof(std::uint32_t) - kChannels <= TChunkWriter::kSlack);
      std::uint8_t* to = out.Reserve(tileWidth * kChannels);
      for (std::size_t c = 0; c < tileWidth; ++c) {
        std::memcpy(to + c * kChannels, cells.data() + codeAt(c) * sizeof(std::uint32_t), sizeof(std::uint32_t));
      }
    } else {
      std::uint8_t* to = out.Reserve(tileWidth * cellBytes);
      for (std::size_t c = 0; c < tileWidth; ++c) {
        std::memcpy(to + c * cellBytes, cells.data() + codeAt(c) * cellBytes, cellBytes);
      }
    }
    out.Commit(tileWidth * cellBytes);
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
