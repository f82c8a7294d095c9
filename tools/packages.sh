# Sourced by ./run and ./test: installs the Debian packages that are missing.
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq || return 1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" || return 1
}

# libjs-dygraphs: irradiance-split --report puts its charting library into the page.
# python3-dev, python3-numpy, pybind11-dev: the Python module irradiance_split (skipped without them).
build_packages=(g++ cmake make libgtest-dev libbenchmark-dev libcli11-dev freeglut3-dev libglew-dev libglu1-mesa-dev libgl1-mesa-dri libx11-dev librsvg2-bin libjs-dygraphs python3-dev python3-numpy pybind11-dev)
window_test_packages=(xvfb xdotool x11-apps x11-utils xauth)
# The report page is tested in a real browser, headless.
browser_test_packages=(chromium)
fuzz_packages=(clang libclang-rt-14-dev)
# cpack -G DEB: dpkg-shlibdeps (from dpkg-dev) computes Depends; CPack picks
# the programs it scans with file.
package_packages=(dpkg-dev file)
# The checks of the installed files and the package (tools/check_packaging.sh).
packaging_check_packages=(lintian desktop-file-utils appstream mandoc)
# The Python module's tests (python/tests, in the main suite) and its
# check in the unpacked package; also what bench/python_split_bench.py uses.
python_test_packages=(python3-pytest python3-numpy python3-pandas python3-xarray python3-dask python3-distributed
  python3-netcdf4)
# The accuracy report and its check (tools/accuracy_report.py), run by
# Debian's own /usr/bin/python3.
report_packages=(python3-ephem python3-numpy python3-matplotlib)
