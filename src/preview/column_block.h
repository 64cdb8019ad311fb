// The columns a reader decodes, gathered sixteen at a time and stored into their tile at
// once: a line of display data is one column, whose values lie a tile's width apart in
// the planes, so that one by one every value is a store of its own, while a block of 16
// columns is a 16 x 16 transposition and a run of 16 bytes for every value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/simd.h"
#include "convert/bit_planes.h"

namespace zeltra {

inline constexpr std::int32_t kBlockColumns = 16;

// Stores the values of 16 columns, `count` of them in each row of `rows` (rows `stride`
// bytes apart, each readable up to the next multiple of 16), into a tile whose planes are
// `tileWidth` bytes apart: value i of row r at to[i * tileWidth + r].
using TBlockStorer = void (*)(const std::uint8_t* rows, std::size_t stride, std::size_t count, std::uint8_t* to,
                              std::size_t tileWidth);

void StoreBlockPlain(const std::uint8_t* rows, std::size_t stride, std::size_t count, std::uint8_t* to,
                     std::size_t tileWidth);
#if ZELTRA_SSE2_FILES
void StoreBlockSse2(const std::uint8_t* rows, std::size_t stride, std::size_t count, std::uint8_t* to,
                    std::size_t tileWidth);
#endif

// The fastest storer at `level` (or below, where this build lacks it); the 128-bit one
// serves the wider levels too, a block being 16 columns.
TBlockStorer BlockStorerFor(TSimdLevel level);

// Columns 0, 1, 2, ... in that order: each decoded into Row(x), then Done(x).
class TColumnBlock {
 public:
  TColumnBlock(TBitPlanes& planes, std::size_t values, TSimdLevel level);

  // Where column x's values go: room for all of them and 16 bytes more.
  [[nodiscard]] std::uint8_t* Row(std::int32_t x) {
    if (filled_ == 0) {
      first_ = x;
    }
    return rows_.data() + static_cast<std::size_t>(x - first_) * stride_;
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
