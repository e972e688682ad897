#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test layer.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh || exit 1
# The tests build the C++ with warnings as errors.
VINTREL_CMAKE_ARGS="-DVINTREL_WERROR=ON ${VINTREL_CMAKE_ARGS:-}" bash scripts/build.sh || exit 1

failed=()
layer() {
  local name=$1; shift
  echo "==> ${name}"
  if ! "$@"; then failed+=("${name}"); fi
}

layer "native units" ctest --test-dir build --output-on-failure -j "$(nproc)"
layer "page units" npx vitest run
layer "type check" npx tsc --noEmit -p tsconfig.json
layer "lint" npx eslint page tests
layer "lint (C++)" bash scripts/tidy.sh
layer "format (C++)" bash scripts/format.sh --check cpp
layer "format (page)" bash scripts/format.sh --check page
layer "end to end" env VINTREL_BINARY=build/vintrel node --import tsx --test --test-concurrency=2 tests/e2e/*.e2e.ts

if [ "${#failed[@]}" -gt 0 ]; then
  echo "FAILED layers: ${failed[*]}"
  exit 1
fi
echo "all test layers passed"
