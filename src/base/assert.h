// The preconditions our comments state, checked where ZELTRA_ASSERTIONS is defined
// (debug, sanitizer and fuzz builds). A release build compiles the condition but never
// runs it, so the hot loops pay nothing.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace zeltra {

// Reports a broken precondition on standard error and ends the process at once: what
// follows it would have been undefined.
[[noreturn]] inline void AssertionFailed(const char* file, int line, const char* condition) noexcept {
  std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace zeltra

#if defined(ZELTRA_ASSERTIONS)
#define ZELTRA_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ::zeltra::AssertionFailed(__FILE__, __LINE__, #condition))
#else
// Not evaluated, but still compiled: a condition cannot go stale unnoticed.
#define ZELTRA_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif
