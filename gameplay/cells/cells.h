// The board's cells on screen as both boards show them: the cell sprites and their layers, the stone and
// attribute pictures, where a cell stands and whether the pointer is on it, hover and selection, the press
// and the flick, showing a swap, the fall and refill, the waves, sparkles and idle move hint between moves,
// and hiding and showing again the cells of a paused board. What differs between the boards (the fourth
// layer, their timings) comes in as parameters.
#pragma once

#include "engine/content/level.h"
#include "gameplay/board/board.h"
#include "gameplay/board/deal.h"
#include "gameplay/level/game.h"

#include <cstdint>

struct AnimationInstance;

// The layers of a cell sprite; the classic board's glow takes the attribute layer.
constexpr uint32_t FrameLayer = 0, TileLayer = 1, StoneLayer = 2, AttributeLayer = 3, OverlayLayer = 4;

// A press followed within FlickTime by a move of more than FlickDistance back-buffer pixels is a flick.
constexpr float FlickTime = 0.25f;
constexpr int32_t FlickDistance = 8;
// A played swap's runs go this long after the swap's move starts.
constexpr float SwapDestroyDelay = 0.55f;

// The pointer on the board: the selection marker's pending show, the hovered cell, and the last press.
struct CellPointerState {
    uint32_t SelectionTimer; // NoId for none
    int32_t HoveredCell;     // -1 for none
    int32_t PressedX, PressedY;
    int32_t PressX, PressY; // the pointer at the press, in back-buffer pixels
    double PressTime;
};
extern CellPointerState CellPointer;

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

// The sprite of every cell of the current board that has a frame or is playable and has none yet, under
// the board's root. 0, or -1 without a board.
int32_t CreateBlockSprites();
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

// ---- Hover, selection and the pointer -----------------------------------------------------------------

// While the game plays: the cell's stone grows (or shrinks back) under the pointer. 1 when it already was,
// -1 off the board or for a sprite without its layers.
int32_t HoverCell(int32_t cell);
int32_t UnhoverCell(int32_t cell);
// The selection moved to the cell (its marker shows a quarter second later) or, for -1, put away.
int32_t SelectCell(int32_t cell);
// The hover pass of the pointer over the board: every cell hovered or unhovered, the stone under the pointer
// into pointedX and pointedY (-1 for none). 0, or -1 without a board or for a cell without its sprite.
int32_t PointBoardCell(int32_t* pointedX, int32_t* pointedY);
// A press on the cell becomes the pressed cell, with the pointer's place and the time.
void RecordPress(int32_t x, int32_t y, int32_t mouseX, int32_t mouseY);
// The direction from the pressed cell to its neighbour (x, y); -1 for a cell that is no neighbour of it.
int32_t PressedNeighbourDir(int32_t x, int32_t y);
// The direction of a flick that ends with the pointer there; -1 when the release is too late or too near.
int32_t FlickDir(int32_t mouseX, int32_t mouseY);

// ---- Showing a swap, the settling and the fall --------------------------------------------------------

// The fourth layer either stays in its cell (the story's attributes) or travels with its stone (the classic
// board's glows, whose picture is the cell's GlowImageId).
// A refused swap: its sound, and both stones going out and back.
void ShowRefusedSwap(Block* a, Block* b, int32_t dir, bool glowTravels);
// A played swap: its sound, and both stones moving into their new cells (b's turning as it goes).
void ShowPlayedSwap(Block* a, Block* b, int32_t dir, bool glowTravels);
// After either: both cells unhovered and Busy, their sprites showing what the cells now hold. 0, or -1 for
// a cell without its sprite and, with travelling glows, for a picture not set.
int32_t ShowSwappedCells(Block* a, Block* b, bool glowTravels);
// The settling of every Busy cell whose stone and fourth layer have finished their animations: its
// pictures set again from what it holds, the fourth layer's from fourthLayerImage (which may let go of what
// an emptied cell held); a shimmer on a Busy, marked or empty cell stops.
int32_t SettleCellSprites(ResourceId (*fourthLayerImage)(Block* cell));
// The fall and refill planned on BoardRandomSeed, shown: each cell's stone falls in or appears, a cell
// left behind shows nothing, a landing sounds; showFourthLayer shows the fourth layer of a cell that has
// received a stone.
int32_t ShowDropAndRefill(void (*showFourthLayer)(Block* cell, const DropMove& move));

// ---- Between moves -------------------------------------------------------------------------------------

// The sprite laid over the cell's sprite at scale 1 and shown.
void LayOverCell(ResourceId sprite, ResourceId cellSprite);
// While the game plays: the wave over the stones every few seconds and the sparkle on one of them.
int32_t UpdateAmbientEffects();
// The move hint over a move once ten seconds have gone without an action, shown for ten seconds.
int32_t UpdateIdleHint();
// An action: the idle time starts again, and a shown move hint fades out.
int32_t ResetIdleTimer();
// What a level run's start, resume or leave does to the cells between moves: the sparkle and the move hint
// hidden, so that nothing of the old board shows over the new one.
void ResetBoardAmbience();

// ---- Pause --------------------------------------------------------------------------------------------

// The cells of a board that pauses hidden go out row by row, their stones back to their size and none left
// hovered.
void PlayCellsPauseOut();
// The run timer that hides a pausing board once its fade is over: the selection marker and every cell
// sprite hidden, the game paused.
int32_t HidePausedBoard(uint32_t timer);
// The cell sprites' animations running again after a pause, and the game playing.
void ResumeCellSprites();
