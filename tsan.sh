#!/usr/bin/env bash
# Runs the whole test suite under ThreadSanitizer: a build of its own in
# build-tsan/ with clang and LLVM's OpenMP runtime (GCC's runtime is not
# instrumented, so every barrier of it would look like a race), the tests
# run with the runtime's Archer tool, which tells the sanitizer about the
# runtime's own synchronisation. Reports from inside the runtime are listed
# in tsan.supp; a report in the program's own code fails the test it
# appears in (the sanitizer's exit code 66).
#
#   ./tsan.sh [CTEST ARGUMENTS...]     e.g. ./tsan.sh -R Solver
#
# The build folder is build-tsan/ (NIVRA_TSAN_BUILD to choose another);
# NIVRA_JOBS sets the build's parallel jobs (default: all cores). The
# window's Qt layer (Qt is not instrumented) is left out of this build; the
# window's Qt-free library and its tests (tests/gui) are in it.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${NIVRA_TSAN_BUILD:-$root/build-tsan}"
jobs="${NIVRA_JOBS:-$(nproc)}"
llvm="/usr/lib/llvm-14/lib"

source "$root/scripts_common.sh"
nivra_install_clang
nivra_install_packages libgtest-dev libgmock-dev
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$(command -v clang++-14)" -DNIVRA_TSAN=ON -DNIVRA_BENCHMARKS=OFF -DNIVRA_WINDOW=OFF >/dev/null
# Set before the build too: the test lists are read from the test programs
# as they are linked. Archer asks for ignore_noninstrumented_modules (and
# says so on every program's stderr without it).
export OMP_TOOL_LIBRARIES="$llvm/libarcher.so"
export TSAN_OPTIONS="${TSAN_OPTIONS:-suppressions=$root/tsan.supp ignore_noninstrumented_modules=1 second_deadlock_stack=1 history_size=4}"
cmake --build "$build" --parallel "$jobs"

cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 900 "$@"
