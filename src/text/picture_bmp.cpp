#include "text/picture_bmp.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "base/assert.h"
#include "base/errors.h"
#include "convert/bmp_format.h"
#include "platform/platform.h"

namespace zeltra::text {
namespace {

// Blue, green and red of each sign colour, as a BMP stores them.
constexpr std::array<std::uint8_t, kChannels> BmpPixelOf(std::uint32_t code) {
  const std::uint32_t rgb = RgbOf(static_cast<TSignColour>(code));
  return {static_cast<std::uint8_t>(rgb & 0xFFU), static_cast<std::uint8_t>((rgb >> 8U) & 0xFFU),
          static_cast<std::uint8_t>((rgb >> 16U) & 0xFFU)};
}

// The pixels are stored by tables: eight dots of one colour at once, which most of a
// picture of text is, else two dots at a time, each entry stored whole and the next
// one overwriting its last bytes (the chunk writer's slack takes them at the end).
constexpr std::size_t kRunDots = 8;
constexpr std::size_t kPairStore = 8;
static_assert(kPairStore - 2 * kChannels <= TChunkWriter::kSlack);
constexpr auto kRunPixels = [] {
  std::array<std::array<std::uint8_t, kRunDots * kChannels>, 8> runs{};
  for (std::uint32_t code = 0; code < runs.size(); ++code) {
    const auto pixel = BmpPixelOf(code);
    for (std::size_t i = 0; i < kRunDots; ++i) {
      std::copy(pixel.begin(), pixel.end(), runs[code].begin() + static_cast<std::ptrdiff_t>(i * kChannels));
    }
  }
  return runs;
}();
// Indexed by the first dot's code plus the second's times 8.
constexpr auto kPairPixels = [] {
  std::array<std::array<std::uint8_t, kPairStore>, 64> pairs{};
  for (std::uint32_t index = 0; index < pairs.size(); ++index) {
    const auto first = BmpPixelOf(index & 7U);
    const auto second = BmpPixelOf(index >> 3U);
    std::copy(first.begin(), first.end(), pairs[index].begin());
    std::copy(second.begin(), second.end(), pairs[index].begin() + kChannels);
  }
  return pairs;
}();

// `count` dots (sign colours) as BMP pixels at `to`, which has room for kSlack more.
void StorePixels(const std::uint8_t* dot, std::size_t count, std::uint8_t* to) {
  constexpr std::uint64_t kEveryByte = 0x0101010101010101U;
  std::size_t x = 0;
  for (; x + kRunDots <= count; x += kRunDots, dot += kRunDots, to += kRunDots * kChannels) {
    std::uint64_t dots = 0;
    std::memcpy(&dots, dot, sizeof dots);
    if (dots == (dots & 0xFFU) * kEveryByte) {
      std::memcpy(to, kRunPixels[dots & 7U].data(), kRunDots * kChannels);
      continue;
    }
    for (std::size_t i = 0; i < kRunDots; i += 2) {
      std::memcpy(to + i * kChannels, kPairPixels[(dot[i] & 7U) | ((dot[i + 1] & 7U) << 3U)].data(), kPairStore);
    }
  }
  for (; x < count; ++x, ++dot, to += kChannels) {
    const auto pixel = BmpPixelOf(*dot & 7U);
    std::copy(pixel.begin(), pixel.end(), to);
  }
}

// A row goes in pieces that the chunk writer can reserve at once.
constexpr std::size_t kPiecePixels = TChunkWriter::kCapacity / kChannels;

void WriteRow(std::span<const std::uint8_t> row, TChunkWriter& out) {
  for (std::size_t done = 0; done < row.size();) {
    const std::size_t count = std::min(kPiecePixels, row.size() - done);
    StorePixels(row.data() + done, count, out.Reserve(kChannels * count));
    out.Commit(kChannels * count);
    done += count;
  }
}

constexpr std::int32_t kBandRows = TBitPlanes::kRowsPerGroup;

}  // namespace

std::uint64_t PictureBmpBytes(const TTextPicture& picture) {
  return Bmp24FileBytes(static_cast<std::uint64_t>(picture.width), static_cast<std::uint64_t>(picture.height));
}

void WritePictureBmp(const TTextPicture& picture, const TByteSink& sink, TChunkBuffers buffers) {
  const auto width = static_cast<std::size_t>(picture.width);
  WriteBmp24(
      picture.width, picture.height, sink,
      [&picture, width](std::int32_t y, TChunkWriter& out) {
        WriteRow(std::span<const std::uint8_t>(picture.dots).subspan(static_cast<std::size_t>(y) * width, width), out);
      },
      std::move(buffers));
}

TPlanBmp::TPlanBmp(const TTextPlan& plan)
    : plan_(plan),
      width_(static_cast<std::size_t>(plan.Width())),
      memory_(platform::AllocateZeroed(width_ * static_cast<std::size_t>(kBandRows))) {
  if (memory_ == nullptr) {
    Raise(EOutOfMemory());
  }
}

std::span<const std::uint8_t> TPlanBmp::Row(std::int32_t y) {
  const std::int32_t first = y / kBandRows * kBandRows;
  if (first != first_) {
    const std::int32_t count = std::min(kBandRows, plan_.Height() - first);
    plan_.DrawRows(first, count, {memory_.get(), width_ * static_cast<std::size_t>(count)});
    first_ = first;
  }
  return {memory_.get() + static_cast<std::size_t>(y - first) * width_, width_};
}

TBmpRowWriter TPlanBmp::Rows(TBitPlanes* planes) {
  ZELTRA_ASSERT(planes == nullptr || (planes->Width() == plan_.Width() && planes->Height() == plan_.Height()));
  return [this, planes](std::int32_t y, TChunkWriter& out) {
    const std::span<const std::uint8_t> row = Row(y);
    if (planes != nullptr && planes->Keeps(y)) {
      planes->Paint(y, 0, row);
    }
    WriteRow(row, out);
  };
}

void TPlanBmp::Write(TBitPlanes* planes, const TByteSink& sink, TChunkBuffers buffers) {
  WriteBmp24(plan_.Width(), plan_.Height(), sink, Rows(planes), std::move(buffers));
}

}  // namespace zeltra::text
