// The main menu screen: entering it (from the boot, the intro, a game or the story map) and leaving it
// (towards the map or a classic game), its per-frame step with the welcome and name-entry lines, its key
// handler with the Enter and Escape lists, the binding of every button handler, and the help pages.
#include "content/ids.h"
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
#include "frontend/profiles/fit_text.h"
#include "frontend/profiles/format_text.h"
#include "frontend/profiles/profiles.h"
#include "frontend/profiles/scores.h"
#include "frontend/screens/menu.h"
#include "frontend/shell/main_window.h"
#include "frontend/shell/shell.h"

#include <cmath>

using namespace MenuIds;

// Runs the main menu as a set of timed transitions around one input gate. Entering or leaving
// starts its sounds and animations, sets MenuInputState to MenuNoInput and arms timers. When an
// arrival's last timer fires, it opens the gate, and only then does the per-frame step update the
// buttons and redraw the welcome and name-entry text. Enter and Escape do no work of their own:
// they call the handler of a button that is ready, so handlers must be bound by BindButtonHandlers
// first. The help pages stand apart, sharing HelpPage and its range between drawing and fading
// out.
int32_t MenuInputState = MenuNoInput;
// Zero-based page indices, with both ends of the range inclusive: the initial 0 to 8 offers nine
// of the twelve pages.
int32_t HelpPage = 0, HelpFirstPage = 0, HelpLastPage = 8;
MenuExitTable MenuExits = {};

// Indexed by HelpPage, in the same order as HelpCaptions. A page added or moved in one table must
// be added or moved in the other, or pictures and captions no longer match.
const ResourceId HelpPictureIds[HelpPageCount] = {
    ContentId::HelpPicture1, ContentId::HelpPicture2,  ContentId::HelpPicture3,  ContentId::HelpPicture4,
    ContentId::HelpPicture5, ContentId::HelpPicture6,  ContentId::HelpPicture7,  ContentId::HelpPicture8,
    ContentId::HelpPicture9, ContentId::HelpPicture10, ContentId::HelpPicture11, ContentId::HelpPicture12};

namespace {

// Seconds given to the black overlay's fade in both directions: before input opens on entering,
// and before the scene is hidden on leaving for a game.
constexpr float EnterDelay = 0.75f;
// Seconds from the start of the map transition. The music comes in 0.6 before the panel. The
// panel's delay also times the hiding of the background on the way to the map.
constexpr float MapMusicDelay = 2.0f, MapPanelDelay = 2.6f;

void StartMenuSounds() {
    PlaySound(ContentId::MenuMusic, 1, 0, SoundMusic);
    PlaySound(ContentId::MenuAmbience, 1, 1, SoundEffects);
}

// Second half of EnterMainMenu, run once the fade has had its time. The overlay has to be hidden
// here because playing its fade does not take the sprite down, and input opens last.
int32_t FinishEnterMainMenu(uint32_t) {
    StartMenuSounds();
    ShowSprite(ContentId::BlackOverlay, 0);
    MenuInputState = MenuTakesInput;
    return 0;
}

// Leaves MenuInputState alone: on arrival from the map the music starts while the panel is still
// to come, so input stays closed until ShowMainPanelAfterMap.
int32_t StartMenuMusic(uint32_t) {
    StartMenuSounds();
    return 0;
}

// Opens input in the same call that brings up the panel, which ends the arrival from the map.
int32_t ShowMainPanelAfterMap(uint32_t) {
    ShowMenuPanel(MainMenuPanel);
    MenuInputState = MenuTakesInput;
    return 0;
}

// The timer that ends the menu's leaving, whether to the map or to a game.
int32_t HideMenuScene(uint32_t) {
    // Runs late on purpose: the background has to stay visible while its own leaving animation
    // plays or the overlay darkens over it. Hiding it when the leave begins would cut the
    // transition short.
    ShowSprite(ContentId::MenuBackground, 0);
    StopEmiter(ContentId::MenuDust);
    ShowEmiter(ContentId::MenuDust, 0);
    return 0;
}

// Shared by both entries, and undone by HideMenuScene when the menu has been left.
void StartMenuEffect() {
    StartEmiter(ContentId::MenuDust);
    ShowEmiter(ContentId::MenuDust, 1);
}

// Takes down both panels without asking which one is up, so the two ways out of the menu need not
// know where the player chose to leave.
void HideGameTypeAndMainPanels() {
    HideMenuPanel(GameTypeMenuPanel);
    HideMenuPanel(MainMenuPanel);
}

// Counterpart of StartMenuSounds: a sound added there needs its stop here, or it would play on
// over the map or the game.
void StopMenuSounds() {
    StopSound(ContentId::MenuMusic, 1);
    StopSound(ContentId::MenuAmbience, 1);
}

} // namespace

// Entry out of black. The overlay goes up before the background and the panel are shown, so the
// scene emerges from under its fade. Everything is visible from the start, but nothing answers
// until FinishEnterMainMenu runs 0.75 seconds later.
int32_t EnterMainMenu() {
    LoadScoresFile();
    ShowOsCursor();
    // The cursor's trail is brought back only on this path; the entry from the map leaves it as it
    // is.
    ResumeEmiter(ContentId::CursorTrail);
    ShowEmiter(ContentId::CursorTrail, 1);
    ShowSprite(ContentId::CursorTrailSprite, 1);
    StartMenuEffect();
    ShowSprite(ContentId::BlackOverlay, 1);
    PlaySpriteAnimation(ContentId::BlackOverlay, ContentId::FadeFromBlack, 0, 0);
    ShowSprite(ContentId::MenuBackground, 1);
    ShowMenuPanel(MainMenuPanel);
    AppScreen = ScreenMainMenu;
    // Keeps UpdateMainMenu from touching buttons or text until the timer armed below reopens it.
    // Without that timer the menu would stay deaf.
    MenuInputState = MenuNoInput;
    AddTimer(FinishEnterMainMenu, EnterDelay);
    return 0;
}

// Entry without the black overlay: the background's own animation makes the transition. Two
// independent timers follow, the sounds at 2.0 seconds and then the panel with input at 2.6, so
// the panel does not appear over a moving background.
int32_t EnterMainMenuFromMap() {
    LoadScoresFile();
    ShowOsCursor();
    StartMenuEffect();
    PlaySound(ContentId::MapTransition, 0, 0, SoundEffects);
    PlaySpriteAnimation(ContentId::MenuBackground, ContentId::MenuArriveFromMap, 0, 0);
    ShowSprite(ContentId::MenuBackground, 1);
    AppScreen = ScreenMainMenu;
    MenuInputState = MenuNoInput;
    AddTimer(StartMenuMusic, MapMusicDelay);
    AddTimer(ShowMainPanelAfterMap, MapPanelDelay);
    return 0;
}

// Sounds and panels go at once, while the background plays its leaving animation and is hidden by
// the timer after 2.6 seconds. AppScreen is not changed here.
int32_t LeaveMainMenuToMap() {
    StopMenuSounds();
    PlaySound(ContentId::MapTransition, 0, 0, SoundEffects);
    PlaySpriteAnimation(ContentId::MenuBackground, ContentId::MenuLeaveToMap, 0, 0);
    AddTimer(HideMenuScene, MapPanelDelay);
    HideGameTypeAndMainPanels();
    MenuInputState = MenuNoInput;
    return 0;
}

// Covers the menu with black and hides the scene behind it after 0.75 seconds. Neither this
// function nor HideMenuScene takes the overlay down again, so it is still up for whatever follows.
int32_t LeaveMainMenuToGame() {
    StopMenuSounds();
    HideGameTypeAndMainPanels();
    ShowSprite(ContentId::BlackOverlay, 1);
    PlaySpriteAnimation(ContentId::BlackOverlay, ContentId::FadeToBlack, 0, 0);
    AddTimer(HideMenuScene, EnterDelay);
    MenuInputState = MenuNoInput;
    return 0;
}

int32_t ShutdownMenus() {
    return 0;
}

// ---- The per-frame step ---------------------------------------------------------------------------------

namespace {

// The players' file's state as the welcome line tells it: the notice taken last, and until when the line
// that saving works again stays.
int32_t MenuSaveNotice = SaveNoticeNone;
// Compared with FrameTime, in seconds. It counts only while the last notice is SaveNoticeWorks, so
// the initial zero shows nothing.
double SaveNoticeUntil = 0;
constexpr double SaveWorksShownFor = 10;

// The line under the welcome about the players' file, or null when there is nothing to tell.
const char16_t* SaveNoticeLine() {
    // A frame that brings no new notice keeps the previous one and its deadline. That is what
    // holds the line on screen for seconds, although the notice itself is taken in a single frame.
    int32_t taken = TakeSaveNotice();
    if (taken != SaveNoticeNone) {
        MenuSaveNotice = taken;
        // Each new notice restarts the period: one taken at FrameTime 100 lasts until 110.
        SaveNoticeUntil = FrameTime + SaveWorksShownFor;
    }
    // Asked afresh on each call and ahead of the good news, so the warning has no time limit and
    // replaces a "saved again" line that is still running.
    if (ProfilesSaveFailing()) return u"Your progress cannot be saved; the game keeps trying.";
    if (MenuSaveNotice == SaveNoticeWorks && FrameTime < SaveNoticeUntil)
        return u"Your progress is saved again.";
    return nullptr;
}

} // namespace

// Rebuilds the whole text image on each call, the welcome first and the save notice under it. A
// missing text or a failed layout gives -1, which UpdateMainMenu passes on without drawing the
// name-entry line.
int32_t DrawWelcomeLine() {
    // LayoutText adds to what the image already holds, as the second line below relies on, so
    // without this the text of successive frames would pile up.
    if (EmptyTextImage(ContentId::WelcomeLine) != 0) return -1;
    char16_t line[258];
    TextFormatting layout{.Size = 14,
                          .Color = 0xFFFFE946u,
                          .X = -257,
                          .Y = -257,
                          .Width = 512,
                          .Height = 512,
                          .Flags = TextWrap | TextItalic};
    if (CurrentProfileId != NoId) {
        const char16_t* format = GetText(ContentId::WelcomeFormat);
        const char16_t* name = GetProfileName(CurrentProfileId);
        if (!format || !name) return -1;
        // The name takes what the line leaves of its box, so that a long one ends in an ellipsis on the one
        // line instead of wrapping over the panels below.
        FormatArgument empty = FormatString(u"");
        // A first pass with an empty name leaves only the fixed words of the greeting in the line,
        // so that their width can be measured on their own.
        if (FormatText(line, sizeof line / sizeof *line, format, &empty, 1) < 0) return -1;
        // If the fixed words measure 180, the name gets 512 - 180 = 332. Measuring with the same
        // layout as the final drawing keeps the two widths comparable.
        float room = layout.Width - MeasureText(ContentId::MenuFont, line, &layout);
        char16_t fitted[258];
        FitTextToWidth(ContentId::MenuFont, name, &layout, room, fitted, sizeof fitted / sizeof *fitted);
        FormatArgument argument = FormatString(fitted);
        if (FormatText(line, sizeof line / sizeof *line, format, &argument, 1) < 0) return -1;
    } else {
        // The text goes in as an argument of "%s" rather than as the format itself, so a percent
        // sign in it would be printed and not interpreted.
        const char16_t* text = GetText(ContentId::WelcomeNoPlayer);
        if (!text) return -1;
        FormatArgument argument = FormatString(text);
        FormatText(line, sizeof line / sizeof *line, u"%s", &argument, 1);
    }
    if (LayoutText(ContentId::MenuFont, ContentId::WelcomeLine, line, &layout) == -1) return -1;
    if (const char16_t* notice = SaveNoticeLine()) {
        // Under the welcome, in the warm red of the game's warnings.
        layout.Y += 20;
        // Only the height and the colour change; size, box and italics carry over from the
        // welcome, and the notice goes into the same image.
        layout.Color = 0xFFFF8A5Cu;
        if (LayoutText(ContentId::MenuFont, ContentId::WelcomeLine, notice, &layout) == -1) return -1;
    }
    return 0;
}

namespace {

// Measured without the caret and kept 54 units under the box's width of 384, which leaves room for
// the underscore added afterwards.
constexpr float NameEntryLimit = 330;

// Draws the typed name twice into one image, a translucent dark copy and then the bright text,
// giving it a shadow. It also trims TextEntryBuffer itself, so what is drawn is what the buffer
// holds.
int32_t DrawNameEntryLine() {
    if (EmptyTextImage(ContentId::NameEntryLine) != 0) return -1;
    TextFormatting format{.Size = 24,
                          .Color = 0x60000000u,
                          .X = -164,
                          .Y = -29,
                          .Width = 384,
                          .Height = 64,
                          .Flags = TextLeft << TextEndAlignShift};
    // The scan stops one short of the capacity, so it ends even if no terminator is found, and the
    // index used for trimming stays inside the buffer.
    size_t length = 0;
    while (length < TextEntryCapacity - 1 && TextEntryBuffer[length]) ++length;
    // One character per frame goes, so a name too wide for its line shrinks until it fits.
    if (length > 0 && MeasureText(ContentId::MenuFont, TextEntryBuffer, &format) > NameEntryLimit)
        TextEntryBuffer[--length] = 0;
    // The caret blinks at 1.5 Hz: a third of a second on, a third off.
    bool caret = int64_t(std::nearbyint(FrameTime * 3)) % 2 == 0;
    char16_t line[130];
    FormatArgument argument = FormatString(TextEntryBuffer);
    // The caret exists only in the formatted line and never enters the name. At FrameTime 10.0 the
    // tripled time is 30, even, so it shows; at 10.2 it is 30.6, rounded to 31, and it is gone.
    if (FormatText(line, sizeof line / sizeof *line, caret ? u"%s_" : u"%s", &argument, 1) < 0) return -1;
    if (LayoutText(ContentId::MenuFont, ContentId::NameEntryLine, line, &format) == -1) return -1;
    // The bright copy lies 3 units left of and above the dark one. It must come second to lie over
    // its shadow.
    format.X = -167;
    format.Y = -32;
    format.Color = 0xFFFFE060u;
    return LayoutText(ContentId::MenuFont, ContentId::NameEntryLine, line, &format) == -1 ? -1 : 0;
}

} // namespace

// The gate is read once, before the buttons are updated, so a handler that closes it during
// UpdateButtons takes effect from the next frame; the text is still drawn in this one. The first
// failure ends the step with -1.
int32_t UpdateMainMenu() {
    if (MenuInputState != MenuTakesInput) return 0;
    if (UpdateButtons() != 0) return -1;
    if (DrawWelcomeLine() != 0) return -1;
    return DrawNameEntryLine();
}

// ---- Keys ----------------------------------------------------------------------------------------------

namespace {

// A button a key may press, and the panel whose movement holds that press back.
struct KeyChoice {
    ResourceId Button, Panel;
};

// The order is the priority, since only the first ready entry is pressed. The main, game-type and
// profiles panels have no entry, so Enter does nothing on them.
constexpr KeyChoice EnterChoices[] = {
    {ContentId::OptionsOkButton, ContentId::OptionsPanel},
    {ContentId::HighScoresBackButton, ContentId::HighScoresPanel},
    {ContentId::InfoBackButton, ContentId::InfoPanel},
    {ContentId::QuitYesButton, ContentId::QuitPanel},
    {ContentId::NameEntryOkButton, ContentId::NameEntryPanel},
    {ContentId::DeleteYesButton, ContentId::DeletePanel},
    {ContentId::RenameOkButton, ContentId::RenamePanel},
};
// Each panel's way back or refusal. High scores and info use the same button as for Enter, having
// a single way out. Main's Quit stands first, so the others are reached only while it takes no
// input or its panel is moving.
constexpr KeyChoice EscapeChoices[] = {
    {ContentId::QuitButton, ContentId::MainPanel},
    {ContentId::GameTypeBackButton, ContentId::GameTypePanel},
    {ContentId::OptionsBackButton, ContentId::OptionsPanel},
    {ContentId::HighScoresBackButton, ContentId::HighScoresPanel},
    {ContentId::InfoBackButton, ContentId::InfoPanel},
    {ContentId::QuitNoButton, ContentId::QuitPanel},
    {ContentId::ProfilesBackButton, ContentId::ProfilesPanel},
    {ContentId::NameEntryCancelButton, ContentId::NameEntryPanel},
    {ContentId::DeleteNoButton, ContentId::DeletePanel},
    {ContentId::RenameCancelButton, ContentId::RenamePanel},
};

// Presses the first Button of the list that takes input on a panel that has come to rest.
template <size_t N> void PressFirstReady(const KeyChoice (&choices)[N]) {
    for (const KeyChoice& choice : choices) {
        int64_t flags = GetButtonFlags(choice.Button);
        // The test for -1 must come first: all its bits are set, so it would pass the
        // ButtonTakesInput test. A panel still sliding in or out is passed over, so a key cannot
        // act on it half-way.
        if (flags == -1 || !(flags & ButtonTakesInput) || IsSpriteAnimating(choice.Panel) != 0) continue;
        CallButtonHandler(choice.Button);
        // One key press gives at most one action. Were the loop to go on, a handler that opens
        // another panel could have a button of that panel pressed by the same key.
        return;
    }
}

} // namespace

// Acts on the press and ignores the release, so a single stroke is not handled twice.
int32_t OnMainMenuKey(uint32_t key, int32_t released) {
    if (released != 0) return 0;
    switch (key) {
    case VK_BACK: {
        // The click sounds even when the buffer is empty and nothing is deleted.
        PlaySoundDelayed(ContentId::TypingClick, SoundEffects, 0, 0);
        size_t length = 0;
        while (length < TextEntryCapacity - 1 && TextEntryBuffer[length]) ++length;
        // Moves the terminator back by one: "Anna" has length 4, so index 3 is cleared and "Ann"
        // remains. With length 0 the unsigned subtraction would wrap to a huge index, hence the
        // test.
        if (length > 0) TextEntryBuffer[length - 1] = 0;
        break;
    }
    case VK_RETURN:
        PressFirstReady(EnterChoices);
        break;
    case VK_ESCAPE:
        PressFirstReady(EscapeChoices);
        break;
    default:
        break;
    }
    return 0;
}

// ---- Bindings ------------------------------------------------------------------------------------------

const ButtonBinding MenuBindings[MenuBindingCount] = {
    {ContentId::PlayButton, OnMainMenuPlay},
    {ContentId::OptionsButton, OnMainMenuOptions},
    {ContentId::HighScoresButton, OnMainMenuHighScores},
    {ContentId::InfoButton, OnMainMenuInfo},
    {ContentId::QuitButton, OnMainMenuQuit},
    {ContentId::ProfilesButton, OnMainMenuProfiles},
    {ContentId::StoryButton, OnGameTypeStory},
    {ContentId::ClassicButton, OnGameTypeClassic},
    {ContentId::GameTypeBackButton, OnGameTypeBack},
    {ContentId::OptionsBackButton, OnOptionsBack},
    {ContentId::OptionsOkButton, OnOptionsOk},
    {ContentId::WindowedBox, OnOptionsWindowed},
    {ContentId::HighScoresBackButton, OnHighScoresBack},
    {ContentId::InfoBackButton, OnInfoBack},
    {ContentId::QuitYesButton, OnQuitYes},
    {ContentId::QuitNoButton, OnQuitNo},
    {ContentId::ProfilesNewButton, OnProfilesNew},
    {ContentId::ProfilesDeleteButton, OnProfilesDelete},
    {ContentId::ProfilesRenameButton, OnProfilesRename},
    {ContentId::ProfilesBackButton, OnProfilesBack},
    {ProfileSlotButtons[0], OnProfileSlot1},
    {ProfileSlotButtons[1], OnProfileSlot2},
    {ProfileSlotButtons[2], OnProfileSlot3},
    {ProfileSlotButtons[3], OnProfileSlot4},
    {ProfileSlotButtons[4], OnProfileSlot5},
    {ProfileSlotButtons[5], OnProfileSlot6},
    {ContentId::NameEntryOkButton, OnNewProfileOk},
    {ContentId::NameEntryCancelButton, OnNewProfileCancel},
    {ContentId::DeleteYesButton, OnDeleteProfileYes},
    {ContentId::DeleteNoButton, OnDeleteProfileNo},
    {ContentId::RenameOkButton, OnRenameProfileOk},
    {ContentId::RenameCancelButton, OnRenameProfileCancel},
    {ContentId::ClassicLockedOkButton, OnClassicLockedOk},
};

// In the order the game's handlers are listed: in-game menu, the seven tools, pause (Resume, Restart,
// Options, Help, Main menu), tip OK and box, restart Yes and No, help Close, Previous, Next and box,
// leave Yes and No, level failed Retry and Quit, results Continue, map Menu and Play, restart refused OK,
// hidden-object hint, Skip, classic finished OK.
ButtonBinding GameBindings[GameBindingCount] = {
    {ContentId::InGameMenuButton, nullptr},
    {ContentId::ToolHammerButton, nullptr},
    {ContentId::ToolSwapButton, nullptr},
    {ContentId::ToolBombButton, nullptr},
    {ContentId::ToolFireButton, nullptr},
    {ContentId::ToolBoltButton, nullptr},
    {ContentId::ToolShuffleButton, nullptr},
    {ContentId::ToolColourButton, nullptr},
    {ContentId::PauseResumeButton, nullptr},
    {ContentId::PauseRestartButton, nullptr},
    {ContentId::PauseOptionsButton, nullptr},
    {ContentId::PauseHelpButton, nullptr},
    {ContentId::PauseMainMenuButton, nullptr},
    {ContentId::TipOkButton, nullptr},
    {ContentId::TipShowTipsBox, nullptr},
    {ContentId::RestartYesButton, nullptr},
    {ContentId::RestartNoButton, nullptr},
    {ContentId::HelpCloseButton, nullptr},
    {ContentId::HelpPreviousButton, nullptr},
    {ContentId::HelpNextButton, nullptr},
    {ContentId::HelpTipsBox, nullptr},
    {ContentId::LeaveGameYesButton, nullptr},
    {ContentId::LeaveGameNoButton, nullptr},
    {ContentId::FailedRetryButton, nullptr},
    {ContentId::FailedQuitButton, nullptr},
    {ContentId::ResultsContinueButton, nullptr},
    {ContentId::MapMenuButton, nullptr},
    {ContentId::MapPlayButton, nullptr},
    {ContentId::RestartRefusedOkButton, nullptr},
    {ContentId::HintButton, nullptr},
    {ContentId::SkipButton, nullptr},
    {ContentId::ClassicFinishedOkButton, nullptr},
};

// Starts the background's layer loops and attaches the handlers. The game's entries must have
// their handlers filled in before this call, because an entry that is null at that moment is
// skipped and not looked at again here.
void BindButtonHandlers() {
    struct LayerLoop {
        uint32_t Layer;
        ResourceId Animation;
    };
    // Layers missing from the list get no loop here. The menu's entry functions do not start these
    // loops again, so they are set going in this one place.
    static constexpr LayerLoop loops[] = {
        {0, ContentId::MenuLoopLanterns}, {1, ContentId::MenuLoopLanterns}, {3, ContentId::MenuLoopCrystal},
        {6, ContentId::MenuLoopStone1},   {7, ContentId::MenuLoopStone2},   {8, ContentId::MenuLoopStone3},
        {9, ContentId::MenuLoopStone4},   {10, ContentId::MenuLoopStone5},  {11, ContentId::MenuLoopStone6},
        {12, ContentId::MenuLoopStone7},  {13, ContentId::MenuLoopSparkle}, {17, ContentId::MenuLoopShaft1},
        {18, ContentId::MenuLoopShaft2},  {19, ContentId::MenuLoopShaft3},  {20, ContentId::MenuLoopCave},
    };
    for (const LayerLoop& loop : loops)
        PlayLayerAnimation(ContentId::MenuBackground, loop.Layer, loop.Animation, 0, 0);
    for (const ButtonBinding& binding : MenuBindings) SetButtonHandler(binding.Button, binding.Handler);
    // Skipping null entries leaves a handler set elsewhere in place: the intro binds SkipButton
    // itself, and a null entry for it must not wipe that out.
    for (const ButtonBinding& binding : GameBindings)
        if (binding.Handler) SetButtonHandler(binding.Button, binding.Handler);
}

// ---- Help pages ----------------------------------------------------------------------------------------

namespace {

// Only the horizontal place and the width vary by page; DrawHelpPage supplies the height, the size
// and the style for all of them.
struct HelpCaption {
    ResourceId String;
    float X, Width;
};
// Same order as HelpPictureIds. Narrow captions start at -295 or -95, and the two wide ones at
// -235; those from -95 and -235 share the right edge at 285, as -95 + 380 and -235 + 520 both
// show.
constexpr HelpCaption HelpCaptions[HelpPageCount] = {
    {ContentId::HelpCaption1, -295, 380}, {ContentId::HelpCaption2, -95, 380},
    {ContentId::HelpCaption3, -295, 380}, {ContentId::HelpCaption4, -95, 380},
    {ContentId::HelpCaption5, -235, 520}, {ContentId::HelpCaption6, -235, 520},
    {ContentId::HelpCaption7, -95, 380},  {ContentId::HelpCaption8, -295, 380},
    {ContentId::HelpCaption9, -95, 380},  {ContentId::HelpCaption10, -295, 380},
    {ContentId::HelpCaption11, -95, 380}, {ContentId::HelpCaption12, -295, 380},
};

// Leaves the button alone when it already has the wanted state, so redrawing a page does not set
// it again needlessly.
void SetButtonStateIfOther(ResourceId button, uint32_t state) {
    if (GetButtonState(button) != int64_t(state)) SetButtonState(button, state);
}

int32_t HideHelpPictureLater(uint32_t timer) {
    Timer* record = GetTimer(timer);
    // The timer's word is unsigned, so one comparison with the page count is enough to keep the
    // index within the picture table.
    if (!record || record->UserWord >= uintptr_t(HelpPageCount)) return 0;
    // The page comes from the timer and not from HelpPage, which may have moved on by now: going
    // from page 3 to 4, the word still says 3 and the new picture is spared.
    ShowSprite(HelpPictureIds[record->UserWord], 0);
    return 0;
}

} // namespace

// Callers may step HelpPage one past either end: it is pulled back into the range, and the button
// for that direction goes inactive. With a last page of 8, a value of 9 becomes 8 and Next is
// disabled. A range of one page disables both buttons.
int32_t DrawHelpPage() {
    bool last = HelpPage >= HelpLastPage;
    if (last) HelpPage = HelpLastPage;
    SetButtonStateIfOther(ContentId::HelpNextButton, last ? ButtonInactive : ButtonNormal);
    bool first = HelpPage <= HelpFirstPage;
    if (first) HelpPage = HelpFirstPage;
    SetButtonStateIfOther(ContentId::HelpPreviousButton, first ? ButtonInactive : ButtonNormal);
    // A range set outside the twelve pages must not index past them.
    if (HelpPage < 0 || HelpPage >= HelpPageCount) return -1;
    // Shows the new picture without hiding the one before; that is the part of FadeOutHelpPage.
    ResourceId picture = HelpPictureIds[HelpPage];
    ShowSprite(picture, 1);
    PlaySpriteAnimation(picture, ContentId::HelpPictureAppear, 0, 0);

    if (EmptyTextImage(ContentId::HelpCaption) != 0) return -1;
    const HelpCaption& caption = HelpCaptions[HelpPage];
    // A missing caption leaves the caption empty and the page still appears, whereas a missing
    // page-number format below ends the drawing with -1.
    if (const char16_t* text = GetText(caption.String)) {
        TextFormatting format{.Size = 16,
                              .Color = 0xFFFFFFFFu,
                              .X = caption.X,
                              .Y = -170,
                              .Width = caption.Width,
                              .Height = 340,
                              .Flags = TextItalic | TextWrap | TextTop | TextLeft << TextEndAlignShift |
                                       TextJustified};
        if (LayoutText(ContentId::MenuFont, ContentId::HelpCaption, text, &format) == -1) return -1;
    }

    if (EmptyTextImage(ContentId::HelpPageNumber) != 0) return -1;
    const char16_t* numberFormat = GetText(ContentId::HelpPageNumberFormat);
    if (!numberFormat) return -1;
    // Counts from one within the current range, not within all pages: index 2 of 0 to 8 gives 3
    // and 9, while index 9 of 9 to 11 gives 1 and 3.
    FormatArgument numbers[2] = {FormatNumber(HelpPage - HelpFirstPage + 1),
                                 FormatNumber(HelpLastPage - HelpFirstPage + 1)};
    char16_t number[32];
    if (FormatText(number, sizeof number / sizeof *number, numberFormat, numbers, 2) < 0) return -1;
    TextFormatting format{.Size = 16,
                          .Color = 0xFFFFE060u,
                          .X = -256,
                          .Y = -128,
                          .Width = 256,
                          .Height = 256,
                          .Flags = TextItalic | TextRight << TextEndAlignShift | TextRight};
    return LayoutText(ContentId::MenuFont, ContentId::HelpPageNumber, number, &format) == -1 ? -1 : 0;
}

// Has to be called before HelpPage changes, as it fades the page the variable names at that
// moment. An index outside the table means there is no picture to fade and counts as success.
int32_t FadeOutHelpPage() {
    if (HelpPage < 0 || HelpPage >= HelpPageCount) return 0;
    PlaySpriteAnimation(HelpPictureIds[HelpPage], ContentId::HelpPictureFade, 0, 0);
    // The picture is hidden only after the fade has had a tenth of a second, with the page number
    // stored in the timer.
    AddTimerWithWord(HideHelpPictureLater, 0.1f, uintptr_t(HelpPage));
    return 0;
}
