#!/usr/bin/env bash
# Installs what is missing, builds Larkspur and runs every test (headless).
# Usage: scripts/test.sh              the ordinary build, in build/ (or $BUILD_DIR)
#        scripts/test.sh --sanitize   a build of its own with AddressSanitizer and
#                                     UBSan (LARKSPUR_SANITIZE), in build-sanitize/
#                                     (or $SANITIZE_BUILD_DIR), and every test under them
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
if [ "${1:-}" = "--sanitize" ]; then
    build="${SANITIZE_BUILD_DIR:-build-sanitize}"
    # Any finding ends the test that made it, with the stack that led there.
    # LeakSanitizer stays on: what Qt and fontconfig keep to the end of the
    # process is still reachable, so a leak it reports is one of ours.
    export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    scripts/setup.sh "$build" -DLARKSPUR_SANITIZE=ON
else
    build="${BUILD_DIR:-build}"
    scripts/setup.sh "$build"
fi
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
