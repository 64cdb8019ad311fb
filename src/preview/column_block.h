// The columns a reader decodes, gathered sixteen at a time and stored into their tile at
// once: a line of display data is one column, whose values lie a tile's width apart in
// the planes, so that one by one every value is a store of its own, while a block of 16
// columns is a 16 x 16 transposition and a run of 16 bytes for every value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "convert/bit_planes.h"
#include "kernels/kernels.h"

namespace zeltra {

inline constexpr auto kBlockColumns = static_cast<std::int32_t>(kernels::kBlockColumns);

// As TKernels::storeBlock.
using TBlockStorer = decltype(TKernels::storeBlock);

void StoreBlockPlain(std::span<const std::uint8_t> rows, std::size_t stride, std::size_t count,
                     std::span<std::uint8_t> to, std::size_t tileWidth);

// The fastest storer at the level the fast paths use now.
TBlockStorer ActiveBlockStorer();

// Columns 0, 1, 2, ... in that order: each decoded into Row(x), then Done(x).
class TColumnBlock {
 public:
  TColumnBlock(TBitPlanes& planes, std::size_t values);

  // Where column x's values go: room for all of them and 16 bytes more.
  [[nodiscard]] std::span<std::uint8_t> Row(std::int32_t x) {
    if (filled_ == 0) {
      first_ = x;
    }
    return std::span(rows_).subspan(static_cast<std::size_t>(x - first_) * stride_, stride_);
  }
  // Column x's values are in its row.
  void Done(std::int32_t x) {
    ++filled_;
    if (filled_ == capacity_ || (x + 1) % kBlockColumns == 0) {
      Flush();
    }
  }
  // Stores the columns still held.
  void Flush();

 private:
  TBitPlanes& planes_;
  std::size_t values_;
  std::size_t stride_;
  std::int32_t capacity_;
  TBlockStorer store_;
  std::vector<std::uint8_t> rows_;
  std::int32_t first_ = 0;
  std::int32_t filled_ = 0;
};

}  // namespace zeltra
