// The board's rules over a Level's cells: predicates, runs, swaps, scans, combos and hits.
#include "gameplay/board/board.h"

// Works directly on the flags, stone, layer and attribute of a Level's row-major cells and keeps
// no state of its own. Lookups by coordinate go through BoardCell, whose null result is what stops
// runs and line walks at the board's edge. CountRun is the base of both the swap test and the
// scan, and matches of three or more are recorded as BlockMarked. HitCell adds BlockBusy to what
// it strikes, and SettleCell later clears it, emptying the cell if it is still marked. Hitting
// must therefore come before settling, as SettleCell ignores a cell that is not busy.
float BoardCellCentre(int centre, int n, int i) {
    return float(centre) - float(n - 1) * CellSize / 2 + float(i) * CellSize + 0.5f;
}

// The product is taken in 64 bits so that large dimensions cannot wrap round and pass the
// BlockCount test.
bool HasBoardCells(const Level* level) {
    return level && level->Width > 0 && level->Height > 0 && level->Blocks &&
           uint64_t(level->Width) * uint64_t(level->Height) <= level->BlockCount;
}

Block* BoardCell(const Level* level, int x, int y) {
    if (!HasBoardCells(level) || x < 0 || y < 0 || x >= level->Width || y >= level->Height) return nullptr;
    return &level->Blocks[y * level->Width + x];
}

// Gives 1 inside the board, 0 outside and -1 for a bad direction, the one case that leaves nx and
// ny unwritten. The position comes in by value, so CountRun may pass the same variables as input
// and output.
int NeighbourCell(const Level* level, int x, int y, int dir, int* nx, int* ny) {
    static const int stepX[4] = {-1, 1, 0, 0};
    static const int stepY[4] = {0, 0, -1, 1};
    if (dir < 0 || dir > 3) return -1;
    *nx = x + stepX[dir];
    *ny = y + stepY[dir];
    return BoardCell(level, *nx, *ny) ? 1 : 0;
}

// Marked cells still count as free, so marking one run does not break another that crosses it.
bool IsFreeCell(const Block* cell) {
    return (cell->Flags & (BlockPlayable | BlockBusy | BlockEmpty)) == BlockPlayable;
}

bool StoneMatches(int32_t stone) {
    return stone >= StoneBlue && stone <= StoneYellow;
}

// CountRun does not look at the attribute, so a cell that has one can be part of a run though it
// cannot be swapped.
bool IsSwappableCell(const Block* cell) {
    return IsFreeCell(cell) && cell->Attribute == AttributeNone && cell->Stone >= 0 &&
           cell->Stone <= StoneHeart;
}

int SetCellHovered(Block* cell, int hovered) {
    if (bool(cell->Flags & BlockHovered) == bool(hovered)) return 1;
    cell->Flags ^= BlockHovered;
    return 0;
}

// The starting cell is not counted, and 0 also stands for a start that cannot match.
int CountRun(const Level* level, int x, int y, int dir) {
    const Block* start = BoardCell(level, x, y);
    if (!start || !IsFreeCell(start) || !StoneMatches(start->Stone)) return 0;
    int count = 0, nx = x, ny = y;
    while (NeighbourCell(level, nx, ny, dir, &nx, &ny) == 1) {
        const Block* cell = BoardCell(level, nx, ny);
        if (!IsFreeCell(cell) || cell->Stone != start->Stone) break;
        ++count;
    }
    return count;
}

// Two equal stones to the left and one to the right give 1 + 2 + 1 = 4. A cell that cannot match
// gives 1, below the three a match needs.
int RunThrough(const Level* level, int x, int y, bool horizontal) {
    if (horizontal) return 1 + CountRun(level, x, y, DirLeft) + CountRun(level, x, y, DirRight);
    return 1 + CountRun(level, x, y, DirUp) + CountRun(level, x, y, DirDown);
}

RunReward RunRewardOf(int length) {
    if (length >= 6) return {500, 60};
    if (length == 5) return {0, 20};
    if (length == 4) return {50, 0};
    return {0, 0};
}

void ExchangeStones(Block* a, Block* b) {
    int32_t stone = a->Stone;
    a->Stone = b->Stone;
    b->Stone = stone;
}

void TakeSwapCounts(const Level* level, int ax, int ay, int bx, int by, int counts[4]) {
    counts[0] = RunThrough(level, ax, ay, true);
    counts[1] = RunThrough(level, ax, ay, false);
    counts[2] = RunThrough(level, bx, by, true);
    counts[3] = RunThrough(level, bx, by, false);
}

// A result of 1 means only that the swap was tried; test->Legal tells whether it matched. On 0 or
// -1 test is left untouched.
int SwapStones(Level* level, int x, int y, int dir, SwapTest* test) {
    int bx = 0, by = 0;
    int inside = NeighbourCell(level, x, y, dir, &bx, &by);
    if (inside == -1) return -1;
    Block* a = BoardCell(level, x, y);
    Block* b = inside == 1 ? BoardCell(level, bx, by) : nullptr;
    if (!a || !b || !IsSwappableCell(a) || !IsSwappableCell(b)) return 0;
    *test = SwapTest{x, y, bx, by, {}, 0};
    // The runs are counted on the board itself, so the stones must change places first. A legal
    // swap stays in place; otherwise they are put back, while Counts keeps the tried figures.
    ExchangeStones(a, b);
    TakeSwapCounts(level, x, y, bx, by, test->Counts);
    for (int count : test->Counts)
        if (count >= 3) test->Legal = 1;
    if (!test->Legal) ExchangeStones(a, b);
    return 1;
}

namespace {

// Marks (x, y) with its two neighbours along dir's axis when all three are free and hold its matching stone.
int MarkCentre(Level* level, int x, int y, int before, int after) {
    int x0, y0, x1, y1;
    // A run's end cells are marked from their inner neighbours: for a run at x 2 to 5, centre 3
    // marks three cells and centre 4 adds one.
    if (NeighbourCell(level, x, y, before, &x0, &y0) != 1 || NeighbourCell(level, x, y, after, &x1, &y1) != 1)
        return 0;
    Block* cells[3] = {BoardCell(level, x0, y0), BoardCell(level, x, y), BoardCell(level, x1, y1)};
    for (Block* cell : cells)
        if (!IsFreeCell(cell) || cell->Stone != cells[1]->Stone) return 0;
    int marked = 0;
    for (Block* cell : cells) {
        // Only newly marked cells add to the total, so a cell shared by two runs counts once.
        marked += (cell->Flags & BlockMarked) ? 0 : 1;
        cell->Flags |= BlockMarked;
    }
    return marked;
}

} // namespace

int MarkSwapRuns(Level* level) {
    if (!HasBoardCells(level)) return 0;
    int marked = 0;
    for (int y = 0; y < level->Height; ++y)
        for (int x = 0; x < level->Width; ++x) {
            const Block* cell = BoardCell(level, x, y);
            if (!IsFreeCell(cell) || !StoneMatches(cell->Stone)) continue;
            marked += MarkCentre(level, x, y, DirLeft, DirRight);
            marked += MarkCentre(level, x, y, DirUp, DirDown);
        }
    return marked;
}

namespace {

// One line of the scan: runs from (x, y) on in dir, each marked and reported.
void ScanLine(Level* level, int x, int y, int dir, ScanRun* runs, int capacity, int* found) {
    while (BoardCell(level, x, y)) {
        // At least 1 even for an unusable cell, so the walk always moves on.
        int n = 1 + CountRun(level, x, y, dir);
        if (n >= 3) {
            for (int i = 0; i < n; ++i) {
                Block* cell = dir == DirRight ? BoardCell(level, x + i, y) : BoardCell(level, x, y + i);
                cell->Flags |= BlockMarked;
            }
            if (*found < capacity) runs[*found] = ScanRun{x, y, n, dir};
            // Counts past capacity too, so the result can exceed the number of entries written to
            // runs.
            ++*found;
        }
        if (dir == DirRight)
            x += n;
        else
            y += n;
    }
}

} // namespace

int ScanRuns(Level* level, ScanRun* runs, int capacity) {
    if (!HasBoardCells(level)) return 0;
    int found = 0;
    for (int y = 0; y < level->Height; ++y) ScanLine(level, 0, y, DirRight, runs, capacity, &found);
    for (int x = 0; x < level->Width; ++x) ScanLine(level, x, 0, DirDown, runs, capacity, &found);
    return found;
}

// Distance from the first cell's centre to the run's middle: one CellSize for length 3, one and a
// half for 4.
float RunMiddleShift(const ScanRun* run) {
    return float(run->Length - 1) * CellSize / 2;
}

// False once HitCell has made the cell busy, so a hit under way is not picked again.
bool IsMarkedForDestruction(const Block* cell) {
    return (cell->Flags & (BlockPlayable | BlockMarked | BlockBusy)) == (BlockPlayable | BlockMarked);
}

namespace {

// How many Playable cells pass the test.
int CountPlayable(const Level* level, bool (*test)(const Block*)) {
    if (!HasBoardCells(level)) return 0;
    int count = 0;
    for (int i = 0; i < level->Width * level->Height; ++i) {
        const Block* cell = &level->Blocks[i];
        if ((cell->Flags & BlockPlayable) && test(cell)) ++count;
    }
    return count;
}

} // namespace

bool BoardHasBusyOrMarked(const Level* level) {
    return CountPlayable(level,
                         [](const Block* cell) { return (cell->Flags & (BlockBusy | BlockMarked)) != 0; });
}

// A level without cells counts zero unsettled ones, so it has to be ruled out first.
bool IsBoardSettled(const Level* level) {
    return HasBoardCells(level) && !CountPlayable(level, [](const Block* cell) {
               return (cell->Flags & (BlockBusy | BlockMarked | BlockEmpty)) != 0;
           });
}

int CountBreakableTiles(const Level* level) {
    return CountPlayable(level, [](const Block* cell) { return cell->Layer > 25; });
}

ComboState FreshCombo() {
    return ComboState{0.0, 1, 1};
}

// Returns the level just completed, or 0 when none was. A late removal restarts the count at 1
// because it counts itself.
int ComboStep(ComboState* combo, double now) {
    int shown = 0;
    if (now < combo->LastRemovalTime + double(ComboWindow)) {
        if (++combo->ComboRemovals >= ComboRemovalsPerLevel) {
            combo->ComboRemovals = 0;
            shown = combo->ComboLevel;
            ++combo->ComboLevel;
        }
    } else {
        combo->ComboLevel = 1;
        combo->ComboRemovals = 1;
    }
    combo->LastRemovalTime = now;
    return shown;
}

// Layer 31 takes three hits to become plain (30, 29, plain), and 28 takes two.
int32_t TileAfterHit(int32_t layer) {
    switch (layer) {
    case 26:
    case 27:
    case 29:
        return TilePlain;
    case 28:
        return 27;
    case 30:
        return 29;
    case 31:
        return 30;
    default:
        return layer;
    }
}

int HitCell(Block* cell, int byHammer, CellHit* hit) {
    *hit = CellHit{HitNothing, cell->Stone, cell->Layer, cell->Layer, cell->Attribute, cell->Attribute};
    if (cell->Stone >= StoneHammer) return HitNothing;
    if (cell->Attribute == AttributeNone) {
        cell->Flags |= BlockBusy | BlockMarked;
        cell->Layer = byHammer ? TilePlain : TileAfterHit(cell->Layer);
        hit->Kind = HitStone;
    } else {
        // The attribute takes the hit for the stone: with the mark cleared, SettleCell frees the
        // cell without emptying it. A double lock thus needs two hits before a third reaches the
        // stone.
        cell->Flags = (cell->Flags & ~BlockMarked) | BlockBusy;
        cell->Attribute = cell->Attribute == AttributeDoubleLock ? AttributeLock : AttributeNone;
        hit->Kind = HitAttribute;
    }
    hit->NewLayer = cell->Layer;
    hit->NewAttribute = cell->Attribute;
    return hit->Kind;
}

int SettleCell(Block* cell) {
    if ((cell->Flags & (BlockPlayable | BlockBusy)) != (BlockPlayable | BlockBusy)) return 0;
    cell->Flags &= ~BlockBusy;
    if (cell->Flags & BlockMarked) {
        cell->Flags = (cell->Flags & ~BlockMarked) | BlockEmpty;
        cell->Stone = StoneNone;
        cell->Attribute = AttributeNone;
    }
    return 1;
}
