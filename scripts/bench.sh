#!/usr/bin/env bash
# Builds the optimised build (build-release/, as scripts/setup.sh makes it) and runs the
# benchmarks there: the frame's hot paths, then the prepayment and the annual declarations of 10
# to 100,000 investors beside their floors, and the form exports. Not part of the tests (which
# run each benchmark program once, untimed).
#
#   scripts/bench.sh [BENCHMARK_OPTION...]      e.g. --benchmark_filter='BM_Save/1000/'
#
# TW_RELEASE_BUILD_DIR names another build directory (relative to the project root, or
# absolute). The options go to each benchmark program (Google Benchmark's own options).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
release="${TW_RELEASE_BUILD_DIR:-build-release}"
case "$release" in /*) ;; *) release="$root/$release" ;; esac

"$root/scripts/setup.sh" "$release" -DTW_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_BENCHMARKS=ON

echo "== machine: $(nproc) processors, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
status=0
for program in frame_bench declaration_bench annual_bench; do
  echo "== $program"
  "$release/bench/$program" "$@" || status=1
done
exit "$status"
