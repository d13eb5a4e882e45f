#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks (nothing when all is there), then configures
# and builds one build directory.
#
#   scripts/setup.sh [BUILD_DIR [CMAKE_OPTION...]]     default BUILD_DIR: build
#
# TW_TARGETS names the targets to build (space-separated; all when unset);
# CMAKE_BUILD_PARALLEL_LEVEL the build's jobs (default: the processors).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-build}"
shift || true
case "$build_dir" in /*) ;; *) build_dir="$root/$build_dir" ;; esac

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev rapidjson-dev pkg-config clang-format clang-tidy libxlsxwriter-dev python3-openpyxl clang libclang-rt-14-dev librapidcheck-dev)

# A configured build directory keeps a stamp of the package list it found installed: while the
# list is the same and no package was installed or removed since (dpkg's status is older than
# the stamp), the check is skipped.
configured=false
if [ -f "$build_dir/CMakeCache.txt" ] && { [ -f "$build_dir/build.ninja" ] || [ -f "$build_dir/Makefile" ]; }; then
  configured=true
fi
stamp="$build_dir/.setup-packages"
checked=""
if $configured && [ -f "$stamp" ] && [ "$stamp" -nt /var/lib/dpkg/status ]; then read -r checked <"$stamp" || true; fi
if [ "$checked" != "${packages[*]}" ]; then
  # One query for the whole list: a package it does not print as installed is missing.
  installed=" $(dpkg-query -W -f='${Package}=${Status} ' "${packages[@]}" 2>/dev/null || true)"
  missing=()
  for p in "${packages[@]}"; do
    case "$installed" in *" $p=install ok installed "*) ;; *) missing+=("$p") ;; esac
  done
  if ((${#missing[@]} > 0)); then
    echo "setup: installing ${missing[*]}"
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  fi
fi

# A directory configured before is configured again only for new CMake options: its build
# re-runs CMake by itself when a CMakeLists.txt or the set of sources changed. (The options of
# the last configuration are kept beside the stamp.)
options="$build_dir/.setup-options"
given="$*"
last=""
if $configured && [ -f "$options" ]; then read -r last <"$options" || true; fi
reconfigured=false
if ! $configured || { [ $# -gt 0 ] && [ "$given" != "$last" ]; }; then
  # The generator is chosen once; a directory configured before keeps its own.
  generator=()
  if [ ! -f "$build_dir/CMakeCache.txt" ]; then generator=(-G Ninja); fi
  cmake -S "$root" -B "$build_dir" "${generator[@]}" "$@"
  if [ $# -gt 0 ]; then printf '%s\n' "$given" >"$options"; fi
  reconfigured=true
fi
if [ "$checked" != "${packages[*]}" ]; then printf '%s\n' "${packages[*]}" >"$stamp"; fi

# The build is current when it last finished after every change of the project's files (the
# build directories and git's own files aside; a removed file changes its folder) and of the
# installed packages: then not even the build is asked, as its own check of the source folders
# takes longer than the main job's work. The stamp is taken before the build, so that a file
# changed while it runs is built the next time.
# A build of some targets keeps a stamp of its own; a whole build, current, serves them too.
read -r -a targets <<<"${TW_TARGETS:-}"
whole="$build_dir/.setup-built"
built="$whole"
target_options=()
if ((${#targets[@]} > 0)); then
  built="$whole-$(printf '%s\n' "${targets[*]}" | cksum | cut -d' ' -f1)"
  target_options=(--target "${targets[@]}")
fi
current() {
  [ -f "$1" ] && [ "$1" -nt /var/lib/dpkg/status ] &&
    [ -z "$(find "$root" \( -path "$root/build*" -o -path "$build_dir" -o -path "$root/.git" \) -prune -o -newer "$1" -print -quit)" ]
}
if ! $reconfigured && { current "$built" || { [ "$built" != "$whole" ] && current "$whole"; }; }; then
  exit 0
fi
touch "$built.next"
cmake --build "$build_dir" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${target_options[@]}"
mv "$built.next" "$built"
