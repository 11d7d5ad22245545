// The intro cut-scene: ten scenes of moving pictures, particles and thirteen narrated lines over the intro
// music, a fixed script of 38 steps chained by one-shot timers; skippable at any moment.
#pragma once

#include <cstdint>

extern int32_t IntroRunning;     // 1 while the intro plays: the skip keys, Skip and the cursor work only then
extern uint32_t IntroStepTimer;  // the timer of the next script step; NoId when none
extern uint32_t IntroStartTimer; // the timer that clears the opening overlay; NoId when none

// Binds Skip, starts the music and the opening fade, puts AppScreen on the intro and plays the first step. 0.
int StartIntro();
int32_t ClearIntroOverlay(uint32_t timer);
// The last step: EndIntro when the intro still runs.
int32_t FinishIntroScript(uint32_t timer);
// Ends the intro at once: the sound and the lines stop, no further step runs, the screen fades to black and
// UnloadIntro follows. 0.
int32_t EndIntro();
// Hides and stops everything the script showed or started, unloads the intro's content and shows the
// loading picture, which starts the main loading stage.
int32_t UnloadIntro(uint32_t timer);
int UpdateIntroScreen();
int32_t OnIntroKey(uint32_t key, int32_t released);

// The script's steps in order, exposed for the tests; each takes a timer id (NoId when called directly).
constexpr int IntroStepCount = 38;
extern int32_t (*const IntroSteps[IntroStepCount])(uint32_t timer);
