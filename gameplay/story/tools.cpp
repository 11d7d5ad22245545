// The story board's tools: the aimed ones (hammer, bomb, fire, bolt, colour) with their highlights, effects
// and busy guard, the swap tool's exchange, the shuffle, the tool buttons' handlers and the aim's loop sound.
#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/core/input.h"
#include "engine/scene/emiter.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"
#include "frontend/profiles/profiles.h"
#include "gameplay/board/tools_area.h"
#include "gameplay/story/story.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The shown effect of a bomb, fire or bolt: its sprite laid on the target and its two emitters.
struct ToolEffect {
    int Tool;
    // One sprite and two emitters serve every use of the tool, so a second firing would take them
    // from the first; HandleAimedTool waits until the sprite is hidden again.
    ResourceId Sound, Sprite, EmiterA, EmiterB;
    bool KeepX, KeepY; // the target's offsets the sprite keeps; the fire spans the row, the bolt the column
};
// The hammer and the colour tool have no entry, so they get no area effect and no busy guard.
constexpr ToolEffect ToolEffects[] = {
    {ToolBomb, ContentId::BombSound, ContentId::BombEffect, ContentId::BombBlast, ContentId::BombSmoke, true,
     true},
    {ToolFire, ContentId::FireSound, ContentId::FireEffect, ContentId::FireFlames, ContentId::FireEmbers,
     false, true},
    {ToolBolt, ContentId::BoltSound, ContentId::BoltEffect, ContentId::BoltFlash, ContentId::BoltSparks, true,
     false},
};

// Null for a tool without an entry, so a caller that takes any tool must test the result.
const ToolEffect* EffectOf(int tool) {
    for (const ToolEffect& effect : ToolEffects)
        if (effect.Tool == tool) return &effect;
    return nullptr;
}

// Reads CurrentLevel directly, so callers check HasBoard first.
int32_t CellCount() {
    return CurrentLevel->Width * CurrentLevel->Height;
}

void StopHighlight(const Block* b) {
    if (b->SpriteId == NoId) return;
    // Several instances may be running, so it stops them until none is found. A failed stop ends
    // the loop, since the same instance would otherwise be found forever.
    while (AnimationInstance* running = FindLayerInstance(b->SpriteId, StoneLayer, ContentId::ToolHighlight))
        if (StopLayerAnimation(b->SpriteId, StoneLayer, running->Id) != 0) break;
}

void StopAllHighlights() {
    // Without a board this does nothing, which lets EndToolMode and ResetTools run when no level
    // is in play.
    if (!HasBoard()) return;
    for (int32_t i = 0; i < CellCount(); ++i) StopHighlight(&CurrentLevel->Blocks[i]);
}

void UseUpTool(int tool) {
    // Without a profile nothing is taken, but the counts are still refreshed.
    if (CurrentProfile) CurrentProfile->Tools[tool] -= 1;
    UpdateToolCounts();
}

int32_t HideToolEffect(const ToolEffect* effect) {
    ShowSprite(effect->Sprite, 0);
    for (ResourceId emiter : {effect->EmiterA, effect->EmiterB}) {
        ShowEmiter(emiter, 0);
        StopEmiter(emiter);
    }
    return 0;
}

// A timer callback receives only the timer's number, so each effect has its own function that
// knows what to hide.
int32_t HideBombEffect(uint32_t) {
    return HideToolEffect(EffectOf(ToolBomb));
}
int32_t HideFireEffect(uint32_t) {
    return HideToolEffect(EffectOf(ToolFire));
}
int32_t HideBoltEffect(uint32_t) {
    return HideToolEffect(EffectOf(ToolBolt));
}

// The effect laid on the target cell's sprite at scale 1, across the board where the tool spans it.
void ShowToolEffect(const ToolEffect* effect, const Block* target) {
    PlaySoundDelayed(effect->Sound, SoundEffects, 0, 1);
    // The starting values stand when the target has no sprite: scale 1 and no offset. With a
    // target at offset (3, -2) the bomb lands at (3, -2), the fire at (0, -2) and the bolt at (3,
    // 0).
    float t[9] = {1, 1, 1, 0, 0, 0, 0, 0, 0};
    if (target->SpriteId != NoId) GetSpriteTransform(target->SpriteId, t);
    t[0] = t[1] = 1;
    if (!effect->KeepX) t[6] = 0;
    if (!effect->KeepY) t[7] = 0;
    SetSpriteTransform(effect->Sprite, t);
    ShowSprite(effect->Sprite, 1);
    for (ResourceId emiter : {effect->EmiterA, effect->EmiterB}) {
        StartEmiter(emiter);
        ShowEmiter(emiter, 1);
    }
    // The last branch takes everything that is neither bomb nor fire, so a new entry in
    // ToolEffects also needs its own callback here.
    TimerCallback hide = effect->Tool == ToolBomb   ? HideBombEffect
                         : effect->Tool == ToolFire ? HideFireEffect
                                                    : HideBoltEffect;
    AddGameTimer(hide, ToolEffectTime(effect->Tool));
}

// The first candidate under the pointer the tool may be aimed at, in row order; -1 for none, -2 when a hit
// test fails.
int32_t FindTarget(int tool) {
    float mx = float(MouseX), my = float(MouseY);
    for (int32_t i = 0; i < CellCount(); ++i) {
        // Asked before the hit test, so a cell the tool can't be aimed at is passed over and a
        // later cell under the pointer may still be found.
        if (!CanAimTool(tool, &CurrentLevel->Blocks[i])) continue;
        int32_t h = HitTestCell(i, mx, my);
        if (h < 0) return -2;
        if (h == 1) return i;
    }
    return -1;
}

// One frame of an aimed tool: the busy guard, the target and its area's highlights, then a right click
// puts the tool away, a left click beside every target too, and a left click on a target fires it.
int32_t HandleAimedTool(int tool) {
    if (!HasBoard()) return -1;
    const ToolEffect* effect = EffectOf(tool);
    // While this tool's own effect shows, the frame ends here: no highlights change and clicks do
    // nothing. Another tool's effect doesn't hold it up.
    if (effect && IsSpriteVisible(effect->Sprite) == 1) return 0;
    int32_t target = FindTarget(tool);
    if (target == -2) return -1;
    int32_t width = CurrentLevel->Width;
    ToolHit hits[32 * 32];
    int count = 0;
    // The index is split into column and row: on a board 8 wide, target 19 is column 3, row 2. The
    // result is capped at the array's size so the loops below stay inside it.
    if (target >= 0)
        count =
            std::min(ToolArea(CurrentLevel, tool, target % width, target / width, hits, 32 * 32), 32 * 32);
    // Millionths of a second for the random start below: a draw of 150000 gives -0.15, so
    // neighbouring stones needn't run in step.
    uint32_t spread = tool == ToolColour ? 300000 : 400000;
    for (int32_t i = 0; i < CellCount(); ++i) {
        const Block* b = &CurrentLevel->Blocks[i];
        if (!(b->Flags & BlockPlayable)) continue;
        bool inArea = false;
        for (int k = 0; k < count && !inArea; ++k) inArea = hits[k].Cell == i;
        if (!inArea) {
            StopHighlight(b);
            continue;
        }
        // This runs each frame, so the highlight is started only where none is running; otherwise
        // instances would pile up on the stone.
        if (b->SpriteId != NoId && !FindLayerInstance(b->SpriteId, StoneLayer, ContentId::ToolHighlight))
            PlayLayerAnimation(b->SpriteId, StoneLayer, ContentId::ToolHighlight,
                               -float(Random(spread)) / 1000000.0f, 0);
        // Set for a highlight already running too, so a still pointer keeps raising the flag that
        // UpdateToolLoop reads.
        Story.ToolHighlightActive = 1;
    }
    if (MouseRightState == ButtonPressed) return EndToolMode();
    if (MouseLeftState != ButtonPressed) return 0;
    if (target < 0) return EndToolMode();
    // The mode and highlights end before the stones are hit; the target and hits are local copies
    // and outlast it.
    EndToolMode();
    if (tool == ToolColour) PlaySoundDelayed(ContentId::ColourToolSound, SoundEffects, 0, 1);
    // Each cell goes at its own delay from ToolArea. Only the hammer passes 1, with which one call
    // takes a double lock, the lock left and then the stone.
    for (int k = 0; k < count; ++k) DestroyStone(hits[k].Cell, hits[k].Delay, tool == ToolHammer ? 1 : 0);
    if (effect) ShowToolEffect(effect, &CurrentLevel->Blocks[target]);
    // Reached only after firing, so putting a tool away costs nothing.
    UseUpTool(tool);
    return 0;
}

// The chosen tool's mode; a selection made before it is dropped and the hovered stone let go, so that
// only the tool's aim shows.
int ChooseTool(int32_t mode) {
    SelectCell(-1);
    if (CellPointer.HoveredCell >= 0) UnhoverCell(CellPointer.HoveredCell);
    // Going straight from an aimed tool to the swap tool skips both EndToolMode and the per-frame
    // pass that would clear the old area.
    StopAllHighlights();
    LevelRun.InputMode = mode;
    return 0;
}

int32_t ShowShuffledStone(uint32_t timer) {
    int32_t cell = TimerCell(timer);
    if (cell < 0) return 0;
    const Block* b = &CurrentLevel->Blocks[cell];
    // The stone is read when the timer fires, so the image matches whatever the cell holds by
    // then.
    if (b->SpriteId != NoId) SetLayerImage(b->SpriteId, StoneLayer, StoneImage(b->Stone));
    return 0;
}

// Wraps Random in the form ShuffleStones takes for its draws.
uint32_t DrawCell(uint32_t n) {
    return Random(n);
}

} // namespace

int32_t HandleHammerTool() {
    return HandleAimedTool(ToolHammer);
}
int32_t HandleBombTool() {
    return HandleAimedTool(ToolBomb);
}
int32_t HandleFireTool() {
    return HandleAimedTool(ToolFire);
}
int32_t HandleBoltTool() {
    return HandleAimedTool(ToolBolt);
}
int32_t HandleColorTool() {
    return HandleAimedTool(ToolColour);
}

int32_t HandleBoardMouse() {
    int32_t pointedX, pointedY;
    if (PointBoardCell(&pointedX, &pointedY) != 0) return -1;
    // The right button is tested first, so it wins over a left press in the same frame.
    if (MouseRightState == ButtonPressed) {
        EndToolMode();
        SelectCell(-1);
    } else if (MouseLeftState == ButtonPressed) {
        int32_t press = PressCell(pointedX, pointedY, MouseX, MouseY);
        if (press == PressPutsAway) {
            EndToolMode();
            SelectCell(-1);
        } else if (press == PressUsesSwapTool) {
            UseSwapTool(CellIndex(CellPointer.PressedX, CellPointer.PressedY), CellIndex(pointedX, pointedY));
        }
    } else if (MouseLeftState == ButtonReleased) {
        ReleaseCell(pointedX, pointedY, MouseX, MouseY);
    }
    return 0;
}

int32_t EndToolMode() {
    // The selection is left alone; callers that need it dropped also call SelectCell(-1).
    LevelRun.InputMode = InputNormal;
    StopAllHighlights();
    return 0;
}

int32_t ResetTools() {
    EndToolMode();
    for (const ToolEffect& effect : ToolEffects) HideToolEffect(&effect);
    // Stopped whatever the flag says, then the flag is cleared to agree, so UpdateToolLoop can
    // start the loop afresh.
    StopSound(ContentId::ToolAimLoop, 0);
    LevelRun.ToolLoopPlaying = 0;
    return 0;
}

int32_t UpdateToolLoop() {
    // Acts only when the two flags differ, so the loop is started once and not again on each call.
    if (Story.ToolHighlightActive && !LevelRun.ToolLoopPlaying) {
        PlaySound(ContentId::ToolAimLoop, 1, 0, SoundEffects);
        LevelRun.ToolLoopPlaying = 1;
    } else if (!Story.ToolHighlightActive && LevelRun.ToolLoopPlaying) {
        StopSound(ContentId::ToolAimLoop, 0);
        LevelRun.ToolLoopPlaying = 0;
    }
    return 0;
}

int32_t UseSwapTool(int32_t a, int32_t b) {
    // HasBoard must come first, because CellCount reads the level.
    if (!HasBoard() || a < 0 || b < 0 || a >= CellCount() || b >= CellCount()) return -1;
    Block* first = &CurrentLevel->Blocks[a];
    Block* second = &CurrentLevel->Blocks[b];
    int press = SwapToolPress(first, second);
    // An ignored press leaves the tool in hand for another try; a cancelled one puts it away
    // unused.
    if (press == SwapToolIgnore) return 0;
    if (press == SwapToolCancel) {
        EndToolMode();
        SelectCell(-1);
        return 0;
    }
    PlaySoundDelayed(ContentId::SwapToolSound, SoundEffects, 0, 1);
    UnhoverCell(a);
    UnhoverCell(b);
    // Kept before the exchange, since each cell's outgoing animation shows the stone it had.
    int32_t oldA = first->Stone, oldB = second->Stone;
    ExchangeStones(first, second);
    int32_t result = 0;
    for (auto [cell, old] : {std::pair{first, oldA}, std::pair{second, oldB}}) {
        cell->Flags |= BlockBusy;
        if (cell->SpriteId == NoId) {
            // A missing sprite doesn't undo the swap: the stones are already exchanged, the other
            // cell still animates and the tool is used up, but the answer is -1.
            result = -1;
            continue;
        }
        PlayLayerAnimation(cell->SpriteId, StoneLayer, ShuffleOutAnimation(old), 0, 0);
        PlayLayerAnimation(cell->SpriteId, StoneLayer, ShuffleInAnimation(cell->Stone), 0.1375f, 0.35f);
        SetLayerImage(cell->SpriteId, StoneLayer, StoneImage(cell->Stone));
    }
    UseUpTool(ToolSwap);
    EndToolMode();
    SelectCell(-1);
    return result;
}

int32_t UseShuffleTool() {
    if (!HasBoard()) return 0;
    PlaySoundDelayed(ContentId::ShuffleSound, SoundEffects, 0, 1);
    int32_t n = CellCount();
    std::vector<int32_t> old(size_t(n), -1);
    ShuffleStones(CurrentLevel, DrawCell, old.data());
    int32_t width = CurrentLevel->Width;
    for (int32_t i = 0; i < n; ++i) {
        // Entries still at -1 are cells the shuffle left alone; the others hold the stone from
        // before it.
        if (old[size_t(i)] < 0) continue;
        Block* b = &CurrentLevel->Blocks[i];
        b->Flags |= BlockBusy;
        if (b->SpriteId == NoId) continue;
        // The shuffle runs as a diagonal wave, 0.05 s later per column and row. Cell (3, 2) starts
        // at 0.25 and its new stone at 0.3875; the last argument below is then 1.1125, the two
        // adding up to 1.5 on every cell.
        float start = float(i % width + i / width) * 0.05f, d = start + 0.1375f;
        StopHighlight(b);
        PlayLayerAnimation(b->SpriteId, StoneLayer, ShuffleOutAnimation(old[size_t(i)]), start, 0);
        PlayLayerAnimation(b->SpriteId, StoneLayer, ShuffleInAnimation(b->Stone), d, 1.5f - d);
        // The image changes only when the new stone comes in, so the old one stays until its turn
        // in the wave.
        AddCellTimer(ShowShuffledStone, d, i);
        PlayLayerAnimation(b->SpriteId, OverlayLayer, ContentId::ShuffleOverlay, d + 0.275f, 0);
    }
    // The next wave is put off from now: a draw of 3 makes it 10 s.
    NextWaveTime = FrameTime + 7 + double(Random(8));
    UseUpTool(ToolShuffle);
    return 0;
}

// ---- The tool buttons ---------------------------------------------------------------------------------

int OnToolHammer() {
    // Choosing only sets the mode; the count drops when the tool is fired.
    return ChooseTool(InputHammer);
}
int OnToolSwap() {
    return ChooseTool(InputSwapTool);
}
int OnToolBomb() {
    return ChooseTool(InputBomb);
}
int OnToolFire() {
    return ChooseTool(InputFire);
}
int OnToolBolt() {
    return ChooseTool(InputBolt);
}
int OnToolColor() {
    return ChooseTool(InputColour);
}
int OnToolShuffle() {
    // The shuffle needs no target, so it acts at once and leaves the input mode as it was.
    UseShuffleTool();
    return 0;
}
