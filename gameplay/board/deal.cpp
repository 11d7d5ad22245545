// Stones coming onto the board: colours, the deal, the drop-and-refill plan, the reshuffle and board steps.
#include "gameplay/board/deal.h"

// Brings stones onto the board and plays board steps, with each new colour drawn from the caller's
// seed, so the same board and seed give the same result. A deal colours the Empty cells and
// repeats the whole pass while a run stands. The refill works in place, column by column from the
// bottom, so a cell that has just given up its stone becomes a receiver later in the same pass.
// Flags carry the state between calls: receivers turn Busy and sit out further refills until a
// step settles them. A step must settle, scan, hit and refill in that order.
int32_t PickRandomColor(uint32_t* seed, uint32_t mask) {
    int32_t colour = -1;
    uint32_t best = 0;
    for (int32_t bit = 0; bit < 8; ++bit) {
        if (!(mask & (1u << bit))) continue;
        *seed = *seed * 0x08088405u + 1u;
        // With seed 0 and mask 0x21, bit 0 steps the seed to 1 and draws 0, then bit 5 steps it to
        // 134775814 and draws 8, so colour 5 wins.
        uint32_t draw = *seed >> 24;
        if (colour == -1 || draw >= best) {
            colour = bit;
            best = draw;
        }
    }
    return colour;
}

// Tests each cell as the middle of three, which finds longer runs too: any line of three or more
// equal stones has a cell with its own stone on both sides.
bool HasDealtRun(const Level* level) {
    if (!HasBoardCells(level)) return false;
    auto same = [](const Block* cell, int32_t stone) {
        return cell && (cell->Flags & BlockPlayable) && cell->Stone == stone;
    };
    for (int y = 0; y < level->Height; ++y)
        for (int x = 0; x < level->Width; ++x) {
            const Block* cell = BoardCell(level, x, y);
            // The matching test is needed for the middle cell alone, since the neighbours must
            // hold the very same stone.
            if (!(cell->Flags & BlockPlayable) || !StoneMatches(cell->Stone)) continue;
            if (same(BoardCell(level, x - 1, y), cell->Stone) &&
                same(BoardCell(level, x + 1, y), cell->Stone))
                return true;
            if (same(BoardCell(level, x, y - 1), cell->Stone) &&
                same(BoardCell(level, x, y + 1), cell->Stone))
                return true;
        }
    return false;
}

int DealRandomStones(Level* level, uint32_t* seed, int onlyWithStone, int* deals) {
    if (deals) *deals = 0;
    if (!HasBoardCells(level)) return 0;
    // Bits above 7 do not count as colours, so a mask of 0x300 ends here with the seed and the
    // cells untouched.
    if (!(level->Stones & 0xFFu)) return -1;
    uint32_t count = uint32_t(level->Width * level->Height);
    for (int deal = 1; deal <= DealRedoLimit; ++deal) {
        int dealt = 0;
        for (uint32_t i = 0; i < count; ++i) {
            Block* cell = &level->Blocks[i];
            // Empty stays set through all the passes, so a redeal picks the same cells again and
            // leaves the fixed stones alone.
            if ((cell->Flags & (BlockPlayable | BlockEmpty)) != (BlockPlayable | BlockEmpty)) continue;
            if (onlyWithStone && cell->Stone == StoneNone) continue;
            // The seed runs on from one deal to the next, which is what makes a redeal come out
            // differently.
            cell->Stone = PickRandomColor(seed, level->Stones);
            ++dealt;
        }
        if (deals) *deals = deal;
        // A deal that changed no cell cannot end a run of fixed stones: dealing again would change nothing.
        if (!dealt || !HasDealtRun(level)) break;
    }
    // Empty may go only after the last deal, because the passes choose their cells by it. A cell
    // skipped for having no stone keeps the flag and waits for the refill.
    for (uint32_t i = 0; i < count; ++i)
        if (level->Blocks[i].Stone != StoneNone) level->Blocks[i].Flags &= ~BlockEmpty;
    return 0;
}

float FallOffset(int distance) {
    return float(distance) * 62.0f / 1024.0f - 1.0f;
}

namespace {

// Where the Empty cell at (x, r) gets its stone: the source kind, the source or entry cell's row, or -1 when it
// must wait for a Busy or anchored stone above.
int FindDropSource(const Level* level, int x, int r, int* fromRow) {
    for (int row = r - 1; row >= 0; --row) {
        const Block* cell = BoardCell(level, x, row);
        *fromRow = row;
        // Tested before the stone checks, so an entry cell ends the search whatever it holds.
        if (cell->Flags & BlockEntry) return DropFromEntry;
        // Gaps and Empty cells are passed over, which lets a stone fall through them.
        if ((cell->Flags & (BlockPlayable | BlockEmpty)) != BlockPlayable) continue;
        if ((cell->Flags & BlockBusy) || cell->Attribute == AttributeAnchor) return -1;
        return DropFromCell;
    }
    *fromRow = -1;
    // Row -1 stands for the place just above the board, so the caller's r - fromRow gives r + 1
    // rows: 3 for a cell in row 2.
    return DropFromTop;
}

void TakeStone(Block* to, int32_t stone, int32_t attribute, ResourceId glowImage, ResourceId glowEmiter) {
    to->Flags = (to->Flags & ~(BlockEmpty | BlockMarked)) | BlockBusy;
    to->Stone = stone;
    to->Attribute = attribute;
    to->GlowImageId = glowImage;
    to->GlowEmiterId = glowEmiter;
}

} // namespace

// Despite the name the cells are changed at once, even with a null moves and a capacity of 0,
// which merely drops the list.
int PlanDropAndRefill(Level* level, uint32_t* seed, DropMove* moves, int capacity) {
    if (!HasBoardCells(level)) return 0;
    int count = 0;
    for (int x = level->Width - 1; x >= 0; --x) {
        bool haveNewOffset = false, landed = false;
        float newOffset = 0;
        int firstEntryRow = -1;
        for (int r = level->Height - 1; r >= 0; --r) {
            Block* cell = BoardCell(level, x, r);
            if ((cell->Flags & (BlockPlayable | BlockBusy | BlockEmpty)) != (BlockPlayable | BlockEmpty))
                continue;
            int fromRow = -1;
            int source = FindDropSource(level, x, r, &fromRow);
            if (source == -1) continue;
            DropMove move{r * level->Width + x,
                          source,
                          fromRow < 0 ? -1 : fromRow * level->Width + x,
                          r - fromRow,
                          0,
                          0,
                          0};
            if (source == DropFromCell) {
                Block* from = BoardCell(level, x, fromRow);
                TakeStone(cell, from->Stone, from->Attribute, from->GlowImageId, from->GlowEmiterId);
                // The source turns Empty but not Busy, so this loop fills it in turn when it gets
                // up to that row.
                from->Flags = (from->Flags & ~(BlockMarked | BlockBusy)) | BlockEmpty;
                from->Stone = StoneNone;
                from->Attribute = AttributeNone;
                from->GlowImageId = from->GlowEmiterId = NoId;
                move.FallOffset = FallOffset(move.Distance);
            } else {
                // The column's lowest new stone has the longest way, and its offset serves the new
                // stones above it too, while Distance keeps each cell's own value.
                if (!haveNewOffset) {
                    haveNewOffset = true;
                    newOffset = FallOffset(move.Distance);
                    if (source == DropFromEntry) firstEntryRow = r;
                }
                TakeStone(cell, PickRandomColor(seed, level->Stones), AttributeNone, NoId, NoId);
                move.FallOffset = newOffset;
                // Stones out of an entry cell appear one after another, the lowest first.
                int first = firstEntryRow < 0 ? r : firstEntryRow;
                // With the first entry-fed cell in row 3, that cell gets -10 and the one in row 2
                // gets 62/1024 - 10, about -9.94.
                move.AppearOffset =
                    source == DropFromEntry ? float(first - r) * 62.0f / 1024.0f - 10.0f : -10.0f;
            }
            move.Landing = landed ? 0 : 1;
            landed = true;
            if (count < capacity) moves[count] = move;
            ++count;
        }
    }
    return count;
}

int EmptyForReshuffle(Level* level) {
    if (!HasBoardCells(level)) return 0;
    int emptied = 0;
    for (int i = 0; i < level->Width * level->Height; ++i) {
        Block* cell = &level->Blocks[i];
        if (!(cell->Flags & BlockPlayable)) continue;
        // Stone keeps its old value under the Empty flag. That is how DealRandomStones with
        // onlyWithStone tells a cell that held a colour from one that held nothing.
        if (cell->Stone < StoneBlack) {
            cell->Flags |= BlockEmpty;
            ++emptied;
        }
        cell->Flags |= BlockBusy;
    }
    return emptied;
}

int StepBoard(Level* level, uint32_t* seed, ComboState* combo, double now, BoardStep* step) {
    *step = BoardStep{};
    if (!HasBoardCells(level)) return 0;
    int count = level->Width * level->Height;
    // Settling comes before the scan, so stones that dropped in the previous step can form runs in
    // this one.
    for (int i = 0; i < count; ++i) step->Settled += SettleCell(&level->Blocks[i]);
    step->Runs = ScanRuns(level, nullptr, 0);
    for (int i = 0; i < count; ++i) {
        Block* cell = &level->Blocks[i];
        if (!IsMarkedForDestruction(cell)) continue;
        CellHit hit;
        int kind = HitCell(cell, 0, &hit);
        if (kind == HitNothing) continue;
        // The combo is stepped before the points are added, because StonePoints reads the level it
        // leaves behind.
        int shown = ComboStep(combo, now);
        if (shown > step->ComboShown) step->ComboShown = shown;
        step->Points += StonePoints(combo->ComboLevel);
        ++(kind == HitStone ? step->Removed : step->Unlocked);
    }
    step->Moves = PlanDropAndRefill(level, seed, nullptr, 0);
    return step->Settled || step->Runs || step->Moves ? 1 : 0;
}

int SettleBoard(Level* level, uint32_t* seed, ComboState* combo, double now, int maxSteps, BoardStep* total) {
    if (total) *total = BoardStep{};
    int steps = 0;
    for (int i = 0; i < maxSteps; ++i) {
        BoardStep step;
        // The step that finds the board at rest ends the loop and is not counted, so a result
        // equal to maxSteps means the bound was reached.
        if (!StepBoard(level, seed, combo, now, &step)) break;
        ++steps;
        if (!total) continue;
        total->Settled += step.Settled;
        total->Runs += step.Runs;
        total->Removed += step.Removed;
        total->Unlocked += step.Unlocked;
        total->Points += step.Points;
        total->Moves += step.Moves;
        if (step.ComboShown > total->ComboShown) total->ComboShown = step.ComboShown;
    }
    return steps;
}
