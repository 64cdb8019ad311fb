// WebP through libwebp: lossy, lossless, with alpha, and animated through its demuxer
// (WebPAnimDecoder), which composes the frames with their blending and disposal.
#pragma once

#include <array>
#include <cstdint>

#include "picture/picture.h"

namespace zeltra {

// "RIFF", the RIFF size (4 bytes), "WEBP".
inline constexpr std::array<std::uint8_t, 4> kRiffSignature{'R', 'I', 'F', 'F'};
inline constexpr std::array<std::uint8_t, 4> kWebpSignature{'W', 'E', 'B', 'P'};
inline constexpr std::size_t kWebpSignatureOffset = 8;

// libwebp decodes from memory, so the file is read whole: at most as many bytes as the
// BMP input reads, what a 32-bit process (the 32-bit Windows build, the page) can hold.
inline constexpr std::uint64_t kMaxWebpBytes = 0x7FFFFFFF;

// Memory: the file, and the canvas (twice for an animation, which the demuxer keeps
// with the previous frame's).
void DecodeWebp(TByteReader& reader, const TPictureRequest& request, TColourRowSink& sink);

}  // namespace zeltra
