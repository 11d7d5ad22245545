// The gameplay as the program sees it: one call that installs the game into the front end.
#pragma once

// Fills the screens' game entry table (GameEntries), the in-game screen (Screens[ScreenGame]), the shell's
// game hooks, the boot's InitAnimationNames and the handlers of the in-game buttons (GameBindings). The
// program calls it once at start-up, before the boot binds the buttons; a test that wants the real game does
// the same through InstallRooms.
void InstallGameplay();
