// What the picture readers share: their errors, which name the format, the size every
// picture is checked against before anything of it is allocated, and how they allocate.
#pragma once

#include <cstdint>
#include <memory>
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
// A side as a library gives it, in an int; a negative one as 0, which CheckPictureSize
// refuses.
constexpr std::uint64_t SideOf(std::int64_t side) { return side < 0 ? 0 : static_cast<std::uint64_t>(side); }
// Raises the size's own error unless PictureSizeAllowed, or the picture's error for a
// side of 0.
void CheckPictureSize(TPictureFormatName format, std::uint64_t width, std::uint64_t height);

// A picture that must be held whole (an interlaced PNG's passes, a JPEG turned by its
// orientation), at `pixelBytes` a pixel, is no larger than the largest block a 32-bit
// process can hold, the same 2^31 - 1 bytes as the largest BMP file (kMaxBmpBytes).
inline constexpr std::uint64_t kMaxHeldPictureBytes = 0x7FFFFFFF;
// Raises the size's own error unless the picture can be held so.
void CheckHeldPictureSize(TPictureFormatName format, std::uint64_t width, std::uint64_t height,
                          std::uint64_t pixelBytes);

// The frame asked for is not there: EParameterError naming how many there are.
[[noreturn]] void FailNoSuchFrame(std::int32_t frame, std::int64_t frameCount);

// `count` bytes, zeroed, or EOutOfMemory. Asked for without exceptions, as the BMP
// colour decoder's buffer is, so that an allocator that answers with nothing reports it too.
std::unique_ptr<std::uint8_t[]> AllocatePictureBytes(std::uint64_t count);

}  // namespace zeltra
