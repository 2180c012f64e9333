#!/usr/bin/env bash
# Installs what is missing, builds the game and its server, starts the server on the
# loopback address and opens the game. Arguments are passed to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")"
for a in "$@"; do
  if [ "$a" = "--help" ] || [ "$a" = "-h" ]; then
    cat <<'USAGE'
usage: ./play.sh [game options]
Installs missing packages, builds the game (build/release), starts the game server on
127.0.0.1 (unless --offline) and opens the game. HARBOVALE_PORT picks the server's port
(default 47611). Game options:
USAGE
    if [ -x build/release/app/harbovale ]; then
      build/release/app/harbovale --help | tail -n +2
    else
      sed -n '/^std::string LaunchUsage/,/^}/p' app/options.cpp | sed -n 's/^ *"\(  .*\)\\n";\{0,1\}$/\1/p'
    fi
    exit 0
  fi
done
./scripts/deps.sh
if [ ! -x build/release/app/harbovale ]; then
  echo "First start: building the game and its server in build/release. This takes a few"
  echo "minutes; later starts only rebuild what changed."
fi
./scripts/build.sh build/release -DHV_TESTS=OFF -DHV_BENCH=OFF -DHV_FUZZ=OFF >/dev/null

data="${XDG_DATA_HOME:-$HOME/.local/share}/harbovale"
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  [ "${args[$i]}" = "--data-dir" ] && data="${args[$((i + 1))]}"
done
mkdir -p "$data"

server_pid=""
if [ -x build/release/server/harbovale-server ] && [[ " $* " != *" --offline "* ]]; then
  port=${HARBOVALE_PORT:-47611}
  build/release/server/harbovale-server --listen "127.0.0.1:$port" --data "$data/server" \
    >"$data/server.log" 2>&1 &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; wait 2>/dev/null || true' EXIT
  set -- --server "http://127.0.0.1:$port/ip_release.json" "$@"
fi
build/release/app/harbovale --assets assets "$@"
