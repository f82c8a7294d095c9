#!/usr/bin/env bash
# Builds the Debian packages: tools/build_package.sh [BUILD_DIR]
# (default build-pkg). irradiance-calc, and python3-irradiance-split when
# Python's headers and pybind11 are there (./run and ./test install them).
# Prints the path of each .deb on a line of its own, irradiance-calc's
# first.
set -eu
cd "$(dirname "$0")/.."
. tools/packages.sh
ensure_packages "${build_packages[@]}" "${package_packages[@]}"
dir="${1:-build-pkg}"
# Only what the package ships is built: installing must not wait for the
# whole test suite (CMAKE_SKIP_INSTALL_ALL_DEPENDENCY).
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIRR_WITH_BENCH=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$dir" -j "$(nproc)" --target package_contents >/dev/null
rm -f "$dir"/*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$PWD/$dir"/irradiance-calc_*.deb
ls "$PWD/$dir"/*.deb | grep -v '/irradiance-calc_' || true
