#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it (arguments are passed on).
#
# Paths on the command line mean the folder the script was started in. The
# batch forms (--report, --to-csv, --from-csv, --import-sheet, --export-sheet)
# and --help run there, with the arguments as they are. The window starts in
# the build folder, which holds the example catalogue "Example.lkp", so a first
# start shows a real collection; the catalogue named on the line is made
# absolute for it.
#
# Only the program and the example catalogue are built (scripts/setup.sh and
# scripts/test.sh build the tests and benchmarks too). Build progress goes to
# BUILD_DIR/run-build.log, never to standard output, so `run.sh --report list
# > reports.txt` holds the list alone; when the build fails, the end of the log
# is shown on standard error.
set -euo pipefail
caller="$PWD"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-build}"
case "$build" in
    /*) ;;
    *) build="$root/$build" ;;
esac

"$root/scripts/setup.sh" --install-only >&2

log="$build/run-build.log"
mkdir -p "$build"
if [ ! -x "$build/src/larkspur" ]; then
    echo "Building Larkspur; the first build takes a few minutes (progress in $log)." >&2
fi
if ! "$root/scripts/setup.sh" --program-only "$build" >"$log" 2>&1; then
    echo "scripts/run.sh: the build failed; the end of $log:" >&2
    tail -n 30 "$log" >&2
    exit 1
fi

batch=0
for arg in "$@"; do
    case "$arg" in
        --) break ;;
        --report | --report=* | --to-csv | --to-csv=* | --from-csv | --from-csv=* \
            | --import-sheet | --import-sheet=* | --export-sheet | --export-sheet=* \
            | -h | --help | --help-all | -v | --version)
            batch=1
            break ;;
    esac
done
if [ "$batch" -eq 1 ]; then
    cd "$caller"
    exec "$build/src/larkspur" "$@"
fi

# The window's form: the catalogue is made absolute from the caller's folder
# (a link in its path is kept as it is).
args=()
options_ended=0
for arg in "$@"; do
    if [ "$options_ended" -eq 0 ]; then
        case "$arg" in
            --)
                args+=("$arg")
                options_ended=1
                continue ;;
            -*)
                args+=("$arg")
                continue ;;
        esac
    fi
    args+=("$(realpath -ms -- "$arg")")
done
cd "$build"
exec ./src/larkspur "${args[@]}"
