#!/usr/bin/env bash
# Installs everything the build and the tests need on Debian 12. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev libssl-dev
  nlohmann-json3-dev libbrotli-dev libsecret-1-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  webkit2gtk-driver xvfb xauth xclip xdotool dbus-x11 at-spi2-core
  binutils-mingw-w64-x86-64 librsvg2-bin openssl libpng-dev imagemagick x11-utils
  clang-format clang-tidy
  strace  # the save tests watch the calls that sync and rename a file
  e2fsprogs xfsprogs btrfs-progs  # the save tests fill small disks of each kind
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! command -v node >/dev/null 2>&1; then missing+=(nodejs npm); fi

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Page and test-tool packages, exactly as locked.
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  # A dropped connection to the registry fails the whole install; it is tried again.
  for attempt in 1 2 3; do
    npm ci --no-audit --no-fund && break
    if [ "${attempt}" -eq 3 ]; then exit 1; fi
    echo "setup: npm ci failed, trying again (${attempt} of 3)"
    sleep 5
  done
fi
