#!/usr/bin/env bash
# The floors between the rooms: a file may include only rooms on its own floor or below. Prints each include
# that points up and exits 1 when there is one.
#   platform < engine < compiler; shell < profiles < screens < gameplay < program, above the engine and compiler;
#   gameplay/board knows only the engine; gameplay/level is below the other gameplay rooms; nothing but tests and benchmarks includes the program.
set -uo pipefail
cd "${1:-$(dirname "$0")/..}"
bad=0
# check <folder> <pattern of include paths it must not name> <why>
check() {
    local hits
    hits=$(grep -rnE --include='*.cpp' --include='*.h' "^#include \"($2)" "$1" 2>/dev/null)
    if [ -n "$hits" ]; then
        echo "$3:"
        echo "$hits"
        bad=1
    fi
}
check platform 'engine/|compiler/|frontend/|gameplay/|content/' "platform includes a room above it"
check engine 'compiler/|frontend/|gameplay/' "the engine includes a room above it"
check compiler 'frontend/|gameplay/' "the compiler includes a room above it"
check frontend/shell 'frontend/profiles/|frontend/screens/|frontend/program/|gameplay/' "the shell includes a room above it"
check frontend/profiles 'frontend/screens/|frontend/program/|gameplay/' "the profiles include a room above them"
check frontend/screens 'frontend/program/|gameplay/' "the screens include a room above them"
check gameplay 'frontend/program/' "the gameplay includes the program"
check gameplay/board 'frontend/|gameplay/(level|hints|effects|story|classic|hidden)/|gameplay/gameplay' \
    "the board rules include a room above them"
check gameplay/level 'gameplay/(hints|effects|story|classic|hidden)/|gameplay/[a-z_]+\.h' \
    "the level in play includes a room above it"
check content 'frontend/|gameplay/(level|hints|effects|story|classic|hidden)/' "the content generator includes a room it must not"
exit $bad
