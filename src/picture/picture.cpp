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

}  // namespace

namespace {
// The table's row for a file starting with `head`, or nullptr.
const TPictureReader* ReaderOf(std::span<const std::uint8_t> head) {
  const auto found = std::find_if(kReaders.begin(), kReaders.end(),
                                  [head](const TPictureReader& reader) { return reader.matches(head); });
  return found == kReaders.end() ? nullptr : &*found;
}
}  // namespace

TPictureFormat PictureFormatOf(std::span<const std::uint8_t> head) {
  const TPictureReader* reader = ReaderOf(head);
  return reader == nullptr ? pfUnknown : reader->format;
}

void DecodePicture(TByteReader& reader, const TPictureRequest& request, TColourRowSink& sink) {
  std::array<std::uint8_t, kPictureSignatureBytes> head{};
  const TPictureReader* row = ReaderOf(reader.Peek(head));
  if (row == nullptr || !row->animated) {
    RequireFirstFrame(request);
  }
  // A file of no kind known goes to the BMP reader, whose report says what it finds.
  (row == nullptr ? DecodeBmp : row->decode)(reader, request, sink);
}

}  // namespace zeltra
