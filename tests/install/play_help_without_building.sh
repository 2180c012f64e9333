#!/usr/bin/env bash
# play_help_without_building.sh SOURCE_DIR WORK_DIR
set -euo pipefail
src=$1
bin=$2
rm -rf "$bin"
mkdir -p "$bin"
for tool in bash sh cat sed tail grep dirname; do ln -s "$(command -v $tool)" "$bin/$tool"; done
out=$(cd "$src" && PATH=$bin ./play.sh --help)
grep -q -- '--offline' <<<"$out" || { echo "FAIL: no usage: $out" >&2; exit 1; }
grep -q -- '--headless' <<<"$out" || { echo "FAIL: game options missing: $out" >&2; exit 1; }
