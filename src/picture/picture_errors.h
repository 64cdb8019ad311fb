// What the picture readers share: their errors, which name the format, and the size
// every picture is checked against before anything of it is allocated.
#pragma once

#include <cstdint>
#include <string_view>

namespace zeltra {

// The format's name as the messages give it ("PNG", "JPEG").
using TPictureFormatName = std::u16string_view;

// Raises EInvalidGraphic: "<format> ファイルが正しくありません。<reason>".
[[noreturn]] void FailPicture(TPictureFormatName format, std::u16string_view reason);
// The same with a library's own text and code as the reason.
[[noreturn]] void FailPictureLibrary(TPictureFormatName format, std::u16string_view library, std::string_view text,
                                     std::int64_t code);
// The file ends before the picture does.
[[noreturn]] void FailPictureCutShort(TPictureFormatName format);

// Whether a picture of width x height is one the BMP input would take:
// its pixels as a 24-bit BMP file's within kMaxBmpBytes. That keeps it below the
// resampler's kMaxSourcePixels and lets a 32-bit build hold a whole one.
[[nodiscard]] bool PictureSizeAllowed(std::uint64_t width, std::uint64_t height);
// Raises the size's own error unless PictureSizeAllowed.
void CheckPictureSize(TPictureFormatName format, std::uint64_t width, std::uint64_t height);

// A picture that must be held whole (an interlaced PNG's passes, a JPEG turned by its
// orientation), at `pixelBytes` a pixel, is no larger than the largest block a 32-bit
// process can hold, the same 2^31 - 1 bytes as the largest BMP file (kMaxBmpBytes).
inline constexpr std::uint64_t kMaxHeldPictureBytes = 0x7FFFFFFF;
// Raises the size's own error unless the picture can be held so.
void CheckHeldPictureSize(TPictureFormatName format, std::uint64_t width, std::uint64_t height,
                          std::uint64_t pixelBytes);

}  // namespace zeltra
