// The engine's start-up and shut-down order, and its two steps in every main-loop step.
#pragma once

// Makes every engine registry ready in its fixed order, then starts the clock. 0, or -1 at the first failure.
int InitEngine();
// Destroys every engine registry in its fixed order. 0, or -1 at the first failure.
int ShutdownEngine();
// Before the screen step: advance the clock, drop finished animations, release idle textures, fire timers.
int BeginFrame();
// After the screen step: animate sprites, update emitters.
int UpdateFrame();
