// The board's rules on boards written as maps: swaps and their four counts, runs, the scans, combos, hits.
#include "gameplay/board/board.h"

#include "gameplay/board/board_map.h"

#include <gtest/gtest.h>

namespace {

// Runs the board's functions on small text maps and compares the stones, counts, flags and scores
// they leave. A test reads a map into its own MapBoard, sets by hand the flags it needs, such as
// Busy or Marked, calls one rule and checks the board, often by writing it back as text. Cells lie
// row by row, so cell (x, y) has index y * width + x; in a map "/" starts a new row, "." is an
// Empty cell and "#" a gap. The larger tables name their rows, and SCOPED_TRACE puts that name
// into a failure.
struct SwapCase {
    const char* name;
    const char* stones;
    const char* attributes;
    // An index into Cells, not a column. In the Busy neighbour row it is 3, the cell to the right
    // of the swapped cell (2, 0) on a board of one row.
    int busyCell; // a cell made Busy first, or -1
    int x, y, dir;
    // 1 when the swap was measured, 0 when it was refused and -1 for a bad direction. A measured
    // swap may still be put back, which is what legal tells.
    int result;
    int legal;
    // Two counts for A, the cell at x, y, then two for B, its neighbour; within a pair the row
    // comes before the column. A count includes the stone itself, so 1 means it stands alone and 3
    // is the shortest run. Swapping (1, 0) left in "GRM/RYC/RBA" brings a red to (0, 0) above two
    // others, which gives {1, 1, 1, 3}.
    int counts[4];
    const char* after;
};

// The rows cover the three results: measured and kept, measured and put back, and refused. The
// expected map follows the same split, changed only where legal is 1 and equal to the input in the
// other rows.
TEST(BoardSwap, LegalityAndCounts) {
    const SwapCase cases[] = {
        {"a run through A", "RRGR", nullptr, -1, 2, 0, DirRight, 1, 1, {3, 1, 1, 1}, "RRRG"},
        {"no run: put back", "RGBR", nullptr, -1, 0, 0, DirRight, 1, 0, {1, 1, 1, 1}, "RGBR"},
        {"a run through B only",
         "GRM/RYC/RBA",
         nullptr,
         -1,
         1,
         0,
         DirLeft,
         1,
         1,
         {1, 1, 1, 3},
         "RGM/RYC/RBA"},
        {"runs through both", "RGR/GRG", nullptr, -1, 1, 0, DirDown, 1, 1, {3, 1, 3, 1}, "RRR/GGG"},
        {"a run of four", "RRGR/BARB", nullptr, -1, 2, 0, DirDown, 1, 1, {4, 1, 1, 1}, "RRRR/BAGB"},
        {"a run of five", "RRGRR/BARBA", nullptr, -1, 2, 0, DirDown, 1, 1, {5, 1, 1, 1}, "RRRRR/BAGBA"},
        {"a run of six", "RRGRRR/BARBAB", nullptr, -1, 2, 0, DirDown, 1, 1, {6, 1, 1, 1}, "RRRRRR/BAGBAB"},
        {"a bonus stone moves into place", "RRhR", nullptr, -1, 2, 0, DirRight, 1, 1, {3, 1, 1, 1}, "RRRh"},
        {"a bonus stone makes no run itself",
         "RhGR",
         nullptr,
         -1,
         1,
         0,
         DirRight,
         1,
         0,
         {1, 1, 1, 1},
         "RhGR"},
        {"a locked stone cannot move", "RRGR", "...L", -1, 2, 0, DirRight, 0, 0, {}, "RRGR"},
        {"a chapter item cannot move", "RR1R", nullptr, -1, 2, 0, DirRight, 0, 0, {}, "RR1R"},
        {"black can be swapped", "RRKR", nullptr, -1, 2, 0, DirRight, 1, 1, {3, 1, 1, 1}, "RRRK"},
        {"a Busy neighbour", "RRGR", nullptr, 3, 2, 0, DirRight, 0, 0, {}, "RRGR"},
        {"an empty neighbour", "RRG.", nullptr, -1, 2, 0, DirRight, 0, 0, {}, "RRG."},
        {"a gap beside", "RRG#", nullptr, -1, 2, 0, DirRight, 0, 0, {}, "RRG#"},
        {"off the board", "RRGR", nullptr, -1, 3, 0, DirRight, 0, 0, {}, "RRGR"},
        {"a direction outside 0-3", "RRGR", nullptr, -1, 2, 0, 4, -1, 0, {}, "RRGR"},
    };
    for (const SwapCase& c : cases) {
        SCOPED_TRACE(c.name);
        MapBoard board;
        ASSERT_EQ(ReadBoardMap(&board, c.stones, c.attributes), 0);
        if (c.busyCell >= 0) board.Cells[size_t(c.busyCell)].Flags |= BlockBusy;
        SwapTest test{};
        EXPECT_EQ(SwapStones(&board.Board, c.x, c.y, c.dir, &test), c.result);
        // Compared before the early continue, because a refused swap must leave the stones where
        // they were too.
        EXPECT_EQ(BoardStonesText(&board.Board), c.after);
        // A refused swap has no measurement to check, so the legal and counts columns of those
        // rows are not compared.
        if (c.result != 1) continue;
        EXPECT_EQ(test.Legal, c.legal);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(test.Counts[i], c.counts[i]) << "count " << i;
    }
}

// Runs of up to three earn nothing extra, four earns 50 points, five earns 20 seconds, and six
// earns both 500 points and 60 seconds. Length 9 shows that six is a threshold and not an exact
// match.
TEST(BoardSwap, RewardsByRunLength) {
    const struct {
        int length, points, seconds;
    } cases[] = {{2, 0, 0}, {3, 0, 0}, {4, 50, 0}, {5, 0, 20}, {6, 500, 60}, {9, 500, 60}};
    for (const auto& c : cases) {
        RunReward reward = RunRewardOf(c.length);
        EXPECT_EQ(reward.Points, c.points) << c.length;
        EXPECT_EQ(reward.Seconds, c.seconds) << c.length;
    }
}

TEST(BoardSwap, MarksEveryRunOnFreeCellsOnly) {
    MapBoard board;
    // After the swap: a row of four reds and, sharing no cell, a column of three greens; the Busy gray
    // row stands in no run.
    ASSERT_EQ(ReadBoardMap(&board, "RRRRG/AAABG/CYCMG"), 0);
    // Index 7 is 1 * 5 + 2, the last of the three grays in the middle row. With it Busy only two
    // free grays are left, too few for a run.
    board.Cells[7].Flags |= BlockBusy;
    // Four reds and three greens make 7. Had the Busy cell counted, the gray row would have added
    // three more.
    EXPECT_EQ(MarkSwapRuns(&board.Board), 7);
    EXPECT_EQ(BoardFlagText(&board.Board, BlockMarked), "xxxxx/....x/....x");
}

// CountRun counts the matching stones beyond the starting cell and leaves the start itself out.
// From (3, 2) upwards it passes the red at (3, 1), stops at the black in (3, 0) and gives 1.
TEST(BoardRuns, CountRunStaysOnFreeMatchingCells) {
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "RRRK/RR.R/KKKR"), 0);
    // The flag blocks both ways: neighbours stop in front of this cell, and a count that starts on
    // it gives 0 although the red below it would match.
    board.Cells[1].Flags |= BlockBusy; // (1, 0)
    const struct {
        int x, y, dir, count;
    } cases[] = {
        {0, 0, DirRight, 0},                                         // the next cell is Busy
        {2, 0, DirLeft, 0},                                          // the same
        {3, 0, DirLeft, 0},                                          // black never matches
        {0, 1, DirRight, 1},                                         // stops at the Empty cell
        {0, 1, DirLeft, 0},                                          // the board's edge
        {0, 1, DirUp, 1},    {0, 0, DirDown, 1}, {1, 0, DirDown, 0}, // a Busy cell counts nothing
        {0, 2, DirRight, 0}, {3, 2, DirUp, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountRun(&board.Board, c.x, c.y, c.dir), c.count) << c.x << "," << c.y << " dir " << c.dir;
    // RunThrough includes the cell itself, unlike CountRun. The red at (0, 1) has one matching
    // neighbour in its row and one in its column, so a run along either line is 1 + 1 = 2.
    EXPECT_EQ(RunThrough(&board.Board, 0, 1, false), 2);
}

// In the first row the row run is reported before the column run although the column starts higher
// up. Their lengths add up to 6 but five cells are marked, since (1, 1) belongs to both. In
// "ABR/RRC" three reds lie next to each other in memory, at indexes 2, 3 and 4, and still make no
// run because the row ends between them.
TEST(BoardScan, SharedRunsAndLongRuns) {
    struct ScanCase {
        const char* name;
        const char* stones;
        int runs;
        ScanRun first[3];
        const char* marked;
    };
    const ScanCase cases[] = {
        {"a row and a column share a cell",
         "ARBA/RRRC/GRBA",
         2,
         {{0, 1, 3, DirRight}, {1, 0, 3, DirDown}},
         ".x../xxx./.x.."},
        {"a run of four is one run", "RRRRB", 1, {{0, 0, 4, DirRight}}, "xxxx."},
        {"a run of six is one run", "RRRRRR", 1, {{0, 0, 6, DirRight}}, "xxxxxx"},
        {"the scan moves past a short one", "RRBRRR", 1, {{3, 0, 3, DirRight}}, "...xxx"},
        {"no run across a row's end", "ABR/RRC", 0, {}, ".../..."},
        {"a gap breaks a column", "R/R/#/R", 0, {}, "./././."},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        MapBoard board;
        ASSERT_EQ(ReadBoardMap(&board, c.stones), 0);
        ScanRun runs[8];
        // An assertion that stops the test, because the loop below reads runs[i] up to the
        // expected number and a smaller result would leave those entries unset.
        ASSERT_EQ(ScanRuns(&board.Board, runs, 8), c.runs);
        for (int i = 0; i < c.runs; ++i) {
            EXPECT_EQ(runs[i].X, c.first[i].X);
            EXPECT_EQ(runs[i].Y, c.first[i].Y);
            EXPECT_EQ(runs[i].Length, c.first[i].Length);
            EXPECT_EQ(runs[i].Dir, c.first[i].Dir);
        }
        EXPECT_EQ(BoardFlagText(&board.Board, BlockMarked), c.marked);
    }
}

// The map holds four runs: the four reds, the three greens, the three Cs and the column of three
// Bs on the right. The array has room for one, so the return value tells how many were found, not
// how many were stored.
TEST(BoardScan, RunMiddlesAndTheCountBeyondCapacity) {
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "RRRRB/GGGAB/CCCAB"), 0);
    ScanRun runs[1];
    EXPECT_EQ(ScanRuns(&board.Board, runs, 1), 4);
    // The shift goes from the first cell's centre to the run's middle, (Length - 1) / 2 cells: 1.5
    // for the run of four and 1 for the run of three below.
    EXPECT_FLOAT_EQ(RunMiddleShift(&runs[0]), 1.5f * CellSize);
    ScanRun three{0, 0, 3, DirDown};
    EXPECT_FLOAT_EQ(RunMiddleShift(&three), CellSize);
    // Every run is marked whether or not it was reported.
    EXPECT_EQ(BoardFlagText(&board.Board, BlockMarked), "xxxxx/xxx.x/xxx.x");
}

// The raise already pays on the removal that causes it: the fifteenth is worth 20 points, not 10.
// ComboStep returns a number other than 0 on just the two raising removals, 1 at the fifteenth and
// 2 at the thirtieth.
TEST(BoardCombo, EveryFifteenthRemovalInTheWindowRaisesTheLevel) {
    ComboState combo = FreshCombo();
    double now = 100.0;
    // One second between removals stays inside the window of 1.75 seconds, so the chain does not
    // break. The loop goes to 31 to see the result fall back to 0 after the second raise while the
    // points stay at 30.
    for (int removal = 1; removal <= 31; ++removal, now += 1.0) {
        int shown = ComboStep(&combo, now);
        int points = StonePoints(combo.ComboLevel);
        SCOPED_TRACE(removal);
        if (removal == 15) {
            EXPECT_EQ(shown, 1);
            EXPECT_EQ(points, 20);
        } else if (removal == 30) {
            EXPECT_EQ(shown, 2);
            EXPECT_EQ(points, 30);
        } else {
            EXPECT_EQ(shown, 0);
            EXPECT_EQ(points, removal < 15 ? 10 : removal < 30 ? 20 : 30);
        }
    }
}

TEST(BoardCombo, TheWindowIsOneAndThreeQuarterSeconds) {
    ComboState combo = FreshCombo();
    ComboStep(&combo, 50.0);
    // The gap is 1.74 seconds, just inside the window, so this removal is the second of the same
    // chain.
    ComboStep(&combo, 51.74);
    EXPECT_EQ(combo.ComboRemovals, 2);
    // Raised by hand so that the reset shows; two removals alone would not have lifted the level.
    combo.ComboLevel = 3;
    ComboStep(&combo, 51.74 + 1.75); // a gap of exactly the window ends the chain
    EXPECT_EQ(combo.ComboLevel, 1);
    // The late removal is itself the first of the new chain, so the count restarts at 1 and not at
    // 0.
    EXPECT_EQ(combo.ComboRemovals, 1);
    EXPECT_EQ(combo.LastRemovalTime, 51.74 + 1.75);
}

// A hit takes one layer at a time. An Attribute absorbs it, so the Lock goes while tile 26 beneath
// and the stone stay. Without one the stone is hit and the tile cracks or breaks to 24: tile 28
// needs two hits (27, 24) and tile 31 three (30, 29, 24), unless the hammer strikes.
TEST(BoardHits, TilesAttributesAndBonusStones) {
    struct HitCase {
        const char* name;
        char stone, attribute, tile;
        int byHammer;
        int kind;
        // The values expected after the hit. The tile digits in the table stand for layers, 5 to 9
        // for 25 to 29 and 0 and 1 for 30 and 31, while "." gives 24.
        int32_t layer, attributeAfter;
        uint32_t flags; // Busy and Marked after the hit of a cell the scan marked
    };
    const HitCase cases[] = {
        {"a plain stone", 'R', '.', '.', 0, HitStone, 24, 0, BlockBusy | BlockMarked},
        {"tile 26 breaks", 'R', '.', '6', 0, HitStone, 24, 0, BlockBusy | BlockMarked},
        {"tile 27 breaks", 'R', '.', '7', 0, HitStone, 24, 0, BlockBusy | BlockMarked},
        {"tile 28 cracks to 27", 'R', '.', '8', 0, HitStone, 27, 0, BlockBusy | BlockMarked},
        {"tile 29 breaks", 'R', '.', '9', 0, HitStone, 24, 0, BlockBusy | BlockMarked},
        {"tile 30 cracks to 29", 'R', '.', '0', 0, HitStone, 29, 0, BlockBusy | BlockMarked},
        {"tile 31 cracks to 30", 'R', '.', '1', 0, HitStone, 30, 0, BlockBusy | BlockMarked},
        {"tile 25 stays", 'R', '.', '5', 0, HitStone, 25, 0, BlockBusy | BlockMarked},
        {"the hammer breaks 31 at once", 'R', '.', '1', 1, HitStone, 24, 0, BlockBusy | BlockMarked},
        {"a Lock goes, the stone stays", 'R', 'L', '6', 0, HitAttribute, 26, 0, BlockBusy},
        {"a DoubleLock becomes a Lock", 'R', 'D', '.', 0, HitAttribute, 24, 1, BlockBusy},
        {"an Anchor goes", 'R', 'A', '.', 0, HitAttribute, 24, 0, BlockBusy},
        {"a bonus stone is left alone", 'x', '.', '6', 0, HitNothing, 26, 0, BlockMarked},
        {"black goes like a colour", 'K', '.', '9', 0, HitStone, 24, 0, BlockBusy | BlockMarked},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // ReadBoardMap takes strings, so each character gets a terminating zero and becomes a map
        // of one cell.
        const char stones[2] = {c.stone, 0}, attributes[2] = {c.attribute, 0}, tiles[2] = {c.tile, 0};
        MapBoard board;
        ASSERT_EQ(ReadBoardMap(&board, stones, attributes, tiles), 0);
        Block* cell = &board.Cells[0];
        // Marked is set first, as the scan would have done, so that the flags column can show who
        // keeps it: a destroyed stone does, a stone saved by its Attribute loses it, and an
        // untouched bonus stone still has it.
        cell->Flags |= BlockMarked;
        CellHit hit;
        EXPECT_EQ(HitCell(cell, c.byHammer, &hit), c.kind);
        EXPECT_EQ(cell->Layer, c.layer);
        EXPECT_EQ(cell->Attribute, c.attributeAfter);
        EXPECT_EQ(cell->Flags & (BlockBusy | BlockMarked), c.flags);
        EXPECT_NE(cell->Stone, StoneNone); // the stone leaves only when the cell settles
    }
}

// Marked decides what settling does. The Busy and Marked cell loses its stone and its Lock, the
// cell that is merely Busy keeps its stone, and the idle third cell returns 0 because nothing was
// pending.
TEST(BoardHits, SettlingEmptiesADestroyedCellAndFreesAMovedOne) {
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "RGB", "L.."), 0);
    board.Cells[0].Flags |= BlockBusy | BlockMarked;
    board.Cells[1].Flags |= BlockBusy;
    EXPECT_EQ(SettleCell(&board.Cells[0]), 1);
    EXPECT_EQ(SettleCell(&board.Cells[1]), 1);
    EXPECT_EQ(SettleCell(&board.Cells[2]), 0);
    EXPECT_EQ(BoardStonesText(&board.Board), ".GB");
    EXPECT_EQ(BoardAttributesText(&board.Board), "...");
    EXPECT_EQ(BoardFlagText(&board.Board, BlockBusy | BlockMarked), "...");
}

// The result tells whether the cell was already in the state asked for: 1 when nothing changed, 0
// when the flag was switched.
TEST(BoardHover, AnUnhoveredCellIsLeftAsItIs) {
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "R"), 0);
    Block* cell = &board.Cells[0];
    EXPECT_EQ(SetCellHovered(cell, 0), 1);
    EXPECT_EQ(cell->Flags & BlockHovered, 0u);
    EXPECT_EQ(SetCellHovered(cell, 1), 0);
    EXPECT_EQ(SetCellHovered(cell, 1), 1);
    EXPECT_NE(cell->Flags & BlockHovered, 0u);
    EXPECT_EQ(SetCellHovered(cell, 0), 0);
    EXPECT_EQ(cell->Flags & BlockHovered, 0u);
}

// One board is changed step by step, so the order of the blocks matters: each check builds on the
// flags and the stone set above it.
TEST(BoardState, SettledBusyAndTilesLeft) {
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "RG#/BE.", nullptr, "689/.45"), 0);
    EXPECT_FALSE(IsBoardSettled(&board.Board)); // the empty cell waits for a stone
    EXPECT_FALSE(BoardHasBusyOrMarked(&board.Board));
    EXPECT_EQ(CountBreakableTiles(&board.Board), 2); // 26 and 28; the gap's 29 is no cell to break
    // Fills the last cell by hand. The flag and the stone are separate, so both are written to
    // make it a cell that holds a stone.
    board.Cells[5].Flags &= ~BlockEmpty;
    board.Cells[5].Stone = StoneRed;
    EXPECT_TRUE(IsBoardSettled(&board.Board));
    board.Cells[2].Flags |= BlockBusy; // the gap is no Playable cell
    EXPECT_TRUE(IsBoardSettled(&board.Board));
    // Marked alone is enough to unsettle a Playable cell; cell 1 is not Busy here.
    board.Cells[1].Flags |= BlockMarked;
    EXPECT_TRUE(BoardHasBusyOrMarked(&board.Board));
    EXPECT_FALSE(IsBoardSettled(&board.Board));
}

// The centre lies (index - (count - 1) / 2) cells from the board's middle, plus half a unit. With
// one cell the first part is zero; with eight, index 0 gives -3.5 cells and index 7 gives +3.5.
TEST(BoardGeometry, CellCentres) {
    EXPECT_FLOAT_EQ(BoardCellCentre(0, 1, 0), 0.5f);
    EXPECT_FLOAT_EQ(BoardCellCentre(0, 8, 0), -3.5f * CellSize + 0.5f);
    EXPECT_FLOAT_EQ(BoardCellCentre(StoryBoardCenterY, 8, 7), -14.0f + 3.5f * CellSize + 0.5f);
}

// The failed read comes first and the good one goes into the same board, so the checks that follow
// also show that a failed read does not spoil the next.
TEST(BoardMaps, ReadAndWrittenBack) {
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "\nBCAGMRYK/htxcsfwv/123456-E/.#......\n", nullptr,
                           "456789/01......./......../........"),
              -1); // the tile map's first row is short
    ASSERT_EQ(ReadBoardMap(&board, "BCAGMRYK/htxcsfwv/123456-E/.#......",
                           "LDA456../......../......../........", "45678901/......../......../........"),
              0);
    EXPECT_EQ(board.Board.Width, 8);
    EXPECT_EQ(board.Board.Height, 4);
    // Index 15 is 1 * 8 + 7, the last letter of the second row; 16 starts the third row, and 22
    // and 23 are its "-" and "E".
    EXPECT_EQ(board.Cells[15].Stone, StoneHeart);
    EXPECT_EQ(board.Cells[16].Stone, StoneFirstItem);
    EXPECT_EQ(board.Cells[22].Frame, 0);
    EXPECT_EQ(board.Cells[23].Flags, BlockEntry);
    EXPECT_EQ(BoardStonesText(&board.Board), "BCAGMRYK/htxcsfwv/123456-E/.#......");
    EXPECT_EQ(BoardAttributesText(&board.Board), "LDA456../......../......../........");
    // The tile map began with "4" and comes back with ".", since both stand for the plain tile;
    // the other digits return unchanged.
    EXPECT_EQ(BoardTilesText(&board.Board), ".5678901/......../......../........");
    // Rows of unequal width, an unknown letter and an Attribute map narrower than the stones are
    // refused, not padded or skipped.
    EXPECT_EQ(ReadBoardMap(&board, "RG/R"), -1);
    EXPECT_EQ(ReadBoardMap(&board, "RZ"), -1);
    EXPECT_EQ(ReadBoardMap(&board, ""), -1);
    EXPECT_EQ(ReadBoardMap(&board, "RG", "L"), -1);
}

} // namespace
