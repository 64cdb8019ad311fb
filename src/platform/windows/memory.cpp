// Memory for large pictures on Windows.
#include <cstdlib>

#include "platform/platform.h"

namespace zeltra::platform {

std::shared_ptr<std::uint8_t[]> AllocateZeroed(std::size_t bytes) {
  // Large blocks come straight from the system as zeroed pages that cost nothing
  // until they are first written.
  return {static_cast<std::uint8_t*>(std::calloc(bytes, 1)), [](std::uint8_t* p) { std::free(p); }};
}

// The pages come as they are first touched.
const bool kPopulatesPages = false;

void PopulatePages(std::uint8_t* bytes, std::size_t count) {
  static_cast<void>(bytes);
  static_cast<void>(count);
}

}  // namespace zeltra::platform
