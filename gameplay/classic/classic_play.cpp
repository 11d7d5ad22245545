// The classic board's rules as the player meets them: the press and flick, the swap that makes
// blasters, the cascades, destruction with its combo and points, the blasts and their chains, the glows that
// travel with their stones, settling, falls and refill, and the game over when no move is left. The cells
// change through gameplay/board; then gameplay/cells shows them.
#include "gameplay/classic/classic.h"

#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/content/button.h"
#include "engine/core/input.h"
#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"
#include "frontend/profiles/profiles.h"
#include "gameplay/board/classic_rules.h"
#include "gameplay/board/deal.h"
#include "gameplay/cells/cells.h"
#include "gameplay/effects/effects.h"
#include "gameplay/hints/hints.h"

#include <algorithm>

namespace {

constexpr uint32_t GlowLayer = AttributeLayer;
// GlowDelay holds back the light and sound of a blaster just made by a swap; GlowLinger keeps a
// destroyed blaster's glow objects alive past the moment its destruction starts.
constexpr float GlowDelay = 0.55f, GlowLinger = 0.5f;

// Timer callback, one for each destroyed stone, so the score rises when the stone is seen to go
// and not when it was condemned. The timer's word is the stone's points, worked out beforehand;
// ClassicPoints counts the stone itself and grows by one whatever it was worth. The profile is
// tested again because it may have gone while the timer ran.
int32_t AwardClassicPoints(uint32_t timer) {
    if (!CurrentProfile) return 0;
    CurrentProfile->ClassicLevelScore =
        AddScore(CurrentProfile->ClassicLevelScore, int32_t(TimerWord(timer)));
    CurrentProfile->ClassicPoints = AddScore(CurrentProfile->ClassicPoints, 1);
    return 0;
}

// The glow of a destroyed blaster goes by the handles it had then: a blaster that has since fallen into the
// cell keeps its own.
int32_t RemoveGlow(uint32_t timer) {
    // Unpacks what ClassicDestroyStone packed: image 7 and emiter 9 arrive as 0x700000009, the
    // image in the high 32 bits and the emiter in the low. Both sides must keep the same order.
    uint64_t word = uint64_t(TimerWord(timer));
    ResourceId image = ResourceId(word >> 32), emiter = ResourceId(word);
    if (emiter != NoId && GetEmiter(emiter)) DestroyEmiter(emiter);
    if (image != NoId && GetImage(image)) DestroyImage(image);
    // The objects are destroyed even when the board has gone; only clearing the cells needs one.
    // Cells are matched by image handle and not by index, so whichever cell still names the image
    // drops it and its layer stops pointing at a destroyed image.
    if (!CurrentLevel || !HasBoardCells(CurrentLevel) || image == NoId) return 0;
    for (int32_t i = 0; i < CurrentLevel->Width * CurrentLevel->Height; ++i) {
        Block* b = &CurrentLevel->Blocks[i];
        if (b->GlowImageId != image) continue;
        b->GlowImageId = b->GlowEmiterId = NoId;
        if (b->SpriteId != NoId) SetLayerImage(b->SpriteId, GlowLayer, NoId);
    }
    return 0;
}

// Timer callback for one shot of a blast. The cell is tested when the shot lands and not just when
// it was planned, since another blast or a run may have reached it in between. The delay passed on
// is 0 because the timer has already waited it out.
int32_t FireBlastAtCell(uint32_t timer) {
    int32_t cell = TimerCell(timer);
    if (cell < 0 || !BlastTakesCell(CurrentLevel, cell)) return 0;
    return ClassicDestroyStone(cell, 0, 1);
}

// The blaster can be destroyed before its glow was due to light, so the emiter is looked up again
// and a vanished one is ignored.
int32_t ShowGlowEmiter(uint32_t timer) {
    ResourceId emiter = ResourceId(TimerWord(timer));
    if (!GetEmiter(emiter)) return 0;
    StartEmiter(emiter);
    ShowEmiter(emiter, 1);
    return 0;
}

int32_t TryClassicHint(int32_t tip, float delay) {
    return TryStartClassicHint(tip, delay);
}

// Makes the glow of a cell: an Image the copy of the Emiter template draws into, on the cell's glow layer.
int32_t MakeGlow(int32_t cell, ResourceId templateId, ResourceId animation, ResourceId sound, float delay,
                 int32_t announce) {
    Block* b = CellRecord(cell);
    if (!b) return -1;
    const Emiter* source = GetEmiter(templateId);
    Image image;
    InitImageTemplate(&image);
    image.Name = const_cast<char*>(MakeDynamicObjectName());
    // The glow's particles are drawn as the template's own are.
    if (const Image* drawn = source ? GetImage(source->DestinationImageID) : nullptr)
        image.MaterialID = drawn->MaterialID;
    ResourceId imageId = CreateImage(&image);
    if (imageId == NoId) return -1;
    // Recorded before the emiter is made, so if a later step fails the cell still owns the image.
    // ClassicDestroyStone therefore schedules the removal when either handle is set.
    b->GlowImageId = imageId;
    if (b->SpriteId != NoId) SetLayerImage(b->SpriteId, GlowLayer, imageId);
    if (!source) return -1;
    // The template is copied by value and stays as it was. The copy gets its own name and image,
    // and starts with its running and shown flags cleared, so that it stays dark until
    // ShowGlowEmiter starts it after the delay. NoId as the animation keeps the template's own.
    Emiter copy = *source;
    copy.Name = const_cast<char*>(MakeDynamicObjectName());
    copy.DestinationImageID = imageId;
    if (animation != NoId) copy.MainAnimID = animation;
    copy.Flags = (copy.Flags | EmiterGameOwned) & ~(EmiterRunTime | EmiterShown | EmiterRunning);
    ResourceId emiterId = CreateEmiter(&copy);
    if (emiterId == NoId) return -1;
    b->GlowEmiterId = emiterId;
    if (announce) PlaySoundDelayed(sound, SoundEffects, delay, 1);
    AddGameTimer(ShowGlowEmiter, delay, uintptr_t(emiterId));
    return 0;
}

// Needs a current level with cells; the callers check that. A blaster among the marked stones only
// sets timers for its shots, so the loop never recurses into other cells.
void DestroyMarkedCells(float delay) {
    int32_t n = CurrentLevel->Width * CurrentLevel->Height;
    for (int32_t i = 0; i < n; ++i)
        if (IsMarkedForDestruction(&CurrentLevel->Blocks[i])) ClassicDestroyStone(i, delay, 0);
}

// Turns a blast into one timer for each cell it hits. A blaster hit by a shot goes through
// ClassicDestroyStone and back here, which is how chains arise. The count is capped at the array's
// 4096 entries, so the loop cannot read past them.
int32_t ScheduleBlast(int32_t cell, float delay) {
    BlastShot shots[64 * 64];
    int n = std::min(PlanBlast(CurrentLevel, cell, delay, shots, 64 * 64), 64 * 64);
    for (int i = 0; i < n; ++i) AddCellTimer(FireBlastAtCell, shots[i].Delay, shots[i].Cell);
    return n;
}

// The glow travels with its stone: a settled cell shows its own, and an emptied cell lets go of its glow,
// which goes by the timer that carries it.
ResourceId SettledGlow(Block* b) {
    if (b->Flags & BlockEmpty) b->GlowImageId = b->GlowEmiterId = NoId;
    return b->GlowImageId;
}

// The layer is set for refilled stones too, which wipes the glow of whatever stood there before.
// Only a stone that came down from another cell with a glow plays the fall on that layer, with the
// move's own offset, so that glow and stone fall together.
void ShowFallenGlow(Block* c, const DropMove& move) {
    SetLayerImage(c->SpriteId, GlowLayer, c->GlowImageId);
    if (move.Source == DropFromCell && c->GlowImageId != NoId)
        PlayLayerAnimation(c->SpriteId, GlowLayer, ContentId::StoneFall, move.FallOffset, 0);
}

} // namespace

// ---- The swap -----------------------------------------------------------------------------------------

int32_t ClassicTrySwap(int32_t x, int32_t y, int32_t dir) {
    if (!CurrentLevel) return -1;
    ClassicSwapTest test{};
    // Negative is a failure and zero means there is nothing to swap or show; only a positive
    // result goes on to read the two cells and the verdict in test.
    int measured = ClassicSwapStones(CurrentLevel, x, y, dir, &test);
    if (measured < 0) return -1;
    if (measured == 0) return 0;
    Block* a = BoardCell(CurrentLevel, test.Ax, test.Ay);
    Block* b = BoardCell(CurrentLevel, test.Bx, test.By);
    int32_t ai = CellIndex(test.Ax, test.Ay), bi = CellIndex(test.Bx, test.By);
    if (!test.Legal) {
        TryClassicHint(ClassicHintNoRun, 0.8f);
        ShowRefusedSwap(a, b, dir, true);
    } else {
        // Entry 0 of MadeBlaster belongs to the first cell and entry 1 to the second, as the
        // unmarking below also assumes.
        for (int i = 0; i < 2; ++i) {
            int32_t made = test.MadeBlaster[i];
            int32_t cell = i == 0 ? ai : bi;
            if (made == AttributeRowBlast) ShowLineBonusGlow(cell, ContentId::RowGlowMain, GlowDelay, 1);
            if (made == AttributeColumnBlast)
                ShowLineBonusGlow(cell, ContentId::ColumnGlowMain, GlowDelay, 1);
            if (made == AttributeColorBlast) ShowColorBonusGlow(cell, GlowDelay, 1);
        }
        MarkSwapRuns(CurrentLevel);
        // A stone that has just become a blaster stays on the board.
        if (test.MadeBlaster[0]) a->Flags &= ~BlockMarked;
        if (test.MadeBlaster[1]) b->Flags &= ~BlockMarked;
        // Has to come after the unmarking, or a new blaster would be destroyed with the run that
        // made it.
        DestroyMarkedCells(SwapDestroyDelay);
        ShowPlayedSwap(a, b, dir, true);
    }
    return ShowSwappedCells(a, b, true);
}

// ---- Cascades, destruction and blasts -----------------------------------------------------------------

int32_t ClassicScanMatches() {
    if (!CurrentLevel || !HasBoardCells(CurrentLevel)) return 0;
    // The runs found are left as marks on the cells for DestroyMarkedCells to collect, so no list
    // is asked for.
    ScanRuns(CurrentLevel, nullptr, 0);
    DestroyMarkedCells(0);
    return 0;
}

// The combo, the stone count and the flags change at once; points, animation, sound and burst wait
// for the delay. Whether the stone is already being destroyed is not tested here, so callers must
// check first, as DestroyMarkedCells and FireBlastAtCell do: a second call would count and pay for
// the stone twice.
int32_t ClassicDestroyStone(int32_t cell, float delay, int32_t withBurst) {
    Block* b = CellRecord(cell);
    if (!b || b->Stone >= StoneHammer) return 0;
    float x, y;
    CellPlace(cell, &x, &y);
    // Comes before StonePoints, which reads the combo level this step updates. The points are thus
    // fixed now, even if the combo has moved on when they are paid.
    int shown = ComboStep(&Classic.Combo, FrameTime);
    if (shown > 0) {
        ShowComboPopup(x, y, delay, shown);
        if (CurrentProfile)
            CurrentProfile->ClassicBestCombo = std::max(CurrentProfile->ClassicBestCombo, int32_t(shown));
    }
    ResetIdleTimer();
    if (CurrentProfile) CurrentProfile->ClassicStones += 1;
    AddGameTimer(AwardClassicPoints, delay, uintptr_t(StonePoints(Classic.Combo.ComboLevel)));
    b->Flags |= BlockBusy;
    // A blaster loses its attribute before it fires, so a blast that comes back to it finds a plain stone.
    int32_t attribute = b->Attribute;
    // ScheduleBlast is given only the cell, so the plan must find the blaster's kind in the cell
    // itself. The attribute may be cleared only once the shots are planned.
    if (IsBlaster(attribute)) {
        if (attribute == AttributeRowBlast) BlastRow(cell, delay);
        if (attribute == AttributeColumnBlast) BlastColumn(cell, delay);
        if (attribute == AttributeColorBlast) BlastColor(cell, delay);
        b->Attribute = AttributeNone;
    }
    b->Flags |= BlockMarked;
    PlayLayerAnimation(b->SpriteId, StoneLayer, ContentId::StoneDestroy, delay, 0);
    PlayLayerAnimation(b->SpriteId, GlowLayer, ContentId::StoneDestroy, delay, 0);
    PlaySoundDelayed(ContentId::StoneDestroySound, SoundEffects, delay, 1);
    if (withBurst) SpawnColorBurst(x, y, b->Stone, delay);
    // With a delay of 0.2 the glow is removed 0.7 s from now. The handles ride in the timer
    // because another stone may hold the cell by then.
    if (b->GlowImageId != NoId || b->GlowEmiterId != NoId)
        AddGameTimer(RemoveGlow, delay + GlowLinger, (uintptr_t(b->GlowImageId) << 32) | b->GlowEmiterId);
    return 0;
}

// The shots are scheduled even if the streaks could not be made; the result reports only the
// effect.
int32_t BlastRow(int32_t cell, float delay) {
    if (!CellRecord(cell)) return -1;
    float x, y;
    CellPlace(cell, &x, &y);
    int32_t result = SpawnRowBlastEffect(x, y, delay);
    ScheduleBlast(cell, delay);
    return result;
}

int32_t BlastColumn(int32_t cell, float delay) {
    if (!CellRecord(cell)) return -1;
    float x, y;
    CellPlace(cell, &x, &y);
    int32_t result = SpawnColumnBlastEffect(x, y, delay);
    ScheduleBlast(cell, delay);
    return result;
}

// Nothing travels along the board here: each stone taken shows its own burst when its shot lands.
int32_t BlastColor(int32_t cell, float delay) {
    if (!CellRecord(cell)) return -1;
    ScheduleBlast(cell, delay);
    PlaySoundDelayed(ContentId::ColorBlastSound, SoundEffects, delay, 1);
    return 0;
}

// ---- Glows --------------------------------------------------------------------------------------------

int32_t ShowLineBonusGlow(int32_t cell, ResourceId animation, float delay, int32_t announce) {
    TryClassicHint(ClassicHintLineBlaster, delay);
    return MakeGlow(cell, ContentId::LineGlow, animation, ContentId::LineGlowSound, delay, announce);
}

int32_t ShowColorBonusGlow(int32_t cell, float delay, int32_t announce) {
    TryClassicHint(ClassicHintColourBlaster, delay);
    return MakeGlow(cell, ContentId::ColorGlow, NoId, ContentId::ColorGlowSound, delay, announce);
}

// Lights the blasters already on the board, at once and without sound. One failure does not stop
// the rest, but turns the result into -1.
int32_t SpawnBonusGlows() {
    if (!CurrentLevel || !HasBoardCells(CurrentLevel)) return -1;
    int32_t result = 0;
    for (int32_t i = 0;
         i < int32_t(CurrentLevel->BlockCount) && i < CurrentLevel->Width * CurrentLevel->Height; ++i) {
        int32_t attribute = CurrentLevel->Blocks[i].Attribute;
        int32_t r = 0;
        if (attribute == AttributeRowBlast) r = ShowLineBonusGlow(i, ContentId::RowGlowMain, 0, 0);
        if (attribute == AttributeColumnBlast) r = ShowLineBonusGlow(i, ContentId::ColumnGlowMain, 0, 0);
        if (attribute == AttributeColorBlast) r = ShowColorBonusGlow(i, 0, 0);
        if (r != 0) result = -1;
    }
    return result;
}

// ---- Settling, falls and refill -----------------------------------------------------------------------

int32_t UpdateClassicCells() {
    return SettleCellSprites(SettledGlow);
}

int32_t ClassicDropAndRefill() {
    return ShowDropAndRefill(ShowFallenGlow);
}

// ---- No moves -----------------------------------------------------------------------------------------

int32_t CheckClassicNoMoves() {
    if (PlayState != PlayPlaying || !CurrentLevel || !HasBoardCells(CurrentLevel)) return 0;
    if (FindAnyClassicMove(CurrentLevel) != MovesNone) return 0;
    LoseClassicBoard();
    return 0;
}

// ---- The pointer --------------------------------------------------------------------------------------

int32_t HandleClassicInput() {
    if (PlayState != PlayPlaying) return 0;
    return HandleClassicMouse();
}

int32_t HandleClassicMouse() {
    int32_t pointedX, pointedY;
    if (PointBoardCell(&pointedX, &pointedY) != 0) return -1;
    // There is no tool to cancel: a right press only keeps the left button from counting this frame.
    if (MouseRightState == ButtonPressed) return 0;
    if (MouseLeftState == ButtonPressed) return ClassicPressCell(pointedX, pointedY, MouseX, MouseY);
    if (MouseLeftState == ButtonReleased) return ClassicReleaseCell(pointedX, pointedY, MouseX, MouseY);
    return 0;
}

namespace {

// The press is recorded even on a cell that cannot be swapped; only the selection is then dropped.
void PickClassicPressedCell(int32_t x, int32_t y, int32_t mouseX, int32_t mouseY) {
    RecordPress(x, y, mouseX, mouseY);
    Block* b = BoardCell(CurrentLevel, x, y);
    SelectCell(b && IsClassicSwappable(b) ? CellIndex(x, y) : -1);
}

} // namespace

// Swaps by two presses: the first selects a cell, the second on a neighbour swaps them. The second
// is not recorded before the swap, which still needs the first one's place. The selection goes
// whether or not the swap was legal.
int32_t ClassicPressCell(int32_t x, int32_t y, int32_t mouseX, int32_t mouseY) {
    if (x < 0 || y < 0) {
        SelectCell(-1);
        return 0;
    }
    if (!LevelRun.SelectionShown) {
        PickClassicPressedCell(x, y, mouseX, mouseY);
        return 0;
    }
    int32_t dir = PressedNeighbourDir(x, y);
    if (dir >= 0) {
        ClassicTrySwap(CellPointer.PressedX, CellPointer.PressedY, dir);
        SelectCell(-1);
        return 0;
    }
    // Any other cell, the selected one too, is a new first press.
    PickClassicPressedCell(x, y, mouseX, mouseY);
    return 0;
}

// The flick is measured from the recorded press to the mouse, so the cell under the release does
// not matter. With no flick the selection stays, leaving a second press to finish the swap.
int32_t ClassicReleaseCell(int32_t, int32_t, int32_t mouseX, int32_t mouseY) {
    int32_t dir = FlickDir(mouseX, mouseY);
    if (dir < 0) return 0;
    ClassicTrySwap(CellPointer.PressedX, CellPointer.PressedY, dir);
    SelectCell(-1);
    return 0;
}
