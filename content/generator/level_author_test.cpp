// The level author: every shipped plan holds; bad plans are refused with their level's name and the reason;
// frames and floors follow the cells around them.
#include "content/generator/level_author.h"

#include "gameplay/board/board.h"
#include "gameplay/board/board_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

TEST(LevelAuthor, EveryShippedPlanHoldsAndIsWritten) {
    size_t count = 0;
    const BoardPlan* plans = StoryBoardPlans(&count);
    ASSERT_GT(count, 0u);
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(StoryLevelName(plans[i].Step));
        std::string text;
        char reason[256] = "";
        EXPECT_EQ(WriteBoardPlan(plans[i], &text, reason, sizeof reason), 0) << reason;
        EXPECT_EQ(FindBoardPlan(plans[i].Step), &plans[i]);
        if (i) {
            EXPECT_LT(plans[i - 1].Step, plans[i].Step);
        }
    }
}

// The plan refused for the reason: laid out and, spoiled when spoil is given, checked; unspoiled, the whole
// writer refuses it for the same reason and writes nothing.
void ExpectRefused(const char* name, const BoardPlan& plan, void (*spoil)(MapBoard*), const char* want) {
    SCOPED_TRACE(name);
    char reason[256] = "";
    MapBoard board;
    int built = BuildBoardPlan(plan, &board, reason, sizeof reason);
    if (built == 0) {
        if (spoil) spoil(&board);
        EXPECT_EQ(CheckBoardLevel(plan.Step, &board.Board, reason, sizeof reason), -1);
    }
    EXPECT_EQ(std::string(reason), want);
    if (!spoil) {
        std::string text;
        char again[256] = "";
        EXPECT_EQ(WriteBoardPlan(plan, &text, again, sizeof again), -1);
        EXPECT_EQ(std::string(again), want);
        EXPECT_EQ(text, "");
    }
}

TEST(LevelAuthor, ABadPlanIsRefusedWithItsNameAndReason) {
    const char* eight = "......../......../......../......../......../......../......../........";
    const char* tipBoard = "-......-/......../......../......../......../......../......R./-...RRG-";
    const uint32_t five = 0x1F;
    struct BadPlan {
        const char* name;
        BoardPlan plan;
        void (*spoil)(MapBoard*); // applied to the laid-out board before its check, or null
        const char* reason;
    };
    const BadPlan cases[] = {
        {"a goal colour that is not dealt",
         {5, eight, nullptr, nullptr, five, {0, 0, 0, 0, 0, 12, 0}, 200},
         nullptr,
         "LEVEL_05: colour 5 has a goal but is not dealt"},
        {"a drawn cell without a frame",
         {2, eight, nullptr, nullptr, five, {10, 0, 0, 0, 0, 0, 0}, 200},
         [](MapBoard* board) { board->Cells[11].Frame = 0; },
         "LEVEL_02: cell 3,1 has no frame"},
        {"an entry cell without a frame",
         {2, "E....../......./.......", nullptr, nullptr, five, {}, 200},
         [](MapBoard* board) { board->Cells[0].Frame = 0; },
         "LEVEL_02: entry cell 0,0 has no frame"},
        {"three colours on 8 x 8: no deal without a run",
         {3, eight, nullptr, nullptr, 0x07, {10, 0, 0, 0, 0, 0, 0}, 200},
         nullptr,
         "LEVEL_03: no deal without a run within 512 deals (seed 1)"},
        {"fixed stones in a run",
         {3, "RRR...../......../........", nullptr, nullptr, five, {}, 200},
         nullptr,
         "LEVEL_03: no deal without a run within 512 deals (seed 1)"},
        {"the first board whose tip's swap makes no run",
         {1,
          "-......-/......../......../......../......../......../......R./-...RBG-",
          nullptr,
          nullptr,
          0x69,
          {},
          240},
         nullptr,
         "LEVEL_01: the first tip's swap of 6,6 downward makes no run of fixed stones"},
        {"the first board with dealt stones under its tip",
         {1, eight, nullptr, nullptr, 0x69, {}, 240},
         nullptr,
         "LEVEL_01: the first tip's cells 6,6 and 6,7 do not hold two fixed stones that can be swapped"},
        {"the first board with a lock on its tip's stone",
         {1,
          tipBoard,
          "......../......../......../......../......../......../......L./........",
          nullptr,
          0x69,
          {},
          240},
         nullptr,
         "LEVEL_01: the first tip's cells 6,6 and 6,7 do not hold two fixed stones that can be swapped"},
        {"the first board too small for its tip's swap",
         {1, "....../....../....../....../....../......", nullptr, nullptr, five, {}, 240},
         nullptr,
         "LEVEL_01: the first tip's swap downward from 125,112 has no two cells"},
        {"a board at a scene's step",
         {4, eight, nullptr, nullptr, five, {}, 200},
         nullptr,
         "LEVEL_04: step 4 is not a story board"},
        {"a board without time",
         {2, eight, nullptr, nullptr, five, {}, 0},
         nullptr,
         "LEVEL_02: it has no time"},
        {"maps of different shapes",
         {2, eight, "..../....", nullptr, five, {}, 200},
         nullptr,
         "LEVEL_02: its maps cannot be read (rows of unequal length, maps of other shapes or a letter the "
         "maps do not know)"},
    };
    for (const BadPlan& c : cases) ExpectRefused(c.name, c.plan, c.spoil, c.reason);
}

// What appears in play needs a cell that can take it; the chapter's item a way down its column, and none
// from step 84 on. Each case spoils one thing of an 8 x 8 board of five colours.
TEST(LevelAuthor, APlanWhoseSpawnsCannotHappenIsRefused) {
    const char* eight = "......../......../......../......../......../......../......../........";
    struct SpawnCase {
        const char* name;
        int step;
        const char *stones, *attributes, *spawns;
        int bonuses[8];
        float bonusInterval, attribInterval;
        const char* reason;
        bool item = false; // planned with the chapter's item
    };
    // Each case: its name, the step, the stone, attribute and spawn maps, the bonus counts, the bonus and
    // attribute intervals, and the reason.
    // clang-format off
    const SpawnCase cases[] = {
        {"an item cell on step 84, whose chapter has no item", 84, eight, nullptr,
         "......../......../......../......../....I.../......../......../........", {}, 0, 0,
         "LEVEL_84: an item cell at 4,4 from step 84 on"},
        {"an item held up by an entry cell that opens below it", 2, eight, nullptr,
         "......../......../....I.../......../......../....E.../......../........", {}, 0, 20,
         "LEVEL_02: the item from 4,2 is held up at 4,5"},
        {"an item held up by a black stone below it", 2,
         "......../......../......../......../......../......../....K.../........", nullptr,
         "......../......../....I.../......../......../......../......../........", {}, 0, 0,
         "LEVEL_02: the item from 4,2 is held up at 4,6"},
        {"two item cells", 2, eight, nullptr,
         "......../..I...I./......../......../......../......../......../........", {}, 0, 0,
         "LEVEL_02: 2 item cells"},
        {"more bonus stones than cells for them", 2, eight, nullptr,
         "......../..b...../......../......../......../......../......../........", {1, 0, 1}, 20, 0,
         "LEVEL_02: 2 bonus stones for 1 cells"},
        {"bonus stones without an interval", 2, eight, nullptr,
         "......../..b...../......../......../......../......../......../........", {1}, 0, 0,
         "LEVEL_02: bonus stones without an interval"},
        {"lock spawns without an interval", 2, eight, nullptr,
         "......../..L...../......../......../......../......../......../........", {}, 0, 0,
         "LEVEL_02: attribute spawns without an interval"},
        {"a spawn on a stone that is locked already", 2, eight,
         "......../..L...../......../......../......../......../......../........",
         "......../..l...../......../......../......../......../......../........", {1}, 20, 20,
         "LEVEL_02: the spawn at 2,1 is on a stone that cannot take it"},
        {"a spawn out of play", 2, "......../..#...../......../......../......../......../......../........",
         nullptr, "......../..D...../......../......../......../......../......../........", {}, 0, 20,
         "LEVEL_02: the spawn at 2,1 is on a cell out of play"},
        {"a spawn map of another shape", 2, eight, nullptr, "..../....", {}, 0, 0,
         "LEVEL_02: its spawn map has 2 rows, not 8"},
        {"a board planned with the item whose spawn map places it nowhere", 45,
         "---...---/--.....--/-.......-/........./........./........./-.......-/--.....--/---...---", nullptr,
         "........./........./........./........./........./........./........./........./.........", {}, 0, 0,
         "LEVEL_45: it is planned with the chapter's item, but no cell of its spawn map takes it", true},
        {"a board planned with the item and no spawn map", 63, eight, nullptr, nullptr, {}, 0, 0,
         "LEVEL_63: it is planned with the chapter's item, but no cell of its spawn map takes it", true},
    };
    // clang-format on
    for (const SpawnCase& c : cases) {
        BoardPlan plan{c.step,   c.stones, c.attributes,    nullptr,         0x1F, {}, 200,
                       c.spawns, {},       c.bonusInterval, c.attribInterval};
        for (int k = 0; k < 8; ++k) plan.Bonuses[k] = c.bonuses[k];
        plan.Item = c.item;
        ExpectRefused(c.name, plan, nullptr, c.reason);
    }
}

TEST(LevelAuthor, FramesFollowTheCellsAroundThemAndFloorsLieInCheckers) {
    // A hole, an entry cell, bed, rock and a shaft; left 1, right 2, up 4, down 8 are the open sides.
    BoardPlan plan{2,
                   "-E../"
                   ".#S./"
                   "....",
                   nullptr,
                   "..6./"
                   "..../"
                   "....",
                   0x1F,
                   {},
                   100};
    MapBoard board;
    char reason[256] = "";
    ASSERT_EQ(BuildBoardPlan(plan, &board, reason, sizeof reason), 0) << reason;
    struct Expected {
        int x, y;
        uint32_t flags;
        int32_t frame, layer;
    };
    const Expected cells[] = {
        {0, 0, 0, 0, 0},           // a hole: nothing drawn
        {1, 0, BlockEntry, 22, 0}, // an entry cell's shaft
        {2, 0, BlockPlayable | BlockEmpty, 32 + 12,
         26},                                           // bed open up and down (the entry cell is bed); glass
        {3, 0, BlockPlayable | BlockEmpty, 32 + 6, 25}, // open right and up; the checkers' dark floor
        {0, 1, BlockPlayable | BlockEmpty, 32 + 7, 25}, // open left, right and up
        {1, 1, 0, 48 + 15, 0},                          // rock with no rock beside it
        {2, 1, 0, 23, 0},                               // a gap the stones fall through
        {0, 2, BlockPlayable | BlockEmpty, 32 + 9, 24}, // open left and down; the light floor
        {1, 2, BlockPlayable | BlockEmpty, 32 + 12, 25}, // open up and down
    };
    for (const Expected& e : cells) {
        SCOPED_TRACE(testing::Message() << "cell " << e.x << "," << e.y);
        const Block* cell = BoardCell(&board.Board, e.x, e.y);
        EXPECT_EQ(cell->Flags, e.flags);
        EXPECT_EQ(cell->Frame, e.frame);
        EXPECT_EQ(cell->Layer, e.layer);
        EXPECT_EQ(cell->Stone, StoneNone);
    }
    EXPECT_EQ(board.Board.Stones, 0x1Fu);
    EXPECT_EQ(board.Board.Time, 100.0f);
}

TEST(LevelAuthor, TheWrittenBoardNamesEveryCell) {
    const BoardPlan* first = FindBoardPlan(1);
    ASSERT_NE(first, nullptr);
    std::string text;
    char reason[256] = "";
    ASSERT_EQ(WriteBoardPlan(*first, &text, reason, sizeof reason), 0) << reason;
    // The time and goals are the calibration's, the time written as the definition language's real.
    char head[128];
    snprintf(head, sizeof head,
             " Width = 8 Height = 8 Time = %.1fF Stones = 0x69 ColorsGoal3 = %d ColorsGoal5 = %d\n",
             double(first->Time), first->Goals[3], first->Goals[5]);
    EXPECT_EQ(text.rfind(head, 0), 0u) << text.substr(0, 120);
    size_t blocks = 0;
    for (size_t at = 0; (at = text.find("<Block>", at)) != std::string::npos; ++at) ++blocks;
    EXPECT_EQ(blocks, 64u);
    // A cut corner, the tip's red stone in the middle of the bed, a red stone on the bed's lower edge.
    EXPECT_EQ(text.find("<Block> Flags = 0 Frame = 0 Layer = 0 Stone = -1 </Block>"), text.find("<Block>"));
    EXPECT_NE(text.find("<Block> Flags = 1 Frame = 32 Layer = 24 Stone = 5 </Block>"), std::string::npos);
    EXPECT_NE(text.find("<Block> Flags = 1 Frame = 40 Layer = 25 Stone = 5 </Block>"), std::string::npos);
}

} // namespace

// The story boards are drawn one by one: many shapes, none on more than three boards, many of them lopsided
// or in islands, from 6 x 6 to 10 x 10; and on a board with several jars the jars ask for different counts.
TEST(LevelAuthor, TheStoryBoardsDifferInShapeAndGoals) {
    size_t count = 0;
    const BoardPlan* plans = StoryBoardPlans(&count);
    ShapeCounts shapes = CountShapes(plans, count);
    EXPECT_GE(shapes.Distinct, 45);
    EXPECT_LE(shapes.MostUses, 3);
    EXPECT_GE(shapes.Lopsided + shapes.Islands, 15);
    EXPECT_GE(shapes.LeastWidth, 6);
    EXPECT_GE(shapes.LeastHeight, 6);
    EXPECT_LE(shapes.MostWidth, 10);
    EXPECT_LE(shapes.MostHeight, 10);
    for (size_t i = 0; i < count; ++i) {
        int least = 0, most = 0, jars = 0;
        for (int goal : plans[i].Goals) {
            if (!goal) continue;
            least = jars ? std::min(least, goal) : goal;
            most = std::max(most, goal);
            ++jars;
        }
        EXPECT_TRUE(jars < 2 || least < most) << StoryLevelName(plans[i].Step) << ": every jar asks " << most;
    }
}

// The shapes' counts: a shape met again is not counted twice, fixed stones are cells, and a bed that rock
// cuts in two is in islands.
TEST(LevelAuthor, ShapesAreCountedByTheirCells) {
    const BoardPlan plans[] = {
        {1, "R.../..../....", nullptr, nullptr, 0, {}, 1},
        {2, "..../..../....", nullptr, nullptr, 0, {}, 1},
        {3, "-.../..../....", nullptr, nullptr, 0, {}, 1},
        {5, "..#../..#../..S..", nullptr, nullptr, 0, {}, 1},
    };
    ShapeCounts counts = CountShapes(plans, 4);
    EXPECT_EQ(counts.Distinct, 3);
    EXPECT_EQ(counts.MostUses, 2);
    EXPECT_EQ(counts.Lopsided, 1);
    EXPECT_EQ(counts.Islands, 1);
    EXPECT_EQ(counts.LeastWidth, 4);
    EXPECT_EQ(counts.MostWidth, 5);
    EXPECT_EQ(counts.MostHeight, 3);
}
