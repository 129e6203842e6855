#pragma once
// Waiting in a test for what another thread does: the condition is polled
// until it holds or the deadline passes, so a busy machine only makes the
// wait longer, never the test fail.
#include <chrono>
#include <functional>

namespace nivra::test {

// How long a test waits for a thread by default: far beyond what any
// machine needs, a loaded one running the whole suite included, only
// there so that a fault ends the test.
inline constexpr std::chrono::milliseconds ThreadDeadline{60000};

// True as soon as `cond` holds; false when it still does not hold once
// `deadline` has passed. A negative check ("the worker stays at its pause
// point") is EXPECT_FALSE(waitUntil(passed, a short time)).
bool waitUntil(const std::function<bool()>& cond, std::chrono::milliseconds deadline = ThreadDeadline);

}  // namespace nivra::test
