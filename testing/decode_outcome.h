// What decoding a file gives at one vector level, as one string that two levels can be
// compared by: the error's class and message, or the picture's size, file facts and
// every byte of its planes. The differential tests and fuzz target compare each fast
// path against the plain one with it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/simd.h"

namespace zeltra::test {

std::string DecodeOutcome(std::span<const std::uint8_t> file, TSimdLevel level);

}  // namespace zeltra::test
