// The picture as the display needs it: one bit per colour channel and pixel, each
// channel lit when its value is not zero, eight rows to a byte.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "kernels/kernels.h"

namespace zeltra {

// A colour's channels, as an LED has them: red, green and blue.
inline constexpr std::size_t kChannels = 3;

// Rows are taken in groups of eight from the top. For every complete group and every
// column the picture keeps three bytes, red, green and blue, with the group's top row
// in bit 7. Rows below the last complete group never reach the display and are not kept.
//
// The bytes lie in tiles of 32 columns. A tile holds, group after group, its red, green
// and blue planes, one byte per column each. Painting a row then writes runs of
// neighbouring bytes, and the display data, which go column by column, find everything
// one column needs inside its tile, a block small enough to stay in cache while the
// tile's columns are written out one after the other.
class TBitPlanes {
 public:
  static constexpr std::int32_t kRowsPerGroup = 8;
  static constexpr std::size_t kPlanes = 3;
  static constexpr auto kTileColumns = static_cast<std::int32_t>(kernels::kTileColumns);

  TBitPlanes() = default;
  // All channels unlit. Raises EOutOfMemory when the memory cannot be had.
  TBitPlanes(std::int32_t width, std::int32_t height);

  [[nodiscard]] std::int32_t Width() const { return width_; }
  [[nodiscard]] std::int32_t Height() const { return height_; }
  [[nodiscard]] std::int32_t GroupCount() const { return height_ / kRowsPerGroup; }
  [[nodiscard]] bool Keeps(std::int32_t y) const { return y < GroupCount() * kRowsPerGroup; }
  // The bytes of all the planes (checked when the planes were made).
  [[nodiscard]] std::size_t ByteCount() const {
    return static_cast<std::size_t>(width_) * kPlanes * static_cast<std::size_t>(GroupCount());
  }

  [[nodiscard]] std::int32_t TileCount() const { return (width_ + kTileColumns - 1) / kTileColumns; }
  // kTileColumns, but for a last tile that the width leaves narrower.
  [[nodiscard]] std::int32_t TileWidth(std::int32_t t) const {
    return std::min(kTileColumns, width_ - t * kTileColumns);
  }
  // Tile t: GroupCount() x kPlanes planes of TileWidth(t) bytes, group after group,
  // red, green, blue.
  [[nodiscard]] std::span<const std::uint8_t> Tile(std::int32_t t) const;
  // The same, for a reader that fills many columns of a tile at once.
  [[nodiscard]] std::span<std::uint8_t> WritableTile(std::int32_t t);

  // Lights the channels of pixels (x, y), (x + 1, y), ... by their codes.
  // The row must be kept and the pixels inside it.
  void Paint(std::int32_t y, std::int32_t x, std::span<const std::uint8_t> codes);
  // Lights `count` pixels from (x, y) on with the same code.
  void PaintRun(std::int32_t y, std::int32_t x, std::int32_t count, std::uint8_t code);
  // Lights every pixel of groups first to last - 1 with the same code.
  void PaintGroups(std::int32_t first, std::int32_t last, std::uint8_t code);
  // Sets every pixel of group g from the codes of its eight rows, the top one first,
  // Width() codes each: what the group held before is gone.
  void SetGroup(std::int32_t g, const std::uint8_t* codes);
  // Whether SetGroup() goes through vectors, and so costs less than painting eight rows.
  [[nodiscard]] bool SetsGroupsInVectors() const { return setTileGroup_ != nullptr; }

  // Sets the values of column x as a display data line holds them: red, green and
  // blue of every group, from the top down. `values` holds 3 x GroupCount() bytes.
  void SetColumn(std::int32_t x, std::span<const std::uint8_t> values);

  // All the planes' memory, ByteCount() bytes, for a caller that makes it present at
  // once rather than page by page as rows are painted (io/bmp_file.cpp).
  [[nodiscard]] std::span<std::uint8_t> Memory() { return {bytes_.get(), ByteCount()}; }

  // The lit code of one kept pixel.
  [[nodiscard]] std::uint8_t LitAt(std::int32_t x, std::int32_t y) const;

 private:
  // The red plane of group g in tile t, from column x of the picture on; green and
  // blue follow, TileWidth(t) bytes apart.
  [[nodiscard]] std::size_t Offset(std::int32_t t, std::int32_t g, std::int32_t x) const;

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  // The kernels that paint and set whole tiles, of the level when the planes were made
  // (none where it has none), taken once rather than for every row.
  decltype(TKernels::paintTile) paintTile_ = nullptr;
  decltype(TKernels::setTileGroup) setTileGroup_ = nullptr;
  // Copies share the bytes, and so do the display data made from the picture: the
  // bytes are written only while the picture is decoded, before anyone can copy it.
  std::shared_ptr<std::uint8_t[]> bytes_;
};

// Puts decoded pixels into the planes in the order the file stores them: row after
// row, left to right, bottom-up or top-down. Pixels past the end of a row are dropped.
// A writer may be given only the file's rows first to end - 1, both on boundaries of
// groups of the picture (or its ends): it then touches no byte of any other row, so
// that writers of other rows can work beside it on other threads.
//
// Where the planes set groups in vectors and the rows are narrow enough, the codes of a
// group's rows are gathered and the group set from them at once: each byte of the
// planes is then written once, instead of once for every row. The plain way paints
// every row as it comes, and is the reference the other is tested against.
class TPlaneWriter {
 public:
  // The widest rows gathered: eight of them stay in the processor's second-level cache.
  static constexpr std::int32_t kMostGatheredColumns = 32768;

  TPlaneWriter(TBitPlanes& planes, bool bottomUp) : TPlaneWriter(planes, bottomUp, 0, planes.Height()) {}
  TPlaneWriter(TBitPlanes& planes, bool bottomUp, std::int32_t first, std::int32_t end);

  // Every row has been written.
  [[nodiscard]] bool Done() const { return row_ >= end_; }
  // The current row is one that the planes keep.
  [[nodiscard]] bool RowKept() const { return !Done() && planes_.Keeps(CurrentY()); }
  // No row still to come is kept: the rest of the input cannot change the picture.
  [[nodiscard]] bool NothingMoreKept() const;
  [[nodiscard]] std::int32_t X() const { return x_; }

  void Put(std::span<const std::uint8_t> codes);
  void PutRun(std::uint32_t count, std::uint8_t code);
  // Gives the rest of the current row the code `fill` and moves to the next row.
  void EndRow(std::uint8_t fill);
  // Gives every pixel not yet written the code `fill`.
  void FillRest(std::uint8_t fill);

 private:
  [[nodiscard]] std::int32_t CurrentY() const { return bottomUp_ ? planes_.Height() - 1 - row_ : row_; }
  // The current row's place among the gathered codes.
  [[nodiscard]] std::uint8_t* GatheredRow() const {
    return gathered_.get() + static_cast<std::size_t>(CurrentY() % TBitPlanes::kRowsPerGroup) * Stride();
  }
  [[nodiscard]] std::size_t Stride() const { return static_cast<std::size_t>(planes_.Width()); }
  // The current row is the first, or the last, of its group in file order.
  [[nodiscard]] bool StartsGroup() const {
    return CurrentY() % TBitPlanes::kRowsPerGroup == (bottomUp_ ? TBitPlanes::kRowsPerGroup - 1 : 0);
  }
  [[nodiscard]] bool EndsGroup() const {
    return CurrentY() % TBitPlanes::kRowsPerGroup == (bottomUp_ ? 0 : TBitPlanes::kRowsPerGroup - 1);
  }
  // Sets the current row's group from what is gathered.
  void SetGatheredGroup() { planes_.SetGroup(CurrentY() / TBitPlanes::kRowsPerGroup, gathered_.get()); }

  TBitPlanes& planes_;
  bool bottomUp_;
  std::int32_t row_;  // in file order
  std::int32_t end_;  // the row after the last
  std::int32_t x_ = 0;
  // The codes of the current group's rows, the top one first; none where not gathered.
  std::unique_ptr<std::uint8_t[]> gathered_;
};

}  // namespace zeltra
