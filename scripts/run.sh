#!/usr/bin/env bash
# Sets up and builds, then runs the main job: the reference host loads the built library,
# starts its services, lists the service classes they registered and stops them.
# Arguments are passed to tarnwick-host (e.g. --library PATH).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh" build >&2
exec "$root/build/tarnwick-host" "$@"
