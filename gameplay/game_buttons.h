// The handlers of the in-game buttons: the menu button, the pause panel and its confirmations, the help
// pages; and the panels they show.
#pragma once

#include "frontend/screens/menu.h"

#include <cstdint>

extern const MenuPanel RestartConfirmMenuPanel, RestartRefusedMenuPanel, LeaveConfirmMenuPanel, HelpMenuPanel;

// The pause panel, with Restart active where the level's type restarts from it.
int32_t ShowPausePanel();

int OnGameMenu();
int OnPauseResume();
int OnPauseRestart();
int OnRestartYes();
int OnRestartNo();
int OnRestartRefusedOk();
int OnPauseOptions();
int OpenHelp();
int OnPauseMainMenu();
int OnLeaveGameYes();
int OnLeaveGameNo();
int OnHelpClose();
int OnHelpPrevious();
int OnHelpNext();
int OnHelpShowTips();
