#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/scripts_common.sh"
nivra_install_missing
nivra_install_vtk
nivra_install_tools
nivra_comma_locale
nivra_build
cd "$NIVRA_BUILD"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
