// The quick check of a display data line of the expected length, decoding its values on
// the way: the plain path here, and the vector paths of the switchboard's line checker
// (TKernels::checkLine), which must agree with it on every line, good or bad. A line
// that fails is read again byte by byte, which names the place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "kernels/kernels.h"

namespace zeltra {

// Bytes a decoder may write past a line's 3 x groups values.
using kernels::kValueSlack;

// As TKernels::checkLine.
using TLineDecoder = decltype(TKernels::checkLine);

bool DecodeLinePlain(std::span<const std::uint8_t> line, std::size_t groups, std::span<std::uint8_t> values);

// The fastest decoder at the level the fast paths use now.
TLineDecoder ActiveLineDecoder();

}  // namespace zeltra
