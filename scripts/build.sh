#!/usr/bin/env bash
# Configures and builds the program, the page and the tests into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja ${VINTREL_CMAKE_ARGS:-}
cmake --build build -j "$(nproc)"
