/*
 * Ends the process when an NV_ASSERT condition is false, never returning to the caller.
 */
#include "model/invariant.h"

#include <cstdio>
#include <cstdlib>

namespace nivra::detail {

void invariantBroken(const char* condition, const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s (%s)\n", file, line, what, condition);
  // abort need not flush open streams, so the message goes out first.
  std::fflush(stderr);
  std::abort();
}

}  // namespace nivra::detail
