#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks (nothing when all is there), then configures
# and builds one build directory.
#
#   scripts/setup.sh [BUILD_DIR [CMAKE_OPTION...]]     default BUILD_DIR: build
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-build}"
shift || true
case "$build_dir" in /*) ;; *) build_dir="$root/$build_dir" ;; esac

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev rapidjson-dev pkg-config clang-format clang-tidy libxlsxwriter-dev python3-openpyxl clang libclang-rt-14-dev librapidcheck-dev)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} > 0)); then
  echo "setup: installing ${missing[*]}"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The generator is chosen once; a directory configured before keeps its own.
generator=()
if [ ! -f "$build_dir/CMakeCache.txt" ]; then generator=(-G Ninja); fi
cmake -S "$root" -B "$build_dir" "${generator[@]}" "$@"
cmake --build "$build_dir" -j"$(nproc)"
