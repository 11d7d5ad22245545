// The gameplay's entries into the front end, filled in one place so that the program and the tests that
// want the real game install the same ones.
#include "gameplay/gameplay.h"

#include "frontend/screens/game_entry.h"
#include "frontend/screens/menu.h"
#include "frontend/shell/shell.h"

void InstallGameplay() {
    // The level in play and its three types arrive room by room; until they do, every entry stays null and
    // the screens' calls into the game do nothing.
}
