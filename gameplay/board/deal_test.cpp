// Stones coming onto the board: the colour generator, the deal, the drop-and-refill plan, the reshuffle and
// board steps, on boards written as maps.
#include "gameplay/board/deal.h"

#include "gameplay/board/board_map.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Checks the colour draw, the deal, the reshuffle, the refill and whole steps on small boards
// written as text, rows parted by slashes and a dot for a cell without a stone. Each test reads a
// map, sets the colour mask where it matters, runs one operation and reads stones, attributes or
// flags back in the same layout. A mask of blue alone makes each refilled stone known beforehand,
// so whole boards can be compared. Where colours depend on the seed, the tests check properties
// instead, such as no run left.
constexpr uint32_t OnlyBlue = 1u << StoneBlue;

TEST(BoardColours, PickRandomColorDrawsOncePerColour) {
    // Worked out by hand from the generator: seed x 0x08088405 + 1 per set bit, the top byte drawn.
    const struct {
        uint32_t seed, mask;
        int32_t colour;
        uint32_t seedAfter;
    } cases[] = {
        {0, 0x7F, 2, 1368768587u},
        {1, 0x7F, 1, 694906232u},
        {12345, 0x7F, 4, 1889648464u},
        {0, 0x21, 5, 134775814u},
        {0xDEADBEEFu, 0x21, 0, 757104989u},
        {134, 0x03, 1, 888897820u}, // both draws are 52: the tie goes to the higher colour
        {7, 0, -1, 7},
        {7, 0x100, -1, 7}, // only bits 0-7 are colours
    };
    for (const auto& c : cases) {
        uint32_t seed = c.seed;
        EXPECT_EQ(PickRandomColor(&seed, c.mask), c.colour) << c.seed << " mask " << c.mask;
        // The seed afterwards shows how many draws were made: one for each set bit among 0 to 7,
        // and none for the masks 0 and 0x100, which leave it at 7.
        EXPECT_EQ(seed, c.seedAfter) << c.seed << " mask " << c.mask;
    }
}

TEST(BoardDeal, NeverARunWhateverTheSeedAndMask) {
    // Four colours at the least: with three, an 8 x 8 deal without a run comes about once in 3000 deals, so
    // such a board reaches the bound (the level author keeps boards of few colours small).
    for (uint32_t mask : {0x7Fu, 0x1Fu, 0x0Fu, 0x8Fu})
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(testing::Message() << "mask " << mask << " seed " << seed);
            MapBoard board;
            ASSERT_EQ(ReadBoardMap(&board,
                                   "......../......../......../......../......../......../......../........"),
                      0);
            board.Board.Stones = mask;
            uint32_t state = seed;
            int deals = 0;
            EXPECT_EQ(DealRandomStones(&board.Board, &state, 0, &deals), 0);
            // Staying below the bound shows that the dealing stopped because no run was left, not
            // because it ran out of tries.
            EXPECT_LT(deals, DealRedoLimit);
            EXPECT_FALSE(HasDealtRun(&board.Board));
            EXPECT_EQ(BoardFlagText(&board.Board, BlockEmpty).find('x'), std::string::npos);
            // The map has no fixed stones, so each cell was dealt and its colour's bit must be in
            // the mask. The mask 0x8F covers one with a gap, bits 0 to 3 and 7.
            for (const Block& cell : board.Cells) EXPECT_TRUE(mask & (1u << cell.Stone));
        }
}

TEST(BoardDeal, FixedStonesStayAndTakePartInTheTest) {
    const char* map = "R.R.-/.R.R#/R.R.E/.K.h.";
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, map), 0);
    uint32_t seed = 99;
    ASSERT_EQ(DealRandomStones(&board.Board, &seed, 0), 0);
    std::string dealt = BoardStonesText(&board.Board);
    // The text read back has the map's layout, slashes included, so one index serves both strings.
    for (size_t i = 0; i < dealt.size(); ++i) {
        // A dot is a cell the deal may fill; anything else must come back unchanged.
        if (map[i] != '.') {
            EXPECT_EQ(dealt[i], map[i]) << i;
        }
    }
    EXPECT_FALSE(HasDealtRun(&board.Board));
    EXPECT_NE(dealt[1], 'R'); // between two fixed reds

    // The same seed deals the same board.
    MapBoard again;
    ASSERT_EQ(ReadBoardMap(&again, map), 0);
    // The first deal moved the seed on, so it is set back before the repeat.
    seed = 99;
    DealRandomStones(&again.Board, &seed, 0);
    EXPECT_EQ(BoardStonesText(&again.Board), dealt);
}

TEST(BoardDeal, BoardsWithNothingToDealAndTheBound) {
    struct DealCase {
        const char* name;
        const char* stones;
        uint32_t mask;
        int result;
        int deals; // -1: any number below the bound
        // Null where the colours depend on the draws, and the stones are then not compared.
        const char* after;
        bool run;
    };
    // The fixed board with a run stops after one deal because no cell was dealt, while a line of
    // three cells with one colour runs each time and uses up all the deals.
    const DealCase cases[] = {
        {"all fixed", "RGB/GBR", 0x7F, 0, 1, "RGB/GBR", false},
        {"all fixed with a run: dealt once", "RRR/GBA", 0x7F, 0, 1, "RRR/GBA", true},
        {"one colour always runs: the last deal is kept", "...", OnlyBlue, 0, DealRedoLimit, "BBB", true},
        {"two colours in a line of five", ".....", 0x03, 0, -1, nullptr, false},
        {"no colour", "R..", 0, -1, 0, "R..", false},
        {"no colour among bits 0-7", "R..", 0x300, -1, 0, "R..", false},
    };
    for (const DealCase& c : cases) {
        SCOPED_TRACE(c.name);
        MapBoard board;
        ASSERT_EQ(ReadBoardMap(&board, c.stones), 0);
        board.Board.Stones = c.mask;
        uint32_t seed = 5;
        // Starts at a value the deal never reports, so the expected 0 of the failing cases proves
        // that it was written.
        int deals = -1;
        EXPECT_EQ(DealRandomStones(&board.Board, &seed, 0, &deals), c.result);
        if (c.deals >= 0) {
            EXPECT_EQ(deals, c.deals);
        } else {
            EXPECT_LT(deals, DealRedoLimit);
        }
        if (c.after) {
            EXPECT_EQ(BoardStonesText(&board.Board), c.after);
        }
        EXPECT_EQ(HasDealtRun(&board.Board), c.run);
    }
    // A level without cells returns 0 before its mask is looked at, unlike a board without
    // colours, which gives -1.
    Level none{};
    uint32_t seed = 1;
    EXPECT_EQ(DealRandomStones(&none, &seed, 0), 0); // no cells: nothing to do
}

// Runs the two halves of the reshuffle in their order: emptying keeps the old stone numbers, and
// the deal with onlyWithStone set then refills just the cells that had one.
TEST(BoardDeal, TheReshuffleRedealsOnlyTheColoursThatWereThere) {
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "RGx/B.K/AA1"), 0);
    EXPECT_EQ(EmptyForReshuffle(&board.Board), 6); // R G B, the empty cell, A A; not x, K or the item
    EXPECT_EQ(BoardFlagText(&board.Board, BlockBusy), "xxx/xxx/xxx");
    EXPECT_EQ(BoardFlagText(&board.Board, BlockEmpty), "xx./xx./xx.");
    uint32_t seed = 3;
    ASSERT_EQ(DealRandomStones(&board.Board, &seed, 1), 0);
    std::string dealt = BoardStonesText(&board.Board);
    // Indexes into the text count the slashes, so 2 is the end of the first row, 5 the middle of
    // the second and 10 the last cell.
    EXPECT_EQ(dealt[2], 'x');
    EXPECT_EQ(dealt[5], '.'); // held no stone: stays Empty for the refill
    EXPECT_EQ(dealt[6], 'K');
    EXPECT_EQ(dealt[10], '1');
    EXPECT_EQ(BoardFlagText(&board.Board, BlockEmpty), ".../.x./...");
    EXPECT_FALSE(HasDealtRun(&board.Board));
}

// The fields stand in DropMove's order, so an expected move can be written as one braced row.
struct DropExpect {
    int cell, source, from, distance;
    float fall, appear;
    int landing;
};

void ExpectMoves(const DropMove* moves, int count, const std::vector<DropExpect>& expected) {
    // Ends the helper on a wrong count, before the loop could index past the expected moves. The
    // calling test still goes on.
    ASSERT_EQ(count, int(expected.size()));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(testing::Message() << "move " << i);
        EXPECT_EQ(moves[i].Cell, expected[i].cell);
        EXPECT_EQ(moves[i].Source, expected[i].source);
        EXPECT_EQ(moves[i].From, expected[i].from);
        EXPECT_EQ(moves[i].Distance, expected[i].distance);
        EXPECT_FLOAT_EQ(moves[i].FallOffset, expected[i].fall);
        EXPECT_FLOAT_EQ(moves[i].AppearOffset, expected[i].appear);
        EXPECT_EQ(moves[i].Landing, expected[i].landing);
    }
}

TEST(BoardDrop, StonesFallThroughGapsAndAColumnSettlesInOnePass) {
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "R/#/./G/."), 0);
    board.Board.Stones = OnlyBlue;
    uint32_t seed = 1;
    DropMove moves[8];
    // From the bottom up, cell 4 takes the green from 3, cell 3 takes the red from 0 through the
    // gap at 1, and cells 2 and 0 get new blue stones.
    int count = PlanDropAndRefill(&board.Board, &seed, moves, 8);
    const float one = FallOffset(1), three = FallOffset(3);
    EXPECT_FLOAT_EQ(one, 62.0f / 1024 - 1);
    ExpectMoves(moves, count,
                {{4, DropFromCell, 3, 1, one, 0, 1},
                 {3, DropFromCell, 0, 3, three, 0, 0},
                 {2, DropFromTop, -1, 3, three, -10, 0},
                 {0, DropFromTop, -1, 1, three, -10, 0}}); // the column's new stones share one offset
    EXPECT_EQ(BoardStonesText(&board.Board), "B/#/B/R/G");
    // All four receivers are Busy, also cells 3 and 0, which were filled after giving their own
    // stones away.
    EXPECT_EQ(BoardFlagText(&board.Board, BlockBusy), "x/./x/x/x");
    EXPECT_EQ(PlanDropAndRefill(&board.Board, &seed, moves, 8), 0); // the Busy stones wait for their falls
}

TEST(BoardDrop, AnchorsAndBusyStonesHoldTheColumnLocksFall) {
    struct HoldCase {
        const char* name;
        const char* attributes;
        // Index of the cell made Busy before the drop, or -1 for none.
        int busyCell;
        int moves;
        const char* stones;
        const char* attributesAfter;
    };
    // With nothing held, the green falls to cell 2, the red to cell 1 and a new blue fills cell 0:
    // three moves, each lock going down one row with its stone. When the green is held, cell 2
    // waits and the other two cells are not Empty, so nothing moves.
    const HoldCase cases[] = {
        {"an Anchor holds the cell below empty", "./A/.", -1, 0, "R/G/.", "./A/."},
        {"a Busy stone keeps it waiting", "././.", 1, 0, "R/G/.", "././."},
        {"a Lock falls with its stone", "./L/.", -1, 3, "B/R/G", "././L"},
        {"a DoubleLock too", "D/./.", -1, 3, "B/R/G", "./D/."},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        MapBoard board;
        ASSERT_EQ(ReadBoardMap(&board, "R/G/.", c.attributes), 0);
        board.Board.Stones = OnlyBlue;
        if (c.busyCell >= 0) board.Cells[size_t(c.busyCell)].Flags |= BlockBusy;
        uint32_t seed = 1;
        // No move list is asked for, yet the cells change and the moves are counted.
        EXPECT_EQ(PlanDropAndRefill(&board.Board, &seed, nullptr, 0), c.moves);
        EXPECT_EQ(BoardStonesText(&board.Board), c.stones);
        EXPECT_EQ(BoardAttributesText(&board.Board), c.attributesAfter);
    }
}

TEST(BoardDrop, EntryCellsFeedTheCellsBelowThem) {
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "./E/./."), 0);
    board.Board.Stones = OnlyBlue;
    uint32_t seed = 1;
    DropMove moves[8];
    // Cells 3 and 2 are fed from the entry in row 1, while cell 0 lies above it and is fed from
    // the top. Cell 0 falls one row but shares the offset for two, set by the column's first new
    // stone.
    int count = PlanDropAndRefill(&board.Board, &seed, moves, 8);
    const float two = FallOffset(2);
    ExpectMoves(moves, count,
                {{3, DropFromEntry, 1, 2, two, -10, 1},
                 {2, DropFromEntry, 1, 1, two, 62.0f / 1024 - 10, 0},
                 {0, DropFromTop, -1, 1, two, -10, 0}});
    EXPECT_EQ(BoardStonesText(&board.Board), "B/E/B/B");
}

TEST(BoardDrop, ColumnsRightToLeftEachWithItsLandingAndTheSeedsColours) {
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "RG/../AC"), 0);
    uint32_t seed = 0, expected = 0;
    // Draws the two expected colours from a copy of the seed, in the order in which the refill
    // should ask for them.
    int32_t first = PickRandomColor(&expected, 0x7F), second = PickRandomColor(&expected, 0x7F);
    // Equal colours would hide a wrong column order, so the seed must give two different ones.
    ASSERT_NE(first, second);
    DropMove moves[8];
    int count = PlanDropAndRefill(&board.Board, &seed, moves, 8);
    ExpectMoves(moves, count,
                {{3, DropFromCell, 1, 1, FallOffset(1), 0, 1},
                 {1, DropFromTop, -1, 1, FallOffset(1), -10, 0},
                 {2, DropFromCell, 0, 1, FallOffset(1), 0, 1},
                 {0, DropFromTop, -1, 1, FallOffset(1), -10, 0}});
    // The right column is filled first, so the first colour lands in cell 1 and the second in cell
    // 0.
    EXPECT_EQ(board.Cells[1].Stone, first);
    EXPECT_EQ(board.Cells[0].Stone, second);
    // The seeds agree after two draws, so the stones that merely fell used none.
    EXPECT_EQ(seed, expected);
    // Skips the two new stones of the top row and the slash after them.
    EXPECT_EQ(BoardStonesText(&board.Board).substr(3), "RG/AC");
}

TEST(BoardStep, ACascadeStepByStep) {
    MapBoard board;
    // The reds go, the two greens above fall onto the third and make a run; blue refills the top.
    ASSERT_EQ(ReadBoardMap(&board, "GC/GM/RC/RM/RC/GM"), 0);
    board.Board.Stones = OnlyBlue;
    uint32_t seed = 1;
    ComboState combo = FreshCombo();
    BoardStep step;
    // The left column reads G G R R R G from the top; its three reds go for 10 points each. The
    // right column alternates two stones and never forms a run.
    ASSERT_EQ(StepBoard(&board.Board, &seed, &combo, 100.0, &step), 1);
    EXPECT_EQ(step.Runs, 1);
    EXPECT_EQ(step.Removed, 3);
    EXPECT_EQ(step.Points, 30);
    EXPECT_EQ(step.Moves, 0); // the reds are still being destroyed
    ASSERT_EQ(StepBoard(&board.Board, &seed, &combo, 100.0, &step), 1);
    // The three hit cells settle in this second step, and only then can they be refilled.
    EXPECT_EQ(step.Settled, 3);
    // Two greens fall and three blues are new.
    EXPECT_EQ(step.Moves, 5);
    EXPECT_EQ(BoardStonesText(&board.Board), "BC/BM/BC/GM/GC/GM");
    ASSERT_EQ(StepBoard(&board.Board, &seed, &combo, 100.5, &step), 1);
    EXPECT_EQ(step.Settled, 5);
    // The three blues in rows 0 to 2 and the three greens in rows 3 to 5 go together, six stones
    // for 60 points.
    EXPECT_EQ(step.Runs, 2);
    EXPECT_EQ(step.Removed, 6);
    EXPECT_EQ(step.Points, 60);
    // The removals add up over the steps: three reds, then six more.
    EXPECT_EQ(combo.ComboRemovals, 9);
    // Blue alone refills the column with runs for ever: the settling stops at its bound.
    EXPECT_EQ(SettleBoard(&board.Board, &seed, &combo, 101.0, 12), 12);
}

TEST(BoardStep, ABoardWithARunSettlesToRest) {
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "......../......../......../......../......../......../......../........"),
              0);
    uint32_t seed = 77;
    ASSERT_EQ(DealRandomStones(&board.Board, &seed, 0), 0);
    // The deal leaves no run, so three reds are written into the start of row 4 to make sure there
    // is one to clear.
    for (int x = 0; x < 3; ++x) board.Cells[size_t(8 * 4 + x)].Stone = StoneRed;
    ComboState combo = FreshCombo();
    BoardStep total;
    int steps = SettleBoard(&board.Board, &seed, &combo, 10.0, 200, &total);
    EXPECT_GT(steps, 0);
    // Fewer steps than the bound means that a step found nothing left to do. How many it takes
    // depends on the seed, so only limits are checked.
    EXPECT_LT(steps, 200);
    EXPECT_GE(total.Removed, 3);
    EXPECT_EQ(total.Points % 10, 0);
    EXPECT_EQ(BoardFlagText(&board.Board, BlockBusy | BlockEmpty | BlockMarked).find('x'), std::string::npos);
    // A fresh scan confirms the rest: no run stands among the settled stones.
    EXPECT_EQ(ScanRuns(&board.Board, nullptr, 0), 0);
}

} // namespace
