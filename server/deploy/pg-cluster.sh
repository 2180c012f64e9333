#!/usr/bin/env bash
# A throw-away PostgreSQL cluster in a folder of its own, for tests, benchmarks and the local
# cluster script. PostgreSQL refuses to run as root, so as root the cluster runs as the user
# "nobody".
#
#   pg-cluster.sh start DIR [PORT]   initdb (first time) and start; port 0 or none: a free one.
#                                    Prints the connection address, also kept in DIR/url.
#   pg-cluster.sh stop DIR           stops it (fast shutdown), by the id in its pid file
#   pg-cluster.sh remove DIR         stops it and deletes its files
#   pg-cluster.sh url DIR            the connection address
#   pg-cluster.sh psql DIR [ARGS]    psql on the cluster as its superuser
# With PG_CLUSTER_SCRATCH=1 the cluster skips flushing to disk (for test databases only: a
# crash of the machine loses what it holds).
set -euo pipefail

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "pg-cluster.sh: PostgreSQL is not installed (scripts/deps.sh)" >&2; exit 1; }

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: pg-cluster.sh start|stop|url|psql DIR [PORT]" >&2; exit 2; }

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

free_port() {
  python3 - <<'PY'
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
}

# The cluster's own folder: DIR itself, or, when the user nobody cannot reach DIR (a parent
# closed to others), a temporary folder that DIR/cluster names.
home_of() {
  if [ -f "$1/cluster" ]; then cat "$1/cluster"; else echo "$1"; fi
}

case "$cmd" in
  start)
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    home=$(home_of "$dir")
    if [ "$(id -u)" -eq 0 ] && [ "$home" = "$dir" ]; then
      chown nobody "$dir"
      if ! runuser -u nobody -- test -w "$dir"; then
        home=$(mktemp -d /tmp/hv-pg.XXXXXX)
        chmod 755 "$home"
        chown nobody "$home"
        echo "$home" >"$dir/cluster"
      fi
    fi
    if [ ! -f "$home/data/PG_VERSION" ]; then
      as_owner "$bin/initdb" -D "$home/data" -U harbovale -A trust -E UTF8 --locale=C.UTF-8 \
        --no-sync >"$home/initdb.log" 2>&1 || { cat "$home/initdb.log" >&2; exit 1; }
    fi
    port=${3:-0}
    extra=""
    [ "${PG_CLUSTER_SCRATCH:-0}" = 1 ] && extra="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
    tries=0
    while :; do
      p=$port
      [ "$p" = 0 ] && p=$(free_port)
      # Loopback only; the socket folder is the cluster's own, so nothing else on the machine
      # is touched.
      if as_owner "$bin/pg_ctl" -D "$home/data" -l "$home/server.log" -w -t 60 \
          -o "-p $p -k $home -c listen_addresses=127.0.0.1 -c max_connections=300 -c shared_buffers=256MB $extra" \
          start >/dev/null; then
        break
      fi
      tries=$((tries + 1))
      if [ "$port" != 0 ] || [ $tries -ge 5 ]; then tail -n 20 "$home/server.log" >&2; exit 1; fi
    done
    as_owner "$bin/psql" -h 127.0.0.1 -p "$p" -U harbovale -d postgres -qAt \
      -c "SELECT 1 FROM pg_database WHERE datname = 'harbovale'" | grep -q 1 ||
      as_owner "$bin/createdb" -h 127.0.0.1 -p "$p" -U harbovale harbovale
    echo "postgresql://harbovale@127.0.0.1:$p/harbovale" >"$dir/url"
    echo "$p" >"$dir/port"
    cat "$dir/url"
    ;;
  stop)
    home=$(home_of "$dir")
    if [ -f "$home/data/postmaster.pid" ]; then
      as_owner "$bin/pg_ctl" -D "$home/data" -m fast -w -t 60 stop >/dev/null
    fi
    ;;
  remove)
    home=$(home_of "$dir")
    "$0" stop "$dir"
    [ "$home" != "$dir" ] && rm -rf "$home"
    rm -rf "$dir"
    ;;
  url)
    cat "$dir/url"
    ;;
  psql)
    shift 2
    as_owner "$bin/psql" -h 127.0.0.1 -p "$(cat "$dir/port")" -U harbovale -d harbovale -v ON_ERROR_STOP=1 "$@"
    ;;
  *)
    echo "pg-cluster.sh: unknown command $cmd" >&2
    exit 2
    ;;
esac
