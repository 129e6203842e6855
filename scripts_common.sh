# Shared by run.sh, screenshots.sh, test.sh, fuzz.sh and tsan.sh: install what the build
# needs from Debian's packages when it is missing, then configure and build.
set -euo pipefail

NIVRA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
NIVRA_BUILD="${NIVRA_BUILD:-$NIVRA_ROOT/build}"

# Installs from Debian what is missing. Each argument is a package, or
# COMMAND=PACKAGE for a tool that counts as present when the command is
# found, however it was installed.
nivra_install_packages() {
  local need=() item
  for item in "$@"; do
    if [[ "$item" == *=* ]]; then
      command -v "${item%%=*}" >/dev/null 2>&1 || need+=("${item#*=}")
    else
      dpkg -s "$item" >/dev/null 2>&1 || need+=("$item")
    fi
  done
  if [ "${#need[@]}" -gt 0 ]; then
    echo "installing: ${need[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
  fi
}

# What the normal build and the tests need.
nivra_install_missing() {
  nivra_install_packages cmake=cmake g++=g++ ninja=ninja-build libgtest-dev libgmock-dev libbenchmark-dev \
    qt6-base-dev fonts-dejavu-core Xvfb=xvfb
}

# VTK's Python module for Debian's own interpreter /usr/bin/python3: the
# export tests read the ParaView files back with VTK's legacy reader. Tests
# that need it skip when /usr/bin/python3 cannot import it.
nivra_install_vtk() {
  nivra_install_packages python3-vtk9
}

# What the plot scripts of the examples (examples/*/plot_*.py) import under
# Debian's own interpreter /usr/bin/python3: VTK's Python module, which
# reads the ParaView file, and matplotlib, which draws the picture.
nivra_install_plots() {
  nivra_install_packages python3-vtk9 python3-matplotlib
}

# The mesh tools that read the exported geometry back: Debian's OpenFOAM
# (blockMesh, checkMesh, foamDictionary) and admesh for the STL files. The
# tests that use them skip when they are absent.
nivra_install_tools() {
  nivra_install_packages openfoam admesh
}

# The clang tool chain of the fuzzing and thread-sanitizer builds, with
# LLVM's OpenMP runtime.
nivra_install_clang() {
  nivra_install_packages cmake=cmake ninja=ninja-build clang++-14=clang-14 libclang-rt-14-dev libomp-14-dev
}

# A locale whose decimal point is a comma, for the tests that show numbers
# are read and written with a '.' whatever the process's locale. Made from
# Debian's locales package; without it those tests skip.
nivra_comma_locale() {
  locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8' && return 0
  nivra_install_packages locales
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 ||
    echo "no locale with a decimal comma: the locale tests will skip"
}

# Configures the Release build and builds the targets given, or all of them
# (programs, tests and benchmarks) when none is given.
nivra_build() {
  cmake -S "$NIVRA_ROOT" -B "$NIVRA_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  if [ "$#" -gt 0 ]; then
    cmake --build "$NIVRA_BUILD" --parallel "$(nproc)" --target "$@"
  else
    cmake --build "$NIVRA_BUILD" --parallel "$(nproc)"
  fi
}
