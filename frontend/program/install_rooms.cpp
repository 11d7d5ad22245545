// The one place that installs the rooms into each other: the screens into the shell's table and hooks, the
// profiles into the shell, the story map into the menu and the intro, and the gameplay into all of them.
#include "frontend/program/install_rooms.h"

#include "frontend/profiles/profiles.h"
#include "frontend/screens/boot.h"
#include "frontend/screens/intro.h"
#include "frontend/screens/menu.h"
#include "frontend/screens/story_map.h"
#include "frontend/shell/shell.h"
#include "gameplay/gameplay.h"

void InstallRooms() {
    InstallProfileHooks();
    Screens[ScreenMainMenu] = {OnMainMenuKey, UpdateMainMenu};
    Hooks.ShutdownMenus = ShutdownMenus;
    Screens[ScreenStoryMap] = {OnStoryMapKey, UpdateStoryMap};
    MenuExits.EnterStoryMap = EnterStoryMap;
    InstallStoryMapHandlers();
    Screens[ScreenBoot] = {OnBootKey, UpdateBootScreen};
    Screens[ScreenIntro] = {OnIntroKey, UpdateIntroScreen};
    Hooks.StartBoot = StartBoot;
    Hooks.IntroRunning = [] { return IntroRunning; };
    StoryMapExits.EndIntro = EndIntro;
    InstallGameplay();
}
