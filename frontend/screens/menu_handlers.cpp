// The handlers of the main menu's panels: each hides the panel its Button belongs to, changes what the
// Button stands for (the profile table, the Windowed setting, the quit flag) and shows the next panel or
// hands over to the story map or a game.
#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/content/button.h"
#include "engine/content/level.h"
#include "engine/content/text_format_image.h"
#include "engine/core/input.h"
#include "engine/core/settings.h"
#include "engine/scene/emiter.h"
#include "engine/scene/font.h"
#include "engine/scene/sprite.h"
#include "engine/timer/timer.h"
#include "frontend/profiles/fit_text.h"
#include "frontend/profiles/profiles.h"
#include "frontend/profiles/scores.h"
#include "frontend/screens/game_entry.h"
#include "frontend/screens/menu.h"
#include "frontend/screens/story_map.h"
#include "frontend/shell/main_window.h"
#include "frontend/shell/shell.h"

#include <cstring>

using namespace MenuIds;

namespace {

// Moves the player between the menu's panels and, from the game type panel, into the story map or
// a classic game. Handlers share the ProfileSlots table, CurrentProfileId with its looked-up
// CurrentProfile, and the text-entry buffer. A panel that takes a name is opened with the buffer
// prepared and TextEntryActive set, and its OK and Cancel handlers clear that flag again. Changes
// to the profile table end with SaveProfilesSnapshot. The Windowed box holds its pending choice in
// its own picture until OK is pressed.
constexpr float ClassicStartDelay = 0.75f;

// A zero in the first unit is enough: the OK handlers test TextEntryBuffer[0] to tell an empty
// entry from a name.
void EmptyEntry() {
    TextEntryBuffer[0] = 0;
}

void ShowGameTypeEmiter(int show) {
    if (show)
        ResumeEmiter(ContentId::GameTypeSparkles);
    else
        PauseEmiter(ContentId::GameTypeSparkles);
    ShowEmiter(ContentId::GameTypeSparkles, show);
}

// The knobs are set from CategoryVolumes on each opening, so they match the volumes in force.
// Tracks and labels are revealed apart from the panel's own list, which is why HideOptionsPanel
// has to fade the same two sprites.
void ShowOptionsPanel() {
    ShowMenuPanel(OptionsMenuPanel);
    RevealSprite(ContentId::OptionsTracks);
    RevealSprite(ContentId::OptionsLabels);
    SetSliderKnob(ContentId::MusicSlider, CategoryVolumes[SoundMusic]);
    SetSliderKnob(ContentId::SpeechSlider, CategoryVolumes[SoundSpeech]);
    SetSliderKnob(ContentId::EffectsSlider, CategoryVolumes[SoundEffects]);
}

void HideOptionsPanel() {
    HideMenuPanel(OptionsMenuPanel);
    FadeOutSprite(ContentId::OptionsTracks);
    FadeOutSprite(ContentId::OptionsLabels);
}

// The box has one sprite for each Button state, and all four get the same picture so that hovering
// or pushing does not change the tick. The picture in the first sprite is also the pending
// setting, which OnOptionsWindowed and OnOptionsOk read back.
void SetWindowedBoxLook(ResourceId image) {
    for (ResourceId sprite : WindowedBoxSprites) SetLayerImage(sprite, 0, image);
}

// Counts up to the first NoId, so the result is both the number of profiles and the index of the
// first free slot: A, B, NoId gives 2. This holds only while the table has no gaps, which
// OnDeleteProfileYes ensures by moving later slots down. A full table gives ProfileCount, which is
// not a valid index.
uint32_t TakenSlots() {
    uint32_t taken = 0;
    while (taken < ProfileCount && ProfileSlots[taken] != NoId) ++taken;
    return taken;
}

// CurrentProfile follows the id at once, so nothing in this step reads a record that is gone.
void SetCurrentProfile(ResourceId id) {
    CurrentProfileId = id;
    UpdateCurrentProfile();
}

int32_t StartClassicGame(uint32_t) {
    if (GameEntries.StartGame) GameEntries.StartGame(GameModeClassic);
    return 0;
}

// The slot becomes current before the names are drawn, because DrawProfileSlots picks the
// highlighted one by CurrentProfileId. Empty slots are kept out of reach by
// SetProfileButtonStates, which makes their Buttons inactive.
int SelectSlot(uint32_t slot) {
    SetCurrentProfile(ProfileSlots[slot]);
    if (DrawProfileSlots() != 0) return -1;
    SaveProfilesSnapshot();
    return 0;
}

// The internal name is "U" and the two bytes of a random number; a zero byte ends it early.
void DrawInternalName(char* name) {
    // The low byte comes first: 0x4142 gives "UBA". A value such as 0x4100 has a zero low byte and
    // gives just "U".
    uint32_t value = Random(65536);
    name[0] = 'U';
    name[1] = char(value & 0xFF);
    name[2] = char(value >> 8);
    name[3] = 0;
}

// Profiles are looked up by the hash of the name, so the test is on the id a new profile would
// clash with, not on the spelling.
bool InternalNameTaken(const char* name) {
    if (FindProfile(HashName(name))) return true;
    // A board left behind under this name would otherwise be taken for the new player's.
    return FindLevel(SavedBoardId(name, false)) || FindLevel(SavedBoardId(name, true));
}

// Back to the main panel from a name entry opened by Play.
void ReturnFromFirstProfile() {
    HideMenuPanel(NameEntryMenuPanel);
    ShowMenuPanel(MainMenuPanel);
    HideMenuPanel(GameTypeMenuPanel);
}

} // namespace

// ---- Shared steps --------------------------------------------------------------------------------------

// The slot's face is 400 wide about its centre and its name starts 163 left of it.
constexpr float SlotNameWidth = 2 * 163;

// Redraws the slot names from ProfileSlots. The images are all emptied first, so a slot that has
// lost its profile keeps no old name. Returns -1 as soon as a name is missing or a layout fails.
int32_t DrawProfileSlots() {
    for (ResourceId image : ProfileSlotImages)
        if (EmptyTextImage(image) != 0) return -1;
    for (uint32_t i = 0; i < ProfileCount; ++i) {
        if (ProfileSlots[i] == NoId) continue;
        const char16_t* stored = GetProfileName(ProfileSlots[i]);
        if (!stored) return -1;
        TextFormatting format{.Size = 24,
                              .Color = 0x60000000u,
                              .X = -163,
                              .Y = -32,
                              .Width = 384,
                              .Height = 64,
                              .Flags = TextLeft << TextEndAlignShift};
        // A name from the file may be of any length: it ends in an ellipsis as far from the slot's right
        // edge as it starts from its left.
        char16_t name[TextEntryCapacity + 2];
        // The width limit of 326 lets a name starting at -163 reach +163 at most, 37 short of the
        // face's edge at 200. The last argument counts char16_t units, not bytes.
        FitTextToWidth(ContentId::MenuFont, stored, &format, SlotNameWidth, name, sizeof name / sizeof *name);
        if (LayoutText(ContentId::MenuFont, ProfileSlotImages[i], name, &format) == -1) return -1;
        // The same text is laid out a second time, shifted by 3 in both directions and in the
        // slot's own colour. It has to come after the first copy to lie on top of it, which leaves
        // that copy showing as a shadow.
        format.X = -166;
        format.Y = -35;
        format.Color = ProfileSlots[i] == CurrentProfileId ? 0xff10a020u : 0xffffe060u;
        if (LayoutText(ContentId::MenuFont, ProfileSlotImages[i], name, &format) == -1) return -1;
    }
    return 0;
}

// The three command Buttons start inactive and the loop turns them on: one taken slot is enough
// for Delete and Rename, one empty slot for New. With two of the slots taken all three work; with
// a full table New stays inactive, and with an empty one Delete and Rename do.
int32_t SetProfileButtonStates() {
    SetButtonState(ContentId::ProfilesNewButton, ButtonInactive);
    SetButtonState(ContentId::ProfilesDeleteButton, ButtonInactive);
    SetButtonState(ContentId::ProfilesRenameButton, ButtonInactive);
    for (uint32_t i = 0; i < ProfileCount; ++i) {
        if (ProfileSlots[i] != NoId) {
            SetButtonState(ContentId::ProfilesDeleteButton, ButtonNormal);
            SetButtonState(ContentId::ProfilesRenameButton, ButtonNormal);
            SetButtonState(ProfileSlotButtons[i], ButtonNormal);
        } else {
            SetButtonState(ContentId::ProfilesNewButton, ButtonNormal);
            SetButtonState(ProfileSlotButtons[i], ButtonInactive);
        }
    }
    return 0;
}

// The way back from name entry, delete and rename as well as the way in from the main panel, so
// names and Button states are rebuilt from ProfileSlots after each change.
int32_t ShowProfilesPanel() {
    ShowMenuPanel(ProfilesMenuPanel);
    if (DrawProfileSlots() != 0) return -1;
    return SetProfileButtonStates();
}

ResourceId CreateProfileFromEntry() {
    uint32_t slot = TakenSlots();
    // Must come before the slot is used as an index, since a full table makes it ProfileCount.
    if (slot >= ProfileCount) return NoId;
    Profile profile;
    if (InitProfileTemplate(&profile) != 0) return NoId;
    profile.DisplayName = TextEntryBuffer;
    char name[4];
    // Only a taken internal name leads to another attempt; the limit keeps the loop finite when
    // free names are hard to hit.
    for (int attempt = 0; attempt < CreateProfileAttempts; ++attempt) {
        DrawInternalName(name);
        if (InternalNameTaken(name)) continue;
        profile.Name = name;
        ResourceId id = CreateProfile(&profile);
        if (id == NoId) return NoId; // refused for another reason: the table is full or memory is short
        // The slot and the current profile change only once the profile exists, so a failed
        // creation leaves both as they were.
        ProfileSlots[slot] = id;
        SetCurrentProfile(id);
        return id;
    }
    return NoId;
}

// ---- Main panel ----------------------------------------------------------------------------------------

int OnMainMenuPlay() {
    ShowGameTypeEmiter(1);
    if (CurrentProfileId != NoId) {
        HideMenuPanel(MainMenuPanel);
        ShowMenuPanel(GameTypeMenuPanel);
        return 0;
    }
    HideMenuPanel(MainMenuPanel);
    // With every slot taken a new profile has nowhere to go: the player chooses one of them instead.
    if (TakenSlots() >= ProfileCount) {
        ShowGameTypeEmiter(0);
        return ShowProfilesPanel();
    }
    EmptyEntry();
    TextEntryActive = 1;
    // Play and the profile list share one name entry panel, so whoever opens it must bind both
    // Buttons first. The handlers bound here lead on to the game type or back to the main panel;
    // those of OnProfilesNew lead back to the list.
    SetButtonHandler(ContentId::NameEntryOkButton, OnFirstProfileOk);
    SetButtonHandler(ContentId::NameEntryCancelButton, OnFirstProfileCancel);
    ShowMenuPanel(NameEntryMenuPanel);
    return 0;
}

int32_t OpenOptionsPanel() {
    // Unavailable wins over the stored mode. Because the look is rebuilt from the settings on each
    // opening, a tick changed and then left with Back is forgotten.
    ResourceId look = WindowedUnavailable ? ContentId::CheckBoxGreyed
                      : WindowedMode      ? ContentId::CheckBoxChecked
                                          : ContentId::CheckBoxUnchecked;
    SetWindowedBoxLook(look);
    ShowOptionsPanel();
    return 0;
}

int OnMainMenuOptions() {
    HideMenuPanel(MainMenuPanel);
    return OpenOptionsPanel();
}

int OnMainMenuHighScores() {
    DrawHighScores();
    HideMenuPanel(MainMenuPanel);
    ShowMenuPanel(HighScoresMenuPanel);
    return 0;
}

int OnMainMenuInfo() {
    HideMenuPanel(MainMenuPanel);
    ShowMenuPanel(InfoMenuPanel);
    return 0;
}

int OnMainMenuQuit() {
    HideMenuPanel(MainMenuPanel);
    ShowMenuPanel(QuitMenuPanel);
    return 0;
}

int OnMainMenuProfiles() {
    HideMenuPanel(MainMenuPanel);
    return ShowProfilesPanel();
}

// ---- Game type and the classic lock --------------------------------------------------------------------

int OnGameTypeStory() {
    LeaveMainMenuToMap();
    if (MenuExits.EnterStoryMap) MenuExits.EnterStoryMap(6);
    return 0;
}

int OnGameTypeClassic() {
    if (!CurrentProfile) return -1;
    // Reaching the step sets a lasting flag, and the flag alone decides below, so a profile that
    // already has it gets in whatever its story step.
    if (CurrentProfile->StoryLevel >= ClassicOpensAtStep) CurrentProfile->ClassicUnlocked = 1;
    if (CurrentProfile->ClassicUnlocked != 0) {
        LeaveMainMenuToGame();
        // The game starts from a timer, 0.75 s after the menu has been told to leave.
        AddTimer(StartClassicGame, ClassicStartDelay);
    } else {
        HideMenuPanel(GameTypeMenuPanel);
        ShowMenuPanel(ClassicLockedMenuPanel);
    }
    return 0;
}

int OnClassicLockedOk() {
    HideMenuPanel(ClassicLockedMenuPanel);
    ShowMenuPanel(GameTypeMenuPanel);
    return 0;
}

int OnGameTypeBack() {
    ShowGameTypeEmiter(0);
    ShowMenuPanel(MainMenuPanel);
    HideMenuPanel(GameTypeMenuPanel);
    return 0;
}

// ---- Options -------------------------------------------------------------------------------------------

int OnOptionsWindowed() {
    // Toggles the picture only; WindowedMode stays as it is until OnOptionsOk. A greyed box is
    // left alone.
    ResourceId look = GetLayerImage(WindowedBoxSprites[0], 0);
    if (look == ContentId::CheckBoxChecked)
        SetWindowedBoxLook(ContentId::CheckBoxUnchecked);
    else if (look != ContentId::CheckBoxGreyed)
        SetWindowedBoxLook(ContentId::CheckBoxChecked);
    return 0;
}

int OnOptionsBack() {
    StopSound(ContentId::SpeechSample, 0);
    StopSound(ContentId::EffectsSample, 0);
    // The panel can be opened from the menu or from a paused game, and AppScreen tells which one
    // to return to. PauseMenuPanel is the fallback when no ShowPausePanel entry is set.
    if (AppScreen == ScreenMainMenu) {
        ShowMenuPanel(MainMenuPanel);
    } else if (GameEntries.ShowPausePanel) {
        GameEntries.ShowPausePanel();
    } else {
        ShowMenuPanel(PauseMenuPanel);
    }
    HideOptionsPanel();
    return 0;
}

int OnOptionsOk() {
    OnOptionsBack();
    // Anything but a ticked box, a greyed one included, counts as 0. The display is reset only if
    // this differs from the mode in force.
    int32_t chosen = GetLayerImage(WindowedBoxSprites[0], 0) == ContentId::CheckBoxChecked ? 1 : 0;
    if (chosen != WindowedMode) {
        WindowedMode = chosen;
        WriteSettingInteger("Windowed", chosen);
        ResetDisplayMode();
        UpdateLetterbox();
    }
    return 0;
}

// ---- High scores, information, quit --------------------------------------------------------------------

int OnHighScoresBack() {
    ShowMenuPanel(MainMenuPanel);
    HideMenuPanel(HighScoresMenuPanel);
    return 0;
}

int OnInfoBack() {
    ShowMenuPanel(MainMenuPanel);
    HideMenuPanel(InfoMenuPanel);
    return 0;
}

int OnQuitYes() {
    QuitRequested = 1;
    return 0;
}

int OnQuitNo() {
    ShowMenuPanel(MainMenuPanel);
    HideMenuPanel(QuitMenuPanel);
    return 0;
}

// ---- Profiles ------------------------------------------------------------------------------------------

int OnProfilesNew() {
    TextEntryActive = 1;
    SetButtonHandler(ContentId::NameEntryOkButton, OnNewProfileOk);
    SetButtonHandler(ContentId::NameEntryCancelButton, OnNewProfileCancel);
    EmptyEntry();
    HideMenuPanel(ProfilesMenuPanel);
    ShowMenuPanel(NameEntryMenuPanel);
    return 0;
}

int OnProfilesDelete() {
    EmptyEntry();
    HideMenuPanel(ProfilesMenuPanel);
    ShowMenuPanel(DeleteMenuPanel);
    return 0;
}

int OnProfilesRename() {
    TextEntryActive = 1;
    const char16_t* name = GetProfileName(CurrentProfileId);
    if (!name) return -1;
    // Stops at TextEntryCapacity - 1 units to leave room for the closing zero, so a longer stored
    // name appears cut in the entry.
    size_t length = 0;
    while (length < TextEntryCapacity - 1 && name[length]) ++length;
    memcpy(TextEntryBuffer, name, length * sizeof(char16_t));
    TextEntryBuffer[length] = 0;
    HideMenuPanel(ProfilesMenuPanel);
    ShowMenuPanel(RenameMenuPanel);
    return 0;
}

int OnProfilesBack() {
    ShowMenuPanel(MainMenuPanel);
    HideMenuPanel(ProfilesMenuPanel);
    return 0;
}

// Button handlers take no argument, so each slot has its own function passing its zero-based
// index.
int OnProfileSlot1() {
    return SelectSlot(0);
}
int OnProfileSlot2() {
    return SelectSlot(1);
}
int OnProfileSlot3() {
    return SelectSlot(2);
}
int OnProfileSlot4() {
    return SelectSlot(3);
}
int OnProfileSlot5() {
    return SelectSlot(4);
}
int OnProfileSlot6() {
    return SelectSlot(5);
}

// ---- Name entry, delete, rename ------------------------------------------------------------------------

int OnNewProfileOk() {
    TextEntryActive = 0;
    // An empty entry creates nothing, and the result is not looked at: the list shown next simply
    // displays the slots as they stand.
    if (TextEntryBuffer[0] != 0) CreateProfileFromEntry();
    HideMenuPanel(NameEntryMenuPanel);
    ShowProfilesPanel();
    SaveProfilesSnapshot();
    return 0;
}

// The typed text may stay in the buffer, as each opener of an entry empties or refills it first.
int OnNewProfileCancel() {
    TextEntryActive = 0;
    HideMenuPanel(NameEntryMenuPanel);
    ShowProfilesPanel();
    return 0;
}

int OnFirstProfileOk() {
    TextEntryActive = 0;
    if (TextEntryBuffer[0] == 0) {
        ReturnFromFirstProfile();
        return 0;
    }
    ResourceId id = CreateProfileFromEntry();
    SaveProfilesSnapshot();
    HideMenuPanel(NameEntryMenuPanel);
    // Without the new profile Play would open the name entry again at once: the main panel comes back.
    if (id == NoId) {
        ShowMenuPanel(MainMenuPanel);
        return 0;
    }
    // CreateProfileFromEntry has made the new profile current, so this call takes the first branch
    // and shows the game type panel.
    return OnMainMenuPlay();
}

int OnFirstProfileCancel() {
    TextEntryActive = 0;
    ReturnFromFirstProfile();
    return 0;
}

int OnDeleteProfileYes() {
    // Kept in a local because SetCurrentProfile below changes CurrentProfileId while the id is
    // still being compared.
    ResourceId id = CurrentProfileId;
    // The profile's saved boards go with it, so no later profile can inherit them.
    ResourceId boards[2] = {NoId, NoId};
    // The board ids are derived from the profile's name, so they must be worked out before
    // DestroyProfile removes the record.
    if (Profile* profile = GetProfile(id); profile && profile->Name) {
        boards[0] = SavedBoardId(profile->Name, false);
        boards[1] = SavedBoardId(profile->Name, true);
    }
    if (DestroyProfile(id) == -1) return -1;
    for (ResourceId board : boards)
        if (board != NoId && FindLevel(board)) DestroyLevel(board);
    for (uint32_t i = 0; i < ProfileCount; ++i) {
        if (ProfileSlots[i] != id) continue;
        // Closes the gap, as TakenSlots requires: deleting B from A, B, C, NoId leaves A, C, NoId,
        // NoId. The first slot then becomes current, or NoId if none is left.
        for (uint32_t j = i; j + 1 < ProfileCount; ++j) ProfileSlots[j] = ProfileSlots[j + 1];
        ProfileSlots[ProfileCount - 1] = NoId;
        SetCurrentProfile(ProfileSlots[0]);
        break;
    }
    // Also covers an id that was in no slot: the loop then changes nothing, yet CurrentProfile
    // must be looked up again after the record is destroyed.
    UpdateCurrentProfile();
    HideMenuPanel(DeleteMenuPanel);
    ShowProfilesPanel();
    SaveProfilesSnapshot();
    return 0;
}

int OnDeleteProfileNo() {
    HideMenuPanel(DeleteMenuPanel);
    ShowProfilesPanel();
    return 0;
}

int OnRenameProfileOk() {
    TextEntryActive = 0;
    // An empty entry skips the renaming and keeps the old name.
    if (TextEntryBuffer[0] != 0 && SetProfileName(CurrentProfileId, TextEntryBuffer) != 0) return -1;
    HideMenuPanel(RenameMenuPanel);
    ShowProfilesPanel();
    SaveProfilesSnapshot();
    return 0;
}

int OnRenameProfileCancel() {
    TextEntryActive = 0;
    HideMenuPanel(RenameMenuPanel);
    ShowProfilesPanel();
    return 0;
}
