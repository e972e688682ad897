#!/usr/bin/env bash
# Formats the C++ (clang-format) and the page and test TypeScript (Prettier) in place;
# with --check [cpp|page], changes nothing and fails when a file (of that kind) is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t cpp_files < <(git ls-files 'src/*.[ch]pp' 'config/*.[ch]pp' 'tests/*.[ch]pp' \
  'bench/*.[ch]pp' ':!config/icons/window_icon_pixels.cpp')

if [ "${1:-}" = "--check" ]; then
  status=0
  if [ "${2:-cpp}" = cpp ] || [ -z "${2:-}" ]; then
    clang-format --dry-run --Werror "${cpp_files[@]}" || status=1
  fi
  if [ "${2:-page}" = page ] || [ -z "${2:-}" ]; then
    npx prettier --check page tests || status=1
  fi
  exit "${status}"
fi
clang-format -i "${cpp_files[@]}"
npx prettier --write page tests
