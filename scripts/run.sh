#!/usr/bin/env bash
# Sets up and builds what it runs (the plug-in library and tarnwick-host; scripts/test.sh builds
# the rest), then runs the main job: the reference host tarnwick-host loads the built
# library and prepares the declarations of a sample withholding agent along the whole road, in
# one run: the prepayment declaration of its period (open the period, build it from the
# assessment information, download from the recorded replies, calculate, check, save, export the
# form-A workbooks), then, when the sample has one, the annual declaration of its year (open the
# year, build it from the assessment information, prefill and download from the recorded
# replies, the loss make-up schedule, calculate, check, save, export the form-B workbooks). It
# prints the investors' figures of both and the workbooks' paths.
#
#   scripts/run.sh                      the sample "individual-business", in a new database file
#   scripts/run.sh SAMPLE               another shipped sample: partnership, sole-proprietorship
#                                       (or the path of a sample folder)
#   scripts/run.sh -- ARGUMENT...       tarnwick-host with these arguments instead
#                                       (scripts/run.sh -- --help explains them)
#
# The database file and the workbooks go to BUILD_DIR/run/SAMPLE/. TW_BUILD_DIR names another
# build directory (relative to the project root, or absolute).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TW_BUILD_DIR:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
TW_TARGETS="tarnwick tarnwick-host" "$root/scripts/setup.sh" "$build" >&2

if [ "${1:-}" = "--" ]; then
  shift
  exec "$build/tarnwick-host" "$@"
fi

sample="${1:-individual-business}"
out="$build/run/$(basename "$sample")"
mkdir -p "$out"
# A new database each time, so that the declarations are built from the assessment information.
rm -f "$out/declaration.db" "$out"/*.xlsx
folder="$sample"
case "$folder" in */*) ;; *) folder="$root/samples/$sample" ;; esac
commands=(run)
# A sample with the year of an annual declaration has that declaration prepared too.
if grep -q '"year"' "$folder/sample.json" 2>/dev/null; then commands+=(annual-run); fi
exec "$build/tarnwick-host" --sample "$sample" --db "$out/declaration.db" --out "$out" "${commands[@]}"
