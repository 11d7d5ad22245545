// The classic board's rules: the swap with its blasters, the blasts' schedules and the move search.
#include "gameplay/board/classic_rules.h"

#include <algorithm>
#include <cmath>

// Decides and carries out classic swaps, schedules blasts and searches for moves, working directly
// on the row by row cells of a Level. ClassicSwapStones exchanges first, measures the result and
// undoes it when no run appears. PlanBlast only lists cells and times; BlastTakesCell judges a
// cell by its flags at the moment of the call. The swap and both searches share
// IsClassicSwappable, so they agree on which stones may move.
bool IsClassicSwappable(const Block* cell) {
    return IsFreeCell(cell) && !(cell->Attribute >= AttributeLock && cell->Attribute <= AttributeAnchor) &&
           uint32_t(cell->Stone) <= uint32_t(StoneHeart);
}

// Flags and Layer stay with their cells. Calling it again with the same cells restores both, which
// is how a refused swap is undone.
void ExchangeClassicStones(Block* a, Block* b) {
    Block t = *a;
    a->Stone = b->Stone;
    a->Attribute = b->Attribute;
    a->GlowImageId = b->GlowImageId;
    a->GlowEmiterId = b->GlowEmiterId;
    b->Stone = t.Stone;
    b->Attribute = t.Attribute;
    b->GlowImageId = t.GlowImageId;
    b->GlowEmiterId = t.GlowEmiterId;
}

int ClassicSwapStones(Level* level, int x, int y, int dir, ClassicSwapTest* test) {
    int bx = 0, by = 0;
    int inside = NeighbourCell(level, x, y, dir, &bx, &by);
    if (inside == -1) return -1;
    Block* a = BoardCell(level, x, y);
    Block* b = inside == 1 ? BoardCell(level, bx, by) : nullptr;
    if (!a || !b || !IsClassicSwappable(a) || !IsClassicSwappable(b)) return 0;
    *test = ClassicSwapTest{x, y, bx, by, {}, 0, {0, 0}};
    // The counts are read from the board itself, so the stones must already lie in their new
    // places.
    ExchangeClassicStones(a, b);
    TakeSwapCounts(level, x, y, bx, by, test->Counts);
    for (int i = 0; i < 4; ++i) {
        int n = test->Counts[i];
        // A run of three or of six and more makes the swap legal but leaves no blaster.
        if (n < 3) continue;
        test->Legal = 1;
        Block* cell = i < 2 ? a : b;
        // Read afresh for each count, so the first blaster wins: with 4 across and 4 down through
        // A, the row makes a RowBlast and the column then finds the cell taken.
        if (cell->Attribute != AttributeNone || (n != 4 && n != 5)) continue;
        bool across = i % 2 == 0;
        cell->Attribute = n == 5 ? AttributeColorBlast : across ? AttributeRowBlast : AttributeColumnBlast;
        test->MadeBlaster[i / 2] = cell->Attribute;
    }
    // Blasters are made only when a count reaches 3, so here no Attribute has changed and
    // exchanging back restores everything.
    if (!test->Legal) ExchangeClassicStones(a, b);
    return 1;
}

int PlanBlast(const Level* level, int cell, float delay, BlastShot* shots, int capacity) {
    if (!HasBoardCells(level) || cell < 0 || cell >= level->Width * level->Height) return 0;
    const Block* blaster = &level->Blocks[cell];
    int x = cell % level->Width, y = cell / level->Width;
    int found = 0;
    auto shoot = [&](int cx, int cy, float t) {
        if (!BoardCell(level, cx, cy)) return;
        // Shots beyond capacity are counted but not written.
        if (found < capacity) shots[found] = BlastShot{cy * level->Width + cx, t};
        ++found;
    };
    if (blaster->Attribute == AttributeRowBlast || blaster->Attribute == AttributeColumnBlast) {
        bool row = blaster->Attribute == AttributeRowBlast;
        // The full width or height lets a blaster on one edge reach the other; steps that fall
        // outside are dropped by shoot.
        int reach = row ? level->Width : level->Height;
        float t = delay;
        for (int k = 1; k <= reach; ++k) {
            // Each step lands 0.05 s after the one before.
            t += 0.05f;
            if (row) {
                shoot(x + k, y, t);
                shoot(x - k, y, t);
            } else {
                shoot(x, y + k, t);
                shoot(x, y - k, t);
            }
        }
    } else if (blaster->Attribute == AttributeColorBlast) {
        for (int cy = 0; cy < level->Height; ++cy)
            for (int cx = 0; cx < level->Width; ++cx) {
                int i = cy * level->Width + cx;
                if (i == cell || level->Blocks[i].Stone != blaster->Stone) continue;
                // Straight-line distance: a stone 3 columns and 4 rows away is 5 cells off and is
                // hit 0.25 s after delay. Shots are listed row by row, not by time.
                float d = std::sqrt(float((cx - x) * (cx - x) + (cy - y) * (cy - y)));
                shoot(cx, cy, delay + 0.05f * d);
            }
    }
    return found;
}

bool BlastTakesCell(const Level* level, int cell) {
    if (!HasBoardCells(level) || cell < 0 || cell >= level->Width * level->Height) return false;
    uint32_t flags = level->Blocks[cell].Flags;
    // One comparison asks for Playable set and the other three clear; flags outside the mask do
    // not matter.
    return (flags & (BlockPlayable | BlockEmpty | BlockMarked | BlockBusy)) == BlockPlayable;
}

namespace {

// How the search treats a cell: -1 Busy, 0 passed over, 1 tried.
int ClassicMoveRole(const Block* cell) {
    // Tested before Busy, so a Busy flag on a gap cannot leave the search undecided.
    if (!(cell->Flags & BlockPlayable)) return 0;
    if (cell->Flags & BlockBusy) return -1;
    return IsClassicSwappable(cell) ? 1 : 0;
}

// Both searches: every tried cell with its right, then its lower tried neighbour. stopAtBusy ends the
// search undecided at the first Busy cell.
int SearchClassicMoves(Level* level, bool stopAtBusy, BoardMove* moves, int capacity, bool* undecided) {
    int found = 0;
    for (int y = 0; y < level->Height; ++y)
        for (int x = 0; x < level->Width; ++x) {
            int role = ClassicMoveRole(BoardCell(level, x, y));
            if (role == -1 && stopAtBusy) {
                *undecided = true;
                return found;
            }
            if (role != 1) continue;
            // Right and down are enough: a swap to the left or up is the same pair seen from the
            // other cell.
            for (int dir : {DirRight, DirDown}) {
                int nx, ny;
                if (NeighbourCell(level, x, y, dir, &nx, &ny) != 1) continue;
                int other = ClassicMoveRole(BoardCell(level, nx, ny));
                // A Busy neighbour also ends the search, even before the cell's lower neighbour is
                // tried.
                if (other == -1 && stopAtBusy) {
                    *undecided = true;
                    return found;
                }
                if (other != 1) continue;
                int count = FirstRunCount(level, x, y, nx, ny);
                if (!count) continue;
                if (found < capacity) moves[found] = BoardMove{x, y, dir, count};
                ++found;
                if (stopAtBusy) return found;
            }
        }
    return found;
}

} // namespace

int FindAnyClassicMove(Level* level, BoardMove* move) {
    if (!HasBoardCells(level)) return MovesNone;
    bool undecided = false;
    BoardMove found{};
    int n = SearchClassicMoves(level, true, &found, 1, &undecided);
    // The search stops at its first find, so an undecided one has found nothing and *move stays
    // untouched.
    if (undecided) return MovesUndecided;
    if (n == 0) return MovesNone;
    if (move) *move = found;
    return MovesFound;
}

int ListClassicMoves(Level* level, BoardMove* moves, int capacity) {
    if (!HasBoardCells(level)) return 0;
    bool undecided = false;
    // Busy cells are passed over here, so undecided stays false.
    return SearchClassicMoves(level, false, moves, capacity, &undecided);
}

float ClassicGaugeFraction(float shown, int32_t goal) {
    if (goal <= 0 || !std::isfinite(shown)) return 1.0f;
    float r = shown / float(goal);
    // 45 points toward 30 give 1.5, held at 1.
    return r < 0 ? 0 : r > 1 ? 1 : r;
}

void ClassicLevelTime(double start, double end, int32_t* minutes, int32_t* seconds) {
    double s = end - start;
    // Half a second rounds up, and anything that is no time reads as none.
    int64_t whole = std::isfinite(s) && s > 0 ? int64_t(std::floor(std::min(s, 1e9) + 0.5)) : 0;
    *minutes = int32_t(whole / 60);
    *seconds = int32_t(whole % 60);
}
