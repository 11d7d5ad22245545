// The move search on boards written as maps: a move, none, undecided; the hint's list and its pick.
#include "gameplay/board/moves.h"

#include "engine/core/base.h"
#include "gameplay/board/board_map.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Parses small boards from text, rows parted by slashes, runs the move search or the hint's pick
// on them, and compares the results with moves worked out by hand. A search may try swaps on the
// board but has to hand it back as it was, so the stones' text is compared again afterwards. The
// last two tests need no board: they check the random draw and the weighted pick, which both
// advance a seed the caller holds.
TEST(BoardMoves, AnyMoveNoneOrUndecided) {
    struct MoveCase {
        const char* name;
        const char* stones;
        const char* attributes;
        int busyCell;
        int result;
        BoardMove move;
    };
    // In "RRGR" swapping cell 2 with its right neighbour gives RRRG, a run of three, hence {2, 0,
    // DirRight, 3}. In "RRG/ABR" the R comes up from below instead, hence DirDown.
    const MoveCase cases[] = {
        {"a Latin square of three colours", "RGB/GBR/BRG", nullptr, -1, MovesNone, {}},
        {"a plain move", "RRGR", nullptr, -1, MovesFound, {2, 0, DirRight, 3}},
        {"a move downward", "RRG/ABR", nullptr, -1, MovesFound, {2, 0, DirDown, 3}},
        {"the only move uses a bonus stone", "RRhR", nullptr, -1, MovesFound, {2, 0, DirRight, 3}},
        {"the only move would move a Lock", "RRGR", "...L", -1, MovesNone, {}},
        {"the only move would move a chapter item", "RR1R", nullptr, -1, MovesNone, {}},
        {"an empty cell is passed over", "RR.R", nullptr, -1, MovesNone, {}},
        {"a Busy cell first leaves it undecided", "RRGR", nullptr, 0, MovesUndecided, {}},
        {"a Busy neighbour too", "AGRR/CMYK", nullptr, 4, MovesUndecided, {}},
        {"a Busy cell after the move is not reached",
         "RRGR/ABCM",
         nullptr,
         7,
         MovesFound,
         {2, 0, DirRight, 3}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        MapBoard board;
        ASSERT_EQ(ReadBoardMap(&board, c.stones, c.attributes), 0);
        if (c.busyCell >= 0) board.Cells[size_t(c.busyCell)].Flags |= BlockBusy;
        std::string before = BoardStonesText(&board.Board);
        // Starts at -1 so that a search which reports a move without writing it fails the
        // comparison of X and Y.
        BoardMove move{-1, -1, -1, -1};
        EXPECT_EQ(FindAnyMove(&board.Board, &move), c.result);
        EXPECT_EQ(BoardStonesText(&board.Board), before);
        if (c.result != MovesFound) continue;
        EXPECT_EQ(move.X, c.move.X);
        EXPECT_EQ(move.Y, c.move.Y);
        EXPECT_EQ(move.Dir, c.move.Dir);
        EXPECT_EQ(move.Count, c.move.Count);
    }
}

TEST(BoardMoves, TheHintsListInItsOrder) {
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "RRGRR/BARBA"), 0);
    BoardMove moves[8];
    ASSERT_EQ(ListMoves(&board.Board, moves, 8), 3);
    // Cells go row by row, right before down. Swapping 1 and 2 gives RGRRR, swapping 2 and 3 gives
    // RRRGR, and bringing the R up from below gives RRRRR, a run of five.
    const BoardMove expected[] = {{1, 0, DirRight, 3}, {2, 0, DirRight, 3}, {2, 0, DirDown, 5}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(moves[i].X, expected[i].X) << i;
        EXPECT_EQ(moves[i].Y, expected[i].Y) << i;
        EXPECT_EQ(moves[i].Dir, expected[i].Dir) << i;
        EXPECT_EQ(moves[i].Count, expected[i].Count) << i;
    }
    EXPECT_EQ(BoardStonesText(&board.Board), "RRGRR/BARBA");
}

TEST(BoardMoves, EveryListedMoveIsALegalSwapAndNoneIsMissed) {
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "RGRBRG/GRBGGA/RAGRBM/YYRYAG/BGBGBA/hRRxRC",
                           "....../..L.../....../....D./....../......"),
              0);
    // A 6 x 6 board has 30 neighbour pairs across and 30 down, so 64 places cannot cut the list
    // short.
    BoardMove moves[64];
    int count = ListMoves(&board.Board, moves, 64);
    ASSERT_GT(count, 3);
    int listed = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            for (int dir : {DirRight, DirDown}) {
                SwapTest test{};
                if (SwapStones(&board.Board, x, y, dir, &test) != 1 || !test.Legal) continue;
                // A legal swap stays on the board, so it is exchanged back before the next trial;
                // otherwise later trials would judge a different board.
                ExchangeStones(BoardCell(&board.Board, x, y), BoardCell(&board.Board, test.Bx, test.By));
                // One legal swap more than the list holds stops here, before an unwritten entry is
                // read.
                ASSERT_LT(listed, count);
                EXPECT_EQ(moves[listed].X, x);
                EXPECT_EQ(moves[listed].Y, y);
                EXPECT_EQ(moves[listed].Dir, dir);
                ++listed;
            }
    EXPECT_EQ(listed, count);
    EXPECT_EQ(BoardStonesText(&board.Board), "RGRBRG/GRBGGA/RAGRBM/YYRYAG/BGBGBA/hRRxRC");
}

TEST(BoardMoves, DrawRandomIsTheEnginesRandomOnAnotherSeed) {
    uint32_t seed = 0xC0FFEEu;
    RandomSeed = 0xC0FFEEu;
    for (uint32_t n : {1u, 2u, 1000u, 36000u, 0u, 0xFFFFFFFFu})
        EXPECT_EQ(DrawRandom(&seed, n), Random(n)) << n;
    // Equal seeds at the end show that both advanced alike, also for n of 0.
    EXPECT_EQ(seed, RandomSeed);
}

TEST(BoardMoves, TheHintFavoursLowerRowsAndLongerRuns) {
    uint32_t seed = 1;
    EXPECT_EQ(PickHintMove(nullptr, 0, &seed), -1);
    // An empty list draws nothing, so the seed stays put.
    EXPECT_EQ(seed, 1u);
    const BoardMove moves[] = {{0, 0, DirRight, 3}, {0, 7, DirDown, 5}};
    int low = 0;
    // A pick is index 0 or 1, so the sum counts how often the second move won, about 1115 times
    // expected in 2000.
    for (uint32_t i = 0; i < 2000; ++i) low += PickHintMove(moves, 2, &seed);
    // Draws below 36000 against draws below 40700: the second wins a little over half the time.
    EXPECT_GT(low, 1000);
    EXPECT_LT(low, 1400);
    BoardMove one = moves[0];
    EXPECT_EQ(PickHintMove(&one, 1, &seed), 0);
}

} // namespace
