#!/usr/bin/env bash
# Sets up and builds, then runs the main job: the reference host loads the built library,
# starts its services, lists the service classes they registered and stops them.
# Arguments are passed to tarnwick-host (e.g. --library PATH). TW_BUILD_DIR names another
# build directory (relative to the project root, or absolute).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TW_BUILD_DIR:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
"$root/scripts/setup.sh" "$build" >&2
exec "$build/tarnwick-host" "$@"
