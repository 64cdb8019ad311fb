// GIF (GIF87a, GIF89a) through giflib, streamed a record at a time: frame N as a browser
// shows it at that point, composed on the logical screen from frame 1 on.
#pragma once

#include <array>
#include <cstdint>

#include "picture/picture.h"

namespace zeltra {

inline constexpr std::array<std::uint8_t, 4> kGifSignature{'G', 'I', 'F', '8'};

// Each frame is drawn with its colour table (its own, else the file's) and its
// Graphic Control Extension's transparent index, clipped to the screen, and then
// disposed of as it says before the next: left (none, 1), cleared to transparent (2, as
// browsers do rather than to the background colour), or put back as it was (3). What no
// frame has drawn is transparent. Memory: the screen's RGBA, the part of it a frame of
// disposal 3 covers, one row of indexes and giflib's decoder, whatever the frame count.
void DecodeGif(TByteReader& reader, const TPictureRequest& request, TColourRowSink& sink);

}  // namespace zeltra
