#!/usr/bin/env bash
# Builds everything three times: normally (build/), with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/), and optimised (build-release/, where the benchmarks
# are measured; compiled here so that its warnings stay errors too). Checks the format and runs
# the static checks (scripts/lint.sh), then runs the whole test suite in the first two builds and
# the fuzz targets for their bounded runs (scripts/fuzz.sh, a clang build in build-fuzz/).
# Exits non-zero when anything fails. TW_BUILD_DIR, TW_ASAN_BUILD_DIR and TW_RELEASE_BUILD_DIR
# name other build directories (relative to the project root, or absolute).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
normal="${TW_BUILD_DIR:-build}"
sanitized="${TW_ASAN_BUILD_DIR:-build-asan}"
release="${TW_RELEASE_BUILD_DIR:-build-release}"
case "$normal" in /*) ;; *) normal="$root/$normal" ;; esac
case "$sanitized" in /*) ;; *) sanitized="$root/$sanitized" ;; esac
case "$release" in /*) ;; *) release="$root/$release" ;; esac

"$root/scripts/setup.sh" "$normal" -DTW_SANITIZE=OFF
"$root/scripts/setup.sh" "$sanitized" -DTW_SANITIZE=ON
"$root/scripts/setup.sh" "$release" -DTW_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release

status=0
"$root/scripts/lint.sh" "$normal" || status=1
echo "== tests: normal build"
ctest --test-dir "$normal" --output-on-failure -j"$jobs" || status=1
echo "== tests: sanitized build"
ctest --test-dir "$sanitized" --output-on-failure -j"$jobs" || status=1
echo "== fuzz targets: bounded runs"
"$root/scripts/fuzz.sh" || status=1
exit "$status"
