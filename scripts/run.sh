#!/usr/bin/env bash
# Sets up and builds, then runs the main job: the reference host tarnwick-host loads the built
# library and prepares the prepayment declaration of a sample withholding agent along the whole
# road (open the period, build it from the assessment information, download the prepaid tax
# from the recorded replies, calculate, check, save, export the form-A workbooks). It prints the
# investors' figures and the workbooks' paths.
#
#   scripts/run.sh                      the sample "partnership", in a new database file
#   scripts/run.sh SAMPLE               another shipped sample: individual-business,
#                                       sole-proprietorship (or the path of a sample folder)
#   scripts/run.sh -- ARGUMENT...       tarnwick-host with these arguments instead
#                                       (scripts/run.sh -- --help explains them)
#
# The database file and the workbooks go to BUILD_DIR/run/SAMPLE/. TW_BUILD_DIR names another
# build directory (relative to the project root, or absolute).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TW_BUILD_DIR:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
"$root/scripts/setup.sh" "$build" >&2

if [ "${1:-}" = "--" ]; then
  shift
  exec "$build/tarnwick-host" "$@"
fi

sample="${1:-partnership}"
out="$build/run/$(basename "$sample")"
mkdir -p "$out"
# A new database each time, so that the declaration is built from the assessment information.
rm -f "$out/declaration.db" "$out"/*.xlsx
exec "$build/tarnwick-host" --sample "$sample" --db "$out/declaration.db" --out "$out" run
