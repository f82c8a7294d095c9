#!/usr/bin/env bash
# Runs every fuzz target over its committed seed corpus, then for a bounded time.
# usage: tools/run_fuzzers.sh BUILD_DIR SECONDS
set -u
build=$1; seconds=$2
here=$(cd "$(dirname "$0")/.." && pwd)
status=0
for target in "$build"/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  seeds="$here/tests/fuzz/corpus/${name%_fuzz}"
  work=$(mktemp -d)
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/ 2>/dev/null
  if "$target" -max_total_time="$seconds" -print_final_stats=0 "$work" >"$work.log" 2>&1; then
    echo "$name: clean ($(grep -c . "$work.log" >/dev/null; grep -o 'Done [0-9]* runs' "$work.log" | tail -1))"
  else
    echo "$name: FAILED"; tail -n 40 "$work.log"; status=1
  fi
  rm -rf "$work" "$work.log"
done
exit $status
