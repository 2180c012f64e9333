#!/usr/bin/env bash
# Builds the Debian package of the game and its server: scripts/package.sh [OUT_DIR]
# (default build/package/out). Install it with: sudo apt install ./build/package/out/harbovale_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/package/out}
./scripts/deps.sh
echo "Building a Release build in build/package (the first build takes a few minutes)..."
./scripts/build.sh build/package -DHV_TESTS=OFF -DHV_BENCH=OFF -DHV_FUZZ=OFF >/dev/null
mkdir -p "$out"
cpack --config build/package/CPackConfig.cmake -G DEB -B "$out" >/dev/null
ls "$out"/harbovale_*.deb
