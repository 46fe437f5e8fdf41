#!/usr/bin/env bash
# Installs what Larkspur needs on Debian 12 (only what is missing) and builds it.
# Usage: scripts/setup.sh [BUILD_DIR [CMAKE_OPTION...]]   (default: build)
#        e.g. scripts/setup.sh build-sanitize -DLARKSPUR_SANITIZE=ON
#        scripts/setup.sh --install-only              installs, builds nothing
#        scripts/setup.sh --program-only BUILD_DIR    installs nothing, builds the program
#                                                     and the example catalogue alone
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--program-only" ]; then
    build="${2:-build}"
    [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build" --target larkspur larkspur_example -j"$(nproc)"
    exit 0
fi

packages=(g++ cmake make qt6-base-dev libsqlite3-dev libgtest-dev libgmock-dev fonts-liberation fonts-noto-core fonts-noto-cjk poppler-utils libwmf-dev fonts-urw-base35 sqlite3 clang-format qt6-svg-dev qt6-charts-dev libqt6opengl6-dev qt6-qpa-plugins desktop-file-utils appstream shared-mime-info libglib2.0-bin dpkg-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ "${1:-}" = "--install-only" ] && exit 0

build="${1:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${@:2}" >/dev/null
cmake --build "$build" -j"$(nproc)"
