// The main menu screen: entering it (from the boot, the intro, a game or the story map) and leaving it
// (towards the map or a classic game), its per-frame step with the welcome and name-entry lines, its key
// handler with the Enter and Escape lists, the binding of every button handler, and the help pages.
#include "engine/audio/sound.h"
#include "engine/content/button.h"
#include "engine/content/text_format_image.h"
#include "engine/core/input.h"
#include "engine/scene/emiter.h"
#include "engine/scene/font.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/scene/strings.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"
#include "frontend/shell/main_window.h"
#include "frontend/shell/shell.h"
#include "frontend/profiles/format_text.h"
#include "frontend/profiles/profiles.h"
#include "frontend/profiles/scores.h"
#include "frontend/screens/menu.h"

#include <cmath>

using namespace MenuIds;

int32_t MenuInputState = 0;
int32_t HelpPage = 0, HelpFirstPage = 0, HelpLastPage = 8;
MenuExitTable MenuExits = {};

const ResourceId HelpPictureIds[HelpPageCount] = {0x80fb7f03, 0xabd62cc0, 0xb2cd1d81, 0xfd8c8b46,
                                                  0xe497ba07, 0xcfbae9c4, 0xd6a1d885, 0x5139c44a,
                                                  0x4822f50b, 0x94cd73bb, 0x8dd642fa, 0xa6fb1139};

namespace {

constexpr float EnterDelay = 0.75f;
constexpr float MapMusicDelay = 2.0f, MapPanelDelay = 2.6f;

void StartMenuSounds() {
    PlaySound(Music, 1, 0, SoundMusic);
    PlaySound(Ambience, 1, 1, SoundEffects);
}

int32_t FinishEnterMainMenu(uint32_t) {
    StartMenuSounds();
    ShowSprite(Overlay, 0);
    MenuInputState = MenuTakesInput;
    return 0;
}

int32_t StartMenuMusic(uint32_t) {
    StartMenuSounds();
    return 0;
}

int32_t ShowMainPanelAfterMap(uint32_t) {
    ShowMenuPanel(MainMenuPanel);
    MenuInputState = MenuTakesInput;
    return 0;
}

// The timer that ends the menu's leaving, whether to the map or to a game.
int32_t HideMenuScene(uint32_t) {
    ShowSprite(Background, 0);
    StopEmiter(MenuEffect);
    ShowEmiter(MenuEffect, 0);
    return 0;
}

void StartMenuEffect() {
    StartEmiter(MenuEffect);
    ShowEmiter(MenuEffect, 1);
}

void HideGameTypeAndMainPanels() {
    HideMenuPanel(GameTypeMenuPanel);
    HideMenuPanel(MainMenuPanel);
}

void StopMenuSounds() {
    StopSound(Music, 1);
    StopSound(Ambience, 1);
}

} // namespace

int32_t EnterMainMenu() {
    LoadScoresFile();
    ShowOsCursor();
    ResumeEmiter(CursorTrail);
    ShowEmiter(CursorTrail, 1);
    ShowSprite(CursorTrailSprite, 1);
    StartMenuEffect();
    ShowSprite(Overlay, 1);
    PlaySpriteAnimation(Overlay, FadeFromBlack, 0, 0);
    ShowSprite(Background, 1);
    ShowMenuPanel(MainMenuPanel);
    AppScreen = ScreenMainMenu;
    MenuInputState = 0;
    AddTimer(FinishEnterMainMenu, EnterDelay);
    return 0;
}

int32_t EnterMainMenuFromMap() {
    LoadScoresFile();
    ShowOsCursor();
    StartMenuEffect();
    PlaySound(MapTransition, 0, 0, SoundEffects);
    PlaySpriteAnimation(Background, ArriveFromMap, 0, 0);
    ShowSprite(Background, 1);
    AppScreen = ScreenMainMenu;
    MenuInputState = 0;
    AddTimer(StartMenuMusic, MapMusicDelay);
    AddTimer(ShowMainPanelAfterMap, MapPanelDelay);
    return 0;
}

int32_t LeaveMainMenuToMap() {
    StopMenuSounds();
    PlaySound(MapTransition, 0, 0, SoundEffects);
    PlaySpriteAnimation(Background, LeaveToMap, 0, 0);
    AddTimer(HideMenuScene, MapPanelDelay);
    HideGameTypeAndMainPanels();
    MenuInputState = 0;
    return 0;
}

int32_t LeaveMainMenuToGame() {
    StopMenuSounds();
    HideGameTypeAndMainPanels();
    ShowSprite(Overlay, 1);
    PlaySpriteAnimation(Overlay, FadeToBlack, 0, 0);
    AddTimer(HideMenuScene, EnterDelay);
    MenuInputState = 0;
    return 0;
}

int32_t ShutdownMenus() {
    return 0;
}

// ---- The per-frame step ---------------------------------------------------------------------------------

int32_t DrawWelcomeLine() {
    if (EmptyTextImage(WelcomeImage) != 0) return -1;
    char16_t line[258];
    if (CurrentProfileId != NoId) {
        const char16_t* format = GetText(WelcomeFormat);
        const char16_t* name = GetProfileName(CurrentProfileId);
        if (!format || !name) return -1;
        FormatArgument argument = FormatString(name);
        if (FormatText(line, sizeof line / sizeof *line, format, &argument, 1) < 0) return -1;
    } else {
        const char16_t* text = GetText(WelcomeNoProfile);
        if (!text) return -1;
        FormatArgument argument = FormatString(text);
        FormatText(line, sizeof line / sizeof *line, u"%s", &argument, 1);
    }
    TextFormatting format{14, 0xFFFFE946u, -257, -257, 512, 512, 0xC0, 0, 0};
    return LayoutText(MenuFont, WelcomeImage, line, &format) == -1 ? -1 : 0;
}

namespace {

constexpr float NameEntryLimit = 330;

int32_t DrawNameEntryLine() {
    if (EmptyTextImage(NameEntryImage) != 0) return -1;
    TextFormatting format{24, 0x60000000u, -164, -29, 384, 64, 4, 0, 0};
    size_t length = 0;
    while (length < TextEntryCapacity - 1 && TextEntryBuffer[length]) ++length;
    // One character per frame goes, so a name too wide for its line shrinks until it fits.
    if (length > 0 && MeasureText(MenuFont, TextEntryBuffer, &format) > NameEntryLimit)
        TextEntryBuffer[--length] = 0;
    // The caret blinks at 1.5 Hz: a third of a second on, a third off.
    bool caret = int64_t(std::nearbyint(FrameTime * 3)) % 2 == 0;
    char16_t line[130];
    FormatArgument argument = FormatString(TextEntryBuffer);
    if (FormatText(line, sizeof line / sizeof *line, caret ? u"%s_" : u"%s", &argument, 1) < 0) return -1;
    if (LayoutText(MenuFont, NameEntryImage, line, &format) == -1) return -1;
    format.X = -167;
    format.Y = -32;
    format.Color = 0xFFFFE060u;
    return LayoutText(MenuFont, NameEntryImage, line, &format) == -1 ? -1 : 0;
}

} // namespace

int32_t UpdateMainMenu() {
    if (MenuInputState != MenuTakesInput) return 0;
    if (UpdateButtons() != 0) return -1;
    if (DrawWelcomeLine() != 0) return -1;
    return DrawNameEntryLine();
}

// ---- Keys ----------------------------------------------------------------------------------------------

namespace {

struct KeyChoice {
    ResourceId Button, Panel;
};

constexpr KeyChoice EnterChoices[] = {
    {OptionsOk, OptionsPanel}, {HighScoresBack, HighScoresPanel}, {InfoBack, InfoPanel},
    {QuitYes, QuitPanel},      {NameEntryOk, NameEntryPanel},     {DeleteYes, DeletePanel},
    {RenameOk, RenamePanel},
};
constexpr KeyChoice EscapeChoices[] = {
    {Quit, MainPanel},
    {GameTypeBack, GameTypePanel},
    {OptionsBack, OptionsPanel},
    {HighScoresBack, HighScoresPanel},
    {InfoBack, InfoPanel},
    {QuitNo, QuitPanel},
    {ProfilesBack, ProfilesPanel},
    {NameEntryCancel, NameEntryPanel},
    {DeleteNo, DeletePanel},
    {RenameCancel, RenamePanel},
};

// Presses the first Button of the list that takes input on a panel that has come to rest.
template <size_t N> void PressFirstReady(const KeyChoice (&choices)[N]) {
    for (const KeyChoice& choice : choices) {
        int64_t flags = GetButtonFlags(choice.Button);
        if (flags == -1 || !(flags & ButtonTakesInput) || IsSpriteAnimating(choice.Panel) != 0) continue;
        CallButtonHandler(choice.Button);
        return;
    }
}

} // namespace

int32_t OnMainMenuKey(uint32_t key, int32_t released) {
    if (released != 0) return 0;
    switch (key) {
    case 8: {
        PlaySoundDelayed(TypingClick, SoundEffects, 0, 0);
        size_t length = 0;
        while (length < TextEntryCapacity - 1 && TextEntryBuffer[length]) ++length;
        if (length > 0) TextEntryBuffer[length - 1] = 0;
        break;
    }
    case 13:
        PressFirstReady(EnterChoices);
        break;
    case 27:
        PressFirstReady(EscapeChoices);
        break;
    default:
        break;
    }
    return 0;
}

// ---- Bindings ------------------------------------------------------------------------------------------

const ButtonBinding MenuBindings[MenuBindingCount] = {
    {Play, OnMainMenuPlay},
    {Options, OnMainMenuOptions},
    {HighScores, OnMainMenuHighScores},
    {Info, OnMainMenuInfo},
    {Quit, OnMainMenuQuit},
    {Profiles, OnMainMenuProfiles},
    {Story, OnGameTypeStory},
    {Classic, OnGameTypeClassic},
    {GameTypeBack, OnGameTypeBack},
    {OptionsBack, OnOptionsBack},
    {OptionsOk, OnOptionsOk},
    {WindowedBox, OnOptionsWindowed},
    {HighScoresBack, OnHighScoresBack},
    {InfoBack, OnInfoBack},
    {QuitYes, OnQuitYes},
    {QuitNo, OnQuitNo},
    {ProfilesNew, OnProfilesNew},
    {ProfilesDelete, OnProfilesDelete},
    {ProfilesRename, OnProfilesRename},
    {ProfilesBack, OnProfilesBack},
    {ProfileSlotButtons[0], OnProfileSlot1},
    {ProfileSlotButtons[1], OnProfileSlot2},
    {ProfileSlotButtons[2], OnProfileSlot3},
    {ProfileSlotButtons[3], OnProfileSlot4},
    {ProfileSlotButtons[4], OnProfileSlot5},
    {ProfileSlotButtons[5], OnProfileSlot6},
    {NameEntryOk, OnNewProfileOk},
    {NameEntryCancel, OnNewProfileCancel},
    {DeleteYes, OnDeleteProfileYes},
    {DeleteNo, OnDeleteProfileNo},
    {RenameOk, OnRenameProfileOk},
    {RenameCancel, OnRenameProfileCancel},
    {ClassicLockedOk, OnClassicLockedOk},
};

// In the order the game's handlers are listed: in-game menu, the seven tools, pause (Resume, Restart,
// Options, Help, Main menu), tip OK and box, restart Yes and No, help Close, Previous, Next and box,
// leave Yes and No, level failed Retry and Quit, results Continue, map Menu and Play, restart refused OK,
// hidden-object hint, Skip, classic finished OK.
ButtonBinding GameBindings[GameBindingCount] = {
    {0x9131e751, nullptr}, {0x4b2b803d, nullptr}, {0xcc674eb6, nullptr}, {0x75a40643, nullptr},
    {0xfd748dd5, nullptr}, {0x68fed9a3, nullptr}, {0x2f3ecb81, nullptr}, {0xce1743e4, nullptr},
    {0x20bd82c7, nullptr}, {0x672abeb1, nullptr}, {0x8aa5f149, nullptr}, {0x2722480a, nullptr},
    {0x1f660416, nullptr}, {0x06aa480e, nullptr}, {0x9ec4247a, nullptr}, {0xc2792c25, nullptr},
    {0xb05dafab, nullptr}, {0x1ac4d566, nullptr}, {0x26fa8d9f, nullptr}, {0xc46d7624, nullptr},
    {0x9c331bfc, nullptr}, {0x78299eb0, nullptr}, {0x30d93f5f, nullptr}, {0x06894f5e, nullptr},
    {0x21746c52, nullptr}, {0x4abfae42, nullptr}, {0xffecd606, nullptr}, {0xbd7dc28e, nullptr},
    {0x98134ade, nullptr}, {0x04a14ab0, nullptr}, {0xd8bbf729, nullptr}, {0x3b63be17, nullptr},
};

void BindButtonHandlers() {
    struct LayerLoop {
        uint32_t Layer;
        ResourceId Animation;
    };
    static constexpr LayerLoop loops[] = {
        {0, 0x56aa69b8},  {1, 0x56aa69b8},  {3, 0xc1733eb3},  {6, 0x98b691be},  {7, 0xb39bc27d},
        {8, 0xaa80f33c},  {9, 0xe5c165fb},  {10, 0xfcda54ba}, {11, 0xd7f70779}, {12, 0x01c1dd5d},
        {13, 0x2aec8e9e}, {17, 0xab670dcb}, {18, 0xa2e67dc5}, {19, 0x89cb2e06}, {20, 0x90d01f47},
    };
    for (const LayerLoop& loop : loops) PlayLayerAnimation(Background, loop.Layer, loop.Animation, 0, 0);
    for (const ButtonBinding& binding : MenuBindings) SetButtonHandler(binding.Button, binding.Handler);
    for (const ButtonBinding& binding : GameBindings)
        if (binding.Handler) SetButtonHandler(binding.Button, binding.Handler);
}

// ---- Help pages ----------------------------------------------------------------------------------------

namespace {

struct HelpCaption {
    ResourceId String;
    float X, Width;
};
constexpr HelpCaption HelpCaptions[HelpPageCount] = {
    {0x35c7436b, -295, 380}, {0x1eea10a8, -95, 380},  {0x07f121e9, -295, 380}, {0x48b0b72e, -95, 380},
    {0x51ab866f, -235, 520}, {0x7a86d5ac, -235, 520}, {0x639de4ed, -95, 380},  {0xe405f822, -295, 380},
    {0xfd1ec963, -95, 380},  {0x2d1e181d, -295, 380}, {0x3405295c, -95, 380},  {0x1f287a9f, -295, 380},
};

void SetButtonStateIfOther(ResourceId button, uint32_t state) {
    if (GetButtonState(button) != int64_t(state)) SetButtonState(button, state);
}

int32_t HideHelpPictureLater(uint32_t timer) {
    Timer* record = GetTimer(timer);
    if (!record || record->UserWord >= uintptr_t(HelpPageCount)) return 0;
    ShowSprite(HelpPictureIds[record->UserWord], 0);
    return 0;
}

} // namespace

int32_t DrawHelpPage() {
    bool last = HelpPage >= HelpLastPage;
    if (last) HelpPage = HelpLastPage;
    SetButtonStateIfOther(HelpNext, last ? ButtonInactive : ButtonNormal);
    bool first = HelpPage <= HelpFirstPage;
    if (first) HelpPage = HelpFirstPage;
    SetButtonStateIfOther(HelpPrevious, first ? ButtonInactive : ButtonNormal);
    // A range set outside the twelve pages must not index past them.
    if (HelpPage < 0 || HelpPage >= HelpPageCount) return -1;
    ResourceId picture = HelpPictureIds[HelpPage];
    ShowSprite(picture, 1);
    PlaySpriteAnimation(picture, HelpAppear, 0, 0);

    if (EmptyTextImage(HelpCaptionImage) != 0) return -1;
    const HelpCaption& caption = HelpCaptions[HelpPage];
    if (const char16_t* text = GetText(caption.String)) {
        TextFormatting format{16, 0xFFFFFFFFu, caption.X, -170, caption.Width, 340, 0xD7, 0, 0};
        if (LayoutText(MenuFont, HelpCaptionImage, text, &format) == -1) return -1;
    }

    if (EmptyTextImage(HelpNumberImage) != 0) return -1;
    const char16_t* numberFormat = GetText(HelpNumberFormat);
    if (!numberFormat) return -1;
    FormatArgument numbers[2] = {FormatNumber(HelpPage - HelpFirstPage + 1),
                                 FormatNumber(HelpLastPage - HelpFirstPage + 1)};
    char16_t number[32];
    if (FormatText(number, sizeof number / sizeof *number, numberFormat, numbers, 2) < 0) return -1;
    TextFormatting format{16, 0xFFFFE060u, -256, -128, 256, 256, 0x8A, 0, 0};
    return LayoutText(MenuFont, HelpNumberImage, number, &format) == -1 ? -1 : 0;
}

int32_t FadeOutHelpPage() {
    if (HelpPage < 0 || HelpPage >= HelpPageCount) return 0;
    PlaySpriteAnimation(HelpPictureIds[HelpPage], HelpFade, 0, 0);
    AddTimerWithWord(HideHelpPictureLater, 0.1f, uintptr_t(HelpPage));
    return 0;
}
