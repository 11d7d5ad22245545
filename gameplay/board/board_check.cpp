// The level author's check of a story board's data, by the board's own deal and move search.
#include "gameplay/board/board_check.h"

#include "gameplay/board/board.h"
#include "gameplay/board/deal.h"
#include "gameplay/board/moves.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// Writes the formatted reason, cut to fit size with its closing NUL, and returns -1, so each
// failed check is one return statement. Without a buffer only the -1 is left.
int Refuse(char* reason, size_t size, const char* format, ...) {
    if (reason && size) {
        va_list args;
        va_start(args, format);
        vsnprintf(reason, size, format, args);
        va_end(args);
    }
    return -1;
}

} // namespace

// The checks build on one another and the first failure ends them: the sides bound the cell count,
// the count makes every cell readable, and only cells of known codes are dealt on.
int CheckStoryBoard(const Level* level, char* reason, size_t size) {
    if (!level || level->Width < 1 || level->Height < 1 || level->Width > MaxBoardSide ||
        level->Height > MaxBoardSide)
        return Refuse(reason, size, "the board's sides are not 1 to %d", MaxBoardSide);
    if (!HasBoardCells(level) || level->BlockCount != uint32_t(level->Width * level->Height))
        return Refuse(reason, size, "the board has %u cells, not %d x %d", level->BlockCount, level->Width,
                      level->Height);
    for (int y = 0; y < level->Height; ++y)
        for (int x = 0; x < level->Width; ++x) {
            const Block* cell = BoardCell(level, x, y);
            if (cell->Stone < StoneNone || cell->Stone > StoneLastItem)
                return Refuse(reason, size, "cell %d,%d holds stone %d", x, y, cell->Stone);
            if (cell->Attribute < AttributeNone || cell->Attribute > AttributeAnchor)
                return Refuse(reason, size, "cell %d,%d has attribute %d", x, y, cell->Attribute);
            if (cell->Frame < 0 || cell->Frame > 63)
                return Refuse(reason, size, "cell %d,%d has frame %d", x, y, cell->Frame);
            // A cell that is not Playable leaves here with its tile unchecked; it needs a frame
            // only when it is an entry cell.
            if (!(cell->Flags & BlockPlayable)) {
                if ((cell->Flags & BlockEntry) && !cell->Frame)
                    return Refuse(reason, size, "entry cell %d,%d has no frame", x, y);
                continue;
            }
            if (!cell->Frame) return Refuse(reason, size, "cell %d,%d has no frame", x, y);
            if (cell->Layer < TilePlain || cell->Layer > 31)
                return Refuse(reason, size, "cell %d,%d has tile %d", x, y, cell->Layer);
        }
    // Stones holds one bit a colour: red is 5, so the mask 0x5F, which lacks bit 5, fails a red
    // goal.
    for (int colour = StoneBlue; colour <= StoneYellow; ++colour)
        if (level->ColorsGoal[colour] > 0 && !(level->Stones & (1u << colour)))
            return Refuse(reason, size, "colour %d has a goal but is not dealt", colour);
    int withMove = 0;
    for (int k = 1; k <= CheckDealSeeds; ++k) {
        std::vector<Block> cells(level->Blocks, level->Blocks + level->BlockCount);
        // The copied Level still points at the caller's Blocks until the next line redirects it;
        // without that the deal would write into the level being checked.
        Level copy = *level;
        copy.Blocks = cells.data();
        uint32_t seed = uint32_t(k) * 0x9E3779B9u;
        int deals = 0;
        if (DealRandomStones(&copy, &seed, 0, &deals) == -1) return Refuse(reason, size, "no colour to deal");
        // One seed that fails here refuses the board, whereas a move is needed on only one of the
        // dealt boards.
        if (deals > CheckDealLimit || HasDealtRun(&copy))
            return Refuse(reason, size, "no deal without a run within %d deals (seed %d)", CheckDealLimit, k);
        withMove += FindAnyMove(&copy) == MovesFound ? 1 : 0;
    }
    // A deal without a move is reshuffled in play; a board that never deals one would reshuffle for ever.
    if (!withMove) return Refuse(reason, size, "no deal of %d has a move", CheckDealSeeds);
    if (reason && size) reason[0] = 0;
    return 0;
}
