// The main menu: how it is entered and left, its per-frame step and key handler, the panel and button
// helpers every menu and in-game panel uses, the binding of the program's button handlers, the help pages,
// and the handlers of the menu's own panels (main, game type, options, high scores, information, quit,
// profiles, name entry, delete, rename).
#pragma once

#include "content/ids.h"
#include "engine/core/base.h"

#include <cstdint>

// No input while the menu's panels arrive or leave; input once they are in place.
extern int32_t MenuInputState;
constexpr int32_t MenuNoInput = 0, MenuTakesInput = 2;

// The shown help page and the range the current game type allows.
extern int32_t HelpPage, HelpFirstPage, HelpLastPage;
constexpr int32_t HelpPageCount = 12;
extern const ResourceId HelpPictureIds[HelpPageCount];

// The way out of the menu to the story map, which the program fills at start-up and a test with a stand-in;
// null does nothing. A classic game starts through GameEntries.
struct MenuExitTable {
    int32_t (*EnterStoryMap)(int32_t event); // event 6: arrived from the menu
};
extern MenuExitTable MenuExits;

// ---- Content the menu looks up --------------------------------------------------------------------------

// The content the menu takes by number: the Windowed box's four looks and the six profile slots; every
// other id is named by its ContentId.
namespace MenuIds {
constexpr ResourceId WindowedBoxSprites[4] = {ContentId::WindowedBoxNormal, ContentId::WindowedBoxOver,
                                              ContentId::WindowedBoxPushed, ContentId::WindowedBoxInactive};
constexpr ResourceId ProfileSlotButtons[6] = {ContentId::ProfileSlot1, ContentId::ProfileSlot2,
                                              ContentId::ProfileSlot3, ContentId::ProfileSlot4,
                                              ContentId::ProfileSlot5, ContentId::ProfileSlot6};
constexpr ResourceId ProfileSlotImages[6] = {ContentId::ProfileSlotName1, ContentId::ProfileSlotName2,
                                             ContentId::ProfileSlotName3, ContentId::ProfileSlotName4,
                                             ContentId::ProfileSlotName5, ContentId::ProfileSlotName6};
} // namespace MenuIds

// ---- Entering and leaving ------------------------------------------------------------------------------

int32_t EnterMainMenu();
int32_t EnterMainMenuFromMap();
int32_t LeaveMainMenuToMap();
int32_t LeaveMainMenuToGame();
// Starts the background's fifteen loops and binds every button handler of the program to its Button.
void BindButtonHandlers();
int32_t ShutdownMenus();

// The per-frame step and the key handler of the main menu.
int32_t UpdateMainMenu();
int32_t OnMainMenuKey(uint32_t key, int32_t released);
int32_t DrawWelcomeLine();

// ---- Panels and buttons --------------------------------------------------------------------------------

int32_t ShowPanel(ResourceId panel);
int32_t HidePanel(ResourceId panel);
// A negative delay starts the appear animation that far in; the Button takes input 0.4 s after the call.
int32_t ShowButton(ResourceId button, float delay);
int32_t HideButton(ResourceId button);
int32_t RevealSprite(ResourceId sprite);
int32_t FadeOutSprite(ResourceId sprite);
void SetSliderKnob(ResourceId slider, float value);

// A panel and its buttons, shown and hidden in the order the panel lists them.
struct PanelButton {
    ResourceId Button;
    float Delay;
};
struct MenuPanel {
    ResourceId Sprite;
    const PanelButton* Buttons;
    uint32_t ButtonCount;
};
int32_t ShowMenuPanel(const MenuPanel& panel);
int32_t HideMenuPanel(const MenuPanel& panel);
extern const MenuPanel MainMenuPanel, GameTypeMenuPanel, ClassicLockedMenuPanel, OptionsMenuPanel,
    HighScoresMenuPanel, InfoMenuPanel, QuitMenuPanel, ProfilesMenuPanel, NameEntryMenuPanel, DeleteMenuPanel,
    RenameMenuPanel, PauseMenuPanel;

// ---- Help pages ----------------------------------------------------------------------------------------

int32_t DrawHelpPage();
int32_t FadeOutHelpPage();

// ---- The menu's button handlers ------------------------------------------------------------------------

// The options panel with the Windowed box as the settings stand; the game's pause panel opens it too.
int32_t OpenOptionsPanel();

int OnMainMenuPlay();
int OnMainMenuOptions();
int OnMainMenuHighScores();
int OnMainMenuInfo();
int OnMainMenuQuit();
int OnMainMenuProfiles();
int OnGameTypeStory();
int OnGameTypeClassic();
int OnClassicLockedOk();
int OnGameTypeBack();
int OnOptionsWindowed();
int OnOptionsBack();
int OnOptionsOk();
int OnHighScoresBack();
int OnInfoBack();
int OnQuitYes();
int OnQuitNo();
int OnProfilesNew();
int OnProfilesDelete();
int OnProfilesRename();
int OnProfilesBack();
int OnProfileSlot1();
int OnProfileSlot2();
int OnProfileSlot3();
int OnProfileSlot4();
int OnProfileSlot5();
int OnProfileSlot6();
int OnNewProfileOk();
int OnNewProfileCancel();
int OnFirstProfileOk();
int OnFirstProfileCancel();
int OnDeleteProfileYes();
int OnDeleteProfileNo();
int OnRenameProfileOk();
int OnRenameProfileCancel();

int32_t DrawProfileSlots();
int32_t SetProfileButtonStates();
int32_t ShowProfilesPanel();
// Creates a profile named by the text-entry buffer in the first free slot and makes it current. The new
// id, or NoId (no free slot, the template refused, or no free internal name was found).
ResourceId CreateProfileFromEntry();
constexpr int CreateProfileAttempts = 64;

// A Button and the handler BindButtonHandlers gives it.
struct ButtonBinding {
    ResourceId Button;
    int (*Handler)();
};
// The menu's bindings, and those of the game's panels, whose handlers the game's room fills before the boot
// binds them; a row whose handler is still null is skipped, so a handler bound earlier (Skip) stays.
constexpr uint32_t MenuBindingCount = 33, GameBindingCount = 32;
extern const ButtonBinding MenuBindings[MenuBindingCount];
extern ButtonBinding GameBindings[GameBindingCount];
