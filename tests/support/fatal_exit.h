#pragma once
// How a call ended: the code of the FatalExit it threw, so that a test can
// look at a fatal stop without ending the test process.
#include <functional>

#include "model/fatal.h"

namespace nivra::test {

// The code of the FatalExit that f ends with; 0 when it returns.
inline int exitCodeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const FatalExit& e) {
    return e.code;
  }
  return 0;
}

}  // namespace nivra::test
