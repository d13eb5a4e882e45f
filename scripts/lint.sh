#!/usr/bin/env bash
# Checks the committed format (.clang-format) of every C++ file and runs the static checks
# (.clang-tidy) over the library's and the host's sources, with the compile commands of the
# given build directory. Exits non-zero on a finding.
#
#   scripts/lint.sh [BUILD_DIR]        default BUILD_DIR: build
#   scripts/lint.sh --fix              rewrites the files in the committed format instead
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
mapfile -t cpp < <(git ls-files '*.cpp' '*.h')

if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${cpp[@]}"
  exit 0
fi

build="${1:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac

status=0
echo "== format"
unformatted=()
for f in "${cpp[@]}"; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done
if ((${#unformatted[@]} > 0)); then
  printf 'lint: differs from .clang-format: %s\n' "${unformatted[@]}" >&2
  echo "lint: scripts/lint.sh --fix rewrites them" >&2
  status=1
fi

echo "== static checks"
mapfile -t sources < <(git ls-files 'src/*.cpp' 'refhost/*.cpp')
if ! printf '%s\n' "${sources[@]}" | xargs -P"$(nproc)" -n4 clang-tidy -p "$build" --quiet 2> >(grep -v "warnings generated" >&2); then
  status=1
fi
exit "$status"
