// The handlers of the buttons a game shows: the in-game menu button, the pause panel with its
// confirmations, and the help pages; each hides the panel its button belongs to, shows the next and hands
// the real work to the level in play.
#include "gameplay/game_buttons.h"

#include "content/ids.h"
#include "engine/content/button.h"
#include "engine/scene/sprite.h"
#include "engine/timer/timer.h"
#include "frontend/profiles/profiles.h"
#include "frontend/screens/game_entry.h"
#include "frontend/screens/menu.h"
#include "frontend/screens/story_map.h"
#include "gameplay/level/game.h"

#include <algorithm>

namespace {

// Button presses drive this code. OnGameMenu pauses play and opens the pause panel, and the pause
// stays in force while the player moves between that panel, its confirmations and the help pages.
// The paths back into play turn the menu button's input on again before calling ResumeGame or
// RestartLevel, while a "no" or "OK" answer returns through ShowPausePanel. The help handlers
// share HelpPage and its limits, and HelpFromKey decides where closing the help leads.
constexpr PanelButton RestartConfirmButtons[] = {{ContentId::RestartYesButton, -0.9f},
                                                 {ContentId::RestartNoButton, -0.9f}};
constexpr PanelButton RestartRefusedButtons[] = {{ContentId::RestartRefusedOkButton, -0.9f}};
constexpr PanelButton LeaveConfirmButtons[] = {{ContentId::LeaveGameYesButton, -0.9f},
                                               {ContentId::LeaveGameNoButton, -0.9f}};
constexpr PanelButton HelpButtons[] = {{ContentId::HelpCloseButton, -0.9f},
                                       {ContentId::HelpPreviousButton, -0.9f},
                                       {ContentId::HelpNextButton, -0.9f},
                                       {ContentId::HelpTipsBox, -0.9f}};
constexpr ResourceId HelpTipsBoxSprites[4] = {ContentId::HelpTipsBoxNormal, ContentId::HelpTipsBoxOver,
                                              ContentId::HelpTipsBoxPushed, ContentId::HelpTipsBoxInactive};

// N is deduced from the array, so the button count cannot drift from the list. The arrays must
// outlive the panels, which is why they stand at namespace scope.
template <size_t N> constexpr MenuPanel Panel(ResourceId sprite, const PanelButton (&buttons)[N]) {
    return MenuPanel{sprite, buttons, uint32_t(N)};
}

} // namespace

const MenuPanel RestartConfirmMenuPanel = Panel(ContentId::RestartConfirmPanel, RestartConfirmButtons);
const MenuPanel RestartRefusedMenuPanel = Panel(ContentId::RestartRefusedPanel, RestartRefusedButtons);
const MenuPanel LeaveConfirmMenuPanel = Panel(ContentId::LeaveConfirmPanel, LeaveConfirmButtons);
const MenuPanel HelpMenuPanel = Panel(ContentId::HelpPanel, HelpButtons);

namespace {

// All four sprites of the box get the same image, so the tick stays put whichever of them is on
// display.
void SetHelpTipsBox(bool checked) {
    for (ResourceId sprite : HelpTipsBoxSprites)
        SetLayerImage(sprite, 0, checked ? ContentId::CheckBoxChecked : ContentId::CheckBoxUnchecked);
}

int32_t DrawHelpPageLater(uint32_t) {
    return DrawHelpPage();
}

// Timer callback armed by OnLeaveGameYes. Every mode other than GameModeClassic goes to the story
// map.
int32_t LeaveToMapOrMenu(uint32_t) {
    if (GameMode == GameModeClassic)
        EnterMainMenu();
    else
        ReturnToStoryMap(MapLeftByPause);
    return 0;
}

} // namespace

int32_t ShowPausePanel() {
    ShowMenuPanel(PauseMenuPanel);
    // Worked out on each showing, because the confirmations come back through here too.
    SetButtonState(ContentId::PauseRestartButton,
                   CurrentTypeEntry().RestartsFromPause ? ButtonNormal : ButtonInactive);
    return 0;
}

int OnGameMenu() {
    // A press in any other play state is ignored, so a second press cannot pause twice.
    if (PlayState != PlayPlaying) return 0;
    ShowPausePanel();
    MenuButtonTakesInput(false);
    SetButtonState(ContentId::InGameMenuButton, ButtonNormal);
    PauseGame(1);
    SaveProfilesSnapshot();
    return 0;
}

int OnPauseResume() {
    HideMenuPanel(PauseMenuPanel);
    MenuButtonTakesInput(true);
    ResumeGame();
    return 0;
}

// One life or none leads to the refusal: Lives 1 is refused and 2 gets the confirmation, while -1
// reads as 4294967295 and also gets it. Without a profile there is no life count to check, so the
// confirmation shows.
int OnPauseRestart() {
    HideMenuPanel(PauseMenuPanel);
    // Lives of 0 or 1 read unsigned, so a count gone below 0 still may restart.
    if (CurrentProfile && uint32_t(CurrentProfile->Lives) <= 1)
        ShowMenuPanel(RestartRefusedMenuPanel);
    else
        ShowMenuPanel(RestartConfirmMenuPanel);
    return 0;
}

int OnRestartYes() {
    HideMenuPanel(RestartConfirmMenuPanel);
    MenuButtonTakesInput(true);
    RestartLevel();
    return 0;
}

int OnRestartNo() {
    ShowPausePanel();
    HideMenuPanel(RestartConfirmMenuPanel);
    return 0;
}

int OnRestartRefusedOk() {
    ShowPausePanel();
    HideMenuPanel(RestartRefusedMenuPanel);
    return 0;
}

int OnPauseOptions() {
    HideMenuPanel(PauseMenuPanel);
    return OpenOptionsPanel();
}

int OpenHelp() {
    SetHelpTipsBox(CurrentProfile && CurrentProfile->ShowTips != 0);
    HideMenuPanel(PauseMenuPanel);
    ShowMenuPanel(HelpMenuPanel);
    SetHelpPagesForLevel();
    DrawHelpPage();
    // Zero records that the help came from the pause panel, so OnHelpClose returns there; any
    // other value makes it resume play.
    HelpFromKey = 0;
    return 0;
}

int OnPauseMainMenu() {
    HideMenuPanel(PauseMenuPanel);
    ShowMenuPanel(LeaveConfirmMenuPanel);
    return 0;
}

int OnLeaveGameYes() {
    HideMenuPanel(LeaveConfirmMenuPanel);
    // Added before the leave, so it fires just before the leave's own clean-up and the map still sees the
    // type of the level left.
    AddTimer(LeaveToMapOrMenu, 0.75f);
    LeaveGame();
    return 0;
}

int OnLeaveGameNo() {
    ShowPausePanel();
    HideMenuPanel(LeaveConfirmMenuPanel);
    return 0;
}

int OnHelpClose() {
    FadeOutHelpPage();
    if (HelpFromKey == 0) {
        ShowPausePanel();
        HideMenuPanel(HelpMenuPanel);
    } else {
        HideMenuPanel(HelpMenuPanel);
        MenuButtonTakesInput(true);
        ResumeGame();
    }
    return 0;
}

int OnHelpPrevious() {
    FadeOutHelpPage();
    // Clamped at the first page: with HelpFirstPage 2 and HelpPage 2, max(1, 2) keeps 2, and the
    // same page is drawn again.
    HelpPage = std::max(HelpPage - 1, HelpFirstPage);
    // The 0.1 second wait gives the fade-out time before the new page is drawn.
    AddTimer(DrawHelpPageLater, 0.1f);
    return 0;
}

int OnHelpNext() {
    FadeOutHelpPage();
    HelpPage = std::min(HelpPage + 1, HelpLastPage);
    AddTimer(DrawHelpPageLater, 0.1f);
    return 0;
}

// The box's own image holds the current state, so it toggles even without a profile; the choice is
// stored only when there is one.
int OnHelpShowTips() {
    bool checked = GetLayerImage(ContentId::HelpTipsBoxNormal, 0) == ContentId::CheckBoxChecked;
    SetHelpTipsBox(!checked);
    if (CurrentProfile) CurrentProfile->ShowTips = checked ? 0 : 1;
    return 0;
}
