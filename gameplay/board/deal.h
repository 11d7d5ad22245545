// Stones coming onto the board: the colour generator, the deal without runs, the drop-and-refill plan and
// the no-moves reshuffle's emptying; and the cascade of a board step played out without presentation.
#pragma once

#include "gameplay/board/board.h"

#include <cstdint>

// The board's colour generator on its own seed (the game passes &BoardRandomSeed): for each set bit 0-7 of
// mask the seed steps once (seed x 0x08088405 + 1) and its top 8 bits are the draw; the largest draw wins, a
// later equal one too. The colour, or -1 for a mask without bits 0-7.
int32_t PickRandomColor(uint32_t* seed, uint32_t mask);

// The deal's bound: after this many deals the last one is kept, runs and all (the cascade scan clears them).
constexpr int DealRedoLimit = 4096;
// True when some Playable cell holding a matching stone has Playable neighbours on both sides along a row or
// a column holding the same stone (the deal's test; Busy and Empty do not matter to it).
bool HasDealtRun(const Level* level);
// Deals Level.Stones into every Playable, Empty cell (with onlyWithStone only those whose Stone is not
// -1) and deals them all again while a run stands, at most DealRedoLimit times; then every cell with a stone
// loses Empty. 0 (also for a board without cells), -1 for a mask without colours (nothing dealt). deals, when
// given, receives how many deals were made.
int DealRandomStones(Level* level, uint32_t* seed, int onlyWithStone, int* deals = nullptr);

// How a cell receives a stone in the drop-and-refill pass.
constexpr int DropFromCell = 0;  // a stone falls from a cell above
constexpr int DropFromEntry = 1; // a new stone comes out of an entry cell above
constexpr int DropFromTop = 2;   // a new stone comes from above the board
// One receiving cell of the pass and how to show it.
struct DropMove {
    int Cell;           // index of the receiving cell
    int Source;         // DropFromCell, DropFromEntry or DropFromTop
    int From;           // index of the source or entry cell, -1 from the top
    int Distance;       // rows fallen
    float FallOffset;   // start offset of the fall animation (negative: started that far in)
    float AppearOffset; // start offset of a new stone's appear animation; 0 for a fallen stone
    int Landing; // 1 for the column's first receiving cell, whose landing sound plays at FallOffset + 1
};
// The fall animation's start offset for a fall of d rows: d x 62/1024 - 1 seconds.
float FallOffset(int distance);
// DropAndRefill's change to the cells, columns right to left and rows bottom to top: every Playable, not
// Busy, Empty cell takes the stone above it (its Attribute and glow with it; a Busy cell or an Anchor above
// keeps it waiting) or a new stone of Level.Stones from an entry cell or from the top; receivers turn Busy,
// sources Empty. The first capacity moves go to moves; the number of moves (it may exceed capacity).
int PlanDropAndRefill(Level* level, uint32_t* seed, DropMove* moves, int capacity);

// The no-moves reshuffle's first step: every Playable cell whose Stone is below 7 (a colour, or none) turns
// Empty and every Playable cell Busy. The number of cells emptied.
int EmptyForReshuffle(Level* level);

// One board step as the game runs it, every animation taken as ended: Busy cells settle, the scan marks its
// runs and each marked cell is hit (the combo stepped at now, points added), then the drop-and-refill pass.
struct BoardStep {
    int Settled;    // cells that settled
    int Runs;       // runs the scan found
    int Removed;    // stones hit away
    int Unlocked;   // attributes hit down a level
    int Points;     // the removals' points
    int Moves;      // cells that received a stone
    int ComboShown; // the highest combo popup level of the step, 0 for none
};
// One step; step receives what it did. 1 when anything changed, 0 when the board is at rest.
int StepBoard(Level* level, uint32_t* seed, ComboState* combo, double now, BoardStep* step);
// Steps until the board rests, at most maxSteps steps; totals (Points, Removed, ...) summed into total when
// given. The number of steps that changed something.
int SettleBoard(Level* level, uint32_t* seed, ComboState* combo, double now, int maxSteps,
                BoardStep* total = nullptr);
