#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (build-fuzz/), and runs them.
#
#   scripts/fuzz.sh                  every target for its bounded number of inputs, all at once,
#                                    from a fixed seed (what the test command runs); new inputs
#                                    go to a scratch folder, the committed corpus stays as it is
#   scripts/fuzz.sh --time SECONDS [TARGET...]
#                                    each target (default: all) for that long, one after the
#                                    other; new inputs are kept in fuzz/corpus/TARGET, what
#                                    fails in fuzz/findings/
#
# A target that finds a fault stops with the input that caused it (crash-*, leak-*, timeout-*)
# and this script exits non-zero. TW_FUZZ_BUILD_DIR names another build directory.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TW_FUZZ_BUILD_DIR:-build-fuzz}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac

seconds=""
if [ "${1:-}" = "--time" ]; then
  seconds="${2:?--time needs a number of seconds}"
  shift 2
fi

# The inputs of one bounded run per target: enough to pass the seeds' neighbourhoods and find a
# plain fault, small enough for the test command (the slowest, which writes to SQLite per input,
# takes about ten seconds).
declare -A runs=([fz_Json]=100000 [fz_PropText]=100000 [fz_DateText]=100000 [fz_FormatSQL]=4000 [fz_YJSBReplies]=20000 [fz_ReportReplies]=20000 [fz_NDSBReplies]=20000)
targets=("$@")
if ((${#targets[@]} == 0)); then targets=(fz_Json fz_PropText fz_DateText fz_FormatSQL fz_YJSBReplies fz_NDSBReplies fz_ReportReplies); fi

buildlog="$(mktemp)"
if ! "$root/scripts/setup.sh" "$build" -DCMAKE_CXX_COMPILER=clang++ -DTW_FUZZ=ON -DTW_BUILD_TESTS=OFF \
  -DTW_BUILD_BENCHMARKS=OFF >"$buildlog" 2>&1; then
  cat "$buildlog"
  rm -f "$buildlog"
  echo "== fuzz: the targets do not build"
  exit 1
fi
rm -f "$buildlog"

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
common=(-max_len=4096 -dict="$root/fuzz/json.dict" -print_final_stats=0)

if [ -n "$seconds" ]; then
  mkdir -p "$root/fuzz/findings"
  for t in "${targets[@]}"; do
    mkdir -p "$root/fuzz/corpus/$t"
    echo "== fuzz: $t for ${seconds}s"
    "$build/fuzz/$t" "${common[@]}" -max_total_time="$seconds" -artifact_prefix="$root/fuzz/findings/$t-" \
      "$root/fuzz/corpus/$t"
  done
  exit 0
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$scratch/$t"
  "$build/fuzz/$t" "${common[@]}" -seed=1 -runs="${runs[$t]}" -artifact_prefix="$scratch/$t-" \
    "$scratch/$t" "$root/fuzz/corpus/$t" >"$scratch/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    echo "== fuzz: $t: ${runs[$t]} inputs, no fault"
  else
    status=1
    echo "== fuzz: $t FOUND A FAULT"
    grep -E "FUZZ FAULT|runtime error|ERROR:|SUMMARY" "$scratch/$t.log" | head -20 || true
    for a in "$scratch/$t"-*; do
      [ -e "$a" ] || continue
      mkdir -p "$root/fuzz/findings"
      cp "$a" "$root/fuzz/findings/"
      echo "   input kept as fuzz/findings/$(basename "$a")"
    done
  fi
done
exit "$status"
