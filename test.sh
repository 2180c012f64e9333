#!/usr/bin/env bash
# Installs what is missing, builds everything (game, server, tests, benchmarks, fuzz targets)
# and runs every test. Exit status 0 only when all pass. ./test.sh --sanitize uses an
# address and undefined-behaviour sanitizer build.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
dir=build/test
opts=()
if [ "${1:-}" = "--sanitize" ]; then dir=build/sanitize; opts+=(-DHV_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo); fi
./scripts/build.sh "$dir" "${opts[@]}"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 600
