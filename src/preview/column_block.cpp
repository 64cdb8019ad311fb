/*
 * Gathers decoded columns and stores them into their tiles of the bit planes. Flush sends a full
 * block of 16 columns, aligned and inside one tile, through the active storer as one
 * transposition, and sets any other columns one at a time with SetColumn. The storer is the
 * kernels' storeBlock when set, else the plain loop here.
 */
#include "preview/column_block.h"

#include <span>

#include "base/assert.h"

namespace zeltra {

// Byte i of row r lands at to[i * tileWidth + r]. With stride 48 and tileWidth 64, rows[3 * 48 +
// 2] = rows[146] goes to to[2 * 64 + 3] = to[131].
void StoreBlockPlain(std::span<const std::uint8_t> rows, std::size_t stride, std::size_t count,
                     std::span<std::uint8_t> to, std::size_t tileWidth) {
  ZELTRA_ASSERT(count == 0 || (rows.size() >= (kernels::kBlockColumns - 1) * stride + count &&
                               to.size() >= (count - 1) * tileWidth + kernels::kBlockColumns));
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t r = 0; r < static_cast<std::size_t>(kBlockColumns); ++r) {
      to[i * tileWidth + r] = rows[r * stride + i];
    }
  }
}

TBlockStorer ActiveBlockStorer() {
  const TBlockStorer fast = Kernels().storeBlock;
  return fast != nullptr ? fast : StoreBlockPlain;
}

TColumnBlock::TColumnBlock(TBitPlanes& planes, std::size_t values)
    : planes_(planes),
      values_(values),
      // Whole vectors of 16 can be read from every row, and a decoder may write past the end.
      stride_((values + 15) / 16 * 16 + 16),
      // A picture narrower than a block has no use for one.
      capacity_(planes.Width() >= kBlockColumns ? kBlockColumns : 1),
      store_(ActiveBlockStorer()),
      rows_(static_cast<std::size_t>(capacity_) * stride_) {}

void TColumnBlock::Flush() {
  const std::int32_t t = first_ / TBitPlanes::kTileColumns;
  const std::int32_t inTile = first_ % TBitPlanes::kTileColumns;
  // Fewer than 16 columns, a start that is not a multiple of 16, or a block running past the end
  // of a narrower tile all take the one-by-one path.
  if (filled_ == kBlockColumns && inTile % kBlockColumns == 0 && inTile + kBlockColumns <= planes_.TileWidth(t)) {
    store_(rows_, stride_, values_, planes_.WritableTile(t).subspan(static_cast<std::size_t>(inTile)),
           static_cast<std::size_t>(planes_.TileWidth(t)));
  } else {
    for (std::int32_t r = 0; r < filled_; ++r) {
      planes_.SetColumn(first_ + r, std::span(rows_).subspan(static_cast<std::size_t>(r) * stride_, values_));
    }
  }
  // So that the next Row call takes its column as the new first_.
  filled_ = 0;
}

}  // namespace zeltra
