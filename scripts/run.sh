#!/usr/bin/env bash
# Installs what is missing, builds Larkspur and starts it (arguments are passed on).
# It starts in the build folder, which holds the example catalogue "Example.lkp",
# so a first start shows a real collection.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
scripts/setup.sh "$build"
args=()
for arg in "$@"; do
    case "$arg" in
        -*) args+=("$arg") ;;
        *) args+=("$(realpath -m -- "$arg")") ;;
    esac
done
cd "$build"
exec ./src/larkspur "${args[@]}"
