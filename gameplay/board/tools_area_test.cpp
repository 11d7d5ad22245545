// The tools' rules on boards written as maps: each aimed tool's area and delays, what a tool may be aimed
// at, the effect times, the swap tool's second press and the shuffle's partners.
#include "gameplay/board/tools_area.h"

#include "gameplay/board/board.h"
#include "gameplay/board/board_map.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The area as a map: 'x' for a cell the tool destroys, '.' for the others.
std::string AreaText(const Level* level, const ToolHit* hits, int count) {
    std::string text;
    for (int32_t y = 0; y < level->Height; ++y) {
        if (y) text += '/';
        for (int32_t x = 0; x < level->Width; ++x) {
            bool in = false;
            // Hits are matched by index in row order, so the text shows the same area whatever
            // order the hits were written in. The order itself is checked separately.
            for (int i = 0; i < count; ++i) in |= hits[i].Cell == y * level->Width + x;
            text += in ? 'x' : '.';
        }
    }
    return text;
}

TEST(ToolArea, EachToolsAreaAndDelays) {
    struct AreaCase {
        const char* name;
        const char* stones;
        const char* attributes;
        // An index in row order: on a 3 x 3 board, 5 is the last cell of the middle row.
        int busyCell; // made Busy first, or -1
        int tool, x, y;
        int count;
        const char* area;
        // One entry for each hit and none for skipped cells, so its size must equal count.
        std::vector<float> delays; // in row order
    };
    const AreaCase cases[] = {
        {"the hammer takes its target", "RGB/BRG/GBR", nullptr, -1, ToolHammer, 1, 1, 1, ".../.x./...", {0}},
        {"the hammer on a locked colour",
         "RGB/BRG/GBR",
         ".../.L./...",
         -1,
         ToolHammer,
         1,
         1,
         1,
         ".../.x./...",
         {0}},
        {"the hammer never aims at a bonus stone",
         "RGB/BxG/GBR",
         nullptr,
         -1,
         ToolHammer,
         1,
         1,
         0,
         ".../.../...",
         {}},
        {"the hammer never aims at black",
         "RGB/BKG/GBR",
         nullptr,
         -1,
         ToolHammer,
         1,
         1,
         0,
         ".../.../...",
         {}},
        {"a bomb in the middle takes the 3 x 3 block", "RGBR/BRGB/GBRG/RGBR", nullptr, -1, ToolBomb, 1, 1, 9,
         "xxx./xxx./xxx./....", std::vector<float>(9, 0.3f)},
        {"a bomb at a corner takes 2 x 2", "RGBR/BRGB/GBRG/RGBR", nullptr, -1, ToolBomb, 0, 0, 4,
         "xx../xx../..../....", std::vector<float>(4, 0.3f)},
        {"a bomb at the far corner too", "RGBR/BRGB/GBRG/RGBR", nullptr, -1, ToolBomb, 3, 3, 4,
         "..../..../..xx/..xx", std::vector<float>(4, 0.3f)},
        {"a bomb aimed at a bonus stone clears the colours round it", "RGB/BxG/GBR", nullptr, -1, ToolBomb, 1,
         1, 8, "xxx/x.x/xxx", std::vector<float>(8, 0.3f)},
        {"a bomb passes over black, items, bonus stones and Busy cells", "RKB/1GG/hBR", nullptr, 5, ToolBomb,
         1, 1, 5, "x.x/.x./.xx", std::vector<float>(5, 0.3f)},
        {"a bomb may aim at black", "RGB/BKG/GBR", nullptr, -1, ToolBomb, 1, 1, 8, "xxx/x.x/xxx",
         std::vector<float>(8, 0.3f)},
        {"a bomb at a Busy cell has no target",
         "RGB/BRG/GBR",
         nullptr,
         4,
         ToolBomb,
         1,
         1,
         0,
         ".../.../...",
         {}},
        {"a bomb beside holes", "R-B/-G-/G#R", nullptr, -1, ToolBomb, 1, 1, 5, "x.x/.x./x.x",
         std::vector<float>(5, 0.3f)},
        {"fire along a row at 0.2 + 0.05 per column",
         "RGBRGB/BRGBRG/GBRGBR",
         nullptr,
         -1,
         ToolFire,
         4,
         1,
         6,
         "....../xxxxxx/......",
         {0.2f, 0.25f, 0.3f, 0.35f, 0.4f, 0.45f}},
        {"fire skips a bonus stone and keeps its column's delay",
         "RGBRG/BRxBR/GBRGB",
         nullptr,
         -1,
         ToolFire,
         0,
         1,
         4,
         "...../xx.xx/.....",
         {0.2f, 0.25f, 0.35f, 0.4f}},
        {"a bolt down a column at 0.25", "RGB/BRG/GBR/RGB", nullptr, -1, ToolBolt, 2, 0, 4, "..x/..x/..x/..x",
         std::vector<float>(4, 0.25f)},
        {"a bolt aimed at a bonus stone", "RGB/BRx/GBR/RGB", nullptr, -1, ToolBolt, 2, 1, 3,
         "..x/.../..x/..x", std::vector<float>(3, 0.25f)},
        {"the colour tool takes every stone of the colour", "RGBR/BRGB/GBRG/RGBR", nullptr, -1, ToolColour, 0,
         0, 6, "x..x/.x../..x./x..x", std::vector<float>(6, 0)},
        {"the colour tool takes locked stones of the colour too", "RGR/BRG", "L.D/.A.", -1, ToolColour, 1, 1,
         3, "x.x/.x.", std::vector<float>(3, 0)},
        {"the colour tool never aims at a bonus stone",
         "RGR/BxG",
         nullptr,
         -1,
         ToolColour,
         1,
         1,
         0,
         ".../...",
         {}},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        MapBoard board;
        ASSERT_EQ(ReadBoardMap(&board, c.stones, c.attributes), 0);
        // Busy is set after reading, on top of the flags the map gave the cell.
        if (c.busyCell >= 0) board.Cells[size_t(c.busyCell)].Flags |= BlockBusy;
        // More room than any board in the table needs, the largest having 18 cells, so the count
        // returned here equals the hits written.
        ToolHit hits[64];
        int count = ToolArea(&board.Board, c.tool, c.x, c.y, hits, 64);
        // A wrong count has to stop the case here, because the loops below use it to index both
        // the hits and the expected delays.
        ASSERT_EQ(count, c.count);
        EXPECT_EQ(AreaText(&board.Board, hits, count), c.area);
        ASSERT_EQ(c.delays.size(), size_t(count));
        for (int i = 0; i < count; ++i) {
            // The fire's delays are sums and products of floats, so they are compared with a
            // tolerance and not for equality.
            EXPECT_NEAR(hits[i].Delay, c.delays[size_t(i)], 1e-6) << i;
            if (i) {
                // Strictly increasing indices prove the row order and also that no cell is hit
                // twice.
                EXPECT_LT(hits[i - 1].Cell, hits[i].Cell) << "row order";
            }
        }
    }
}

TEST(ToolArea, ToolsThatAreNotAimedHaveNoAreaAndOnlyTheBlastsBlock) {
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "RGB/BRG"), 0);
    ToolHit hits[8];
    EXPECT_EQ(ToolArea(&board.Board, ToolShuffle, 0, 0, hits, 8), -1);
    EXPECT_EQ(ToolArea(&board.Board, ToolSwap, 0, 0, hits, 8), -1);
    // The board is 3 wide, so column 3 is the first one outside it. An aimed tool without a target
    // gives 0, not the -1 of the two tools above.
    EXPECT_EQ(ToolArea(&board.Board, ToolBomb, 3, 0, hits, 8), 0); // off the board
    // A full area larger than the room given is counted, and only the room is written.
    EXPECT_EQ(ToolArea(&board.Board, ToolBomb, 1, 0, hits, 2), 6);
    // Indexed by the tool's number, so the entries follow the order of the constants: the bolt is
    // 1, the bomb 2 and the fire 5.
    const float times[ToolCount] = {0, 1.0f, 1.5f, 0, 0, 1.5f, 0};
    for (int tool = 0; tool < ToolCount; ++tool) EXPECT_FLOAT_EQ(ToolEffectTime(tool), times[tool]) << tool;
}

TEST(ToolArea, TheColourToolOnAnAllLockedColourTakesOneLockLevelEachAndNoStone) {
    MapBoard board;
    // The three R stones are cells 0, 2 and 4, under a Lock, a DoubleLock and a Lock, so no stone
    // of the aimed colour lies free.
    ASSERT_EQ(ReadBoardMap(&board, "RGR/GRG", "L.D/.L."), 0);
    ToolHit hits[8];
    int count = ToolArea(&board.Board, ToolColour, 0, 0, hits, 8);
    ASSERT_EQ(count, 3);
    for (int i = 0; i < count; ++i) {
        CellHit hit{};
        // The area only names cells; HitCell is what acts on them. HitAttribute says that the hit
        // was spent on the attribute.
        EXPECT_EQ(HitCell(&board.Cells[size_t(hits[i].Cell)], 0, &hit), HitAttribute) << i;
    }
    EXPECT_EQ(BoardStonesText(&board.Board), "RGR/GRG");
    // Both Locks are gone and the DoubleLock has become a Lock: each cell lost one level, and all
    // the stones are still in place.
    EXPECT_EQ(BoardAttributesText(&board.Board), "..L/...");
}

TEST(ToolArea, TheSwapToolsSecondPress) {
    struct PressCase {
        const char* name;
        const char* stones;
        const char* attributes;
        // On these boards of two cells, 0 makes A Busy and 1 makes B Busy; -1 leaves both alone.
        int busyCell;
        int result;
    };
    const PressCase cases[] = {
        {"two colours", "RG", nullptr, -1, SwapToolExchange},
        {"a colour with black is ignored", "RK", nullptr, -1, SwapToolIgnore},
        {"a colour with a bonus stone is ignored", "Rh", nullptr, -1, SwapToolIgnore},
        {"a colour with an item is ignored", "R1", nullptr, -1, SwapToolIgnore},
        {"B under a lock ends the mode", "RG", ".L", -1, SwapToolCancel},
        {"A under an anchor ends the mode", "RG", "A.", -1, SwapToolCancel},
        {"a Busy A ends the mode", "RG", nullptr, 0, SwapToolCancel},
        {"a Busy B ends the mode", "RG", nullptr, 1, SwapToolCancel},
        {"a bonus stone selected before may still go", "hG", nullptr, -1, SwapToolExchange},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        MapBoard board;
        ASSERT_EQ(ReadBoardMap(&board, c.stones, c.attributes), 0);
        if (c.busyCell >= 0) board.Cells[size_t(c.busyCell)].Flags |= BlockBusy;
        // Cell 0 is the stone selected first and cell 1 the second press. The order matters, since
        // a bonus stone is accepted as A but ignored as B.
        EXPECT_EQ(SwapToolPress(&board.Cells[0], &board.Cells[1]), c.result);
    }
}

// The state is a global because ShuffleStones takes a plain function pointer, which can carry no
// seed of its own.
uint32_t DrawSeed = 1;
uint32_t Draw(uint32_t n) {
    DrawSeed = DrawSeed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short cycles, so they are shifted out before
    // the remainder is taken.
    return (DrawSeed >> 8) % n;
}

TEST(ToolArea, ShufflePartnersOnlyAmongStonesZeroToSevenWithoutAttributes) {
    // Bonus stones, items, attributes, Busy and Empty cells and holes stay where they are.
    const char* stones = "RGBKh/1YMRC/G.AB#/RBGYM";
    const char* attributes = "...../.L.../...../....D";
    for (uint32_t seed : {1u, 7u, 99u, 12345u}) {
        SCOPED_TRACE(seed);
        // Setting the state again for each seed makes a case give the same shuffle whatever ran
        // before it.
        DrawSeed = seed;
        MapBoard board;
        ASSERT_EQ(ReadBoardMap(&board, stones, attributes), 0);
        // Black would take part otherwise, so only the Busy flag keeps this cell out.
        board.Cells[3].Flags |= BlockBusy; // the black stone
        // A full copy, because the shuffle changes the board in place and the checks below need to
        // know who took part before it.
        std::vector<Block> before = board.Cells;
        std::vector<int32_t> old(board.Cells.size());
        int count = ShuffleStones(&board.Board, Draw, old.data());
        int taking = 0, stones0to7[8] = {}, after0to7[8] = {};
        for (size_t i = 0; i < board.Cells.size(); ++i) {
            bool takes = TakesPartInShuffle(&before[i]);
            taking += takes;
            if (!takes) {
                EXPECT_EQ(board.Cells[i].Stone, before[i].Stone) << i;
                EXPECT_EQ(old[i], -1) << i;
                continue;
            }
            EXPECT_GE(old[i], 0);
            EXPECT_LT(old[i], 8);
            // A cell that takes part holds a stone below 8, which keeps this index inside the
            // array. The matching count below relies on partners taking part too.
            stones0to7[before[i].Stone] += 1;
            after0to7[board.Cells[i].Stone] += 1;
        }
        EXPECT_EQ(count, taking);
        // By rows, 3 + 3 + 3 + 4 cells take part. The fixed number guards against a rule that
        // takes in too few cells, which the comparison with TakesPartInShuffle alone would not
        // notice.
        EXPECT_EQ(taking, 13);
        // The stones that took part are the same stones, only moved.
        for (int s = 0; s < 8; ++s) EXPECT_EQ(after0to7[s], stones0to7[s]) << s;
        EXPECT_EQ(BoardAttributesText(&board.Board), "...../.L.../...../....D");
    }
}

} // namespace
