#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# A compiler that warns where ours does not must not keep the program from starting.
VINTREL_CMAKE_ARGS="-DVINTREL_WERROR=OFF ${VINTREL_CMAKE_ARGS:-}" bash scripts/build.sh
exec ./build/vintrel "$@"
