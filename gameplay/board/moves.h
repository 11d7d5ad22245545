// The move search: whether the board still has a legal swap (or cannot tell yet), every legal swap in the
// move hint's order, and the hint's weighted pick among them.
#pragma once

#include "gameplay/board/board.h"

#include <cstdint>

// A legal swap of (X, Y) with its right (DirRight) or lower (DirDown) neighbour; Count is the first of the
// swap's four counts that makes a run.
struct BoardMove {
    int X, Y;
    int Dir;
    int Count;
};

// The first of the four counts of swapping the stones of (ax, ay) and (bx, by) that makes a run, or 0; the
// board is left as it was.
int FirstRunCount(Level* level, int ax, int ay, int bx, int by);

// What CheckNoMoves finds.
constexpr int MovesFound = 0;     // a legal swap exists
constexpr int MovesNone = 1;      // no legal swap: the board must be reshuffled
constexpr int MovesUndecided = 2; // a Busy cell came before any move: ask again on a later frame
// CheckNoMoves's search, row by row: each cell that is Playable, not Empty, with a stone of 15 or below and
// no attribute is tried with its right, then its lower such neighbour; a Busy cell met on the way leaves it
// undecided. move, when given, receives the move found.
int FindAnyMove(Level* level, BoardMove* move = nullptr);
// The move hint's candidates: every swappable cell row by row with its right, then its lower swappable
// neighbour, kept when the swap would be legal. The first capacity go to moves; the number found.
int ListMoves(Level* level, BoardMove* moves, int capacity);
// The engine's Random on a seed of the caller's: seed x 0x08088405 + 1, then a value in [0, n). Passed
// &RandomSeed it draws exactly as Random does.
uint32_t DrawRandom(uint32_t* seed, uint32_t n);
// The move hint's pick: each move draws DrawRandom (its row x 100 + Count x 2000 + 30000), so lower rows and
// longer runs win more often; the largest draw wins, a later equal one too. The index picked, or -1 for none.
int PickHintMove(const BoardMove* moves, int count, uint32_t* seed);
