// The one function every fuzz driver runs: bytes in, a conversion or an expected
// error out. Anything else (a crash, a sanitizer report, a broken invariant) aborts.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
