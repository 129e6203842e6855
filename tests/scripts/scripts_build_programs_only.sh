#!/usr/bin/env bash
# ./run.sh and ./screenshots.sh build the programs they name and nothing of
# the tests or the benchmarks (./test.sh builds those): no command that
# building a script's targets takes compiles or links a test or benchmark
# object, GoogleTest or Google Benchmark. Arguments: the source folder, the
# build folder, the ninja program of the build, then one SCRIPT=PROGRAM per
# script, PROGRAM being the program the script runs.
set -euo pipefail
root="$1" build="$2" ninja="$3"
shift 3

failed=0
for pair in "$@"; do
  script="${pair%%=*}" program="${pair#*=}"
  # The script's targets: the words after nivra_build on its build line.
  line="$(grep -E '^nivra_build( |$)' "$root/$script" || true)"
  read -r -a targets <<<"${line#nivra_build}"
  if [ "${#targets[@]}" -eq 0 ]; then
    echo "$script builds every target: its build line is '${line:-missing}'"
    failed=1
    continue
  fi
  if [[ " ${targets[*]} " != *" $program "* ]]; then
    echo "$script does not build $program, the program it runs: ${targets[*]}"
    failed=1
    continue
  fi
  commands="$("$ninja" -C "$build" -t commands "${targets[@]}")"
  if grep -E 'tests/CMakeFiles/|bench/CMakeFiles/|gtest|gmock|benchmark' <<<"$commands"; then
    echo "$script: building ${targets[*]} takes the commands above, of tests or benchmarks"
    failed=1
    continue
  fi
  echo "$script builds ${targets[*]}: $(grep -c . <<<"$commands") commands, none of a test or benchmark"
done
exit "$failed"
