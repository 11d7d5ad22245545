// The spawns' rules on boards written as maps: which cells may receive a bonus stone, an attribute or the
// chapter item, the picks by draw, the attribute bits by priority and what they do to a cell, the chapter
// item by story step, which stones are collected at the bottom, and the ambient effects' due times.
#include "gameplay/board/spawn_picks.h"

#include "gameplay/board/board.h"
#include "gameplay/board/board_map.h"
#include "gameplay/board/moves.h"

#include <gtest/gtest.h>
#include <set>

namespace {

TEST(SpawnPicks, WhichCellsMayReceiveASpawn) {
    struct CellCase {
        const char* name;
        char stone;
        char attribute;
        uint32_t extraFlags;
        // The underscore keeps this expected result apart from the map character named attribute
        // above.
        bool bonus, attribute_, item;
    };
    // Every cell carries the bonus, Lock and item spawn bits; what else it is decides.
    const CellCase cases[] = {
        {"a colour stone", 'R', '.', 0, true, true, true},
        {"a black stone", 'K', '.', 0, false, false, true},
        {"a bonus stone", 'h', '.', 0, false, false, true},
        {"a chapter item", '1', '.', 0, false, false, true},
        {"a locked colour", 'R', 'L', 0, false, false, false},
        {"an anchored colour", 'G', 'A', 0, false, false, false},
        {"a busy colour", 'R', '.', BlockBusy, false, false, false},
        {"an empty cell", '.', '.', 0, false, false, false},
        {"an entry cell", 'E', '.', 0, false, false, false},
        {"a gap", '#', '.', 0, false, false, false},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        MapBoard board;
        // Each case is a map of a single cell, one character and a terminating zero for the stones
        // and the same for the attributes.
        const char stones[2] = {c.stone, 0}, attributes[2] = {c.attribute, 0};
        ASSERT_EQ(ReadBoardMap(&board, stones, attributes), 0);
        Block* cell = &board.Cells[0];
        // The bits are added to the flags the map gave the cell, so an entry cell or a gap keeps
        // what rules it out even though all three spawn bits are present.
        cell->Flags |= c.extraFlags | BlockBonusSpawn | BlockLockSpawn | BlockItemSpawn;
        EXPECT_EQ(CanSpawnBonus(cell), c.bonus);
        EXPECT_EQ(CanSpawnAttribute(cell), c.attribute_);
        EXPECT_EQ(CanSpawnItem(cell), c.item);
    }
    // Without its own bit a cell receives nothing of that kind.
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "R"), 0);
    board.Cells[0].Flags |= BlockBonusSpawn;
    EXPECT_FALSE(CanSpawnAttribute(&board.Cells[0]));
    EXPECT_FALSE(CanSpawnItem(&board.Cells[0]));
    // A plain assignment this time, which drops the bonus bit set above and leaves the black bit
    // as the only spawn bit. It shows that the highest of the attribute bits is enough by itself.
    board.Cells[0].Flags = BlockPlayable | BlockBlackSpawn;
    EXPECT_FALSE(CanSpawnBonus(&board.Cells[0]));
    EXPECT_TRUE(CanSpawnAttribute(&board.Cells[0]));
}

TEST(SpawnPicks, APickByDrawTakesOnlyEligibleCellsAndDrawsOncePerCandidate) {
    MapBoard board;
    // Cells are numbered by row, four to a row: h is cell 4, the L lies over row 2, column 1,
    // which is cell 9, and K is cell 11.
    ASSERT_EQ(ReadBoardMap(&board, "RGBY/hRGB/RGGK", "..../..../.L.."), 0);
    // Each cell gets a bonus bit and an attribute bit, so both pick functions must agree on one
    // set of eligible cells.
    for (Block& cell : board.Cells) cell.Flags |= BlockBonusSpawn | BlockAnchorSpawn;
    // Eligible: the colours without an attribute; not the bonus stone (4), the locked cell (9) or black (11).
    const std::set<int32_t> eligible = {0, 1, 2, 3, 5, 6, 7, 8, 10};
    for (auto pick : {PickBonusSpawnCell, PickAttributeSpawnCell}) {
        std::set<int32_t> picked;
        for (uint32_t s = 1; s < 400; ++s) {
            // Two copies of one seed: the pick advances the first, and the second is advanced by
            // hand to count the draws.
            uint32_t seed = s, replay = s;
            int32_t cell = pick(&board.Board, &seed);
            ASSERT_TRUE(eligible.count(cell)) << cell;
            picked.insert(cell);
            // Nine candidates mean nine draws. If a skipped cell drew as well, or a candidate drew
            // twice, the two seeds would part.
            for (size_t i = 0; i < eligible.size(); ++i) DrawRandom(&replay, 65536);
            EXPECT_EQ(seed, replay) << "one draw per candidate, none for the others";
        }
        EXPECT_EQ(picked, eligible) << "every candidate wins on some seed";
    }
    // No candidate: nothing, and no draw.
    for (Block& cell : board.Cells) cell.Flags |= BlockBusy;
    uint32_t seed = 7;
    EXPECT_EQ(PickBonusSpawnCell(&board.Board, &seed), -1);
    EXPECT_EQ(PickAttributeSpawnCell(&board.Board, &seed), -1);
    // An unchanged seed proves that a board without candidates leaves the caller's sequence of
    // draws where it was.
    EXPECT_EQ(seed, 7u);
}

TEST(SpawnPicks, TheBonusKindComesOnlyFromCountsLeft) {
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "R"), 0);
    uint32_t seed = 11;
    // The board just read has no bonus stones left of any kind, so nothing is eligible.
    EXPECT_EQ(PickBonusKind(&board.Board, &seed), -1);
    board.Board.BonusCount[7] = 1;
    // A lone candidate wins whatever it draws, so this result doesn't depend on the seed.
    EXPECT_EQ(PickBonusKind(&board.Board, &seed), 7);
    board.Board.BonusCount[2] = 3;
    std::set<int32_t> kinds;
    // With kinds 2 and 7 both left, 99 seeds must show each of them at least once and no other
    // kind. The set would also catch a -1.
    for (uint32_t s = 1; s < 100; ++s) {
        seed = s;
        kinds.insert(PickBonusKind(&board.Board, &seed));
    }
    EXPECT_EQ(kinds, (std::set<int32_t>{2, 7}));
}

TEST(SpawnPicks, TheItemGoesToTheFirstEligibleItemCell) {
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "RGB/hKY/RGB", ".../L../..."), 0);
    // Only these four cells carry the item's bit. Cell 0 holds a plain colour but has no bit, so
    // it can't be the first.
    for (int i : {1, 3, 4, 5}) board.Cells[i].Flags |= BlockItemSpawn;
    board.Cells[1].Flags |= BlockBusy;
    // Busy (1) and locked (3) cells are passed over; the bonus stone's cell (4) takes it.
    EXPECT_EQ(FirstItemSpawnCell(&board.Board), 4);
    // Taking the bit from the winner moves the choice on to cell 5, and taking that one too leaves
    // only the Busy and the locked cell, hence -1.
    board.Cells[4].Flags &= ~BlockItemSpawn;
    EXPECT_EQ(FirstItemSpawnCell(&board.Board), 5);
    board.Cells[5].Flags &= ~BlockItemSpawn;
    EXPECT_EQ(FirstItemSpawnCell(&board.Board), -1);
}

TEST(SpawnPicks, TheChapterItemByStoryStep) {
    // Steps 13 and 14 lie on either side of a chapter's edge (13 / 14 = 0, 14 / 14 = 1), and 83
    // and 84 on either side of the last item. Step -1 checks the lower bound.
    const int32_t cases[][2] = {{1, 16},  {13, 16}, {14, 17}, {40, 18}, {83, 21},
                                {84, -1}, {85, -1}, {90, -1}, {-1, -1}};
    for (const auto& c : cases) EXPECT_EQ(ChapterItemStone(c[0]), c[1]) << "step " << c[0];
}

TEST(SpawnPicks, AnAttributeSpawnAppliesItsFirstBitAndClearsEverySpawnBit) {
    struct ApplyCase {
        const char* name;
        uint32_t bits;
        int kind;
        int32_t attribute, stone;
    };
    const ApplyCase cases[] = {
        {"a Lock", BlockLockSpawn, AttributeSpawnLock, AttributeLock, StoneRed},
        {"a Lock before all the others", BlockLockSpawn | BlockDoubleLockSpawn | BlockBlackSpawn,
         AttributeSpawnLock, AttributeLock, StoneRed},
        {"a DoubleLock before an Anchor", BlockDoubleLockSpawn | BlockAnchorSpawn, AttributeSpawnDoubleLock,
         AttributeDoubleLock, StoneRed},
        {"an Anchor before an entry cell", BlockAnchorSpawn | BlockEntrySpawn, AttributeSpawnAnchor,
         AttributeAnchor, StoneRed},
        {"an entry cell before black", BlockEntrySpawn | BlockBlackSpawn, AttributeSpawnEntry, AttributeNone,
         StoneNone},
        {"black", BlockBlackSpawn, AttributeSpawnBlack, AttributeNone, StoneBlack},
        {"nothing but the bits", BlockBonusSpawn, AttributeSpawnNone, AttributeNone, StoneRed},
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        MapBoard board;
        ASSERT_EQ(ReadBoardMap(&board, "R"), 0);
        Block* cell = &board.Cells[0];
        // Busy is added so that the entry case can show it being cleared, and the item's bit so
        // that each case can show it surviving. The bonus bit is present throughout and must go
        // even when no attribute is applied.
        cell->Flags |= c.bits | BlockBonusSpawn | BlockItemSpawn | BlockBusy;
        // The kind is asked for before the spawn is applied, since applying it clears the bits
        // that decide it.
        EXPECT_EQ(AttributeSpawnOf(cell->Flags), c.kind);
        EXPECT_EQ(ApplyAttributeSpawnToCell(cell), c.kind);
        EXPECT_EQ(cell->Attribute, c.attribute);
        EXPECT_EQ(cell->Stone, c.stone);
        EXPECT_EQ(cell->Flags & BlockSpawnBits, 0u) << "the cell never spawns again";
        EXPECT_TRUE(cell->Flags & BlockItemSpawn) << "the item's bit is the item's own";
        if (c.kind == AttributeSpawnEntry) {
            EXPECT_EQ(cell->Flags & (BlockPlayable | BlockBusy), 0u);
            EXPECT_TRUE(cell->Flags & BlockEntry);
            EXPECT_EQ(cell->Layer, 19);
        } else {
            // For the other kinds the cell stays part of the board; only an entry cell gives up
            // its place.
            EXPECT_TRUE(cell->Flags & BlockPlayable);
        }
    }
}

TEST(SpawnPicks, BonusStonesAndItemsAreCollectedAtTheBottomOfTheirColumn) {
    // Column by column: what stands in row 0 and what lies below it.
    MapBoard board;
    ASSERT_EQ(ReadBoardMap(&board, "hRvh1xRc/"
                                   "##R#####/"
                                   "#-B#E-RG"),
              0);
    // Row 2, column 7 of a board 8 wide is cell 23, the G under the last column's stone.
    board.Cells[2 * 8 + 7].Flags |= BlockBusy;
    struct ColumnCase {
        int x, y;
        bool collected;
        const char* why;
    };
    const ColumnCase cases[] = {
        {0, 0, true, "only gaps below"},
        {1, 0, false, "a colour stone is never collected"},
        {2, 0, false, "a playable cell below"},
        {3, 0, true, "gaps and no cell at all below"},
        {4, 0, false, "an entry cell below feeds the column"},
        {5, 0, true, "a bomb above nothing"},
        {2, 2, false, "a colour in the bottom row"},
        {7, 0, false, "a Busy cell below is still playable"},
    };
    for (const ColumnCase& c : cases) EXPECT_EQ(IsCollectable(&board.Board, c.x, c.y), c.collected) << c.why;
    // The same MapBoard is read again as a 3 x 3 board, so the indices below count three cells to
    // a row.
    ASSERT_EQ(ReadBoardMap(&board, "RGB/htv/1K6"), 0);
    // All three bonus stones in the middle row have a playable cell under them, so none has
    // arrived, whatever that cell holds.
    for (int x = 0; x < 3; ++x) EXPECT_FALSE(IsCollectable(&board.Board, x, 1)) << x;
    EXPECT_TRUE(IsCollectable(&board.Board, 0, 2)) << "a chapter item in the bottom row";
    EXPECT_FALSE(IsCollectable(&board.Board, 1, 2)) << "black";
    EXPECT_TRUE(IsCollectable(&board.Board, 2, 2));
    board.Cells[2 * 3 + 2].Flags |= BlockBusy;
    EXPECT_FALSE(IsCollectable(&board.Board, 2, 2)) << "a Busy stone is still moving";
    EXPECT_FALSE(IsCollectable(&board.Board, 3, 2)) << "off the board";
}

TEST(SpawnPicks, TheWaveAndTheSparkleComeDueWithinTheirRanges) {
    std::set<double> waves, sparkles;
    for (uint32_t s = 1; s < 2000; ++s) {
        uint32_t seed = s;
        // Both delays come from one seed in turn, so the sparkle uses the draw after the wave's.
        waves.insert(NextWaveDelay(&seed));
        sparkles.insert(NextSparkleDelay(&seed));
    }
    // The wave's draw has 8 outcomes and the sparkle's 30, so the set sizes show that every
    // outcome turns up and nothing falls between them. A set is sorted, which makes its first and
    // last elements the shortest and longest delay.
    EXPECT_EQ(waves.size(), 8u);
    EXPECT_EQ(*waves.begin(), 7.0);
    EXPECT_EQ(*waves.rbegin(), 14.0);
    EXPECT_EQ(sparkles.size(), 30u);
    EXPECT_DOUBLE_EQ(*sparkles.begin(), 0.6);
    EXPECT_DOUBLE_EQ(*sparkles.rbegin(), 3.5);
}

} // namespace
