// The board's cells on screen as both boards show them: the layers of a cell sprite, the stone and attribute
// pictures, where a cell stands and whether the pointer is on it, the flick's limits, and hiding and showing
// again the cell sprites of a paused board.
#pragma once

#include "engine/content/level.h"
#include "gameplay/board/board.h"
#include "gameplay/level/game.h"

#include <cstdint>

struct AnimationInstance;

// The layers of a cell sprite; the classic board's glow takes the attribute layer.
constexpr uint32_t FrameLayer = 0, TileLayer = 1, StoneLayer = 2, AttributeLayer = 3, OverlayLayer = 4;

// A press followed within FlickTime by a move of more than FlickDistance back-buffer pixels is a flick.
constexpr float FlickTime = 0.25f;
constexpr int32_t FlickDistance = 8;

// The picture of a stone, tile or frame code and of an attribute; NoId for none or while the board's
// pictures are not in the content.
ResourceId StoneImage(int32_t code);
ResourceId AttributeImage(int32_t attribute);
// The centre of a cell in the game root's coordinates.
float CellCentreX(int32_t x);
float CellCentreY(int32_t y);
// The cell's index on the current board, -1 off it.
int32_t CellIndex(int32_t x, int32_t y);
// Whether the level in play has its cells.
bool HasBoard();
// The cell of that index on the current board, or null.
Block* CellRecord(int32_t cell);
// The cell sprite's offset: where effects and popups of the cell stand (the cell's centre while it has no
// sprite).
void CellPlace(int32_t cell, float* x, float* y);

// The first instance of the animation on the cell sprite's layer, or null.
AnimationInstance* FindLayerInstance(ResourceId sprite, uint32_t layer, ResourceId animation);
// Whether the pointer (back-buffer pixels) is on the cell's stone: 1 or 0; -1 for a cell without a sprite.
// A stone without a picture is found by its cell's place.
int32_t HitTestCell(int32_t cell, float mx, float my);

// Each cell of the current board that has its sprite, as fn(cell, x, y).
template <class Fn> void ForEachCellSprite(Fn fn) {
    if (!HasBoard()) return;
    for (int32_t y = 0; y < CurrentLevel->Height; ++y)
        for (int32_t x = 0; x < CurrentLevel->Width; ++x) {
            Block* b = BoardCell(CurrentLevel, x, y);
            if (b->SpriteId != NoId) fn(b, x, y);
        }
}
// The run timer that hides a pausing board once its fade is over: the selection marker and every cell
// sprite hidden, the game paused.
int32_t HidePausedBoard(uint32_t timer);
// The cell sprites' animations running again after a pause, and the game playing.
void ResumeCellSprites();
