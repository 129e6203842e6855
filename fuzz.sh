#!/usr/bin/env bash
# Fuzzes the readers of the case's input files: builds the targets of fuzz/
# with clang, libFuzzer and the address and undefined-behaviour sanitizers
# (a build of its own; the normal build is untouched) and runs each target
# for SECONDS (default 60), seeded from fuzz/corpus/<target>/ and guided by
# the tokens of fuzz/dict/. Targets run side by side, one per core.
#
#   ./fuzz.sh [SECONDS] [TARGET...]
#
# Without TARGETs every target runs. FUZZ_JOBS limits the targets fuzzed at
# once and the build's parallel jobs (default: the number of cores).
# The build folder is build-fuzz/ (NIVRA_FUZZ_BUILD to choose another).
# A run that stops with the reader's own message and exit code is a normal
# outcome. A crash, a sanitizer report, a leak or an input that takes longer
# than FUZZ_TIMEOUT seconds is a finding: the input is kept in
# $NIVRA_FUZZ_BUILD/artifacts/<target>/ and the script ends with exit code 1.
# New inputs that reach new code are kept between runs in
# $NIVRA_FUZZ_BUILD/corpus/<target>/ (the seeds in fuzz/ stay as they are).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
seconds="${1:-60}"
build="${NIVRA_FUZZ_BUILD:-$root/build-fuzz}"
timeout="${FUZZ_TIMEOUT:-10}"      # seconds one input may take
rss_limit_mb="${FUZZ_RSS_MB:-2048}"

jobs="${FUZZ_JOBS:-$(nproc)}"

if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ] || ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: [FUZZ_JOBS=N] ./fuzz.sh [SECONDS] [TARGET...]   (SECONDS a whole number above 0, default 60)" >&2
  exit 2
fi
shift $(( $# > 0 ? 1 : 0 ))
for t in "$@"; do
  if [ ! -f "$root/fuzz/targets/$t.cpp" ]; then
    echo "fuzz.sh: no target '$t' (fuzz/targets/$t.cpp)" >&2
    exit 2
  fi
done

source "$root/scripts_common.sh"
nivra_install_clang
cmake -S "$root/fuzz" -B "$build" -G Ninja \
  -DCMAKE_CXX_COMPILER="$(command -v clang++-14)" >/dev/null
# Only the named targets are built when targets are named.
cmake --build "$build" --parallel "$jobs" ${1:+--target "$@"}

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  for source in "$root"/fuzz/targets/*.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

# One fuzzing process per target, FUZZ_JOBS of them at once.
run_target() {
  local t="$1"
  local corpus="$build/corpus/$t" artifacts="$build/artifacts/$t"
  mkdir -p "$corpus" "$artifacts" "$root/fuzz/corpus/$t"
  # The tokens of the file's format: fuzz/dict/<target>.dict, or the one of
  # the file a <file>_<variant> target reads.
  local dict="$root/fuzz/dict/$t.dict" options=()
  [ -f "$dict" ] || dict="$root/fuzz/dict/${t%%_*}.dict"
  [ -f "$dict" ] && options+=(-dict="$dict")
  if "$build/$t" "${options[@]}" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb="$rss_limit_mb" \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$root/fuzz/corpus/$t" \
    >"$build/logs/$t.log" 2>&1; then
    echo 0 >"$build/logs/$t.rc"
  else
    echo $? >"$build/logs/$t.rc"
  fi
}

mkdir -p "$build/logs"
rm -f "$build"/logs/*.rc
slots="$jobs"
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n || true; done
  echo "fuzzing $t for $seconds s (log: $build/logs/$t.log)"
  run_target "$t" &
done
wait

declare -A executions result
found=0
for t in "${targets[@]}"; do
  log="$build/logs/$t.log"
  rc="$(cat "$build/logs/$t.rc" 2>/dev/null || echo 1)"
  executions[$t]="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  if [ "$rc" -eq 0 ]; then
    result[$t]="no finding"
  else
    found=1
    result[$t]="FINDING (exit $rc): $(grep -h -o -m 1 -E '(crash|timeout|leak|oom|slow-unit)-[0-9a-f]+' "$log" || echo "see $log")"
  fi
done

echo
printf '%-16s %14s  %s\n' target executions result
for t in "${targets[@]}"; do
  printf '%-16s %14s  %s\n' "$t" "${executions[$t]:-?}" "${result[$t]}"
done
[ "$found" -eq 0 ] || echo "inputs of the findings are in $build/artifacts/"
exit "$found"
