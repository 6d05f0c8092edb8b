#!/usr/bin/env bash
# The tree is kept clang-format clean: every C++ source and header the
# repository holds, against the .clang-format at its root.
#   clang_format_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
if ! clang-format --dry-run -Werror "${files[@]}"; then
  echo "run clang-format -i on the files above"
  exit 1
fi
