#!/usr/bin/env bash
# Runs the random operation sequences of both declarations (tests/declaration) longer than the
# test command does, from a random seed (or the one given), in a build directory of its own
# choosing (default: build).
#
#   scripts/sequence.sh [--runs N] [--size N] [--seed N] [--asan]
#                      N sequences (default 2000) of up to N steps (default 60); --asan runs
#                      the build-asan directory's program
#
# A sequence that breaks what must stay stored is shrunk to a shortest one and printed with the
# seed and the RC_PARAMS that reproduce it; the script then exits non-zero. TW_SEQUENCE_BUILD_DIR
# names another build directory.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TW_SEQUENCE_BUILD_DIR:-build}"
runs=2000
size=60
seed="$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')"
while (($# > 0)); do
  case "$1" in
    --runs) runs="${2:?--runs needs a number}"; shift 2 ;;
    --size) size="${2:?--size needs a number}"; shift 2 ;;
    --seed) seed="${2:?--seed needs a number}"; shift 2 ;;
    --asan) build="build-asan"; shift ;;
    *) echo "sequence: unknown argument $1" >&2; exit 2 ;;
  esac
done
case "$build" in /*) ;; *) build="$root/$build" ;; esac

cmake --build "$build" --target declaration_tests -j6 >/dev/null
echo "== sequence: $runs sequences of up to $size steps, seed $seed"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
RC_PARAMS="seed=$seed max_success=$runs max_size=$size" \
  "$build/tests/declaration_tests" --gtest_filter='DeclarationSequence.*KeepsWhatItStores'
