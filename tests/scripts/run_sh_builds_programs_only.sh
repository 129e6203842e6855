#!/usr/bin/env bash
# ./run.sh builds the programs it names and nothing of the tests or the
# benchmarks: no command that building them takes compiles or links a test
# or benchmark object, GoogleTest or Google Benchmark. Arguments: the source
# folder, the build folder and the ninja program of the build.
set -euo pipefail
root="$1" build="$2" ninja="$3"

# The targets of run.sh: the words after nivra_build on its build line.
line="$(grep -E '^nivra_build( |$)' "$root/run.sh" || true)"
read -r -a targets <<<"${line#nivra_build}"
if [ "${#targets[@]}" -eq 0 ]; then
  echo "run.sh builds every target: its build line is '${line:-missing}'"
  exit 1
fi
if [[ " ${targets[*]} " != *" nivra2-batch "* ]]; then
  echo "run.sh does not build nivra2-batch, the program it runs: ${targets[*]}"
  exit 1
fi

commands="$("$ninja" -C "$build" -t commands "${targets[@]}")"
if grep -E 'tests/CMakeFiles/|bench/CMakeFiles/|gtest|gmock|benchmark' <<<"$commands"; then
  echo "building ${targets[*]} takes the commands above, of tests or benchmarks"
  exit 1
fi
echo "run.sh builds ${targets[*]}: $(grep -c . <<<"$commands") commands, none of a test or benchmark"
