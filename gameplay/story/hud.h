// The story board's HUD as the rest of the board reads it: the time bar's run and the seconds left on the
// level's clock.
#pragma once

#include "engine/core/base.h"

#include <cstdint>

// The time bar's run instance on its sprite; NoId while there is none.
extern uint32_t TimeBarAnimation;

// Whole seconds left of a level of time seconds after played seconds: rounded, never below 0. A time of 0
// or less, or one that is not a number, leaves 0.
int32_t SecondsLeftOf(float time, double played);
