// The move search over a board: any move or none or undecided, every legal swap, the hint's pick.
#include "gameplay/board/moves.h"

// Finds the swaps that would make a run of three or more, by trying them on the board itself. The
// two stones are exchanged, the four counts taken and the stones exchanged back, so the board must
// not be read elsewhere during a trial. One search stops at its first move, another lists them
// all, and the hint then draws a weighted winner from such a list.
int FirstRunCount(Level* level, int ax, int ay, int bx, int by) {
    Block* a = BoardCell(level, ax, ay);
    Block* b = BoardCell(level, bx, by);
    ExchangeStones(a, b);
    int counts[4];
    TakeSwapCounts(level, ax, ay, bx, by, counts);
    ExchangeStones(a, b);
    for (int count : counts)
        if (count >= 3) return count;
    return 0;
}

namespace {

// How the no-moves search treats a cell: -1 Busy, 0 passed over, 1 tried.
int NoMovesRole(const Block* cell) {
    if (!(cell->Flags & BlockPlayable)) return 0;
    // Tested before Empty, so a cell that is both Busy and Empty leaves the search undecided
    // instead of being passed over.
    if (cell->Flags & BlockBusy) return -1;
    if ((cell->Flags & BlockEmpty) || cell->Stone > StoneHeart || cell->Attribute != AttributeNone) return 0;
    return 1;
}

} // namespace

int FindAnyMove(Level* level, BoardMove* move) {
    if (!HasBoardCells(level)) return MovesNone;
    for (int y = 0; y < level->Height; ++y)
        for (int x = 0; x < level->Width; ++x) {
            int role = NoMovesRole(BoardCell(level, x, y));
            if (role == -1) return MovesUndecided;
            if (role == 0) continue;
            // Right and down are enough: the pair with the left or upper neighbour belongs to that
            // earlier cell.
            for (int dir : {DirRight, DirDown}) {
                int nx, ny;
                if (NeighbourCell(level, x, y, dir, &nx, &ny) != 1) continue;
                int other = NoMovesRole(BoardCell(level, nx, ny));
                if (other == -1) return MovesUndecided;
                if (other == 0) continue;
                int count = FirstRunCount(level, x, y, nx, ny);
                if (!count) continue;
                if (move) *move = BoardMove{x, y, dir, count};
                return MovesFound;
            }
        }
    return MovesNone;
}

int ListMoves(Level* level, BoardMove* moves, int capacity) {
    if (!HasBoardCells(level)) return 0;
    int found = 0;
    for (int y = 0; y < level->Height; ++y)
        for (int x = 0; x < level->Width; ++x) {
            if (!IsSwappableCell(BoardCell(level, x, y))) continue;
            for (int dir : {DirRight, DirDown}) {
                int nx, ny;
                if (NeighbourCell(level, x, y, dir, &nx, &ny) != 1 ||
                    !IsSwappableCell(BoardCell(level, nx, ny)))
                    continue;
                int count = FirstRunCount(level, x, y, nx, ny);
                if (!count) continue;
                // Counting goes on past capacity, so a result above it tells the caller that the
                // list was cut short.
                if (found < capacity) moves[found] = BoardMove{x, y, dir, count};
                ++found;
            }
        }
    return found;
}

uint32_t DrawRandom(uint32_t* seed, uint32_t n) {
    *seed = *seed * 0x08088405u + 1u;
    // The high half of the 64-bit product scales the seed to the range: a seed of 0x80000000 with
    // n = 100 gives 50, and n = 0 gives 0.
    return uint32_t((uint64_t(n) * *seed) >> 32);
}

int PickHintMove(const BoardMove* moves, int count, uint32_t* seed) {
    int picked = -1;
    uint32_t best = 0;
    for (int i = 0; i < count; ++i) {
        // A count of 3 draws below 36000 in row 0 and below 36700 in row 7, a count of 4 in row 0
        // below 38000. One more stone thus weighs as much as twenty rows.
        uint32_t draw = DrawRandom(seed, uint32_t(moves[i].Y * 100 + moves[i].Count * 2000 + 30000));
        if (picked == -1 || draw >= best) {
            picked = i;
            best = draw;
        }
    }
    return picked;
}
