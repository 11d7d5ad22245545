// The board's popups (score, time, combo) and one-shot effects (tile breaks, bursts, flights to the jars),
// built from run-time objects that the game's timers start and remove. Not built yet: each call does
// nothing and answers 0, so the rules can call them where they belong.
#pragma once

#include <cstdint>

#include "engine/core/base.h"

int32_t ShowScorePopup(float x, float y, int32_t points, float delay, int32_t displayOnly);
int32_t ShowTimePopup(float x, float y, int32_t seconds, float delay);
int32_t ShowComboPopup(float x, float y, float delay, int32_t comboLevel);
int32_t ShowTileBreak(float x, float y, float delay, ResourceId breakTemplate, ResourceId tileImage);
int32_t SpawnCellBurst(ResourceId burst, float x, float y, float delay);
int32_t ShowHammerBurst(float x, float y, int32_t stone, float delay);
int32_t FlyStoneToJar(float x, float y, int32_t colour, float delay);
