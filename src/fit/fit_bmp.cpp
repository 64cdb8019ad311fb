#include "fit/fit_bmp.h"

#include <algorithm>
#include <array>

#include "base/errors.h"
#include "fit/resampler.h"

namespace zeltra {

namespace {
constexpr std::uint64_t kHeadersBytes = 14 + 40;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dots per inch, what most writers put

// The row's bytes with their padding to a multiple of four.
std::uint64_t RowBytes(std::uint64_t width) { return (width * 3 + 3) / 4 * 4; }

void PutU16(std::uint8_t*& out, std::uint32_t value) {
  *out++ = static_cast<std::uint8_t>(value);
  *out++ = static_cast<std::uint8_t>(value >> 8U);
}

void PutU32(std::uint8_t*& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFFU);
  PutU16(out, value >> 16U);
}
}  // namespace

std::uint64_t FitBmpFileBytes(std::uint64_t width, std::uint64_t height) {
  // Guarded against overflow: a side beyond 2^31 gives a size beyond any limit.
  constexpr std::uint64_t kSideLimit = std::uint64_t{1} << 31U;
  if (width > kSideLimit || height > kSideLimit) {
    return UINT64_MAX;
  }
  return kHeadersBytes + RowBytes(width) * height;
}

bool FitPictureFits(std::int64_t width, std::int64_t height) {
  return width >= 1 && height >= 1 &&
         FitBmpFileBytes(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)) <= kMaxFitFileBytes;
}

void WriteFitBmp(const TRgbPicture& picture, const TByteSink& sink) {
  if (!FitPictureFits(picture.width, picture.height)) {
    Raise(EParameterError());
  }
  const auto width = static_cast<std::uint64_t>(picture.width);
  const auto fileBytes = static_cast<std::uint32_t>(FitBmpFileBytes(width, static_cast<std::uint64_t>(picture.height)));
  const auto rowBytes = static_cast<std::size_t>(RowBytes(width));

  TChunkWriter out(sink);
  std::array<std::uint8_t, kHeadersBytes> header{};
  std::uint8_t* field = header.data();
  *field++ = 'B';
  *field++ = 'M';
  PutU32(field, fileBytes);
  PutU32(field, 0);  // reserved
  PutU32(field, static_cast<std::uint32_t>(kHeadersBytes));
  PutU32(field, kInfoHeaderSize);
  PutU32(field, static_cast<std::uint32_t>(picture.width));
  PutU32(field, static_cast<std::uint32_t>(picture.height));  // positive: bottom-up
  PutU16(field, 1);                                           // planes
  PutU16(field, 24);                                          // bits per pixel
  PutU32(field, 0);                                           // no compression
  PutU32(field, fileBytes - static_cast<std::uint32_t>(kHeadersBytes));
  PutU32(field, kPixelsPerMetre);
  PutU32(field, kPixelsPerMetre);
  PutU32(field, 0);  // colours used
  PutU32(field, 0);  // important colours
  out.Append(header);

  std::vector<std::uint8_t> row(rowBytes);  // the padding stays zero
  for (std::int32_t y = picture.height - 1; y >= 0; --y) {
    const std::uint8_t* pixel = picture.Pixel(0, y);
    for (std::size_t x = 0; x < static_cast<std::size_t>(picture.width); ++x, pixel += 3) {
      row[3 * x] = pixel[2];  // blue, green, red
      row[3 * x + 1] = pixel[1];
      row[3 * x + 2] = pixel[0];
    }
    out.Append(row);
  }
  out.Flush();
}

}  // namespace zeltra
