/*
 * Builds the picture readers' errors and the size checks that come before any allocation. Each
 * Fail function raises through FailPicture's template and never returns, and a library's own text
 * is reduced to printable ASCII first. PictureSizeAllowed measures a picture as a 24-bit BMP's
 * padded rows, while CheckHeldPictureSize measures a whole held picture at a given number of bytes
 * per pixel. Both size checks raise the same message through FailSize, naming the limit that was
 * passed.
 */
#include "picture/picture_errors.h"

#include <string>

#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "convert/bmp_format.h"

namespace zeltra {

namespace {
// A library's text as UTF-16: ASCII kept, any other byte as "?".
std::u16string LibraryText(std::string_view text) {
  std::u16string wide;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    wide.push_back(byte >= 0x20 && byte < 0x7F ? static_cast<char16_t>(byte) : u'?');
  }
  return wide;
}
}  // namespace

void FailPicture(TPictureFormatName format, std::u16string_view reason) {
  Raise(EInvalidGraphic(FillTemplate(messages::kPictureBadTemplate, {format, reason})));
}

void FailPictureLibrary(TPictureFormatName format, std::u16string_view library, std::string_view text,
                        std::int64_t code) {
  FailPicture(format, FillTemplate(messages::kPictureLibraryTemplate, {library, LibraryText(text), DecimalText(code)}));
}

void FailPictureCutShort(TPictureFormatName format) { FailPicture(format, messages::kPictureCutShort); }

bool PictureSizeAllowed(std::uint64_t width, std::uint64_t height) {
  std::uint64_t bytes24 = 0;
  // The width is tested first, and a product that overflows counts as not allowed.
  return width <= kMaxRowPixels && !__builtin_mul_overflow(StoredRowBytes(width, 24), height, &bytes24) &&
         bytes24 <= kMaxBmpBytes;
}

namespace {
[[noreturn]] void FailSize(TPictureFormatName format, std::uint64_t width, std::uint64_t height,
                           std::u16string_view limit) {
  Raise(EInvalidGraphic(FillTemplate(
      messages::kInputPictureTooLargeTemplate,
      {format, DecimalText(static_cast<std::int64_t>(width)), DecimalText(static_cast<std::int64_t>(height)), limit})));
}
}  // namespace

void CheckPictureSize(TPictureFormatName format, std::uint64_t width, std::uint64_t height) {
  if (!PictureSizeAllowed(width, height)) {
    FailSize(format, width, height, messages::kPictureInputLimit);
  }
}

void CheckHeldPictureSize(TPictureFormatName format, std::uint64_t width, std::uint64_t height,
                          std::uint64_t pixelBytes) {
  std::uint64_t bytes = 0;
  // Both products are checked for overflow. For example, 10000 x 10000 at 4 bytes is 400,000,000
  // and passes, while 30000 x 20000 x 4 is 2,400,000,000, which is over 0x7FFFFFFF and fails.
  if (__builtin_mul_overflow(width, height, &bytes) || __builtin_mul_overflow(bytes, pixelBytes, &bytes) ||
      bytes > kMaxHeldPictureBytes) {
    FailSize(format, width, height, messages::kPictureHeldLimit);
  }
}

}  // namespace zeltra
