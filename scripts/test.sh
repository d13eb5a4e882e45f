#!/usr/bin/env bash
# Builds everything twice, normally (build/) and with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/), checks the format and runs the static checks
# (scripts/lint.sh), and runs the whole test suite in both builds.
# Exits non-zero when anything fails. TW_BUILD_DIR and TW_ASAN_BUILD_DIR name other build
# directories (relative to the project root, or absolute).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
normal="${TW_BUILD_DIR:-build}"
sanitized="${TW_ASAN_BUILD_DIR:-build-asan}"
case "$normal" in /*) ;; *) normal="$root/$normal" ;; esac
case "$sanitized" in /*) ;; *) sanitized="$root/$sanitized" ;; esac

"$root/scripts/setup.sh" "$normal" -DTW_SANITIZE=OFF
"$root/scripts/setup.sh" "$sanitized" -DTW_SANITIZE=ON

status=0
"$root/scripts/lint.sh" "$normal" || status=1
echo "== tests: normal build"
ctest --test-dir "$normal" --output-on-failure -j"$jobs" || status=1
echo "== tests: sanitized build"
ctest --test-dir "$sanitized" --output-on-failure -j"$jobs" || status=1
exit "$status"
