#!/usr/bin/env bash
# Makes the seed corpora of the fuzz targets from the reader tests: runs the
# tests of tests/runcontrol with a case folder that keeps every file they
# write, and copies the texts of each file into fuzz/corpus/<target>/ (a
# target <file>_<variant> gets the texts of <file>). Run it once when a
# target is added; the seeds are kept in the repository.
#
#   fuzz/harvest_seeds.sh   (after ./fuzz.sh has configured the fuzz build)
set -euo pipefail

fuzz="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${NIVRA_FUZZ_BUILD:-$fuzz/../build-fuzz}"
cmake --build "$build" --target harvest_seeds --parallel "$(nproc)"

texts="$(mktemp -d)"
trap 'rm -rf "$texts"' EXIT
# Test failures do not matter here: only the texts the tests write are used.
NIVRA_HARVEST_DIR="$texts" ASAN_OPTIONS=detect_leaks=0 "$build/harvest_seeds" --gtest_brief=1 >/dev/null 2>&1 || true

for source in "$fuzz"/targets/*.cpp; do
  target="$(basename "$source" .cpp)"
  file="${target%%_*}"
  mkdir -p "$fuzz/corpus/$target"
  if [ -d "$texts/$file" ]; then
    cp "$texts/$file"/* "$fuzz/corpus/$target"/
  fi
  echo "$target: $(ls "$fuzz/corpus/$target" | wc -l) seeds"
done
