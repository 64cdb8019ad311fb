// What every picture reader checks and how it fails: the BMP input's size limits,
// before anything is allocated, and an error that names the format and what is wrong.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace zeltra {

// A cut or malformed file: "<format> ファイルが正しくありません。<reason>" (EInvalidGraphic).
[[noreturn]] void RaisePictureError(std::u16string_view format, std::u16string_view reason);

// Raises EInvalidGraphic unless a picture of width x height has at least one pixel and
// its 24-bit pixels stay within the BMP input's limit (kMaxBmpBytes, which also keeps
// it under the resampler's kMaxSourcePixels).
void CheckCanvasSize(std::u16string_view format, std::int64_t width, std::int64_t height);

// A library's own words (in English) and its code as the reason.
[[noreturn]] void RaisePictureLibraryError(std::u16string_view format, std::u16string_view library,
                                           std::string_view text, std::int64_t code);

// The frame asked for is not there: EParameterError naming how many there are.
[[noreturn]] void RaiseNoSuchFrame(std::int32_t frame, std::int64_t frameCount);

// `count` bytes, or EOutOfMemory. Asked for without exceptions, as the BMP colour
// decoder's buffer is, so that an allocator that answers with nothing reports it too.
std::unique_ptr<std::uint8_t[]> AllocatePictureBytes(std::uint64_t count);

}  // namespace zeltra
