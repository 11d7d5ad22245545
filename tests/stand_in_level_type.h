// A stand-in for a level type's calls, for the flows that test what every type shares.
#pragma once

#include "gameplay/level/game.h"

#include <cstdint>

// The entry's calls become the stand-in's: the scene and the menu button, nothing on the board. What the entry
// knows (its help pages, its panel key, its results' Continue) stays; a type with a restart restarts through
// restart.
void PlayAsStandIn(LevelTypeEntry& entry, int32_t (*restart)());
