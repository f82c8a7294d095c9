#!/usr/bin/env bash
# What a user feels, measured on the real program in a private X server:
#   bench/measure.sh [BUILD_DIR] [latency|idle|idle-end|startup|memory|all]
# Builds the program and the probe in BUILD_DIR (default build) and prints
# one line per figure. Runs on a quiet machine give the steadiest numbers.
set -eu
cd "$(dirname "$0")/.."
build="${1:-build}"
what="${2:-all}"
cmake -S . -B "$build" -DIRR_WITH_BENCH=ON >/dev/null
cmake --build "$build" -j 2 --target irradiance-calc session_probe >/dev/null
probe() { "$build/session_probe" "$build/irradiance-calc" "$@"; }
case "$what" in
  latency) probe latency 50 ;;
  idle) probe idle 10 ;;
  idle-end) probe idle-end 10 ;;
  startup) probe startup 5 ;;
  memory) probe memory ;;
  all)
    probe latency 50
    probe idle 10
    probe idle-end 10
    probe startup 5
    probe memory
    ;;
  *) echo "unknown measurement: $what" >&2; exit 2 ;;
esac
