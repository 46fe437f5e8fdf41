#!/bin/sh
# Builds the fuzz programs in a build of their own (clang-14, libFuzzer and
# AddressSanitizer; never part of the ordinary build) and runs them. CI runs
# it after the tests, a few seconds a program on its seeds (.ci/run).
#
#     scripts/fuzz.sh                 build, then run each fuzzer for 60 seconds
#     scripts/fuzz.sh 600 csv         run the CSV reader's fuzzer for 10 minutes
#     scripts/fuzz.sh 5               5 seconds each
#     scripts/fuzz.sh seeds           what CI runs: every seed once, each program
#     scripts/fuzz.sh 0 catalogue     build only (0 seconds: no run)
#
# The first argument is the seconds per fuzzer (or "seeds": each program runs
# every input of its seed corpus once and makes no new ones, so a run gives the
# same answer every time), the second "csv", "sheet",
# "catalogue" or "all" (the default). Installs clang-14 and libclang-rt-14-dev
# (libFuzzer and the sanitizer runtimes) from Debian when they are missing.
# The build goes to build-fuzz/ (or $LARKSPUR_FUZZ_BUILD), with
# $LARKSPUR_FUZZ_JOBS compile jobs at once (every core when unset); each
# fuzzer grows its own working corpus there, seeded from fuzz/corpus/, and
# leaves what made it fail in build-fuzz/artifacts/. Every program is built,
# whichever one runs, so none of them can stop building unseen.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${LARKSPUR_FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-60}
which=${2:-all}

case $which in
csv | sheet | catalogue) fuzzers=$which ;;
all) fuzzers="csv sheet catalogue" ;;
*)
    echo "usage: scripts/fuzz.sh [SECONDS] [csv|sheet|catalogue|all]" >&2
    exit 2
    ;;
esac

if ! command -v clang++-14 >/dev/null 2>&1 || ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'ok installed'; then
    sudo=
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update
    $sudo apt-get install -y clang-14 libclang-rt-14-dev
fi

generator=
command -v ninja >/dev/null 2>&1 && generator="-G Ninja"
# shellcheck disable=SC2086 # the generator is two words or none
cmake -S "$root" -B "$build" $generator \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    "-DCMAKE_CXX_FLAGS=-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer" \
    -DLARKSPUR_BUILD_TESTS=OFF \
    "-DCMAKE_PROJECT_Larkspur_INCLUDE=$root/fuzz/fuzzers.cmake"
cmake --build "$build" --parallel "${LARKSPUR_FUZZ_JOBS:-$(nproc)}" --target fuzz_csv fuzz_sheet fuzz_catalogue

[ "$seconds" = seeds ] || [ "$seconds" -gt 0 ] || exit 0
mkdir -p "$build/artifacts"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
if [ "$seconds" = seeds ]; then
    for fuzzer in $fuzzers; do
        echo "== fuzz_$fuzzer on its seeds"
        "$build/fuzz_$fuzzer" -runs=0 -max_len=65536 -timeout=10 \
            -artifact_prefix="$build/artifacts/$fuzzer-" "$root/fuzz/corpus/$fuzzer"
    done
    exit 0
fi
for fuzzer in $fuzzers; do
    work="$build/corpus/$fuzzer"
    mkdir -p "$work"
    echo "== fuzz_$fuzzer for $seconds s (working corpus $work)"
    # New inputs go to the working corpus; the project's seeds stay as they are.
    "$build/fuzz_$fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
        -artifact_prefix="$build/artifacts/$fuzzer-" -print_final_stats=1 \
        "$work" "$root/fuzz/corpus/$fuzzer"
done
