// The story board's HUD as the rest of the board reads it: the jars' shown fill, the time bar's run, the
// seconds left on the level's clock, and the jar and time-bar arithmetic the HUD draws with.
#pragma once

#include "engine/core/base.h"

#include <cstdint>

// The shown fill of each colour jar in stones (BLACK's is kept and never drawn).
extern float JarLevels[8];
// The time bar's run instance on its sprite; NoId while there is none.
extern uint32_t TimeBarAnimation;

// Whole seconds left of a level of time seconds after played seconds: rounded, never below 0. A time of 0
// or less, or one that is not a number, leaves 0.
int32_t SecondsLeftOf(float time, double played);
// The length the time bar runs down over for a level's time: the time itself, or, for a time of 0 or less or
// one that is not a number, a length so long that the bar reads full for as long as anyone plays.
float TimeBarLength(float time);

// A jar of the HUD: its colour, fill image, sprite and emiter, its fill's height in texels, the texture
// coordinate of its empty fill's top, the emiter's life at a full jar, and the idle delays of its two surface
// layers.
struct JarLook {
    int32_t Colour;
    ResourceId Fill, Sprite, Emiter;
    float Height, EmptyV, Life, Delay0, Delay1;
};
constexpr int32_t JarCount = 7;
extern const JarLook Jars[JarCount];

// The fraction of its goal a jar shows, 0 to 1; 0 for a goal of 0 or less (or a fill that is not a number).
float JarFraction(float level, int32_t goal);
// The drawn fill v of a fraction through the fill curve; the fraction itself when the curve is missing.
float JarFillValue(float fraction);
// The y of a jar's fill top (and of its surface layers) at the drawn fill v, and its texture coordinate.
float JarFillTop(float height, float v);
float JarFillTexture(float emptyV, float height, float v);
