#include "convert/bit_planes.h"

#include <algorithm>
#include <array>

#include "errors.h"

namespace zeltra {

TBitPlanes::TBitPlanes(std::int32_t width, std::int32_t height) : width_(width), height_(height) {
  std::size_t bytes = 0;
  if (width < 0 || height < 0 ||
      __builtin_mul_overflow(static_cast<std::size_t>(width) * kPlanes, static_cast<std::size_t>(GroupCount()), &bytes)) {
    Raise(EOutOfMemory());
  }
  if (bytes == 0) {
    return;
  }
  // calloc hands out zeroed pages that cost nothing until they are written.
  bytes_.reset(static_cast<std::uint8_t*>(std::calloc(bytes, 1)));
  if (!bytes_) {
    Raise(EOutOfMemory());
  }
}

std::span<const std::uint8_t> TBitPlanes::Group(std::int32_t g) const {
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * kPlanes;
  return {bytes_.get() + static_cast<std::size_t>(g) * rowBytes, rowBytes};
}

std::uint8_t* TBitPlanes::RowBytes(std::int32_t y, std::int32_t x) {
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * kPlanes;
  return bytes_.get() + static_cast<std::size_t>(y / kRowsPerGroup) * rowBytes + static_cast<std::size_t>(x) * kPlanes;
}

namespace {
std::uint8_t RowBit(std::int32_t y) {
  return static_cast<std::uint8_t>(0x80U >> static_cast<unsigned>(y % TBitPlanes::kRowsPerGroup));
}

std::array<std::uint8_t, TBitPlanes::kPlanes> Spread(std::uint8_t code, std::uint8_t bit) {
  return {(code & kLitRed) != 0 ? bit : std::uint8_t{0}, (code & kLitGreen) != 0 ? bit : std::uint8_t{0},
          (code & kLitBlue) != 0 ? bit : std::uint8_t{0}};
}
}  // namespace

void TBitPlanes::Paint(std::int32_t y, std::int32_t x, std::span<const std::uint8_t> codes) {
  const std::uint8_t bit = RowBit(y);
  std::array<std::array<std::uint8_t, kPlanes>, 8> spread{};
  for (std::uint8_t code = 0; code < spread.size(); ++code) {
    spread[code] = Spread(code, bit);
  }
  std::uint8_t* out = RowBytes(y, x);
  for (const std::uint8_t code : codes) {
    const auto& lit = spread[code & 7U];
    out[0] |= lit[0];
    out[1] |= lit[1];
    out[2] |= lit[2];
    out += kPlanes;
  }
}

void TBitPlanes::PaintRun(std::int32_t y, std::int32_t x, std::int32_t count, std::uint8_t code) {
  if (code == 0) {
    return;
  }
  const auto lit = Spread(code, RowBit(y));
  std::uint8_t* out = RowBytes(y, x);
  for (std::int32_t i = 0; i < count; ++i) {
    out[0] |= lit[0];
    out[1] |= lit[1];
    out[2] |= lit[2];
    out += kPlanes;
  }
}

std::uint8_t TBitPlanes::LitAt(std::int32_t x, std::int32_t y) const {
  const std::uint8_t bit = RowBit(y);
  const std::uint8_t* in = Group(y / kRowsPerGroup).data() + static_cast<std::size_t>(x) * kPlanes;
  return static_cast<std::uint8_t>(((in[0] & bit) != 0 ? kLitRed : 0) | ((in[1] & bit) != 0 ? kLitGreen : 0) |
                                   ((in[2] & bit) != 0 ? kLitBlue : 0));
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
    planes_.Paint(CurrentY(), x_, codes.first(static_cast<std::size_t>(count)));
  }
  x_ += count;
}

void TPlaneWriter::PutRun(std::uint32_t count, std::uint8_t code) {
  const auto clipped = static_cast<std::int32_t>(std::min<std::uint32_t>(count, static_cast<std::uint32_t>(planes_.Width() - x_)));
  if (RowKept()) {
    planes_.PaintRun(CurrentY(), x_, clipped, code);
  }
  x_ += clipped;
}

void TPlaneWriter::EndRow(std::uint8_t fill) {
  if (Done()) {
    return;
  }
  PutRun(static_cast<std::uint32_t>(planes_.Width() - x_), fill);
  ++row_;
  x_ = 0;
}

void TPlaneWriter::FillRest(std::uint8_t fill) {
  if (fill == 0) {
    // The planes start unlit: nothing to do, however large the rest.
    row_ = planes_.Height();
    x_ = 0;
    return;
  }
  while (!Done()) {
    if (NothingMoreKept()) {
      row_ = planes_.Height();
      break;
    }
    EndRow(fill);
  }
}

}  // namespace zeltra
