#include "picture/picture.h"

#include <algorithm>
#include <array>

#include "base/errors.h"
#include "picture/gif_reader.h"
#include "picture/jpeg_reader.h"
#include "picture/picture_errors.h"
#include "picture/png_reader.h"
#include "picture/webp_reader.h"

namespace zeltra {

namespace {
struct TPictureReader {
  TPictureFormat format;
  // Whether a file starting with `head` is of this kind.
  bool (*matches)(std::span<const std::uint8_t> head);
  // Whether the kind has frames; one that has not has frame 1 alone.
  bool animated;
  void (*decode)(TByteReader& reader, const TPictureRequest& request, TColourRowSink& sink);
};

bool StartsWith(std::span<const std::uint8_t> head, std::span<const std::uint8_t> signature) {
  return head.size() >= signature.size() && std::equal(signature.begin(), signature.end(), head.begin());
}

constexpr std::array<std::uint8_t, 2> kBmpSignature{'B', 'M'};

void DecodeBmp(TByteReader& reader, const TPictureRequest& /*request*/, TColourRowSink& sink) {
  DecodeBmpColours(reader, sink);
}

void DecodePngPicture(TByteReader& reader, const TPictureRequest& /*request*/, TColourRowSink& sink) {
  DecodePng(reader, sink);
}

bool IsWebp(std::span<const std::uint8_t> head) {
  return StartsWith(head, kRiffSignature) && head.size() >= kWebpSignatureOffset + kWebpSignature.size() &&
         StartsWith(head.subspan(kWebpSignatureOffset), kWebpSignature);
}

constexpr std::array<TPictureReader, 5> kReaders{{
    {.format = pfBmp,
     .matches = [](std::span<const std::uint8_t> head) { return StartsWith(head, kBmpSignature); },
     .animated = false,
     .decode = DecodeBmp},
    {.format = pfPng, .matches = IsPng, .animated = false, .decode = DecodePngPicture},
    {.format = pfJpeg, .matches = IsJpeg, .animated = false, .decode = DecodeJpeg},
    {.format = pfGif,
     .matches = [](std::span<const std::uint8_t> head) { return StartsWith(head, kGifSignature); },
     .animated = true,
     .decode = DecodeGif},
    {.format = pfWebp, .matches = IsWebp, .animated = true, .decode = DecodeWebp},
}};

// A kind without frames has frame 1 alone: anything else is refused before it is read.
void RequireFirstFrame(const TPictureRequest& request) {
  if (request.frame != 1) {
    FailNoSuchFrame(request.frame, 1);
  }
}

// A picture held whole, a row at a time.
class TRgbaCollector final : public TColourRowSink {
 public:
  void Begin(const TColourImageInfo& info) override {
    picture_.width = info.width;
    picture_.height = info.height;
    picture_.rgba.assign(static_cast<std::size_t>(info.width) * static_cast<std::size_t>(info.height) * kRgbaBytes, 0);
  }
  void Row(std::int32_t y, std::span<const std::uint8_t> rgba) override {
    std::copy(
        rgba.begin(), rgba.end(),
        picture_.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) *
                                                            static_cast<std::size_t>(picture_.width) * kRgbaBytes));
  }
  TRgbaPicture Take() { return std::move(picture_); }

 private:
  TRgbaPicture picture_;
};
}  // namespace

TPictureFormat PictureFormatOf(std::span<const std::uint8_t> head) {
  for (const TPictureReader& reader : kReaders) {
    if (reader.matches(head)) {
      return reader.format;
    }
  }
  return pfUnknown;
}

void DecodePicture(TByteReader& reader, const TPictureRequest& request, TColourRowSink& sink) {
  std::array<std::uint8_t, kPictureSignatureBytes> head{};
  const std::span<const std::uint8_t> peeked = reader.Peek(head);
  const TPictureFormat format = PictureFormatOf(peeked);
  for (const TPictureReader& row : kReaders) {
    if (row.format == format) {
      if (!row.animated) {
        RequireFirstFrame(request);
      }
      row.decode(reader, request, sink);
      return;
    }
  }
  RequireFirstFrame(request);
  DecodeBmp(reader, request, sink);
}

TRgbaPicture DecodeRgbaPicture(TByteReader& reader) {
  TRgbaCollector collector;
  DecodePicture(reader, TPictureRequest{}, collector);
  return collector.Take();
}

}  // namespace zeltra
