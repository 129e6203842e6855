// Thread-sanitizer leg only (./tsan.sh): the process's main thread enters
// the OpenMP runtime before anything else, so that it is the runtime's
// thread 0 for the whole run. LLVM 14's runtime reads thread 0 when it
// tells an attached tool (Archer) that a critical section ends; when thread
// 0 was a worker thread that has ended since, that read fails.
#include <omp.h>

namespace {
[[maybe_unused]] const int mainThreadFirst = omp_get_max_threads();
}
