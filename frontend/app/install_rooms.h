// Fills the shell's screen table and hooks from the rooms above it: the program's main does it before it runs,
// and the end-to-end tests before they step the main loop themselves.
#pragma once

#include "frontend/app/shell.h"
#include "frontend/profiles/profiles.h"
#include "frontend/screens/boot.h"
#include "frontend/screens/intro.h"
#include "frontend/screens/menu.h"
#include "frontend/screens/story_map.h"

// Each screen's key handler and per-frame step, and the calls the shell makes into the profiles and the
// gameplay, go here as those rooms arrive:
//   Screens[ScreenGame] = {HandleGameKey, UpdateGame};
inline void InstallRooms() {
    InstallProfileHooks();
    Screens[ScreenMainMenu] = {OnMainMenuKey, UpdateMainMenu};
    Hooks.ShutdownMenus = ShutdownMenus;
    Screens[ScreenStoryMap] = {OnStoryMapKey, UpdateStoryMap};
    MenuExits.EnterStoryMap = EnterStoryMap;
    InstallStoryMapHandlers();
    // The game's entry points (GameEntries) are filled here once the gameplay has them.
    Screens[ScreenBoot] = {OnBootKey, UpdateBootScreen};
    Screens[ScreenIntro] = {OnIntroKey, UpdateIntroScreen};
    Hooks.StartBoot = StartBoot;
    Hooks.IntroRunning = [] { return IntroRunning; };
    StoryMapExits.EndIntro = EndIntro;
}
