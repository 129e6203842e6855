#!/usr/bin/env bash
# Every file the program writes whole is named by an OwnName
# (src/model/own_names.h), so that the temporary a killed run leaves of it
# is one the next start knows and removes. A name written in the source is
# checked when the program is built: a name off the cleaner's list must not
# compile, in each shape a writer is given its name (the three file writers
# and a private wrapper passing its name on), and a literal must not slip
# past the check through OwnName::made. Arguments: the C++ compiler, the
# source folder.
set -uo pipefail
cxx="$1" root="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Compiles a writer given `$2` as its name in shape `$1`; the compiler's
# words in $work/out.
compile() {
  local call
  case "$1" in
    file) call="nivra::ReplacingFile f(m, $2);" ;;
    text) call="(void)nivra::replaceFile(m, $2, \"\");" ;;
    end) call="nivra::replaceOrEnd(m, $2, \"\");" ;;
    wrapper) call="wrapper(m, $2);" ;;
  esac
  cat >"$work/t.cpp" <<SOURCE
#include "model/write_failure.h"
void wrapper(nivra::Model& m, const nivra::OwnName& name) { nivra::ReplacingFile f(m, name); }
void write(nivra::Model& m) { $call }
SOURCE
  "$cxx" -std=c++20 -fsyntax-only -I"$root/src" "$work/t.cpp" >"$work/out" 2>&1
}

failed=0
for shape in file text end wrapper; do
  if ! compile "$shape" '"koomin.bed"'; then
    echo "$shape: a name on the list does not compile:"
    cat "$work/out"
    failed=1
  fi
  for planted in '"koomin.bad"' '"result.2024-12.tmp"'; do
    if compile "$shape" "$planted"; then
      echo "$shape: the name $planted, off the list, compiles"
      failed=1
    elif ! grep -q nameOffTheCleanersList "$work/out"; then
      echo "$shape: the name $planted fails for another reason than the list:"
      cat "$work/out"
      failed=1
    fi
  done
done
if compile file 'nivra::OwnName::made("notes")'; then
  echo "a literal passes OwnName::made, unchecked until the run"
  failed=1
fi
exit "$failed"
