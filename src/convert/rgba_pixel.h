// A pixel of full colour as the colour decoder delivers it and the page's canvas takes it:
// a header of facts alone, so that the kernels can read it too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeltra {

// Bytes of one pixel of a colour row: red, green, blue and alpha (straight, 255 opaque).
inline constexpr std::size_t kRgbaBytes = 4;
// The alpha of a pixel that hides what lies under it.
inline constexpr std::uint8_t kOpaque = 255;

}  // namespace zeltra
