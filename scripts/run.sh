#!/usr/bin/env bash
# Installs what is missing, builds Larkspur and starts it (arguments are passed on).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
scripts/setup.sh "$build"
exec "$build/src/larkspur" "$@"
