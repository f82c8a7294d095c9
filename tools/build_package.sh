#!/usr/bin/env bash
# Builds the Debian package: tools/build_package.sh [BUILD_DIR]
# (default build-pkg). Prints the path of the .deb on its last line.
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
ls "$PWD/$dir"/*.deb
