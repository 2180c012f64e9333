#!/usr/bin/env bash
# A whole deployment on the loopback address: PostgreSQL, several harbovale-server processes
# over it and HAProxy in front of them. Every process is stopped by the id it left in DIR.
#
#   local-cluster.sh start DIR [--servers N] [--binary PATH] [--conf FILE] [--port PORT]
#       Prints the balancer's address (also in DIR/url). --conf: extra server.conf lines for
#       every server. --port: the balancer's port (default: a free one).
#   local-cluster.sh stop DIR              stops the balancer, the servers and PostgreSQL
#   local-cluster.sh stop-server DIR I     stops server I (1-based) with SIGKILL, as a crash
#   local-cluster.sh start-server DIR I    starts server I again on its old port
#   local-cluster.sh stop-db DIR / start-db DIR   stops / starts PostgreSQL alone
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { sed -n '2,13p' "$0" >&2; exit 2; }
shift 2

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

start_server() {  # I
  local s="$dir/s$1" port
  port=$(cat "$s/port" 2>/dev/null || echo 0)
  "$(cat "$dir/binary")" --listen "127.0.0.1:$port" --data "$s" >"$s/stdout" 2>>"$s/stderr" &
  echo $! >"$s/pid"
  for _ in $(seq 1 300); do
    if grep -q '^listening on ' "$s/stdout" 2>/dev/null; then
      sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$s/stdout" | head -n 1 >"$s/port"
      return 0
    fi
    kill -0 "$(cat "$s/pid")" 2>/dev/null || break
    sleep 0.1
  done
  echo "local-cluster.sh: server $1 did not start:" >&2
  cat "$s/stderr" >&2
  return 1
}

stop_pid() {  # FILE [SIGNAL]
  [ -f "$1" ] || return 0
  local pid
  pid=$(cat "$1")
  if kill -0 "$pid" 2>/dev/null; then
    kill "-${2:-TERM}" "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$1"
}

case "$cmd" in
  start)
    servers=3 binary="$root/build/release/server/harbovale-server" conf="" port=0
    while [ $# -gt 0 ]; do
      case "$1" in
        --servers) servers=$2; shift 2 ;;
        --binary) binary=$2; shift 2 ;;
        --conf) conf=$2; shift 2 ;;
        --port) port=$2; shift 2 ;;
        *) echo "local-cluster.sh: unknown option $1" >&2; exit 2 ;;
      esac
    done
    [ -x "$binary" ] || { echo "local-cluster.sh: no server program at $binary" >&2; exit 1; }
    command -v haproxy >/dev/null || { echo "local-cluster.sh: HAProxy is not installed (scripts/deps.sh)" >&2; exit 1; }
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    (cd "$(dirname "$binary")" && echo "$(pwd)/$(basename "$binary")") >"$dir/binary"
    echo "$servers" >"$dir/servers"
    url=$("$here/pg-cluster.sh" start "$dir/pg")
    [ "$port" = 0 ] && port=$(free_port)
    for i in $(seq 1 "$servers"); do
      mkdir -p "$dir/s$i"
      if [ ! -f "$dir/s$i/server.conf" ]; then
        {
          echo "database = $url"
          echo "trusted_proxies = 127.0.0.1"
          # Every player arrives from the balancer's address.
          echo "connections_per_address = 0"
          echo "public_url = http://127.0.0.1:$port/"
          [ -n "$conf" ] && cat "$conf"
        } >"$dir/s$i/server.conf"
        chmod 600 "$dir/s$i/server.conf"
      fi
      start_server "$i"
    done
    {
      sed "s/@PORT@/$port/" "$here/haproxy.cfg"
      for i in $(seq 1 "$servers"); do
        echo "  server s$i 127.0.0.1:$(cat "$dir/s$i/port") check maxconn 100"
      done
    } >"$dir/haproxy.cfg"
    haproxy -q -f "$dir/haproxy.cfg" -p "$dir/haproxy.pid" -D
    echo "http://127.0.0.1:$port/" >"$dir/url"
    # Ready once the balancer sees every server healthy.
    for _ in $(seq 1 100); do
      curl -fs "http://127.0.0.1:$port/ip_release.json" >/dev/null 2>&1 && break
      sleep 0.1
    done
    cat "$dir/url"
    ;;
  stop)
    stop_pid "$dir/haproxy.pid"
    for s in "$dir"/s*/; do stop_pid "$s/pid"; done
    "$here/pg-cluster.sh" stop "$dir/pg"
    ;;
  remove)
    "$0" stop "$dir"
    "$here/pg-cluster.sh" remove "$dir/pg"
    rm -rf "$dir"
    ;;
  stop-server)
    stop_pid "$dir/s$1/pid" KILL
    ;;
  start-server)
    start_server "$1"
    ;;
  stop-db)
    "$here/pg-cluster.sh" stop "$dir/pg"
    ;;
  start-db)
    "$here/pg-cluster.sh" start "$dir/pg" "$(cat "$dir/pg/port")" >/dev/null
    ;;
  *)
    echo "local-cluster.sh: unknown command $cmd" >&2
    exit 2
    ;;
esac
