#!/usr/bin/env bash
# Installs what is missing, builds the screenshot program nivra2-screenshots
# (none of the tests; those are ./test.sh's), copies the case (default
# examples/channel) into a fresh work folder and runs it in the real window
# under Xvfb: one picture per view, saved as build/screenshots/nivra2-<view>.png.
# The pictures are for people to look at; nothing compares them.
source "$(dirname "${BASH_SOURCE[0]}")/scripts_common.sh"
case_dir="${1:-$NIVRA_ROOT/examples/channel}"
if [ ! -d "$case_dir" ]; then
  echo "screenshots.sh: no case folder '$case_dir'" >&2
  exit 2
fi
nivra_install_missing
nivra_build nivra2-screenshots
work="$(mktemp -d "${TMPDIR:-/tmp}/nivra2-shots.XXXXXX")"
cp -r "$case_dir"/. "$work"/
out="$NIVRA_BUILD/screenshots"
mkdir -p "$out"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$NIVRA_BUILD/nivra2-screenshots" "$work" "$out"
echo "pictures in $out; the case ran in $work"
