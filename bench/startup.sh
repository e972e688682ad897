#!/usr/bin/env bash
# Start-up benchmark: first paint and memory of vintrel against MiniBrowser.
#   bash bench/startup.sh [runs]   (VINTREL_BINARY, VINTREL_PAGE_DIST select the build)
set -euo pipefail
cd "$(dirname "$0")/.."
exec npx tsx bench/startup.ts "${1:-10}"
