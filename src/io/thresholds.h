// The sizes from which the programs hand work to a second thread, in one place: below
// each, the thread costs about what it saves (bench/README.md has the figures).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeltra::thresholds {

// Input files read ahead by a thread: a smaller file is read before a thread would start.
inline constexpr std::uint64_t kReadAheadFromBytes = std::uint64_t{1} << 20U;
// Outputs written behind by a thread: a smaller one is written before a thread would start.
inline constexpr std::uint64_t kWriteBehindFromBytes = std::uint64_t{1} << 20U;
// Bit planes decoded in two halves at once: smaller pictures decode in about the time a
// thread takes to start.
inline constexpr std::uint64_t kTwoThreadDecodeFromBytes = std::uint64_t{1} << 20U;
// Bit planes made present at once, on two threads, before they are painted: for smaller
// ones the pages' first touches cost less than a thread.
inline constexpr std::uint64_t kPopulateFromBytes = std::uint64_t{4} << 20U;

}  // namespace zeltra::thresholds
