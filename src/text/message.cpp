#include "text/message.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "base/assert.h"
#include "convert/bit_planes.h"
#include "convert/bmp_format.h"
#include "text/builtin_fonts.h"
#include "text/font_family.h"

namespace zeltra::text {
namespace {

// Blue, green and red of each sign colour, as a BMP stores them.
std::array<std::uint8_t, kChannels> BmpPixelOf(std::uint8_t code) {
  const std::uint32_t rgb = RgbOf(static_cast<TSignColour>(code));
  return {static_cast<std::uint8_t>(rgb & 0xFFU), static_cast<std::uint8_t>((rgb >> 8U) & 0xFFU),
          static_cast<std::uint8_t>((rgb >> 16U) & 0xFFU)};
}

// A row goes in pieces that the chunk writer can reserve at once.
constexpr std::size_t kPiecePixels = TChunkWriter::kCapacity / kChannels;

}  // namespace

TTextLayout LayOutMessage(const TMarkedText& text, const TFontRequest& font, const TTextOptions& options) {
  switch (font.source) {
    case fsBuiltin: {
      const TFontFamily* family = BuiltinFont(font.size);
      ZELTRA_ASSERT(family != nullptr);
      return LayOutText(text, *family, options);
    }
    case fsFile: {
      std::vector<std::unique_ptr<TBitmapFont>> fonts;
      fonts.push_back(ReadFontFile(font.file));
      const TFontFiles files(std::move(fonts));
      return LayOutText(text, files.Family(), options);
    }
    case fsAuto:
      break;
  }
  std::vector<const TFont*> candidates;
  for (const std::int32_t size : BuiltinFontSizes()) {
    candidates.push_back(BuiltinFont(size));
  }
  return LayOutTextAuto(text, candidates, options);
}

std::uint64_t PictureBmpBytes(const TTextPicture& picture) {
  return Bmp24FileBytes(static_cast<std::uint64_t>(picture.width), static_cast<std::uint64_t>(picture.height));
}

void WritePictureBmp(const TTextPicture& picture, const TByteSink& sink, TChunkBuffers buffers) {
  const auto width = static_cast<std::size_t>(picture.width);
  WriteBmp24(
      picture.width, picture.height, sink,
      [&picture, width](std::int32_t y, TChunkWriter& out) {
        const std::uint8_t* dot = picture.dots.data() + static_cast<std::size_t>(y) * width;
        for (std::size_t done = 0; done < width;) {
          const std::size_t count = std::min(kPiecePixels, width - done);
          std::uint8_t* to = out.Reserve(kChannels * count);
          for (std::size_t x = 0; x < count; ++x, ++dot, to += kChannels) {
            const std::array<std::uint8_t, kChannels> pixel = BmpPixelOf(*dot);
            std::copy(pixel.begin(), pixel.end(), to);
          }
          out.Commit(kChannels * count);
          done += count;
        }
      },
      std::move(buffers));
}

// A sign colour's bits are the planes' lit code.
TBitmap PictureBitmap(const TTextPicture& picture) {
  static_assert(scRed == kLitRed && scGreen == kLitGreen && scBlue == kLitBlue);
  TBitPlanes planes(picture.width, picture.height);
  const auto width = static_cast<std::size_t>(picture.width);
  for (std::int32_t y = 0; y < picture.height && planes.Keeps(y); ++y) {
    planes.Paint(y, 0, std::span<const std::uint8_t>(picture.dots).subspan(static_cast<std::size_t>(y) * width, width));
  }
  constexpr std::uint16_t kBitCount = 24;
  return {std::move(planes), kBitCount, biRgb};
}

}  // namespace zeltra::text
