#!/usr/bin/env bash
# Builds and runs every benchmark. Extra arguments go to each benchmark program.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
./scripts/build.sh build/bench -DHV_TESTS=OFF -DHV_FUZZ=OFF >/dev/null
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy HV_ASSETS="$PWD/assets"
status=0
for b in $(find build/bench/bench -maxdepth 3 -type f -name 'bench_*' -perm -u+x | sort); do
  echo "== $(basename "$b")"
  "$b" "$@" || status=1
done
# What one hostile client can make the real server binary hold (memory, connections, waits).
python3 bench/server/hostile_load.py build/bench/server/harbovale-server || status=1
exit $status
