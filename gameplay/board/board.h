// The board's rules over a Level's cells: what the cell flags and codes mean, runs, swaps, the scans, the
// combo step and what a hit does to a cell. Pure: no engine state, no presentation; callers present.
#pragma once

#include "engine/content/level.h"

#include <cstdint>

// Block.Flags: the level data sets Playable, Entry and the spawn bits; Busy, Empty, Marked and Hovered are
// the game's run-time bits.
constexpr uint32_t BlockPlayable = 1u << 0;
constexpr uint32_t BlockEntry = 1u << 1;
constexpr uint32_t BlockBusy = 1u << 2;
constexpr uint32_t BlockEmpty = 1u << 3;
constexpr uint32_t BlockMarked = 1u << 4;
constexpr uint32_t BlockHovered = 1u << 5;
constexpr uint32_t BlockBonusSpawn = 1u << 7;
constexpr uint32_t BlockLockSpawn = 1u << 8;
constexpr uint32_t BlockDoubleLockSpawn = 1u << 9;
constexpr uint32_t BlockAnchorSpawn = 1u << 10;
constexpr uint32_t BlockEntrySpawn = 1u << 11;
constexpr uint32_t BlockBlackSpawn = 1u << 12;
constexpr uint32_t BlockItemSpawn = 1u << 13;

// Block.Stone: -1 none, 0-6 the colours, 7 black, 8-15 the bonus stones, 16-21 the chapter items.
constexpr int32_t StoneNone = -1;
constexpr int32_t StoneBlue = 0, StoneCyan = 1, StoneGray = 2, StoneGreen = 3, StoneMagenta = 4, StoneRed = 5,
                  StoneYellow = 6, StoneBlack = 7;
constexpr int32_t StoneHammer = 8, StoneBolt = 9, StoneBomb = 10, StoneColor = 11, StoneShuffle = 12,
                  StoneFire = 13, StoneSwap = 14, StoneHeart = 15;
constexpr int32_t StoneFirstItem = 16, StoneLastItem = 21;
// The stones runs are made of, StoneBlue to StoneBlack (each with its jar), and the bonus stones, StoneHammer
// to StoneHeart; the stones above them are the chapter items.
constexpr bool IsColourStone(int32_t stone) {
    return stone >= StoneBlue && stone <= StoneBlack;
}
constexpr bool IsBonusStone(int32_t stone) {
    return stone >= StoneHammer && stone <= StoneHeart;
}

// Block.Attribute: the story board's three; the classic board's blasters are 4-6.
constexpr int32_t AttributeNone = 0, AttributeLock = 1, AttributeDoubleLock = 2, AttributeAnchor = 3;
constexpr int32_t AttributeRowBlast = 4, AttributeColumnBlast = 5, AttributeColorBlast = 6;

// Block.Layer, the floor tile: 24 and 25 plain, 26-31 break when their stone goes.
constexpr int32_t TilePlain = 24;

// Directions, in the order of the board animations' index scheme.
constexpr int DirLeft = 0, DirRight = 1, DirUp = 2, DirDown = 3;
constexpr int OppositeDir(int dir) {
    return dir ^ 1;
}

// Board geometry: cells stand CellSize apart around the board's centre.
constexpr float CellSize = 49.6f;
constexpr int StoryBoardCenterX = 0, StoryBoardCenterY = -14;
constexpr int ClassicBoardCenterX = 0, ClassicBoardCenterY = 10;
// The centre of cell i along an axis of n cells around centre, in the game root's coordinates.
float BoardCellCentre(int centre, int n, int i);

// True when the level's Blocks hold Width x Height cells; every rule below does nothing on another level.
bool HasBoardCells(const Level* level);
// The cell at column x, row y, or null outside the board.
Block* BoardCell(const Level* level, int x, int y);
// The neighbour of (x, y) in dir: 1 with its column and row, 0 when it lies off the board, -1 for a dir
// outside 0-3.
int NeighbourCell(const Level* level, int x, int y, int dir, int* nx, int* ny);

// Playable, not Busy, not Empty.
bool IsFreeCell(const Block* cell);
// The colours 0-6; black, bonus stones and chapter items never match.
bool StoneMatches(int32_t stone);
// Free, no attribute and a stone 0-15 (a bonus stone may be swapped; a chapter item or a stone under an
// attribute may not).
bool IsSwappableCell(const Block* cell);

// HoverCell's and UnhoverCell's change to the flags: 1 when the cell already was in the asked state (the
// caller then starts no animation, so a cell unhovered every frame never stays animated), else 0.
int SetCellHovered(Block* cell, int hovered);

// How many cells from the one next to (x, y) on in dir are free and hold the same matching stone as (x, y);
// 0 when (x, y) is not free or its stone does not match.
int CountRun(const Level* level, int x, int y, int dir);
// The length of the run through (x, y) along a row (horizontal) or a column: 1 + both counts.
int RunThrough(const Level* level, int x, int y, bool horizontal);

// A run's reward, by its length: 4 is 50 points, 5 is 20 seconds, 6 or more 500 points and 60 seconds (the
// seconds shown one cell higher).
struct RunReward {
    int Points;
    int Seconds;
};
RunReward RunRewardOf(int length);

// The four counts of a swap of A with its neighbour B, in this order: horizontal through A, vertical through
// A, horizontal through B, vertical through B; each is 3 or more for a run.
struct SwapTest {
    int Ax, Ay, Bx, By;
    int Counts[4];
    int Legal; // 1 when any count is 3 or more
};
// Exchanges the Stones of two cells.
void ExchangeStones(Block* a, Block* b);
// The four counts of the board as it stands, through A and B (SwapTest's order).
void TakeSwapCounts(const Level* level, int ax, int ay, int bx, int by, int counts[4]);
// TrySwap's test: -1 for a dir outside 0-3; 0 when B lies off the board or either cell is not swappable
// (nothing changed); 1 when measured, the stones left exchanged when the swap is legal and put back when not.
int SwapStones(Level* level, int x, int y, int dir, SwapTest* test);
// After a legal swap: every free matching cell whose two neighbours along a row (or a column) are free and
// hold its stone is Marked with both. The number of cells newly marked.
int MarkSwapRuns(Level* level);

// A run found by the cascade scan: its first cell (leftmost or topmost), its length and its direction.
struct ScanRun {
    int X, Y;
    int Length;
    int Dir; // DirRight for a row's run, DirDown for a column's
};
// The cascade scan: rows top to bottom, then columns left to right; every run of 3 or more is Marked and the
// first capacity of them are written to runs. The number of runs found (it may exceed capacity).
int ScanRuns(Level* level, ScanRun* runs, int capacity);
// How far a run's middle lies from its first cell's centre along the run, in board units.
float RunMiddleShift(const ScanRun* run);
// Playable, Marked and not Busy: a cell the scan or a swap hands to the destruction.
bool IsMarkedForDestruction(const Block* cell);

// True while some Playable cell is Busy or Marked: a stone moving, falling or being destroyed (the level's
// end waits for it).
bool BoardHasBusyOrMarked(const Level* level);
// True when no Playable cell is Busy, Marked or Empty: every stone has landed and nothing waits to fall.
bool IsBoardSettled(const Level* level);
// The Playable cells whose tile still has to break (tiles above 25).
int CountBreakableTiles(const Level* level);

// The chain of removals: each removal within ComboWindow of the one before counts toward the next level.
constexpr float ComboWindow = 1.75f;
constexpr int ComboRemovalsPerLevel = 15;
struct ComboState {
    double LastRemovalTime;
    int ComboRemovals;
    int ComboLevel; // the score multiplier
};
// The state a level starts or resumes with.
ComboState FreshCombo();
// One removal at now: the combo popup's level when this removal completes 15 in a row (the level shown; the
// multiplier is then one higher), else 0. After the call ComboLevel is this removal's multiplier.
int ComboStep(ComboState* combo, double now);
// The points of one removed stone at a multiplier.
constexpr int StonePoints(int comboLevel) {
    return 10 * comboLevel;
}

// The floor tile after its stone goes (26, 27 and 29 break to plain, 28 to 27, 30 to 29, 31 to 30; others
// stay).
int32_t TileAfterHit(int32_t layer);
// What a destruction did to a cell.
constexpr int HitNothing = 0;   // a bonus stone or chapter item (8 and up): left alone; black goes
constexpr int HitStone = 1;     // the stone goes: the cell is Busy and Marked, its tile broken
constexpr int HitAttribute = 2; // the attribute loses a level and the stone stays
struct CellHit {
    int Kind;
    int32_t Stone; // the stone hit
    int32_t OldLayer, NewLayer;
    int32_t OldAttribute, NewAttribute;
};
// The story board's DestroyStone change to a cell's record; byHammer breaks any tile to plain. Only a hit
// other than HitNothing is a removal (ComboStep, points).
int HitCell(Block* cell, int byHammer, CellHit* hit);
// UpdateCells's change to a Busy cell whose animations have ended: it turns free, or Empty (no stone, no
// attribute) when it was Marked. 1 when the cell changed.
int SettleCell(Block* cell);
