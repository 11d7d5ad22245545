// The classic board's rules on boards written as maps: the blasters a swap makes, the blasts' schedules,
// which cells a blast takes, and the move search that lets blasters move.
#include "gameplay/board/classic_rules.h"

#include "gameplay/board/board_map.h"
#include "gameplay/board/deal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks the classic swap, blast plans, move search and results numbers against boards written as
// maps, with the attributes in a second map of the same shape. There "4", "5" and "6" are the
// RowBlast, ColumnBlast and ColorBlast, "L" and "A" a Lock and an Anchor. Swap cases compare both
// maps afterwards, so a blaster that was made, moved or put back shows up in the text. Plan and
// ExpectShots turn a blast's cell indexes into columns and rows for comparison, and the move table
// runs the story board's search beside the classic one to show where they differ.
struct ClassicSwapCase {
    const char* name;
    const char* stones;
    const char* attributes;
    int x, y, dir;
    int result, legal;
    // The blasters this swap made, not those it carried. A blaster moved into a run leaves 0 here
    // and appears only in attributesAfter.
    int32_t madeA, madeB;
    const char* stonesAfter;
    const char* attributesAfter;
};

// In "RRGR/BARB" swapping (2, 0) down lifts the red from (2, 1) into the top row, which becomes
// four reds and a RowBlast. The reversed case starts at (2, 1) and goes up, so the same cell is
// now B and the blaster is reported in madeB. In the five by five board the lifted red completes
// four across and four down at once, and the row is read first.
TEST(ClassicSwap, BlastersByRunLengthThroughEitherCell) {
    const ClassicSwapCase cases[] = {
        {"a run of three makes no blaster", "RRGR/BABC", nullptr, 2, 0, DirRight, 1, 1, 0, 0, "RRRG/BABC",
         "..../...."},
        {"four across through A: a RowBlast", "RRGR/BARB", nullptr, 2, 0, DirDown, 1, 1, AttributeRowBlast, 0,
         "RRRR/BAGB", "..4./...."},
        {"four across through B: B is the RowBlast", "RRGR/BARB", nullptr, 2, 1, DirUp, 1, 1, 0,
         AttributeRowBlast, "RRRR/BAGB", "..4./...."},
        {"four down through A: a ColumnBlast", "R.B/R.C/GRA/R.B", nullptr, 0, 2, DirRight, 1, 1,
         AttributeColumnBlast, 0, "R.B/R.C/RGA/R.B", ".../.../5../..."},
        {"five across: a ColorBlast", "RRGRR/BARBA", nullptr, 2, 0, DirDown, 1, 1, AttributeColorBlast, 0,
         "RRRRR/BAGBA", "..6../....."},
        {"six across: legal, no blaster", "RRGRRR/BARBAB", nullptr, 2, 0, DirDown, 1, 1, 0, 0,
         "RRRRRR/BAGBAB", "....../......"},
        {"both cells become blasters in one swap", "RRGR/GGRG", nullptr, 2, 0, DirDown, 1, 1,
         AttributeRowBlast, AttributeRowBlast, "RRRR/GGGG", "..4./..4."},
        {"a RowBlast that also stands in a vertical four stays a RowBlast", "BCRGB/CBRYC/GYRBG/RRGRB/BCRCY",
         nullptr, 2, 3, DirDown, 1, 1, AttributeRowBlast, 0, "BCRGB/CBRYC/GYRBG/RRRRB/BCGCY",
         "...../...../...../..4../....."},
        {"a blaster swapped into a run of three keeps its kind", "RRGB/BARC", "..../..5.", 2, 0, DirDown, 1,
         1, 0, 0, "RRRB/BAGC", "..5./...."},
        {"a blaster swapped into a run of four stays what it was", "RRGR/BARB", "..../..6.", 2, 0, DirDown, 1,
         1, 0, 0, "RRRR/BAGB", "..6./...."},
        {"no run: put back, blaster and all", "RGBR/CACA", "..4./....", 2, 0, DirRight, 1, 0, 0, 0,
         "RGBR/CACA", "..4./...."},
        {"a locked stone may not move", "RRGR/BARB", "..../..L.", 2, 0, DirDown, 0, 0, 0, 0, "RRGR/BARB",
         "..../..L."},
        {"an anchored stone may not move", "RRGR/BARB", "..A./....", 2, 0, DirDown, 0, 0, 0, 0, "RRGR/BARB",
         "..A./...."},
        {"an empty cell", "RRG.", nullptr, 2, 0, DirRight, 0, 0, 0, 0, "RRG.", "...."},
        {"across the board's edge", "RRGR", nullptr, 3, 0, DirRight, 0, 0, 0, 0, "RRGR", "...."},
        {"a direction outside 0-3", "RRGR", nullptr, 2, 0, 4, -1, 0, 0, 0, "RRGR", "...."},
    };
    for (const ClassicSwapCase& c : cases) {
        SCOPED_TRACE(c.name);
        MapBoard board;
        ASSERT_EQ(ReadBoardMap(&board, c.stones, c.attributes), 0);
        // Zeroed for each case, so that no result is carried over from the case before.
        ClassicSwapTest test{};
        EXPECT_EQ(ClassicSwapStones(&board.Board, c.x, c.y, c.dir, &test), c.result);
        EXPECT_EQ(BoardStonesText(&board.Board), c.stonesAfter);
        // Checked for refused swaps as well: a Lock, an Anchor or a carried blaster must be
        // exactly where it was.
        EXPECT_EQ(BoardAttributesText(&board.Board), c.attributesAfter);
        // The remaining fields are filled in only when the swap was measured.
        if (c.result != 1) continue;
        EXPECT_EQ(test.Legal, c.legal);
        EXPECT_EQ(test.MadeBlaster[0], c.madeA);
        EXPECT_EQ(test.MadeBlaster[1], c.madeB);
    }
}

TEST(ClassicSwap, ABusyCellMayNotMoveAndTheGlowTravelsWithItsStone) {
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "RRGR/BARB", "..../..4."), 0);
    // Index 6 is 1 * 4 + 2, the red RowBlast below the green at (2, 0). The two different glow ids
    // show whether either one is lost or mixed up on the way.
    Block& blaster = board.Cells[6];
    blaster.GlowImageId = 101;
    blaster.GlowEmiterId = 202;
    // The same swap is tried twice on the same stones, first with this flag and then without it,
    // so Busy is the one thing that can explain the refusal.
    board.Cells[2].Flags |= BlockBusy;
    ClassicSwapTest test{};
    EXPECT_EQ(ClassicSwapStones(&board.Board, 2, 0, DirDown, &test), 0);
    board.Cells[2].Flags &= ~BlockBusy;
    // Legal: the blaster moves up with its glow, and the cell it left has none.
    ASSERT_EQ(ClassicSwapStones(&board.Board, 2, 0, DirDown, &test), 1);
    ASSERT_EQ(test.Legal, 1);
    EXPECT_EQ(board.Cells[2].GlowImageId, 101u);
    EXPECT_EQ(board.Cells[2].GlowEmiterId, 202u);
    EXPECT_EQ(board.Cells[6].GlowImageId, NoId);
    EXPECT_EQ(board.Cells[6].GlowEmiterId, NoId);
    // Not legal: both go back where they were.
    MapBoard refused;
    ASSERT_EQ(ReadBoardMap(&refused, "RGBR/CACA", "..4./...."), 0);
    refused.Cells[2].GlowImageId = 7;
    // Returns 1 although the stones go back: the swap was measured, and "RGRB" holds no run. The
    // glow must make the trip both ways, or it would end up in cell 3.
    ASSERT_EQ(ClassicSwapStones(&refused.Board, 2, 0, DirRight, &test), 1);
    EXPECT_EQ(test.Legal, 0);
    EXPECT_EQ(refused.Cells[2].GlowImageId, 7u);
    EXPECT_EQ(refused.Cells[3].GlowImageId, NoId);
}

// One column with its hole at the bottom. The red blaster falls from cell 1 to cell 2, the green
// from 0 to 1, and a new stone enters at the top, which makes three moves.
TEST(ClassicFall, AFallingBlasterTakesItsGlowAndTheCellItLeftHasNone) {
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "G/R/.", "./4/."), 0);
    board.Cells[1].GlowImageId = 11;
    board.Cells[1].GlowEmiterId = 12;
    // A mask with a single stone in it, so the refill has one colour to deal whatever the seed is.
    board.Board.Stones = 1u << StoneBlue;
    uint32_t seed = 5;
    DropMove moves[4];
    ASSERT_EQ(PlanDropAndRefill(&board.Board, &seed, moves, 4), 3);
    EXPECT_EQ(BoardAttributesText(&board.Board), "././4");
    EXPECT_EQ(board.Cells[2].GlowImageId, 11u);
    EXPECT_EQ(board.Cells[2].GlowEmiterId, 12u);
    // Cell 1 now holds the green that fell and cell 0 the new stone. Both must be without a glow,
    // or the old one would shine under the wrong stone.
    for (int i : {0, 1}) {
        EXPECT_EQ(board.Cells[size_t(i)].GlowImageId, NoId) << i;
        EXPECT_EQ(board.Cells[size_t(i)].GlowEmiterId, NoId) << i;
    }
}

// The shots of a plan as (column, row, delay) for the tables below.
struct Shot {
    // Column and row instead of one index, so the tables below can be read without knowing the
    // board's width.
    int x, y;
    float delay;
};

std::vector<Shot> Plan(MapBoard& board, int x, int y, float delay) {
    BlastShot shots[256];
    // Plans the blast from cell (x, y), which becomes the index y * Width + x that PlanBlast
    // expects.
    int n = PlanBlast(&board.Board, y * board.Board.Width + x, delay, shots, 256);
    std::vector<Shot> out;
    // The second condition is needed because n counts the shots found and may exceed the 256 that
    // fit.
    for (int i = 0; i < n && i < 256; ++i)
        out.push_back({shots[i].Cell % board.Board.Width, shots[i].Cell / board.Board.Width, shots[i].Delay});
    return out;
}

void ExpectShots(const std::vector<Shot>& got, const std::vector<Shot>& want) {
    // Stops this helper when the sizes differ, so the loop cannot read past the end of got. The
    // calling test itself goes on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].x, want[i].x);
        EXPECT_EQ(got[i].y, want[i].y);
        // The plan adds 0.05 step by step while the tables write each sum out, so the last bits
        // may differ and an exact comparison could fail.
        EXPECT_NEAR(got[i].delay, want[i].delay, 1e-5);
    }
}

// The order is part of the result: at each distance the right cell comes before the left one, with
// the same delay. From column 3 of 8 the left side ends after three steps and the right after
// four, so seven shots are listed.
TEST(ClassicBlast, RowAndColumnSchedulesNearestFirstRightBeforeLeft) {
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "RGBRGBRG/GBRGBRGB/BRGBRGBR", "4..4..../......../...5...."), 0);
    // A start delay other than zero shows that the steps are added to it; the plans after the
    // first start at 0.
    const float d = 0.55f;
    // A RowBlast in column 0 of 8: the rest of its row at +0.05 to +0.35 s, nearest first.
    ExpectShots(Plan(board, 0, 0, d), {{1, 0, d + 0.05f},
                                       {2, 0, d + 0.10f},
                                       {3, 0, d + 0.15f},
                                       {4, 0, d + 0.20f},
                                       {5, 0, d + 0.25f},
                                       {6, 0, d + 0.30f},
                                       {7, 0, d + 0.35f}});
    // In column 3: columns 4 and 2 at +0.05, 5 and 1 at +0.10, and so on until the left side runs out.
    ExpectShots(Plan(board, 3, 0, 0), {{4, 0, 0.05f},
                                       {2, 0, 0.05f},
                                       {5, 0, 0.10f},
                                       {1, 0, 0.10f},
                                       {6, 0, 0.15f},
                                       {0, 0, 0.15f},
                                       {7, 0, 0.20f}});
    // A ColumnBlast on the bottom row: below is off the board, so only upwards.
    ExpectShots(Plan(board, 3, 2, 0), {{3, 1, 0.05f}, {3, 0, 0.10f}});
    // A cell without a blaster fires at nothing.
    EXPECT_TRUE(Plan(board, 1, 1, 0).empty());
}

// The reds are at (0, 0), (2, 1) and (3, 2). The blaster does not fire at its own cell, which
// leaves two shots, at about 0.362 and 0.430 s.
TEST(ClassicBlast, AColorBlastReachesEveryOtherStoneOfItsColourByDistance) {
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "RGBG/GBRB/BGBR", "6.../..../...."), 0);
    // Red at (2,1), two columns and one row away: sqrt 5 cells, about 0.112 s; (3,2) at sqrt 13.
    std::vector<Shot> shots = Plan(board, 0, 0, 0.25f);
    ExpectShots(shots, {{2, 1, 0.25f + 0.05f * std::sqrt(5.0f)}, {3, 2, 0.25f + 0.05f * std::sqrt(13.0f)}});
    EXPECT_NEAR(shots[0].delay - 0.25f, 0.112f, 0.001f);
}

// A Busy or Marked stone is refused because it is already taken up by something else, and the
// Empty cell and the gap because they offer no stone.
TEST(ClassicBlast, ABlastTakesOnlyAPlayableStoneThatIsNeitherBusyNorMarked) {
    const struct {
        const char* name;
        const char* stones;
        uint32_t addFlags;
        bool takes;
    } cases[] = {
        {"a free stone", "R", 0, true},
        {"a Busy stone", "R", BlockBusy, false},
        {"a Marked stone", "R", BlockMarked, false},
        {"an Empty cell", ".", 0, false},
        {"a gap", "#", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapBoard board;
        ASSERT_EQ(ReadBoardMap(&board, c.stones), 0);
        // Added after reading, so the flags that the map gave the cell stay set beside the new
        // one.
        board.Cells[0].Flags |= c.addFlags;
        EXPECT_EQ(BlastTakesCell(&board.Board, 0), c.takes);
    }
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "R"), 0);
    // On a board of one cell, 1 is the first index past the end and -1 lies before the start; both
    // are answered by the range check before a cell is read.
    EXPECT_FALSE(BlastTakesCell(&board.Board, 1));
    EXPECT_FALSE(BlastTakesCell(&board.Board, -1));
}

// In "RRGR/BCBC" the one move swaps the green at (2, 0) with the red to its right and makes
// "RRRG". Put a blaster on that green and the classic search still finds it while the story search
// does not; put a Lock or an Anchor there and neither does.
TEST(ClassicMoves, BlastersMoveAndLockedStonesDoNot) {
    const struct {
        const char* name;
        const char* stones;
        const char* attributes;
        int busyCell;
        int classic;
        int story; // the story board's own search on the same board
    } cases[] = {
        {"a checkerboard of three colours has no move", "RGB/GBR/BRG", nullptr, -1, MovesNone, MovesNone},
        {"the only move moves a blaster", "RRGR/BCBC", "..4./....", -1, MovesFound, MovesNone},
        {"the only move moves a locked stone", "RRGR/BCBC", "..L./....", -1, MovesNone, MovesNone},
        {"the only move moves an anchored stone", "RRGR/BCBC", "..A./....", -1, MovesNone, MovesNone},
        {"a Busy cell before any move leaves it open", "RGB/GBR/BRG", nullptr, 4, MovesUndecided,
         MovesUndecided},
        {"a plain move", "RRGR/BCBC", nullptr, -1, MovesFound, MovesFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapBoard board;
        ASSERT_EQ(ReadBoardMap(&board, c.stones, c.attributes), 0);
        // Cell 4 is the centre of the three by three board. The classic search meets it early, as
        // the lower neighbour of (1, 0), and no earlier pair made a run, so the answer stays open.
        if (c.busyCell >= 0) board.Cells[size_t(c.busyCell)].Flags |= BlockBusy;
        std::string before = BoardStonesText(&board.Board);
        BoardMove move{};
        EXPECT_EQ(FindAnyClassicMove(&board.Board, &move), c.classic);
        EXPECT_EQ(FindAnyMove(&board.Board), c.story);
        // Both searches have run by now, and neither may leave a stone out of place.
        EXPECT_EQ(BoardStonesText(&board.Board), before);
        BoardMove moves[16];
        int listed = ListClassicMoves(&board.Board, moves, 16);
        // Both classic functions walk the board in the same order, so the first move listed must
        // be the one found. The undecided row is not compared: the list passes over a Busy cell
        // where the other search stops.
        if (c.classic == MovesFound) {
            EXPECT_GT(listed, 0);
            EXPECT_EQ(moves[0].X, move.X);
            EXPECT_EQ(moves[0].Y, move.Y);
            EXPECT_EQ(moves[0].Dir, move.Dir);
        } else if (c.classic == MovesNone) {
            EXPECT_EQ(listed, 0);
        }
    }
}

// A goal of 0 or less reads as full, whatever the points. For the times, 59.5 s rounds up to a
// whole minute while 59.4 s stays at 59 s, and a negative time or NAN gives 0:00.
TEST(ClassicFlowNumbers, GaugeFractionAndResultsTime) {
    EXPECT_FLOAT_EQ(ClassicGaugeFraction(15, 30), 0.5f);
    EXPECT_FLOAT_EQ(ClassicGaugeFraction(45, 30), 1.0f);
    EXPECT_FLOAT_EQ(ClassicGaugeFraction(5, 0), 1.0f);
    EXPECT_FLOAT_EQ(ClassicGaugeFraction(0, -3), 1.0f);
    const struct {
        double seconds;
        int32_t minutes, rest;
    } times[] = {{125.4, 2, 5}, {59.5, 1, 0}, {59.4, 0, 59}, {0, 0, 0},
                 {-3, 0, 0},    {NAN, 0, 0},  {3600, 60, 0}};
    for (const auto& t : times) {
        SCOPED_TRACE(t.seconds);
        // Neither value is a possible result, so an output left unwritten would fail the check,
        // even where 0 is expected.
        int32_t m = -1, s = -1;
        // Starting at 1000 and not at 0 shows that only the difference between the two times
        // counts.
        ClassicLevelTime(1000.0, 1000.0 + t.seconds, &m, &s);
        EXPECT_EQ(m, t.minutes);
        EXPECT_EQ(s, t.rest);
    }
}

} // namespace
