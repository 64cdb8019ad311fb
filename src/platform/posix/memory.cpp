// Memory for large pictures on POSIX systems.
#include <sys/mman.h>

#include <cstdlib>

#include "platform/platform.h"

namespace zeltra::platform {

namespace {
std::shared_ptr<std::uint8_t[]> AllocateWithCalloc(std::size_t bytes) {
  return {static_cast<std::uint8_t*>(std::calloc(bytes, 1)), [](std::uint8_t* p) { std::free(p); }};
}

#if defined(MADV_HUGEPAGE)
// Every page of a picture gets written, and a fault on each 4 KiB page costs more than
// filling it: blocks of more than a few pages ask for huge pages, which fault 512 times
// less often, even where that rounds them up to 2 MiB. Only advice: without huge pages
// to be had, the kernel gives ordinary ones.
constexpr std::size_t kHugePage = kHugePageBytes;
constexpr std::size_t kHugePagesFrom = std::size_t{256} << 10U;

std::shared_ptr<std::uint8_t[]> AllocateHugePages(std::size_t bytes) {
  const std::size_t size = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  // Room to move the start to a 2 MiB boundary; what lies outside is given back.
  const std::size_t mapped = size + kHugePage;
  void* const base = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) {
    return nullptr;
  }
  const auto start = reinterpret_cast<std::uintptr_t>(base);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
  if (aligned > start) {
    ::munmap(base, aligned - start);
  }
  if (const std::uintptr_t tail = start + mapped - (aligned + size); tail > 0) {
    ::munmap(reinterpret_cast<void*>(aligned + size), tail);
  }
  auto* const memory = reinterpret_cast<std::uint8_t*>(aligned);
  ::madvise(memory, size, MADV_HUGEPAGE);
  return {memory, [size](std::uint8_t* p) { ::munmap(p, size); }};
}
#endif
}  // namespace

std::shared_ptr<std::uint8_t[]> AllocateZeroed(std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  if (bytes >= kHugePagesFrom) {
    return AllocateHugePages(bytes);
  }
#endif
  return AllocateWithCalloc(bytes);
}

#if defined(MADV_POPULATE_WRITE)
const bool kPopulatesPages = true;
#else
const bool kPopulatesPages = false;
#endif

void PopulatePages(std::uint8_t* bytes, std::size_t count) {
#if defined(MADV_POPULATE_WRITE)
  ::madvise(bytes, count, MADV_POPULATE_WRITE);
#else
  static_cast<void>(bytes);
  static_cast<void>(count);
#endif
}

}  // namespace zeltra::platform
