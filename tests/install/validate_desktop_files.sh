#!/usr/bin/env bash
# validate_desktop_files.sh DIR: the desktop entry and the AppStream metadata in DIR pass the
# freedesktop validators (no network: screenshot addresses are not fetched).
set -euo pipefail
dir=$1
status=0
for f in "$dir"/*.desktop; do desktop-file-validate "$f" || status=1; done
for f in "$dir"/*.metainfo.xml; do appstreamcli validate --no-net --pedantic "$f" || status=1; done
exit $status
