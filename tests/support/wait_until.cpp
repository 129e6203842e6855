/*
 * Polls on the calling thread, sleeping a millisecond between checks.
 */
#include "support/wait_until.h"

#include <thread>

namespace nivra::test {

bool waitUntil(const std::function<bool()>& cond, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!cond()) {
    // The condition may have come true since the loop's check.
    if (std::chrono::steady_clock::now() > end) return cond();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace nivra::test
