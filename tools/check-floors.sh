#!/usr/bin/env bash
# The floors between the rooms: a file may include only rooms on its own floor or below. Prints each include
# that points up and exits 1 when there is one.
#   platform < engine < compiler; shell < profiles < screens < gameplay < program, above the engine and compiler;
#   inside gameplay: board < catalog < cells, level, hints, effects < the level types (story, classic, scene) <
#   gameplay's own files; gameplay/board knows only the engine; gameplay/catalog, which the content generator
#   reads too, only the board; gameplay/level is below the other gameplay rooms; the level types are siblings
#   and include none of each other; nothing but tests and benchmarks includes the program.
set -uo pipefail
cd "${1:-$(dirname "$0")/..}"
bad=0
# check <folder> <pattern of include paths it must not name> <why> [pattern of include paths let through]
check() {
    local hits
    hits=$(grep -rnE --include='*.cpp' --include='*.h' "^#include \"($2)" "$1" 2>/dev/null)
    if [ -n "${4:-}" ] && [ -n "$hits" ]; then
        hits=$(grep -vE "^[^:]+:[0-9]+:#include \"($4)\"" <<<"$hits")
    fi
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
types='story|classic|scene'
# Every gameplay room is one of those checked here: a new one is given its floor below before it passes.
for room in gameplay/*/; do
    room=${room#gameplay/}
    room=${room%/}
    case "$room" in
    board | catalog | cells | level | hints | effects | story | classic | scene) ;;
    *)
        echo "gameplay/$room is a room without a floor in tools/check-floors.sh"
        bad=1
        ;;
    esac
done
check gameplay/board "frontend/|gameplay/(catalog|level|cells|hints|effects|$types)/|gameplay/[a-z_]+\.h" \
    "the board rules include a room above them"
check gameplay/catalog "frontend/|gameplay/(level|cells|hints|effects|$types)/|gameplay/[a-z_]+\.h" \
    "what the content and the game share includes a room above it"
check gameplay/level "gameplay/(cells|hints|effects|$types)/|gameplay/[a-z_]+\.h" \
    "the level in play includes a room above it"
check gameplay/cells "gameplay/($types)/|gameplay/[a-z_]+\.h" "the board's cells include a level type"
check gameplay/effects "gameplay/($types)/|gameplay/[a-z_]+\.h" "the effects include a level type"
check gameplay/hints "gameplay/($types)/|gameplay/[a-z_]+\.h" "the tips include a level type"
check gameplay/story 'gameplay/(classic|scene)/|gameplay/[a-z_]+\.h' "the story board includes another level type"
check gameplay/scene 'gameplay/(story|classic)/|gameplay/[a-z_]+\.h' "the scene includes another level type"
check gameplay/classic 'gameplay/(story|scene)/|gameplay/[a-z_]+\.h' "the classic board includes another level type"
check content "frontend/|gameplay/(level|cells|hints|effects|$types)/" "the content generator includes a room it must not"
exit $bad
