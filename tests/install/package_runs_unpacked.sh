#!/usr/bin/env bash
# package_runs_unpacked.sh BUILD_DIR WORK_DIR: builds the Debian package of BUILD_DIR, unpacks
# it into an empty root under WORK_DIR and checks what a player and a packager would: the usual
# layout, library dependencies, valid desktop files, and an installed game that starts headless
# from a folder without assets, with no flag and no HV_ASSETS.
set -euo pipefail
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work/out" "$work/root" "$work/elsewhere"
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack did not build the package"; }
deb=$(ls "$work"/out/harbovale_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no harbovale_*.deb in $work/out"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libcurl4 \
           libsqlite3-0 fonts-noto-cjk; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "not in the games section"

dpkg-deb -x "$deb" "$work/root"
usr=$work/root/usr
for f in bin/harbovale bin/harbovale-server \
         share/harbovale/data/LocalText.tsv \
         share/applications/com.quorvix.harbovale.desktop \
         share/metainfo/com.quorvix.harbovale.metainfo.xml \
         share/icons/hicolor/48x48/apps/com.quorvix.harbovale.png \
         share/icons/hicolor/256x256/apps/com.quorvix.harbovale.png \
         share/icons/hicolor/scalable/apps/com.quorvix.harbovale.svg \
         share/man/man6/harbovale.6.gz share/man/man6/harbovale-server.6.gz; do
  [ -e "$usr/$f" ] || fail "the package lacks /usr/$f"
done
desktop-file-validate "$usr/share/applications/com.quorvix.harbovale.desktop"
appstreamcli validate --no-net "$usr/share/metainfo/com.quorvix.harbovale.metainfo.xml" >/dev/null
zcat "$usr/share/man/man6/harbovale.6.gz" | grep -q '^\.SH OPTIONS' || fail "man page unreadable"

# The installed programs, started from a folder without assets.
cd "$work/elsewhere"
"$usr/bin/harbovale-server" --help >/dev/null || fail "harbovale-server --help failed"
env -u HV_ASSETS "$usr/bin/harbovale" --help | grep -q -- '--headless' || fail "no usage"
env -u HV_ASSETS "$usr/bin/harbovale" --headless --offline --frames 120 \
    --data-dir "$work/data" --screenshot "$work/shot.png" ||
  fail "the installed game did not run headless"
size=$(stat -c %s "$work/shot.png")
[ "$size" -gt 20000 ] || fail "the installed game's screenshot is nearly empty ($size bytes)"
echo "ok: $(basename "$deb") unpacked and ran"
