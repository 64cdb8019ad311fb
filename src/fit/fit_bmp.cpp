/*
 * Writes a fitted RGB picture as a 24-bit BMP file. FitRows returns a row callback that the BMP
 * writer calls with a row index and a chunk writer. Each row is copied in pieces of at most
 * kPiecePixels pixels: a piece is reserved, its channels are turned from red-green-blue into
 * blue-green-red, and then it is committed. WriteFitBmp asserts the size rule and passes that
 * callback to WriteBmp24.
 */
#include "fit/fit_bmp.h"

#include <algorithm>
#include <utility>

#include "base/assert.h"
#include "convert/bmp_format.h"
#include "fit/resampler.h"

namespace zeltra {

namespace {
// A row goes in pieces that the chunk writer can reserve at once.
constexpr std::size_t kPiecePixels = TChunkWriter::kCapacity / kChannels;
}  // namespace

bool FitPictureFits(std::int64_t width, std::int64_t height) {
  // A width or height below 1 fails first, so the casts to unsigned never see a negative value.
  return width >= 1 && height >= 1 &&
         Bmp24FileBytes(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)) <= kMaxBmpBytes;
}

TBmpRowWriter FitRows(const TRgbPicture& picture) {
  return [&picture](std::int32_t y, TChunkWriter& out) {
    const auto width = static_cast<std::size_t>(picture.width);
    const std::uint8_t* pixel = picture.Pixel(0, y);
    for (std::size_t done = 0; done < width;) {
      // The last piece takes what is left; for example, a width of 10 with kPiecePixels 4 gives
      // pieces of 4, 4 and 2.
      const std::size_t count = std::min(kPiecePixels, width - done);
      std::uint8_t* to = out.Reserve(kChannels * count);
      // Both pointers advance together, so the source pointer carries on across pieces.
      for (std::size_t x = 0; x < count; ++x, pixel += kChannels, to += kChannels) {
        to[0] = pixel[2];  // blue, green, red
        to[1] = pixel[1];
        to[2] = pixel[0];
      }
      out.Commit(kChannels * count);
      done += count;
    }
  };
}

void WriteFitBmp(const TRgbPicture& picture, const TByteSink& sink, TChunkBuffers buffers) {
  ZELTRA_ASSERT(FitPictureFits(picture.width, picture.height));
  WriteBmp24(picture.width, picture.height, sink, FitRows(picture), std::move(buffers));
}

}  // namespace zeltra
