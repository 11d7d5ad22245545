// The tutorial tips: the one starter, show step and close step every tip goes through, the tip box, the
// arrows and the move pointer of the first board, and the box's OK and show-tips box.
#include "gameplay/hints/hints.h"

#include "content/ids.h"
#include "engine/content/text_format_image.h"
#include "engine/scene/emiter.h"
#include "engine/scene/font.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/scene/strings.h"
#include "engine/timer/timer.h"
#include "frontend/profiles/profiles.h"
#include "frontend/screens/menu.h"
#include "gameplay/hints/hint_table.h"
#include "gameplay/level/game.h"

// Carries a tutorial tip from request to close. The TryStart functions map a tip number to a row
// of HintTable; StartHintRow marks the tip as shown, claims PendingHintClose and arms a timer, and
// ShowHintStep puts up the box, arrows and pointer when it fires. PendingHintClose holds that row
// until OnTipOk or GiveUpHint sets it back to -1, so one started tip at a time is under way. Timer
// ids are kept beside the state they serve, so a callback that has been replaced can tell and do
// nothing.
int32_t PendingHintClose = -1;
// Set by ShowHint once the box is really up and cleared by OnTipOk. ShowHintStep relies on it
// because ShowHint returns 0 both for a shown box and for a refused one.
int32_t HintBoxShown = 0;

namespace {

constexpr ResourceId ArrowIds[3] = {ContentId::TipArrow1, ContentId::TipArrow2, ContentId::TipArrow3};
constexpr ResourceId TipsBoxSprites[4] = {ContentId::TipShowTipsBoxNormal, ContentId::TipShowTipsBoxOver,
                                          ContentId::TipShowTipsBoxPushed, ContentId::TipShowTipsBoxInactive};
constexpr PanelButton TipButtons[] = {{ContentId::TipOkButton, -0.9f}, {ContentId::TipShowTipsBox, -0.9f}};
constexpr MenuPanel TipMenuPanel = {ContentId::TipPanel, TipButtons, 2};

// The two hide times leave the closing animations time to play before the sprites are switched
// off.
constexpr float ArrowDelay = 0.5f, ArrowHideTime = 0.25f, PointerHideTime = 0.5f;

// The show timer of the tip that is started and not yet shown; NoId for none.
uint32_t HintShowTimer = NoId;
// Each arrow's pending show and hide.
uint32_t ArrowShowTimers[3] = {NoId, NoId, NoId};
uint32_t ArrowHideTimers[3] = {NoId, NoId, NoId};

// Points straight into the current profile, so a write through it changes the profile. Null
// without a profile, which both callers check; any word other than scene or classic means the
// story word.
uint32_t* BitWord(int32_t word) {
    if (!CurrentProfile) return nullptr;
    if (word == HintSceneWord) return &CurrentProfile->ShownTips2;
    if (word == HintClassicWord) return &CurrentProfile->ShownTips3;
    return &CurrentProfile->ShownTips;
}

void SetHintBit(const HintRow& row, bool set) {
    uint32_t* word = BitWord(row.Word);
    if (!word) return;
    if (set)
        *word |= 1u << row.Bit;
    else
        *word &= ~(1u << row.Bit);
}

bool HintBitSet(const HintRow& row) {
    uint32_t* word = BitWord(row.Word);
    return word && (*word & (1u << row.Bit));
}

// Emptying the slot matters as much as removing the timer: the arrow steps compare their own id
// with the slot before they act.
void CancelTimer(uint32_t* timer) {
    if (*timer != NoId) RemoveTimer(*timer);
    *timer = NoId;
}

// ---- The move pointer of the first board --------------------------------------------------------------

void ShowMovePointer() {
    if (GetSprite(ContentId::MovePointer)) {
        // Slots 6 and 7 are the position, here (125, 112), as in the other transforms of this
        // code.
        const float t[9] = {1, 1, 0, 0, 0, 0, 125, 112, 0};
        SetSpriteTransform(ContentId::MovePointer, t);
        ShowSprite(ContentId::MovePointer, 1);
    }
    if (GetEmiter(ContentId::MovePointerSparks)) {
        SetEmiterMainAnimID(ContentId::MovePointerSparks, ContentId::MovePointerDown);
        ShowEmiter(ContentId::MovePointerSparks, 1);
        StartEmiter(ContentId::MovePointerSparks);
    }
}

int32_t HideMovePointer(uint32_t) {
    ShowSprite(ContentId::MovePointer, 0);
    StopEmiter(ContentId::MovePointerSparks);
    ShowEmiter(ContentId::MovePointerSparks, 0);
    return 0;
}

// ---- The close step and the show step -----------------------------------------------------------------

void CloseHint(int32_t rowIndex) {
    if (rowIndex < 0 || rowIndex >= HintCount) return;
    const HintRow& row = HintTable[rowIndex];
    // AtCell rows carry an ArrowCount of 0 in the table, yet ShowHintAtObject gives them the first
    // arrow, so one is counted here.
    int32_t arrows = row.AtCell ? 1 : row.ArrowCount;
    for (int32_t arrow = 0; arrow < arrows; ++arrow) HideHintArrow(arrow);
    if (row.MovePointer) {
        if (GetSprite(ContentId::MovePointer))
            PlaySpriteAnimation(ContentId::MovePointer, ContentId::MovePointerFadeOut, 0, 0);
        // The pointer is hidden only after its fade-out has had half a second.
        AddTimer(HideMovePointer, PointerHideTime);
    }
}

// A tip that cannot show undoes what it began and frees the gate; its bit is cleared, so the tip is
// offered again when its situation comes back.
void GiveUpHint(int32_t rowIndex) {
    CloseHint(rowIndex);
    PendingHintClose = -1;
    // Only a failed tip loses its bit. OnTipOk leaves it set, so a tip that was read is not
    // offered again.
    if (rowIndex >= 0 && rowIndex < HintCount) SetHintBit(HintTable[rowIndex], false);
}

int32_t ShowHintStep(uint32_t timer) {
    // Only the timer last recorded by StartHintRow may show a tip.
    if (timer != HintShowTimer) return 0;
    HintShowTimer = NoId;
    int32_t rowIndex = PendingHintClose;
    if (rowIndex < 0 || rowIndex >= HintCount) return 0;
    const HintRow& row = HintTable[rowIndex];
    // A tip of a level run that is gone shows nothing in the next one.
    bool sameRun = uint32_t(uint64_t(TimerWord(timer)) >> 32) == LevelGeneration && CurrentLevel;
    // The upper half of the timer's word is the LevelGeneration at the start, and sameRun holds
    // only while it matches. A cell below 0 shows nothing and falls through to GiveUpHint.
    if (sameRun && row.AtCell) {
        int32_t cell = TimerCell(timer);
        if (cell >= 0) ShowHintAtObject(row.Text, &CurrentLevel->Blocks[cell]);
    } else if (sameRun) {
        // The arrows first: they are shown only while the game plays, which the box ends.
        if (PlayState == PlayPlaying && CurrentProfile && CurrentProfile->ShowTips)
            for (int32_t arrow = 0; arrow < row.ArrowCount; ++arrow)
                ShowHintArrow(arrow, row.Arrows[arrow].X, row.Arrows[arrow].Y, row.Arrows[arrow].Rotation,
                              ArrowDelay);
        ShowHint(row.Text, row.BoxX, row.BoxY);
        if (HintBoxShown && row.MovePointer) ShowMovePointer();
    }
    // Catches every way the box can fail to appear: another level run, no cell, play not running,
    // tips switched off or a missing resource. Without it PendingHintClose would stay taken and
    // block all later tips.
    if (!HintBoxShown) GiveUpHint(rowIndex);
    return 0;
}

// Returns 1 only when the show timer is armed. Every refusal comes before the first write, so a
// refused tip leaves no trace and may be asked for again.
int32_t StartHintRow(int32_t rowIndex, float delay, int32_t cell) {
    if (rowIndex < 0 || rowIndex >= HintCount) return 0;
    const HintRow& row = HintTable[rowIndex];
    // A tip asked for while another is under way is dropped, not queued.
    if (PendingHintClose != -1) return 0;
    if (!CurrentProfile || CurrentProfile->ShowTips == 0) return 0;
    if (HintBitSet(row)) return 0;
    if (row.AtCell && cell < 0) return 0;
    // The cell travels in the low 32 bits and the level generation above it: generation 5 and cell
    // 12 give 0x50000000C. The shift by 32 needs a 64-bit uintptr_t.
    uint32_t word = row.AtCell ? uint32_t(cell) : 0xffffffffu;
    uint32_t timer =
        AddTimerWithWord(ShowHintStep, delay + row.ExtraDelay, (uintptr_t(LevelGeneration) << 32) | word);
    if (timer == NoId) return 0;
    // Set at the start rather than at the showing; GiveUpHint takes it back if the box never
    // appears.
    SetHintBit(row, true);
    PendingHintClose = rowIndex;
    HintShowTimer = timer;
    return 1;
}

// ---- Arrows -------------------------------------------------------------------------------------------

int32_t ShowArrowStep(uint32_t timer) {
    int32_t arrow = int32_t(TimerWord(timer));
    // The word is the arrow's index, and the id must still be the one in its slot, otherwise a
    // later show or hide has replaced this timer.
    if (arrow < 0 || arrow >= 3 || ArrowShowTimers[arrow] != timer) return 0;
    ArrowShowTimers[arrow] = NoId;
    ResourceId id = ArrowIds[arrow];
    if (!GetSprite(id)) return 0;
    ShowSprite(id, 1);
    PlaySpriteAnimation(id, ContentId::BalloonAppear, 0, 0);
    PlayLayerAnimation(id, 0, ContentId::TipArrowIdle, 0, 0);
    return 0;
}

// Second half of HideHintArrow, run once the disappearing animation has had its 0.25 seconds.
int32_t HideArrowStep(uint32_t timer) {
    int32_t arrow = int32_t(TimerWord(timer));
    if (arrow < 0 || arrow >= 3 || ArrowHideTimers[arrow] != timer) return 0;
    ArrowHideTimers[arrow] = NoId;
    if (!GetSprite(ArrowIds[arrow])) return 0;
    StopAllSpriteAnimations(ArrowIds[arrow], 0);
    ShowSprite(ArrowIds[arrow], 0);
    return 0;
}

void SetTipsBox(bool checked) {
    for (ResourceId sprite : TipsBoxSprites)
        if (GetSprite(sprite))
            SetLayerImage(sprite, 0, checked ? ContentId::CheckBoxChecked : ContentId::CheckBoxUnchecked);
}

} // namespace

// ---- Starters -----------------------------------------------------------------------------------------

int32_t TryStartHint(int32_t tip, float delay, int32_t cell) {
    // The range check keeps a number inside its own section: story tip 31 would otherwise land on
    // the first scene row.
    if (tip < 0 || tip >= StoryHintCount) return 0;
    return StartHintRow(tip, delay, cell);
}

int32_t TryStartSceneHint(int32_t tip, float delay) {
    if (tip < 0 || tip >= SceneHintCount) return 0;
    // Scene tip 2 becomes row 31 + 2 = 33. The -1 stands for no cell, which suits these rows
    // because none of them is AtCell.
    return StartHintRow(FirstSceneHintRow + tip, delay, -1);
}

int32_t TryStartClassicHint(int32_t tip, float delay) {
    if (tip < 0 || tip >= ClassicHintCount) return 0;
    return StartHintRow(FirstClassicHintRow + tip, delay, -1);
}

// ---- The box ------------------------------------------------------------------------------------------

const TextFormatting TipTextFormat{.Size = 16,
                                   .Color = 0xffffffff,
                                   .X = -220,
                                   .Y = -220,
                                   .Width = 440,
                                   .Height = 440,
                                   .Flags = 0xc0,
                                   .Tracking = 0,
                                   .Leading = 0};

int32_t ShowHint(ResourceId textId, float x, float y) {
    // Checked again here because play may have stopped, or the tips been switched off, during the
    // delay since the start.
    if (PlayState != PlayPlaying || !CurrentProfile || !CurrentProfile->ShowTips) return 0;
    const char16_t* text = GetText(textId);
    if (!text || !GetImage(ContentId::TipText) || !GetSprite(ContentId::TipPanel)) return -1;
    // Emptied first, so the last tip's text does not stay under the new one.
    EmptyTextImage(ContentId::TipText);
    LayoutText(ContentId::MenuFont, ContentId::TipText, text, &TipTextFormat);
    // Ticked without looking, since this point is reached only with ShowTips on.
    SetTipsBox(true);
    float t[9];
    // The present transform is read first so that only the position changes.
    GetSpriteTransform(ContentId::TipPanel, t);
    t[6] = x;
    t[7] = y;
    SetSpriteTransform(ContentId::TipPanel, t);
    ShowMenuPanel(TipMenuPanel);
    MenuButtonTakesInput(false);
    HintBoxShown = 1;
    PauseGame(0);
    return 0;
}

// The sign of y picks the side. A cell at y 100 gets its arrow at 170 and its box at 284; a cell
// at y -100 gets its arrow at -170, turned the other way, and its box at 484.
HintPlace HintPlaceAtCell(float x, float y) {
    constexpr float HalfPi = 1.5707964f;
    if (y >= 0) return {x, y + 70, -HalfPi, 512, y + 184};
    return {x, y - 70, HalfPi, 512, y + 584};
}

int32_t ShowHintAtObject(ResourceId textId, const Block* cell) {
    // Repeats ShowHint's conditions so that no arrow is armed for a box that would be refused.
    if (PlayState != PlayPlaying || !CurrentProfile || !CurrentProfile->ShowTips || !CurrentLevel || !cell)
        return 0;
    const Sprite* sprite = GetSprite(cell->SpriteId);
    if (!sprite) return -1;
    HintPlace place = HintPlaceAtCell(sprite->Transformation.OffsetX, sprite->Transformation.OffsetY);
    // Must come before ShowHint, whose pause would make ShowHintArrow refuse. If the box then
    // fails, GiveUpHint cancels this arrow.
    ShowHintArrow(0, place.ArrowX, place.ArrowY, place.ArrowRotation, ArrowDelay);
    return ShowHint(textId, place.BoxX, place.BoxY);
}

// ---- Arrows -------------------------------------------------------------------------------------------

int32_t ShowHintArrow(int32_t arrow, float x, float y, float rotation, float delay) {
    if (arrow < 0 || arrow >= 3) return -1;
    if (PlayState != PlayPlaying) return 0;
    ResourceId id = ArrowIds[arrow];
    float t[9];
    if (GetSpriteTransform(id, t) != 0) return -1;
    t[5] = rotation;
    t[6] = x;
    t[7] = y;
    SetSpriteTransform(id, t);
    // A hide still to come belongs to the arrow's last showing.
    CancelTimer(&ArrowHideTimers[arrow]);
    // A show still waiting is replaced, so the last place asked for wins.
    CancelTimer(&ArrowShowTimers[arrow]);
    ArrowShowTimers[arrow] = AddTimerWithWord(ShowArrowStep, delay, uintptr_t(arrow));
    return 0;
}

int32_t HideHintArrow(int32_t arrow) {
    if (arrow < 0 || arrow >= 3) return 0;
    // Done before the sprite check, so a tip closed within the arrow's delay never brings the
    // arrow up afterwards.
    CancelTimer(&ArrowShowTimers[arrow]);
    if (!GetSprite(ArrowIds[arrow])) return 0;
    PlaySpriteAnimation(ArrowIds[arrow], ContentId::BalloonDisappear, 0, 0);
    CancelTimer(&ArrowHideTimers[arrow]);
    ArrowHideTimers[arrow] = AddTimerWithWord(HideArrowStep, ArrowHideTime, uintptr_t(arrow));
    return 0;
}

// ---- The box's buttons --------------------------------------------------------------------------------

int OnTipOk() {
    int32_t rowIndex = PendingHintClose;
    CloseHint(rowIndex);
    // The gate is freed before ResumeGame, so play that goes on can start the next tip.
    PendingHintClose = -1;
    HintBoxShown = 0;
    HideMenuPanel(TipMenuPanel);
    MenuButtonTakesInput(true);
    ResumeGame();
    return 0;
}

// Unticking leaves this box open until OK; the starters and ShowHint then refuse further tips
// while ShowTips is 0.
int OnTipShowTips() {
    bool checked = GetLayerImage(ContentId::TipShowTipsBoxNormal, 0) == ContentId::CheckBoxChecked;
    SetTipsBox(!checked);
    if (CurrentProfile) CurrentProfile->ShowTips = checked ? 0 : 1;
    return 0;
}
