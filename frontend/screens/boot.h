// The boot flow: the two splash screens while the content loads in stages, the intro, the main loading stage
// behind the loading picture, the start of the game modules and the entry to the main menu. Every step is a
// one-shot timer that schedules the next, so the main loop runs on between them.
#pragma once

#include <cstdint>

// What the boot starts in the gameplay, above the screens; a place left null is skipped.
struct BootCalls {
    int (*InitAnimationNames)();
};
extern BootCalls BootHooks;

// Called under the EngineLock before the main loop: hides the system cursor and shows the first splash. 0.
int StartBoot();
// The splash screens cannot be skipped: their step and key handler do nothing. 0.
int UpdateBootScreen();
int32_t OnBootKey(uint32_t key, int32_t released);
// Starts the intro. 0.
int FinishBoot();

// The steps, each a timer callback (exposed for the tests, which watch for them).
int32_t LoadCommonPackages(uint32_t timer);
int32_t FadeOutFirstSplash(uint32_t timer);
int32_t ShowSecondSplash(uint32_t timer);
int32_t LoadIntroPackage(uint32_t timer);
int32_t FadeOutSecondSplash(uint32_t timer);
int32_t EndSplashScreens(uint32_t timer);
int32_t LoadMenuPackages(uint32_t timer);
int32_t StartGameModules(uint32_t timer);
int32_t EnterMainMenuFromBoot(uint32_t timer);

// How long each loading step took, in seconds of the wall clock, for the benchmark: common and cave, intro,
// data and menu (the last with the main-loop steps it pumps).
extern double BootLoadSeconds[3];
