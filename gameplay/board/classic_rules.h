// The classic board's rules over a Level's cells: which stones may be swapped, the blasters a swap makes,
// where a blaster's blast lands and when, which cell a blast may still take, and the move search that ends
// a run when no swap is left. Pure: no engine state, no presentation; callers present.
#pragma once

#include "gameplay/board/board.h"
#include "gameplay/board/moves.h"

#include <cstdint>

// Free, without Lock, DoubleLock or Anchor, and a stone 0-15 (read unsigned, so none is refused); a blaster
// may move.
bool IsClassicSwappable(const Block* cell);
// True for the three blasters.
constexpr bool IsBlaster(int32_t attribute) {
    return attribute >= AttributeRowBlast && attribute <= AttributeColorBlast;
}

// Exchanges everything that travels with a stone: Stone, Attribute and the glow's Image and Emiter.
void ExchangeClassicStones(Block* a, Block* b);

// A classic swap as measured: the four counts in SwapTest's order and the blaster each cell became (0 for
// none).
struct ClassicSwapTest {
    int Ax, Ay, Bx, By;
    int Counts[4];
    int Legal;
    int32_t MadeBlaster[2]; // on A and on B
};
// ClassicTrySwap's test: -1 for a dir outside 0-3; 0 when B lies off the board or either cell may not move
// (nothing changed); 1 when measured. A legal swap leaves the stones exchanged, and each run of four through
// a cell still without an Attribute makes it a RowBlast (across) or ColumnBlast (down), a run of five a
// ColorBlast; the counts are read in order, so a cell that became a blaster stays what it became. A swap that
// is not legal is exchanged back.
int ClassicSwapStones(Level* level, int x, int y, int dir, ClassicSwapTest* test);

// One cell a blast reaches and when, in seconds.
struct BlastShot {
    int Cell;
    float Delay;
};
// The cells a blaster at cell fires at when it is destroyed at delay, in the order their timers are made:
// a RowBlast the cells of its row, k to the right and then k to the left at delay + 0.05 x k (k from 1, each
// only inside the board); a ColumnBlast its column, below and then above; a ColorBlast every other cell
// whose Stone is the blaster's, at delay + 0.05 x its distance in cells. The first capacity shots go to
// shots; the number of shots (it may exceed capacity). 0 for a cell that holds no blaster.
int PlanBlast(const Level* level, int cell, float delay, BlastShot* shots, int capacity);
// Whether a blast arriving at cell takes its stone: Playable, holding one (not Empty), neither Marked nor
// Busy.
bool BlastTakesCell(const Level* level, int cell);

// The classic no-moves search: as FindAnyMove, but every cell that IsClassicSwappable would let move (the
// blasters among them) is tried, so the run never ends while a legal swap exists. MovesFound, MovesNone, or
// MovesUndecided while a Busy cell comes before any move.
int FindAnyClassicMove(Level* level, BoardMove* move = nullptr);
// Every legal classic swap, row by row, each cell with its right and then its lower neighbour. The first
// capacity go to moves; the number found.
int ListClassicMoves(Level* level, BoardMove* moves, int capacity);

// The goal gauge's fill fraction, 0 to 1, for points toward a goal; a goal of 0 or less reads as a full
// gauge.
float ClassicGaugeFraction(float shown, int32_t goal);
// The results time of a level played from start to end seconds, rounded to the nearest second (a time that
// is no number or is negative reads 0): minutes and seconds.
void ClassicLevelTime(double start, double end, int32_t* minutes, int32_t* seconds);
