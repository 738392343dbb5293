#!/usr/bin/env bash
# Lint: every tracked C and C++ file is laid out as .clang-format says.
# Usage: format.sh CLANG_FORMAT SOURCE_DIR
set -euo pipefail
clang_format=$1
cd "$2"
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 "$clang_format" --dry-run -Werror
echo "$(git ls-files '*.c' '*.cpp' '*.h' | wc -l) files formatted as .clang-format says"
