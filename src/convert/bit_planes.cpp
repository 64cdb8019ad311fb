#include "convert/bit_planes.h"

#include <algorithm>
#include <cstdint>

#include "base/assert.h"
#include "base/errors.h"
#include "platform/platform.h"

namespace zeltra {

TBitPlanes::TBitPlanes(std::int32_t width, std::int32_t height) : width_(width), height_(height) {
  // Checked twice: a 32-bit size_t cannot hold even three bytes for each of 2^31 columns.
  std::size_t columnBytes = 0;
  std::size_t bytes = 0;
  if (width < 0 || height < 0 || __builtin_mul_overflow(static_cast<std::size_t>(width), kPlanes, &columnBytes) ||
      __builtin_mul_overflow(columnBytes, static_cast<std::size_t>(GroupCount()), &bytes)) {
    Raise(EOutOfMemory());
  }
  if (bytes == 0) {
    return;
  }
  const TKernels& kernels = Kernels();
  paintTile_ = kernels.paintTile;
  setTileGroup_ = kernels.setTileGroup;
  bytes_ = platform::AllocateZeroed(bytes);
  if (!bytes_) {
    Raise(EOutOfMemory());
  }
}

std::size_t TBitPlanes::Offset(std::int32_t t, std::int32_t g, std::int32_t x) const {
  // Every tile before t is a full one.
  const auto tileStart = static_cast<std::size_t>(t) * kTileColumns * kPlanes * static_cast<std::size_t>(GroupCount());
  const auto tileWidth = static_cast<std::size_t>(TileWidth(t));
  return tileStart + static_cast<std::size_t>(g) * kPlanes * tileWidth + static_cast<std::size_t>(x - t * kTileColumns);
}

std::span<const std::uint8_t> TBitPlanes::Tile(std::int32_t t) const {
  const std::size_t size = static_cast<std::size_t>(TileWidth(t)) * kPlanes * static_cast<std::size_t>(GroupCount());
  return {bytes_.get() + Offset(t, 0, t * kTileColumns), size};
}

std::span<std::uint8_t> TBitPlanes::WritableTile(std::int32_t t) {
  const std::span<const std::uint8_t> tile = Tile(t);
  return {bytes_.get() + (tile.data() - bytes_.get()), tile.size()};
}

namespace {
std::uint8_t RowBit(std::int32_t y) {
  return static_cast<std::uint8_t>(0x80U >> static_cast<unsigned>(y % TBitPlanes::kRowsPerGroup));
}

// One row's stretch of pixels inside a tile. Plain loops over bytes, which the
// compiler turns into vector code.
void PaintStretch(const std::uint8_t* codes, std::size_t count, std::uint8_t bit, std::uint8_t* red,
                  std::uint8_t* green, std::uint8_t* blue) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t code = codes[i];
    red[i] = static_cast<std::uint8_t>(red[i] | ((code & kLitRed) != 0 ? bit : 0));
    green[i] = static_cast<std::uint8_t>(green[i] | ((code & kLitGreen) != 0 ? bit : 0));
    blue[i] = static_cast<std::uint8_t>(blue[i] | ((code & kLitBlue) != 0 ? bit : 0));
  }
}

void PaintPlane(std::uint8_t* plane, std::size_t count, std::uint8_t bit) {
  for (std::size_t i = 0; i < count; ++i) {
    plane[i] = static_cast<std::uint8_t>(plane[i] | bit);
  }
}
}  // namespace

void TBitPlanes::Paint(std::int32_t y, std::int32_t x, std::span<const std::uint8_t> codes) {
  ZELTRA_ASSERT(y >= 0 && Keeps(y));
  ZELTRA_ASSERT(x >= 0 && x <= width_ && codes.size() <= static_cast<std::size_t>(width_ - x));
  const std::uint8_t bit = RowBit(y);
  const std::int32_t g = y / kRowsPerGroup;
  const std::int32_t end = x + static_cast<std::int32_t>(codes.size());
  const std::uint8_t* code = codes.data();
  while (x < end) {
    const std::int32_t t = x / kTileColumns;
    const std::int32_t count = std::min(end, t * kTileColumns + TileWidth(t)) - x;
    const auto tileWidth = static_cast<std::size_t>(TileWidth(t));
    std::uint8_t* red = bytes_.get() + Offset(t, g, x);
    if (count == kTileColumns && paintTile_ != nullptr) {
      paintTile_(std::span<const std::uint8_t, kernels::kTileColumns>(code, kernels::kTileColumns), bit,
                 std::span<std::uint8_t, kernels::kTileGroupBytes>(red, kernels::kTileGroupBytes));
    } else if (count == kTileColumns) {
      // A whole tile: a stretch of known length, which the compiler unrolls.
      PaintStretch(code, kTileColumns, bit, red, red + kTileColumns, red + 2 * kTileColumns);
    } else {
      PaintStretch(code, static_cast<std::size_t>(count), bit, red, red + tileWidth, red + 2 * tileWidth);
    }
    code += count;
    x += count;
  }
}

void TBitPlanes::PaintRun(std::int32_t y, std::int32_t x, std::int32_t count, std::uint8_t code) {
  ZELTRA_ASSERT(y >= 0 && Keeps(y));
  ZELTRA_ASSERT(x >= 0 && count >= 0 && count <= width_ - x);
  if (code == 0) {
    return;
  }
  const std::uint8_t bit = RowBit(y);
  const std::int32_t g = y / kRowsPerGroup;
  const std::int32_t end = x + count;
  while (x < end) {
    const std::int32_t t = x / kTileColumns;
    const std::int32_t stretch = std::min(end, t * kTileColumns + TileWidth(t)) - x;
    const auto tileWidth = static_cast<std::size_t>(TileWidth(t));
    std::uint8_t* red = bytes_.get() + Offset(t, g, x);
    for (std::size_t p = 0; p < kPlanes; ++p) {
      if ((code & (1U << p)) != 0) {
        PaintPlane(red + p * tileWidth, static_cast<std::size_t>(stretch), bit);
      }
    }
    x += stretch;
  }
}

void TBitPlanes::PaintGroups(std::int32_t first, std::int32_t last, std::uint8_t code) {
  ZELTRA_ASSERT(first >= last || (first >= 0 && last <= GroupCount()));
  if (code == 0 || first >= last) {
    return;
  }
  const auto groups = static_cast<std::size_t>(last - first);
  for (std::int32_t t = 0; t < TileCount(); ++t) {
    const auto tileWidth = static_cast<std::size_t>(TileWidth(t));
    std::uint8_t* red = bytes_.get() + Offset(t, first, t * kTileColumns);
    if (code == (kLitRed | kLitGreen | kLitBlue)) {
      // The groups of a tile lie one after the other: one block for all of them.
      std::fill_n(red, groups * kPlanes * tileWidth, std::uint8_t{0xFF});
      continue;
    }
    for (std::size_t g = 0; g < groups; ++g, red += kPlanes * tileWidth) {
      for (std::size_t p = 0; p < kPlanes; ++p) {
        if ((code & (1U << p)) != 0) {
          std::fill_n(red + p * tileWidth, tileWidth, std::uint8_t{0xFF});
        }
      }
    }
  }
}

void TBitPlanes::SetGroup(std::int32_t g, const std::uint8_t* codes) {
  ZELTRA_ASSERT(g >= 0 && g < GroupCount());
  const auto rowStride = static_cast<std::size_t>(width_);
  for (std::int32_t t = 0; t < TileCount(); ++t) {
    const auto tileWidth = static_cast<std::size_t>(TileWidth(t));
    const std::uint8_t* tileCodes = codes + static_cast<std::size_t>(t) * kTileColumns;
    std::uint8_t* red = bytes_.get() + Offset(t, g, t * kTileColumns);
    if (setTileGroup_ != nullptr && tileWidth == kTileColumns) {
      // The eight rows of the tile's columns, the last row's ending with the tile.
      setTileGroup_(
          std::span(tileCodes, static_cast<std::size_t>(kRowsPerGroup - 1) * rowStride + kernels::kTileColumns),
          rowStride, std::span<std::uint8_t, kernels::kTileGroupBytes>(red, kernels::kTileGroupBytes));
      continue;
    }
    // A tile narrower than a vector.
    for (std::size_t p = 0; p < kPlanes; ++p) {
      std::uint8_t* plane = red + p * tileWidth;
      for (std::size_t i = 0; i < tileWidth; ++i) {
        unsigned byte = 0;
        for (std::size_t k = 0; k < static_cast<std::size_t>(kRowsPerGroup); ++k) {
          byte |= ((static_cast<unsigned>(tileCodes[k * rowStride + i]) >> p) & 1U) << (7U - k);
        }
        plane[i] = static_cast<std::uint8_t>(byte);
      }
    }
  }
}

void TBitPlanes::SetColumn(std::int32_t x, std::span<const std::uint8_t> values) {
  ZELTRA_ASSERT(x >= 0 && x < width_);
  ZELTRA_ASSERT(values.size() == static_cast<std::size_t>(GroupCount()) * kPlanes);
  const std::int32_t t = x / kTileColumns;
  const auto tileWidth = static_cast<std::size_t>(TileWidth(t));
  std::uint8_t* red = bytes_.get() + Offset(t, 0, x);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Value i is plane i % 3 of group i / 3; the planes of a tile are tileWidth apart.
    red[i * tileWidth] = values[i];
  }
}

std::uint8_t TBitPlanes::LitAt(std::int32_t x, std::int32_t y) const {
  const unsigned bit = RowBit(y);
  const std::int32_t t = x / kTileColumns;
  const std::uint8_t* red = bytes_.get() + Offset(t, y / kRowsPerGroup, x);
  const auto tileWidth = static_cast<std::size_t>(TileWidth(t));
  return LitCode(red[0] & bit, red[tileWidth] & bit, red[2 * tileWidth] & bit);
}

TPlaneWriter::TPlaneWriter(TBitPlanes& planes, bool bottomUp, std::int32_t first, std::int32_t end)
    : planes_(planes), bottomUp_(bottomUp), row_(first), end_(end) {
  ZELTRA_ASSERT(0 <= first && first <= end && end <= planes.Height());
  // Rows counted from the picture's top: the boundaries must not split a group.
  const auto onBoundary = [&](std::int32_t row) {
    const std::int32_t fromTop = bottomUp ? planes.Height() - row : row;
    return row == 0 || row == planes.Height() || fromTop % TBitPlanes::kRowsPerGroup == 0;
  };
  ZELTRA_ASSERT(onBoundary(first) && onBoundary(end));
  if (planes.SetsGroupsInVectors() && planes.GroupCount() > 0 && planes.Width() <= kMostGatheredColumns) {
    gathered_ = std::make_unique_for_overwrite<std::uint8_t[]>(Stride() * TBitPlanes::kRowsPerGroup);
  }
}

bool TPlaneWriter::NothingMoreKept() const {
  if (Done() || planes_.GroupCount() == 0) {
    return true;
  }
  // Top-down, the kept rows come first; bottom-up they come last and so are always ahead.
  return !bottomUp_ && !planes_.Keeps(row_);
}

void TPlaneWriter::Put(std::span<const std::uint8_t> codes) {
  const std::int32_t room = planes_.Width() - x_;
  const auto count = static_cast<std::int32_t>(std::min<std::size_t>(codes.size(), static_cast<std::size_t>(room)));
  if (RowKept() && count > 0) {
    if (gathered_) {
      std::copy_n(codes.begin(), count, GatheredRow() + x_);
    } else {
      planes_.Paint(CurrentY(), x_, codes.first(static_cast<std::size_t>(count)));
    }
  }
  x_ += count;
}

void TPlaneWriter::PutRun(std::uint32_t count, std::uint8_t code) {
  const auto clipped =
      static_cast<std::int32_t>(std::min<std::uint32_t>(count, static_cast<std::uint32_t>(planes_.Width() - x_)));
  if (RowKept()) {
    if (gathered_) {
      // Unlit pixels too: the gathered codes are those of the group before.
      std::fill_n(GatheredRow() + x_, clipped, code);
    } else {
      planes_.PaintRun(CurrentY(), x_, clipped, code);
    }
  }
  x_ += clipped;
}

void TPlaneWriter::EndRow(std::uint8_t fill) {
  if (Done()) {
    return;
  }
  PutRun(static_cast<std::uint32_t>(planes_.Width() - x_), fill);
  if (gathered_ && RowKept() && EndsGroup()) {
    SetGatheredGroup();
  }
  ++row_;
  x_ = 0;
}

void TPlaneWriter::FillRest(std::uint8_t fill) {
  if (fill == 0) {
    // The planes start unlit: nothing to do, however large the rest, but for a group
    // whose first rows are gathered: the rest of the current row and the group's rows
    // still to come in file order are unlit.
    if (gathered_ && RowKept() && (x_ > 0 || !StartsGroup())) {
      std::fill(GatheredRow() + x_, GatheredRow() + Stride(), std::uint8_t{0});
      const std::int32_t slot = CurrentY() % TBitPlanes::kRowsPerGroup;
      const std::int32_t from = bottomUp_ ? 0 : slot + 1;
      const std::int32_t to = bottomUp_ ? slot : TBitPlanes::kRowsPerGroup;
      std::fill(gathered_.get() + static_cast<std::size_t>(from) * Stride(),
                gathered_.get() + static_cast<std::size_t>(to) * Stride(), std::uint8_t{0});
      SetGatheredGroup();
    }
    row_ = end_;
    x_ = 0;
    return;
  }
  // Row by row up to the next boundary of a group, then whole groups at once, so
  // that a tall picture cut short costs no more than its size in bytes.
  while (!Done() && !NothingMoreKept() && !(x_ == 0 && StartsGroup() && planes_.Keeps(CurrentY()))) {
    EndRow(fill);
  }
  if (!Done() && !NothingMoreKept()) {
    // Every row from here to the end of the kept ones, in whole groups but perhaps for
    // the last few rows of a top-down picture, which are not kept anyway. The writer's
    // last row ends a group or the picture.
    const std::int32_t y = CurrentY();
    const std::int32_t group = y / TBitPlanes::kRowsPerGroup;
    if (bottomUp_) {
      planes_.PaintGroups((planes_.Height() - end_) / TBitPlanes::kRowsPerGroup, group + 1, fill);
    } else {
      const std::int32_t endGroup = (end_ + TBitPlanes::kRowsPerGroup - 1) / TBitPlanes::kRowsPerGroup;
      planes_.PaintGroups(group, std::min(endGroup, planes_.GroupCount()), fill);
    }
  }
  row_ = end_;
  x_ = 0;
}

}  // namespace zeltra
