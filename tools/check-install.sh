#!/usr/bin/env bash
# What make install and make deb give, checked as a distribution checks it: the desktop entry and the
# AppStream metadata validated where make install put them and inside the package, the package through
# lintian (no errors), its contents listed, and the program unpacked from it started headless, from another
# folder, to the main menu and out.
#
#   tools/check-install.sh      (after a build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# validate <root>: the desktop entry and the metadata under a root's usr/.
validate() {
    desktop-file-validate "$1"/usr/share/applications/*.desktop
    appstreamcli validate --no-net "$1"/usr/share/metainfo/*.metainfo.xml
}

make install DESTDIR="$stage/installed" PREFIX=/usr
echo "== what make install put in place"
validate "$stage/installed"

make deb
deb=$(ls build/deb/quendril_*_amd64.deb)
echo "== $deb"
dpkg-deb -I "$deb"
dpkg-deb -c "$deb"
lintian --fail-on error "$deb"
dpkg-deb -x "$deb" "$stage/unpacked"
validate "$stage/unpacked"

# The unpacked program on the stepped clock, drawing nothing, through the boot and the intro: the main
# menu's entry writes the high scores.
mkdir -p "$stage/elsewhere" "$stage/home"
(cd "$stage/elsewhere" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$stage/home" \
    XDG_DATA_DIRS="$stage/none" QUENDRIL_STEPPED_CLOCK=1 QUENDRIL_DRAW=0 QUENDRIL_FRAMES=9000 \
    "$stage/unpacked/usr/games/quendril")
test -f "$stage/home/QORVEX/scores.bin" || { echo "the unpacked program never came to the main menu"; exit 1; }
echo "the unpacked program came to the main menu and out"
