#!/usr/bin/env bash
# Regenerates the voyage and company screenshots in docs/screens, in Korean and English at
# 960x640 and the main ones at the wide 1138x640: a new game's first voyage (the e2e play with
# screenshots added), then the saved game started again for the company screens.
# Usage: tools/screens/shoot.sh [GAME_BINARY]   (default: the release build of ./play.sh)
set -euo pipefail
cd "$(dirname "$0")/../.."
game=${1:-build/release/app/harbovale}
out=docs/screens
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # run DATA LANG WINDOW SCRIPT
  if ! "$game" --headless --offline --assets assets --data-dir "$1" --language "$2" --window "$3" \
    --script "$4" --screenshot "${TMPDIR:-/tmp}/shoot-failed.png" >"$work/log" 2>&1; then
    echo "$4: $(grep -v D-Bus "$work/log") (last frame: ${TMPDIR:-/tmp}/shoot-failed.png)" >&2
    exit 1
  fi
}

# Screens of the company, each shot once it is up and left with its back button.
visit() {  # visit NAME BUTTON DIR
  printf 'tap-button %s\nframes 60\nscreenshot %s/%s.png\ntap-button press_Back\nframes 45\n' \
    "$2" "$3" "$1"
}

for lang in ko en; do
  data="$work/data-$lang"
  shots="$work/$lang"
  mkdir -p "$data" "$shots"

  # The first voyage: the route map before a port is picked, the ship at sea, the arrival.
  awk -v d="$shots" '
    { print }
    /^tap-button press_Start$/ { route = 1 }
    /^frames/ && route == 1 { print "screenshot " d "/voyage-route.png"; route = 2 }
    /^clock / { print "screenshot " d "/voyage-sea.png"; clock = 1 }
    /^frames/ && clock == 1 { print "screenshot " d "/voyage-arrival.png"; clock = 2 }
  ' tests/e2e/voyage.txt >"$work/voyage.txt"
  run "$data" "$lang" 960x640 "$work/voyage.txt"

  {
    printf 'frames 300\n# a notice of the day may be up\ntap 570 198\nframes 45\n'
    printf 'screenshot %s/world.png\n' "$shots"
    visit finance press_Finance "$shots"
    visit staff press_Employee "$shots"
    visit ships press_ShipList "$shots"
    printf 'tap-button press_Back\nframes 60\nscreenshot %s/port.png\n' "$shots"
    printf 'tap-button press_Load\nframes 60\nscreenshot %s/cargo.png\ntap-button press_Back\nframes 60\n' "$shots"
    visit shipshop press_ShipShop "$shots"
  } >"$work/company.txt"
  run "$data" "$lang" 960x640 "$work/company.txt"

  {
    printf 'frames 300\ntap 655 198\nframes 45\nscreenshot %s/world-wide.png\n' "$shots"
    printf 'tap-button press_Back\nframes 60\nscreenshot %s/port-wide.png\n' "$shots"
    printf 'tap-button press_Load\nframes 60\nscreenshot %s/cargo-wide.png\n' "$shots"
  } >"$work/wide.txt"
  run "$data" "$lang" 1138x640 "$work/wide.txt"

  for f in "$shots"/*.png; do
    name=$(basename "$f" .png)
    case "$name" in
      *-wide) cp "$f" "$out/${name%-wide}-wide-$lang.png" ;;
      *) cp "$f" "$out/$name-$lang.png" ;;
    esac
  done
done
echo "$(ls "$out" | wc -l) files in $out"
