#!/usr/bin/env bash
# Builds everything twice, normally (build/) and with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/), and runs the whole test suite in both.
# Exits non-zero when anything fails.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

"$root/scripts/setup.sh" build
"$root/scripts/setup.sh" build-asan -DTW_SANITIZE=ON

status=0
echo "== tests: normal build"
ctest --test-dir "$root/build" --output-on-failure -j"$jobs" || status=1
echo "== tests: sanitized build"
ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs" || status=1
exit "$status"
