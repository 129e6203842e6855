#!/usr/bin/env bash
# Installs what is missing (with what the examples' plot scripts import),
# builds the two programs (nivra2-batch, which it runs, and the window
# program nivra2; the tests are ./test.sh's), copies the case (default
# examples/channel) into a fresh work folder and runs nivra2-batch there.
source "$(dirname "${BASH_SOURCE[0]}")/scripts_common.sh"
case_dir="${1:-$NIVRA_ROOT/examples/channel}"
if [ ! -d "$case_dir" ]; then
  echo "run.sh: no case folder '$case_dir'" >&2
  exit 2
fi
nivra_install_missing
nivra_install_plots
nivra_build nivra2-batch nivra2
work="$(mktemp -d "${TMPDIR:-/tmp}/nivra2-run.XXXXXX")"
cp -r "$case_dir"/. "$work"/
set +e
"$NIVRA_BUILD/nivra2-batch" "$work"
code=$?
set -e
echo "outputs are in $work (log: $work/boogie); exit code $code"
exit "$code"
