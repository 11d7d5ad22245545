// The main menu: how it is entered and left, its per-frame step and key handler, the panel and button
// helpers every menu and in-game panel uses, the binding of the program's button handlers, the help pages,
// and the handlers of the menu's own panels (main, game type, options, high scores, information, quit,
// profiles, name entry, delete, rename).
#pragma once

#include "engine/core/base.h"

#include <cstdint>

// 0 while the menu's panels arrive or leave, 2 while the menu takes input.
extern int32_t MenuInputState;
constexpr int32_t MenuTakesInput = 2;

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

namespace MenuIds {
constexpr ResourceId Background = 0x70c8bea8, MenuEffect = 0x505e0569, CursorTrail = 0x5b8bfbdc,
                     CursorTrailSprite = 0xd9edef42, Overlay = 0xbfe4d48a, FadeFromBlack = 0x1909ec7a,
                     FadeToBlack = 0x8904f55e, ArriveFromMap = 0xb6d0cc79, LeaveToMap = 0x10a27dc4,
                     Music = 0xecf8f09c, Ambience = 0x6d3c6fa6, MapTransition = 0xdcd1f493,
                     MenuFont = 0x1d79f6a0, WelcomeImage = 0xa693eef0, NameEntryImage = 0x5889f2de,
                     HelpCaptionImage = 0x0f3e5449, HelpNumberImage = 0x0e276b66;
constexpr ResourceId WelcomeFormat = 0x6b15e393, WelcomeNoProfile = 0x6f374b27, HelpNumberFormat = 0x1d8bbb4f;
constexpr ResourceId PanelShowAnim = 0xf2da6fc7, PanelHideAnim = 0x340868f5, PanelSound = 0x3d0b8b7a,
                     ButtonAppearAnim = 0x52616fea, FadeAnim = 0x94b368d8, HoverIn = 0x3e31488f,
                     HoverOut = 0x44f4cb69, TypingClick = 0x65c9c676, HelpAppear = 0x30f29c3f,
                     HelpFade = 0x55ec63d2;
constexpr ResourceId CheckBoxChecked = 0x84f3f456, CheckBoxUnchecked = 0x8547ce2f,
                     CheckBoxGreyed = 0xbccd7522;

// Panels.
constexpr ResourceId MainPanel = 0x4418762f, GameTypePanel = 0x4292f1c3, ClassicLockedPanel = 0xe6385d4f,
                     OptionsPanel = 0x61f5e47c, HighScoresPanel = 0x24fcc6fe, InfoPanel = 0xa5058cef,
                     QuitPanel = 0x8e54060c, ProfilesPanel = 0x82773b3c, NameEntryPanel = 0x82c8174e,
                     DeletePanel = 0xdbceeec5, RenamePanel = 0x949bee2b, PausePanel = 0xf19f0ff8;
// Buttons.
constexpr ResourceId Play = 0xdd1d5fb1, Options = 0x7b03570b, HighScores = 0x089bccea, Info = 0xbff33f98,
                     Quit = 0x11dba87e, Profiles = 0x4c0c2910;
constexpr ResourceId Story = 0xa817ceec, Classic = 0xe8b366b5, GameTypeBack = 0xc5916938,
                     ClassicLockedOk = 0x96ced965;
constexpr ResourceId OptionsBack = 0x0c60e718, OptionsOk = 0x64c2ef66, WindowedBox = 0xed8cc478,
                     MusicSlider = 0x6997b5b2, SpeechSlider = 0xf417dc5a, EffectsSlider = 0xaf51a6b6;
constexpr ResourceId OptionsExtra1 = 0xffdca0fb, OptionsExtra2 = 0xbba2587c;
constexpr ResourceId WindowedBoxSprites[4] = {0xa0ab671d, 0xf48c074a, 0xf0695a25, 0xd375a145};
constexpr ResourceId SpeechSample = 0x2f470584, EffectsSample = 0x2e7f2498;
constexpr ResourceId HighScoresBack = 0xa0831d25, InfoBack = 0x8b0efab8, QuitYes = 0x9e3261c3,
                     QuitNo = 0x487a4d10;
constexpr ResourceId ProfilesNew = 0x2380eff5, ProfilesDelete = 0x7a86167e, ProfilesRename = 0xf60ff528,
                     ProfilesBack = 0xb33c5242;
constexpr ResourceId ProfileSlotButtons[6] = {0xe188baab, 0xcaa5e968, 0xd3bed829,
                                              0x9cff4eee, 0x85e47faf, 0xaec92c6c};
constexpr ResourceId ProfileSlotImages[6] = {0x6a46404b, 0x16276590, 0x8b2884e6,
                                             0xeee52e26, 0x73eacf50, 0x0f8bea8b};
constexpr ResourceId NameEntryOk = 0xdc4ae378, NameEntryCancel = 0x835c172d, DeleteYes = 0xa6da400d,
                     DeleteNo = 0x789947b2, RenameOk = 0x8daa1499, RenameCancel = 0x1f06c6ab;
constexpr ResourceId GameTypeEmiter = 0xd2e7f186;
constexpr ResourceId PauseRestart = 0x672abeb1;
constexpr ResourceId HelpPrevious = 0x26fa8d9f, HelpNext = 0xc46d7624;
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
