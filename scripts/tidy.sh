#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy, the clang analyzer's among them) over the C++ of
# src/ and config/, one file per job, as many jobs as the machine has cores. Reads the compile
# commands of a configured build folder: BUILD_DIR, else build/ (scripts/build.sh makes it).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build}
if [ ! -f "${build_dir}/compile_commands.json" ]; then
  echo "no ${build_dir}/compile_commands.json: run scripts/build.sh first" >&2
  exit 1
fi

# The generated icon pixels are data, not code. clang-tidy's count of the warnings it
# suppressed (in system headers, of checks turned off) is dropped from the output.
git ls-files -z 'src/*.cpp' 'config/*.cpp' ':!config/icons/window_icon_pixels.cpp' |
  xargs -0 -P "$(nproc)" -n 1 clang-tidy -p "${build_dir}" --quiet \
    2> >(grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' >&2)
