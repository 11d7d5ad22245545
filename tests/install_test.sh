#!/usr/bin/env bash
# make install into a temporary DESTDIR, then the installed program started from another folder, headless, to
# the main menu and out, with the build and source trees hidden from it (a mount namespace of its own lays an
# empty folder over each, for that process alone), so it can have read nothing from them; and its command
# line's answers: --help, --version, an unknown option.
#
#   tests/install_test.sh <build folder> <source folder> <version>
# Exit 77 (skipped) where no mount namespace can be made.
set -eu
build=$1 source=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
DESTDIR="$work/dest" cmake --install "$build" --prefix /usr > "$work/install.log"
program="$work/dest/usr/games/quendril"
[ -x "$program" ] || { echo "no program installed at $program"; exit 1; }
mkdir -p "$work/elsewhere" "$work/home"

# run <command...>: in a mount namespace where the build and source trees are empty folders.
hide='mount -t tmpfs none "$0" && mount -t tmpfs none "$1" && shift && exec "$@"'
if unshare --mount --propagation private true 2> /dev/null; then
    namespace=(unshare --mount --propagation private)
elif unshare --user --map-root-user --mount true 2> /dev/null; then
    namespace=(unshare --user --map-root-user --mount)
else
    echo "no mount namespace can be made here: the build tree cannot be hidden"
    exit 77
fi
run() {
    (cd "$work/elsewhere" && XDG_DATA_HOME="$work/home" XDG_DATA_DIRS="$work/none" \
        "${namespace[@]}" sh -c "$hide" "$build" "$source" "$@")
}
# The hiding itself works: the build tree's program is not there for the run.
if run test -e "$build/game/quendril"; then
    echo "the build tree is still seen inside the namespace"
    exit 1
fi

failed=0
check() { # check <what> <status> <expected status>
    if [ "$2" -ne "$3" ]; then
        echo "FAILED: $1: status $2, expected $3"
        failed=1
    else
        echo "ok: $1"
    fi
}

status=0
run "$program" --help > "$work/help.txt" 2>&1 || status=$?
check "--help" $status 0
grep -q "^Usage: quendril" "$work/help.txt" || { echo "FAILED: --help prints no usage"; failed=1; }
grep -q "packages: $work/dest/usr/share/games/quendril" "$work/help.txt" ||
    { echo "FAILED: --help does not name the installed packages"; cat "$work/help.txt"; failed=1; }

status=0
run "$program" --version > "$work/version.txt" 2>&1 || status=$?
check "--version" $status 0
[ "$(cat "$work/version.txt")" = "quendril $version" ] ||
    { echo "FAILED: --version says \"$(cat "$work/version.txt")\", not quendril $version"; failed=1; }

status=0
run "$program" --no-such-option > "$work/unknown.txt" 2>&1 || status=$?
check "an unknown option" $status 2
grep -q "^Usage: quendril" "$work/unknown.txt" || { echo "FAILED: an unknown option prints no usage"; failed=1; }

# Through the splash screens, the intro and the loading to the main menu on the stepped clock, then out: the
# main menu's entry writes the high scores, which a first start has none of.
status=0
run env QUENDRIL_STEPPED_CLOCK=1 QUENDRIL_DRAW=0 QUENDRIL_FRAMES=9000 "$program" > "$work/run.txt" 2>&1 ||
    status=$?
check "a run to the main menu and out" $status 0
if [ ! -f "$work/home/QORVEX/scores.bin" ]; then
    echo "FAILED: the run never came to the main menu"
    failed=1
fi
[ $failed -eq 0 ] || cat "$work/run.txt"
exit $failed
