// The level author's check of story boards: plans that hold, and plans refused with their reasons.
#include "gameplay/board/board_check.h"

#include "gameplay/board/board.h"
#include "gameplay/board/board_map.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Each plan is read from text maps, given its dealt colours and goal, and checked; reason holds
// the expected text and, by being empty or not, the expected result as well.
TEST(BoardCheck, PlansAndTheirReasons) {
    struct CheckCase {
        const char* name;
        const char* stones;
        const char* attributes;
        uint32_t mask;
        int goalColour;     // a colour given a goal, or -1
        const char* reason; // "" for a plan that holds
    };
    // On the two-cell board no run of three fits, so all eight deals pass and the refusal comes
    // from the move search after them. The RRR row is fixed, so no deal can clear its run and seed
    // 1 already fails.
    const CheckCase cases[] = {
        {"a 7 x 7 board of five colours", "......./......./......./......./......./......./.......", nullptr,
         0x1F, StoneGreen, ""},
        {"a shaped board with gaps, an entry cell and fixed stones",
         "-E....-/#...R../...R.../......./...h...", "......./......./...L.../......./.......", 0x7F, -1, ""},
        {"three colours on 8 x 8 hardly ever deal without a run",
         "......../......../......../......../......../......../......../........", nullptr, 0x07, -1,
         "no deal without a run within 512 deals (seed 1)"},
        {"fixed stones in a run", "RRR./....", nullptr, 0x7F, -1,
         "no deal without a run within 512 deals (seed 1)"},
        {"a goal colour that is never dealt", "..../....", nullptr, 0x7F & ~(1u << StoneRed), StoneRed,
         "colour 5 has a goal but is not dealt"},
        {"no colour at all", "..../....", nullptr, 0, -1, "no colour to deal"},
        {"a board too small for any move", "..", nullptr, 0x7F, -1, "no deal of 8 has a move"},
        {"a classic blaster on a story board", "..../..R.", "..../..4.", 0x7F, -1,
         "cell 2,1 has attribute 4"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        MapBoard board;
        ASSERT_EQ(ReadBoardMap(&board, c.stones, c.attributes), 0);
        // ReadBoardMap sets Stones to 0x7F, so the case's mask has to be written after it.
        board.Board.Stones = c.mask;
        if (c.goalColour >= 0) board.Board.ColorsGoal[c.goalColour] = 12;
        // Starting from "unset" shows that a plan that holds clears the buffer.
        char reason[128] = "unset";
        EXPECT_EQ(CheckStoryBoard(&board.Board, reason, sizeof reason), c.reason[0] ? -1 : 0);
        EXPECT_EQ(std::string(reason), c.reason);
    }
}

// The check stops at its first reason, so each fault is mended before the next is made.
TEST(BoardCheck, CellsTheGameCouldNotDraw) {
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "....../....../....../....../....../......"), 0);
    char reason[128];
    // Cells run row by row, six to a row, so index 5 is column 5 of row 0.
    board.Cells[5].Frame = 0;
    EXPECT_EQ(CheckStoryBoard(&board.Board, reason, sizeof reason), -1);
    EXPECT_STREQ(reason, "cell 5,0 has no frame");
    board.Cells[5].Frame = MapFrame;
    board.Cells[2].Layer = 40;
    EXPECT_EQ(CheckStoryBoard(&board.Board, reason, sizeof reason), -1);
    EXPECT_STREQ(reason, "cell 2,0 has tile 40");
    board.Cells[2].Layer = TilePlain;
    board.Cells[0].Stone = 22;
    EXPECT_EQ(CheckStoryBoard(&board.Board, reason, sizeof reason), -1);
    EXPECT_STREQ(reason, "cell 0,0 holds stone 22");
    board.Cells[0].Stone = StoneNone;
    board.Board.BlockCount = 35;
    EXPECT_EQ(CheckStoryBoard(&board.Board, reason, sizeof reason), -1);
    EXPECT_STREQ(reason, "the board has 35 cells, not 6 x 6");
    board.Board.BlockCount = 36;
    // 33 is one over MaxBoardSide, and the sides are tested before any cell is read, so the 36
    // cells are not overrun. The null buffer covers a caller that wants no reason.
    board.Board.Width = 33;
    EXPECT_EQ(CheckStoryBoard(&board.Board, nullptr, 0), -1);
    board.Board.Width = 6;
    EXPECT_EQ(CheckStoryBoard(&board.Board, reason, sizeof reason), 0);
}

} // namespace
