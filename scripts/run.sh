#!/usr/bin/env bash
# Installs what is missing, builds Larkspur and starts it (arguments are passed on).
# It starts in the build folder, which holds the example catalogue "Example.lkp",
# so a first start shows a real collection. Options and their values are passed
# on as they are; only the catalogue named on the line is made absolute, so that
# it still names the same file from the build folder.
set -euo pipefail
# The catalogue is made absolute from the folder the script was started in.
args=()
value_follows=0
options_ended=0
for arg in "$@"; do
    if [ "$value_follows" -eq 1 ]; then
        args+=("$arg")
        value_follows=0
        continue
    fi
    if [ "$options_ended" -eq 0 ]; then
        case "$arg" in
            --)
                args+=("$arg")
                options_ended=1
                continue ;;
            --report | --pdf | --pages | --fields | --sort | --from | --to | --to-csv | --from-csv)
                args+=("$arg")
                value_follows=1
                continue ;;
            -*)
                args+=("$arg")
                continue ;;
        esac
    fi
    args+=("$(realpath -m -- "$arg")")
done
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
scripts/setup.sh "$build"
cd "$build"
exec ./src/larkspur "${args[@]}"
