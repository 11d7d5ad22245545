// The pointer on the board's cells as both boards take it: hover, the selection and its marker, the hover
// pass that finds the stone under the pointer, and the press and flick.
#include "gameplay/cells/cells.h"

#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/core/input.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"

#include <algorithm>
#include <cstdlib>

// Turns the mouse's place and presses into changes on the board's cells. PointBoardCell walks the
// cells row by row, takes the first one hit and sends the cells through HoverCell and UnhoverCell,
// which start animations only while PlayState is PlayPlaying. SelectCell moves the selection, held
// in LevelRun, and its marker appears and goes by timers. RecordPress stores a press in
// CellPointer, and PressedNeighbourDir and FlickDir later measure a cell or a mouse position
// against it.
CellPointerState CellPointer = {};

namespace {

// The transform is read first so that everything but the two scale elements is written back
// unchanged.
int SetLayerScale(ResourceId sprite, uint32_t layer, float scale) {
    float t[9];
    if (GetLayerTransform(sprite, layer, t) != 0) return -1;
    t[0] = t[1] = scale;
    return SetLayerTransform(sprite, layer, t);
}

// Hover in or out: the opposite animation still running on the stone layer is stopped and the new one
// started as far into itself as the old one had left to run.
int32_t ShowHover(Block* b, bool in) {
    ResourceId sprite = b->SpriteId;
    if (!GetLayer(sprite, StoneLayer) || !GetLayer(sprite, OverlayLayer)) return -1;
    float scale = in ? 1.2f : 1.0f;
    SetLayerScale(sprite, StoneLayer, scale);
    SetLayerScale(sprite, OverlayLayer, scale);
    ResourceId play = in ? ContentId::StoneHoverIn : ContentId::StoneHoverOut;
    ResourceId running = in ? ContentId::StoneHoverOut : ContentId::StoneHoverIn;
    float delay = 0;
    if (AnimationInstance* old = FindLayerInstance(sprite, StoneLayer, running)) {
        // With 0.1 s of the old animation left this is -0.1, and the new one starts 0.1 s in. An
        // old one already past its end gives 0, a start from the beginning.
        delay = float(std::min(0.0, FrameTime - old->EndTime));
        StopLayerAnimation(sprite, StoneLayer, old->Id);
    }
    PlayLayerAnimation(sprite, StoneLayer, play, delay, 0);
    PlayLayerAnimation(sprite, OverlayLayer, play, delay, 0);
    return 0;
}

// Another cell may have been selected while the marker was animating out; SelectionShown is then
// set again and the marker must stay.
int32_t HideSelectionMarker(uint32_t) {
    if (!LevelRun.SelectionShown) ShowSprite(ContentId::SelectionMarker, 0);
    return 0;
}

int32_t ShowSelectionMarker(uint32_t timer) {
    int32_t cell = TimerCell(timer);
    LevelRun.SelectionShown = 1;
    LevelRun.SelectedCell = cell;
    // This timer has fired, so its id is dropped and SelectCell will not try to remove it.
    CellPointer.SelectionTimer = NoId;
    Block* b = CellRecord(cell);
    float t[9];
    if (b && b->SpriteId != NoId && GetSpriteTransform(b->SpriteId, t) == 0)
        SetSpriteTransform(ContentId::SelectionMarker, t);
    ShowSprite(ContentId::SelectionMarker, 1);
    PlaySpriteAnimation(ContentId::SelectionMarker, ContentId::SelectionMarkerIn, 0, 0);
    return 0;
}

} // namespace

// ---- Hover and selection ------------------------------------------------------------------------------

int32_t HoverCell(int32_t cell) {
    if (PlayState != PlayPlaying) return 0;
    Block* b = CellRecord(cell);
    if (!b) return -1;
    // On a 1 neither HoveredCell nor the animation is touched.
    if (SetCellHovered(b, 1) == 1) return 1;
    CellPointer.HoveredCell = cell;
    return ShowHover(b, true);
}

int32_t UnhoverCell(int32_t cell) {
    if (PlayState != PlayPlaying) return 0;
    Block* b = CellRecord(cell);
    if (!b) return -1;
    // Only the cell's own entry is cleared: the hover pass goes on to unhover the cells after the
    // hit one, and those must not wipe it.
    if (CellPointer.HoveredCell == cell) CellPointer.HoveredCell = -1;
    // An unhovered cell starts nothing: a Busy cell is unhovered every frame and must settle.
    if (SetCellHovered(b, 0) == 1) return 1;
    return ShowHover(b, false);
}

// Takes down the old selection and sets the new one in the same call; -1 only takes down.
// Selecting the selected cell again changes nothing.
int32_t SelectCell(int32_t cell) {
    if (cell >= 0 && cell == LevelRun.SelectedCell) return 0;
    if (LevelRun.SelectionShown) {
        // A show still waiting would otherwise fire later and select the old cell again.
        if (CellPointer.SelectionTimer != NoId) RemoveTimer(CellPointer.SelectionTimer);
        CellPointer.SelectionTimer = NoId;
        LevelRun.SelectedCell = -1;
        LevelRun.SelectionShown = 0;
        Sprite* marker = GetSprite(ContentId::SelectionMarker);
        float t = 0;
        if (marker && marker->InstanceCount > 0) {
            // If the running animation has 0.1 s left, t is -0.1: the way out starts 0.1 s in and
            // the marker is hidden after 0.05 s instead of 0.15 s.
            t = float(std::min(0.0, FrameTime - marker->Instances[0].EndTime));
            StopAllSpriteAnimations(ContentId::SelectionMarker, 0);
        }
        PlaySpriteAnimation(ContentId::SelectionMarker, ContentId::SelectionMarkerOut, t, 0);
        AddTimer(HideSelectionMarker, t + 0.15f);
        if (!marker) return -1;
    }
    if (cell >= 0 && !LevelRun.SelectionShown) {
        // The cell counts as selected at once; only the marker waits for its timer.
        LevelRun.SelectedCell = cell;
        LevelRun.SelectionShown = 1;
        PlaySoundDelayed(ContentId::SelectSound, SoundEffects, 0, 0);
        // Not a game timer: the marker's own pace is not the game's.
        CellPointer.SelectionTimer = AddRunWordTimer(ShowSelectionMarker, 0.25f, uint32_t(cell));
        if (!GetSprite(ContentId::SelectionMarker)) return -1;
    }
    return 0;
}

// ---- The pointer --------------------------------------------------------------------------------------

int32_t PointBoardCell(int32_t* pointedX, int32_t* pointedY) {
    *pointedX = *pointedY = -1;
    if (!CurrentLevel || !HasBoardCells(CurrentLevel)) return -1;
    // Hit tests take back-buffer pixels, as the mouse gives them.
    float mx = float(MouseX), my = float(MouseY);
    bool hit = false;
    for (int32_t y = 0; y < CurrentLevel->Height; ++y)
        for (int32_t x = 0; x < CurrentLevel->Width; ++x) {
            int32_t i = y * CurrentLevel->Width + x;
            Block* b = &CurrentLevel->Blocks[i];
            if (!(b->Flags & BlockPlayable)) continue;
            // Busy cells drop out before the hit test, so they can be neither pointed at nor
            // hovered.
            if (b->Flags & BlockBusy) {
                UnhoverCell(i);
                continue;
            }
            if (b->Flags & (BlockMarked | BlockEmpty)) continue;
            if (hit) {
                UnhoverCell(i);
                continue;
            }
            int h = HitTestCell(i, mx, my);
            // No cell has been hit yet when a test runs, so a failure leaves both outputs at -1.
            if (h < 0) return -1;
            if (h == 0) {
                UnhoverCell(i);
                continue;
            }
            hit = true;
            *pointedX = x;
            *pointedY = y;
            // Other stones are still reported as pointed at; they just get no hover.
            if (b->Attribute == 0 && (IsColourStone(b->Stone) || IsBonusStone(b->Stone))) HoverCell(i);
        }
    return 0;
}

void RecordPress(int32_t x, int32_t y, int32_t mouseX, int32_t mouseY) {
    CellPointer.PressedX = x;
    CellPointer.PressedY = y;
    CellPointer.PressX = mouseX;
    CellPointer.PressY = mouseY;
    CellPointer.PressTime = FrameTime;
}

// Gives the direction from the pressed cell to this one: pressed at (3, 2), the cell (4, 2) gives
// DirRight. The pressed cell itself, a diagonal or a cell farther off gives -1.
int32_t PressedNeighbourDir(int32_t x, int32_t y) {
    int32_t px = CellPointer.PressedX, py = CellPointer.PressedY;
    int32_t dir = -1;
    if (y == py && x == px - 1) dir = DirLeft;
    if (y == py && x == px + 1) dir = DirRight;
    if (x == px && y == py - 1) dir = DirUp;
    if (x == px && y == py + 1) dir = DirDown;
    return dir;
}

// The longer axis alone decides, and a tie goes to the horizontal. A move of 30 right and 12 up is
// tested only as 30 to the right, and must exceed FlickDistance. A press older than FlickTime
// gives -1.
int32_t FlickDir(int32_t mouseX, int32_t mouseY) {
    if (FrameTime > CellPointer.PressTime + FlickTime) return -1;
    int32_t dx = mouseX - CellPointer.PressX, dy = mouseY - CellPointer.PressY;
    int32_t dir = -1;
    if (std::abs(dx) >= std::abs(dy)) {
        if (dx > FlickDistance) dir = DirRight;
        if (-dx > FlickDistance) dir = DirLeft;
    } else {
        if (dy > FlickDistance) dir = DirDown;
        if (-dy > FlickDistance) dir = DirUp;
    }
    return dir;
}
