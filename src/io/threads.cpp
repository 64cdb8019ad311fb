#include "io/threads.h"

#include <atomic>

#include "platform/platform.h"

namespace zeltra {

namespace {
std::atomic<bool> threadsRefused{false};
}  // namespace

bool TThread::ThreadsRefused() { return threadsRefused.load(std::memory_order_relaxed); }

void TThread::SetThreadsRefused(bool refused) { threadsRefused.store(refused, std::memory_order_relaxed); }

void PopulatePagesOnTwoThreads(std::span<std::uint8_t> bytes) {
  if (!platform::kPopulatesPages) {
    return;  // the pages come as they are first touched, and a thread would cost more
  }
  const std::size_t half = bytes.size() / 2 / platform::kHugePageBytes * platform::kHugePageBytes;
  if (half == 0) {
    platform::PopulatePages(bytes.data(), bytes.size());
    return;
  }
  RunOnTwoThreads([&] { platform::PopulatePages(bytes.data(), half); },
                  [&] { platform::PopulatePages(bytes.data() + half, bytes.size() - half); });
}

}  // namespace zeltra
