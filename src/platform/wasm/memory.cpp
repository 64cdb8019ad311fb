// The browser page's memory. The page links nothing else of the platform layer but the
// file-name rule (files.cpp): it works on bytes handed to it, never on files or the console.
#include <cstdlib>

#include "platform/platform.h"

namespace zeltra::platform {

std::shared_ptr<std::uint8_t[]> AllocateZeroed(std::size_t bytes) {
  auto* memory = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
  if (memory == nullptr) {
    return nullptr;
  }
  return {memory, [](std::uint8_t* p) { std::free(p); }};
}

// The pages come as they are first touched.
const bool kPopulatesPages = false;

void PopulatePages(std::uint8_t* bytes, std::size_t count) {
  static_cast<void>(bytes);
  static_cast<void>(count);
}

}  // namespace zeltra::platform
