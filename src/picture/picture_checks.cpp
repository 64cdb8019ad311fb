/*
 * Raises the picture readers' errors and checks sizes before anything is allocated. Each failure
 * fills a message template with the format's name and goes out through Raise, so none of these
 * returns. CheckCanvasSize measures a picture as the BMP input's padded 24-bit rows, and
 * AllocatePictureBytes then gets zero-filled bytes without exceptions.
 */
#include "picture/picture_checks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "convert/bmp_format.h"

namespace zeltra {

void RaisePictureError(std::u16string_view format, std::u16string_view reason) {
  Raise(EInvalidGraphic(FillTemplate(messages::kPictureBadTemplate, {format, reason})));
}

void RaisePictureLibraryError(std::u16string_view format, std::u16string_view library, std::string_view text,
                              std::int64_t code) {
  // The library's text is widened and its code written in decimal, and together they become the
  // reason, so this reaches the same message as any other bad file.
  RaisePictureError(format, FillTemplate(messages::kPictureLibraryTemplate, {library, Widen(text), DecimalText(code)}));
}

void CheckCanvasSize(std::u16string_view format, std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) {
    RaisePictureError(format, messages::kPictureEmpty);
  }
  // As the BMP input counts it: its 24-bit rows, padded.
  const auto w = static_cast<std::uint64_t>(width);
  const auto h = static_cast<std::uint64_t>(height);
  std::uint64_t bytes24 = 0;
  // The width is checked first, so a width past kMaxRowPixels fails before anything is multiplied;
  // an overflow of row bytes times height counts as too large, never as a small wrapped number.
  const bool fits =
      w <= kMaxRowPixels && !__builtin_mul_overflow(StoredRowBytes(w, 24), h, &bytes24) && bytes24 <= kMaxBmpBytes;
  if (!fits) {
    Raise(
        EInvalidGraphic(FillTemplate(messages::kInputPictureTooLargeTemplate,
                                     {format, DecimalText(width), DecimalText(height), messages::kPictureInputLimit})));
  }
}

void RaiseNoSuchFrame(std::int32_t frame, std::int64_t frameCount) {
  Raise(
      EParameterError(FillTemplate(messages::kPictureNoFrameTemplate, {DecimalText(frame), DecimalText(frameCount)})));
}

std::unique_ptr<std::uint8_t[]> AllocatePictureBytes(std::uint64_t count) {
  // Where size_t is 32 bits, a larger count cannot even be asked for, so it is reported as lack of
  // memory rather than cut down.
  if (count > SIZE_MAX) {
    Raise(EOutOfMemory());
  }
  // A count of 0 still asks for 1 byte, so a null pointer can only mean the allocation failed.
  std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[std::max<std::size_t>(count, 1)]());
  if (!bytes) {
    Raise(EOutOfMemory());
  }
  return bytes;
}

}  // namespace zeltra
