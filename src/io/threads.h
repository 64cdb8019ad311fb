// The one way the programs start a thread. Every thread is a help, never a need: where
// the system refuses one, the work is done in place, on the caller's thread.
#pragma once

#include <cstdint>
#include <exception>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

namespace zeltra {

// A thread doing work beside the caller, joined when the object goes; empty where none
// could be had, and the caller then does the work itself.
class TThread {
 public:
  TThread() = default;
  ~TThread() { Join(); }
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;
  TThread(TThread&& other) noexcept = default;
  TThread& operator=(TThread&& other) noexcept {
    Join();
    thread_ = std::move(other.thread_);
    return *this;
  }

  // Starts `work` (which must not throw) on a thread of its own, or returns the empty
  // object where the system refuses a thread or ThreadsRefused() says so.
  template <typename TWork>
  static TThread Start(TWork&& work) {
    TThread started;
    if (ThreadsRefused()) {
      return started;
    }
    try {
      started.thread_ = std::thread(std::forward<TWork>(work));
    } catch (const std::system_error&) {
      // No thread to be had: the caller does the work in place.
    }
    return started;
  }

  [[nodiscard]] bool Running() const { return thread_.joinable(); }
  // Waits until the work is done.
  void Join() {
    if (thread_.joinable()) {
      thread_.join();
    }
  }

  // Whether Start() acts as if the system refused every thread: set by the tests, so
  // that the ways of doing the work in place are run too.
  static bool ThreadsRefused();
  static void SetThreadsRefused(bool refused);

 private:
  std::thread thread_;
};

// Runs first() here and second() on a second thread, or after first() where no thread
// can be had; once both are done, raises what first() raised, else what second() did.
template <typename TFirst, typename TSecond>
void RunOnTwoThreads(TFirst&& first, TSecond&& second) {
  std::exception_ptr secondError;
  const auto runSecond = [&]() noexcept {
    try {
      second();
    } catch (...) {
      secondError = std::current_exception();
    }
  };
  TThread other = TThread::Start(runSecond);
  std::exception_ptr firstError;
  try {
    first();
  } catch (...) {
    firstError = std::current_exception();
  }
  if (other.Running()) {
    other.Join();
  } else {
    runSecond();
  }
  if (firstError) {
    std::rethrow_exception(firstError);
  }
  if (secondError) {
    std::rethrow_exception(secondError);
  }
}

// Makes the pages of a block from platform::AllocateZeroed present at once
// (platform::PopulatePages), the work shared with a second thread for a block of
// several huge pages: each thread then populates whole huge pages.
void PopulatePagesOnTwoThreads(std::span<std::uint8_t> bytes);

}  // namespace zeltra
