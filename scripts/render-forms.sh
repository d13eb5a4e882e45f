#!/usr/bin/env bash
# Renders the form workbooks of a run as a printer would have them: each .xlsx of the run's
# folder becomes a PDF (LibreOffice, headless) and one PNG a page (pdftoppm), so that the forms'
# layout can be looked at without a spreadsheet program. Not part of the tests.
#
#   scripts/render-forms.sh                  the workbooks of BUILD_DIR/run/individual-business/
#   scripts/render-forms.sh RUN_DIR          the workbooks of another run's folder
#   scripts/render-forms.sh RUN_DIR OUT_DIR  the PDF and PNG files into OUT_DIR
#                                            (default: RUN_DIR/rendered/)
#
# Make the workbooks first (scripts/run.sh SAMPLE). TW_BUILD_DIR names another build directory.
# Needs LibreOffice's spreadsheet, a CJK font and poppler's tools; on Debian:
#   apt-get install --no-install-recommends libreoffice-calc-nogui fonts-noto-cjk poppler-utils
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TW_BUILD_DIR:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
run="${1:-$build/run/individual-business}"
out="${2:-$run/rendered}"

missing=()
command -v libreoffice >/dev/null 2>&1 || missing+=(libreoffice-calc-nogui)
command -v pdftoppm >/dev/null 2>&1 || missing+=(poppler-utils)
fc-list 2>/dev/null | grep "Noto Sans CJK" >/dev/null || missing+=(fonts-noto-cjk)  # grep -q would cut fc-list short
if [ "${#missing[@]}" -gt 0 ]; then
  echo "render-forms: missing ${missing[*]}; install them with" >&2
  echo "  sudo apt-get install --no-install-recommends libreoffice-calc-nogui fonts-noto-cjk poppler-utils" >&2
  exit 2
fi

shopt -s nullglob
books=("$run"/*.xlsx)
if [ "${#books[@]}" -eq 0 ]; then
  echo "render-forms: no workbooks in $run (run scripts/run.sh first)" >&2
  exit 1
fi
mkdir -p "$out"
# A profile of its own, so that a LibreOffice already running elsewhere is left alone.
profile="$(mktemp -d "${TMPDIR:-/tmp}/render-forms-XXXXXX")"
trap 'rm -rf "$profile"' EXIT
for book in "${books[@]}"; do
  stem="$(basename "$book" .xlsx)"
  libreoffice -env:UserInstallation="file://$profile" --headless --convert-to pdf --outdir "$out" "$book" \
    >/dev/null 2>&1 || { echo "render-forms: LibreOffice could not convert $book" >&2; exit 1; }
  rm -f "$out/$stem"-*.png
  pdftoppm -png -r 100 "$out/$stem.pdf" "$out/$stem"
  pages=$(find "$out" -maxdepth 1 -name "$stem-*.png" | wc -l)
  echo "$out/$stem.pdf: $pages pages ($out/$stem-*.png)"
done
