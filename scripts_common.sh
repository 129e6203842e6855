# Shared by run.sh and test.sh: install what the build needs from Debian's
# packages when it is missing, then configure and build.
set -euo pipefail

NIVRA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
NIVRA_BUILD="${NIVRA_BUILD:-$NIVRA_ROOT/build}"

nivra_install_missing() {
  local need=()
  command -v cmake >/dev/null 2>&1 || need+=(cmake)
  command -v g++ >/dev/null 2>&1 || need+=(g++)
  command -v ninja >/dev/null 2>&1 || need+=(ninja-build)
  dpkg -s libgtest-dev >/dev/null 2>&1 || need+=(libgtest-dev)
  dpkg -s libgmock-dev >/dev/null 2>&1 || need+=(libgmock-dev)
  dpkg -s libbenchmark-dev >/dev/null 2>&1 || need+=(libbenchmark-dev)
  if [ "${#need[@]}" -gt 0 ]; then
    echo "installing: ${need[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
  fi
}

# A locale whose decimal point is a comma, for the tests that show numbers
# are read and written with a '.' whatever the process's locale. Made from
# Debian's locales package; without it those tests skip.
nivra_comma_locale() {
  locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8' && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if ! dpkg -s locales >/dev/null 2>&1; then
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq locales
  fi
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 ||
    echo "no locale with a decimal comma: the locale tests will skip"
}

nivra_build() {
  cmake -S "$NIVRA_ROOT" -B "$NIVRA_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$NIVRA_BUILD" --parallel "$(nproc)"
}
