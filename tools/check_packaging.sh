#!/usr/bin/env bash
# Builds the Debian packages and checks them, and the install layout, with
# the tools Debian itself uses; then runs both programs and the Python
# module from the unpacked packages. tools/check_packaging.sh [BUILD_DIR]
# (default build-pkg).
# One line per check; the last line sums up; fails when any check fails.
set -u
cd "$(dirname "$0")/.."
src=$PWD
build="$src/${1:-build-pkg}"
app_id=org.example.irradiance_calc
failures=0
checks=0
pass() { checks=$((checks + 1)); echo "ok      $*"; }
fail() { checks=$((checks + 1)); failures=$((failures + 1)); echo "FAILED  $*"; }
# Shows a tool's report indented under the check it belongs to.
report() { [ -s "$1" ] && sed 's/^/        /' "$1"; return 0; }

tmp=$(mktemp -d)
started=()
cleanup() {
  local p
  for p in "${started[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT

if ! tools/build_package.sh "${1:-build-pkg}" >"$tmp/debs" 2>"$tmp/build.log" ||
   ! deb=$(grep '/irradiance-calc_[^/]*\.deb$' "$tmp/debs") || [ ! -f "$deb" ]; then
  fail "package build"; tail -n 40 "$tmp/build.log"
  echo "packaging: the package could not be built"; exit 1
fi
# The Python module's package: ./test installs what builds it.
python_package=python3-irradiance-split
if pydeb=$(grep "/${python_package}_[^/]*\.deb\$" "$tmp/debs") && [ -f "$pydeb" ]; then
  pass "both packages built: $(basename "$deb") and $(basename "$pydeb")"
else
  fail "no $python_package package (are python3-dev and pybind11-dev installed?)"; pydeb=""
fi
if ! cmake --build "$build" -j "$(nproc)" --target worked_example_e2e_test >"$tmp/build.log" 2>&1; then
  fail "build of the worked-example window test"; tail -n 40 "$tmp/build.log"
fi
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")

# ---- installed layout --------------------------------------------------------
stage="$tmp/stage"
if DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$tmp/install.log" 2>&1; then
  pass "cmake --install into a staging DESTDIR"
else
  fail "cmake --install into a staging DESTDIR"; report "$tmp/install.log"
fi
expected=(
  usr/bin/irradiance-calc
  usr/share/applications/$app_id.desktop
  usr/share/metainfo/$app_id.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/$app_id.svg
  usr/share/icons/hicolor/48x48/apps/$app_id.png
  usr/share/icons/hicolor/64x64/apps/$app_id.png
  usr/share/icons/hicolor/128x128/apps/$app_id.png
  usr/share/icons/hicolor/256x256/apps/$app_id.png
  usr/share/man/man1/irradiance-calc.1.gz
  usr/share/doc/irradiance-calc/README.md
  usr/share/doc/irradiance-calc/copyright
  usr/share/doc/irradiance-calc/changelog.gz
  usr/bin/irradiance-split
  usr/share/man/man1/irradiance-split.1.gz
)
# The module: the compiled part for Debian's python3, and the Python files.
python_dir=usr/lib/python3/dist-packages/irradiance_split
extension=$(/usr/bin/python3 -c 'import sysconfig; print(sysconfig.get_config_var("EXT_SUFFIX"))')
python_files=(
  "$python_dir/__init__.py"
  "$python_dir/xarray.py"
  "$python_dir/_core$extension"
  "usr/share/doc/$python_package/copyright"
  "usr/share/doc/$python_package/changelog.gz"
)
[ -n "$pydeb" ] && expected+=("${python_files[@]}")
(cd "$stage" && find . -type f | sed 's|^\./||' | sort) >"$tmp/staged"
printf '%s\n' "${expected[@]}" | sort >"$tmp/expected"
if diff "$tmp/expected" "$tmp/staged" >"$tmp/diff"; then
  pass "installed files: exactly the ${#expected[@]} expected, each in its place"
else
  fail "installed files differ from the expected list (< expected, > installed)"; report "$tmp/diff"
fi
for f in usr/bin/irradiance-calc usr/bin/irradiance-split; do
  [ -x "$stage/$f" ] && pass "$f is executable" || fail "$f is not executable"
done
for size in 48 64 128 256; do
  png="$stage/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  if file "$png" 2>/dev/null | grep -q "PNG image data, $size x $size,"; then
    pass "icon ${size}x${size} is a PNG of that size"
  else
    fail "icon ${size}x${size}: $(file -b "$png" 2>&1)"
  fi
done

# ---- desktop entry, metadata, manual pages ----------------------------------
desktop="$stage/usr/share/applications/$app_id.desktop"
# Hints are not warnings: two main categories (Science and Education) are asked for.
desktop-file-validate "$desktop" >"$tmp/dfv" 2>&1
dfv=$?
grep -v ': hint: ' "$tmp/dfv" >"$tmp/dfv-bad"
if [ "$dfv" -eq 0 ] && [ ! -s "$tmp/dfv-bad" ]; then
  pass "desktop-file-validate: no error, no warning"; report "$tmp/dfv"
else
  fail "desktop-file-validate"; report "$tmp/dfv"
fi
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ -x "$stage/usr/bin/$(entry Exec | cut -d' ' -f1)" ] && pass "the launcher's Exec is an installed program" ||
  fail "the launcher's Exec ($(entry Exec)) is not in usr/bin"
[ -f "$stage/usr/share/icons/hicolor/scalable/apps/$(entry Icon).svg" ] && pass "the launcher's Icon is installed" ||
  fail "the launcher's Icon ($(entry Icon)) is not installed"
if appstreamcli validate --no-net "$stage/usr/share/metainfo/$app_id.metainfo.xml" >"$tmp/as" 2>&1; then
  pass "appstreamcli validate --no-net"
else
  fail "appstreamcli validate --no-net"; report "$tmp/as"
fi
if appstreamcli validate-tree --no-net "$stage" >"$tmp/as" 2>&1; then
  pass "appstreamcli validate-tree --no-net (metadata, launcher and icons together)"
else
  fail "appstreamcli validate-tree --no-net"; report "$tmp/as"
fi
for page in packaging/irradiance-calc.1 packaging/irradiance-split.1; do
  if mandoc -T lint -W warning "$page" >"$tmp/lint" 2>&1; then
    pass "mandoc -T lint $page: no warning"
  else
    fail "mandoc -T lint $page"; report "$tmp/lint"
  fi
done

# ---- the Debian packages ------------------------------------------------------
# Lintian says so when run as root; that is not about the package.
for package in "$deb" $pydeb; do
  lintian --fail-on error,warning "$package" >"$tmp/lintian" 2>&1
  lint=$?
  grep -v 'running with root privileges' "$tmp/lintian" >"$tmp/lintian-tags"
  if [ "$lint" -eq 0 ] && ! grep -q '^[EW]: ' "$tmp/lintian-tags"; then
    pass "lintian $(basename "$package"): no error, no warning"
  else
    fail "lintian $(basename "$package")"; report "$tmp/lintian-tags"
  fi
done
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = irradiance-calc ] && pass "Package: irradiance-calc" || fail "Package: $(field Package)"
[ -n "$version" ] && [ "$(field Version)" = "$version" ] && pass "Version: $version, the project's" ||
  fail "Version: $(field Version), the project says '$version'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] && pass "Architecture: $(field Architecture)" ||
  fail "Architecture: $(field Architecture)"
[ "$(field Section)" = science ] && pass "Section: science" || fail "Section: $(field Section)"
# Computed by dpkg-shlibdeps: the windowing library with a version bound;
# and the charting library the report's page takes in.
if field Depends | grep -q 'libglut[0-9.]* (>= ' && field Depends | grep -q 'libc6 (>= ' &&
   field Depends | grep -q 'libjs-dygraphs'; then
  pass "Depends computed: $(field Depends)"
else
  fail "Depends: $(field Depends)"
fi
for f in Maintainer Homepage; do
  field $f | grep -q 'irradiance-calc' && pass "$f: $(field $f)" || fail "$f: $(field $f)"
done
if [ "$(field Description | sed -n '2,$p' | wc -l)" -ge 2 ]; then
  pass "Description: a synopsis and a paragraph"
else
  fail "Description has no paragraph"
fi
changelog_version=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/irradiance-calc/changelog.gz |
  gzip -dc | sed -n '1s/^irradiance-calc (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$version" ] && pass "the changelog's latest entry is $version" ||
  fail "the changelog's latest entry is '$changelog_version', the package $version"
if [ -n "$pydeb" ]; then
  pyfield() { dpkg-deb -f "$pydeb" "$1"; }
  [ "$(pyfield Package)" = "$python_package" ] && [ "$(pyfield Version)" = "$version" ] &&
    [ "$(pyfield Section)" = python ] && [ "$(pyfield Architecture)" = "$(field Architecture)" ] &&
    pass "$python_package: Version $version, Section python, Architecture $(pyfield Architecture)" ||
    fail "$python_package fields: $(pyfield Package) $(pyfield Version) $(pyfield Section) $(pyfield Architecture)"
  # Built for one Python version; numpy, its ABI and API, it takes in; the C++ runtime by
  # dpkg-shlibdeps; nothing of the calculator's windowing.
  py_version=$(/usr/bin/python3 -c 'import sys; print("%d.%d" % sys.version_info[:2])')
  if pyfield Depends | grep -qF "python3 (>= $py_version~)" && pyfield Depends | grep -q 'python3 (<< ' &&
     pyfield Depends | grep -q 'python3-numpy (>= .*python3-numpy-abi[0-9]' && pyfield Depends | grep -q 'libstdc++6 (>= ' &&
     ! pyfield Depends | grep -qE 'libglut|libX11|libjs-dygraphs'; then
    pass "$python_package Depends: $(pyfield Depends)"
  else
    fail "$python_package Depends: $(pyfield Depends)"
  fi
fi
cat /dev/null >"$tmp/contents"
for package in "$deb" $pydeb; do dpkg-deb -c "$package" >>"$tmp/contents"; done
if awk '$2 != "root/root" { bad = 1 } END { exit bad }' "$tmp/contents"; then
  pass "every file in the package belongs to root"
else
  fail "files not owned by root"; awk '$2 != "root/root"' "$tmp/contents" | sed 's/^/        /'
fi
awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' "$tmp/contents" | sort >"$tmp/packed"
if diff "$tmp/staged" "$tmp/packed" >"$tmp/diff"; then
  pass "the packages hold exactly the installed files"
else
  fail "the packages' files differ from the install (< installed, > packed)"; report "$tmp/diff"
fi

root="$tmp/unpacked"
dpkg-deb -x "$deb" "$root"
[ -n "$pydeb" ] && dpkg-deb -x "$pydeb" "$root"
stripped=(usr/bin/irradiance-calc usr/bin/irradiance-split)
[ -n "$pydeb" ] && stripped+=("$python_dir/_core$extension")
for f in "${stripped[@]}"; do
  if readelf -S --wide "$root/$f" | grep -qE '\.debug_|\.symtab'; then
    fail "$f still carries debug data or a symbol table"
  else
    pass "$f is stripped, without debug data"
  fi
done

# ---- the unpacked programs ------------------------------------------------------
split="$root/usr/bin/irradiance-split"
printf 'month,day,time,total\r\n6,21,12:00,800\r\n3,21,12:00,900\r\n' >"$tmp/readings.csv"
# Line ends aside: the content is what is checked here.
out=$(cd "$root" && ./usr/bin/irradiance-split -q "$tmp/readings.csv" | tr -d '\r'; echo "status ${PIPESTATUS[0]}")
want=$'month,day,time,total,altitude_deg,diffuse_w_m2,direct_normal_w_m2,error\n'
want+=$'6,21,12:00,800,76.81172,317.8721,495.1882,\n3,21,12:00,900,53.90693,148.5,930.004,\nstatus 0'
if [ "$out" = "$want" ]; then
  pass "unpacked irradiance-split: the worked examples from a CSV file"
else
  fail "unpacked irradiance-split on a CSV file"
  printf '%s\n' "--- expected" "$want" "--- got" "$out" | sed 's/^/        /'
fi
out=$(printf 'timestamp,total\n2026-06-21T03:00:30Z,800\n' | (cd / && "$split" -q) | tr -d '\r'; echo "status ${PIPESTATUS[1]}")
want=$'timestamp,total,altitude_deg,diffuse_w_m2,direct_normal_w_m2,error\n2026-06-21T03:00:30Z,800,76.81172,317.8721,495.1882,\nstatus 0'
if [ "$out" = "$want" ]; then
  pass "unpacked irradiance-split: a UTC timestamp from standard input"
else
  fail "unpacked irradiance-split on standard input"
  printf '%s\n' "--- expected" "$want" "--- got" "$out" | sed 's/^/        /'
fi
if (cd / && "$split" --version) 2>&1 | grep -q "$version"; then
  pass "irradiance-split --version shows $version"
else
  fail "irradiance-split --version: $( (cd / && "$split" --version) 2>&1 | head -n 3)"
fi
if (cd / && "$split" --help) >"$tmp/help" 2>&1 && grep -q -- '--min-altitude' "$tmp/help"; then
  pass "irradiance-split --help from another folder"
else
  fail "irradiance-split --help"; report "$tmp/help"
fi

# The unpacked module in Debian's python3, from another folder, writing no
# byte code into the package's tree: the worked example through the
# calculator's statements and a grid through the xarray face.
if [ -n "$pydeb" ]; then
  out=$(cd / && PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$root/usr/lib/python3/dist-packages" /usr/bin/python3 -c '
import numpy as np, irradiance_split, irradiance_split.xarray
print(irradiance_split.__file__)
r = irradiance_split.split(np.array([800.0]), np.array(["2026-06-21T03:00"], dtype="datetime64[s]"), **irradiance_split.calculator_site)
print(" ".join(irradiance_split.calculator_text(r[k][0]) for k in ("altitude", "diffuse", "direct_normal")))
' 2>&1)
  want="$root/$python_dir/__init__.py"$'\n''76.81172 317.8721 495.1882'
  if [ "$out" = "$want" ]; then
    pass "unpacked module: python3 -c 'import irradiance_split', the worked example"
  else
    fail "unpacked module in python3"
    printf '%s\n' "--- expected" "$want" "--- got" "$out" | sed 's/^/        /'
  fi
fi

# The worked examples typed into the unpacked calculator under Xvfb.
if IRR_PROGRAM="$root/usr/bin/irradiance-calc" "$build/worked_example_e2e_test" >"$tmp/session" 2>&1; then
  pass "unpacked irradiance-calc under Xvfb: $(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$tmp/session" | head -n 1), passed"
else
  fail "unpacked irradiance-calc under Xvfb: the worked examples"; tail -n 40 "$tmp/session" | sed 's/^/        /'
fi

# The launcher matches the window by StartupWMClass: start the calculator
# the way the launcher does (its Exec through PATH) and read the window's
# WM_CLASS as a window manager would.
wm_class=""
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
started+=($!)
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
if [ -s "$tmp/display" ]; then
  export DISPLAY=":$(head -n 1 "$tmp/display")"
  PATH="$root/usr/bin:$PATH" $(entry Exec) >/dev/null 2>&1 &
  started+=($!)
  for _ in $(seq 200); do
    window=$(xdotool search --name '^Untitled$' 2>/dev/null | head -n 1)
    if [ -n "$window" ]; then
      wm_class=$(xprop -id "$window" WM_CLASS 2>/dev/null)
      case "$wm_class" in *'", "'*) break ;; esac
    fi
    sleep 0.1
  done
fi
class=$(printf '%s' "$wm_class" | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
if [ -n "$class" ] && [ "$class" = "$(entry StartupWMClass)" ]; then
  pass "the window's WM_CLASS ($wm_class) matches StartupWMClass"
else
  fail "WM_CLASS '${wm_class:-none}' against StartupWMClass '$(entry StartupWMClass)'"
fi

echo "packaging: $((checks - failures)) of $checks checks passed"
[ "$failures" -eq 0 ]
