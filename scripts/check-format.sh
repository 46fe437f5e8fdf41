#!/usr/bin/env bash
# Checks that every C++ source and header follows the project's .clang-format
# (clang-format comes with scripts/setup.sh). To apply it to the files you changed:
#     git diff --name-only -- '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
echo "Formatting: every source follows .clang-format."
