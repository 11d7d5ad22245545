// The classic board's rules as they play out on boards written as maps: the swap that keeps the blaster a run
// of four or five makes, the blasts a destroyed blaster fires across its row, down its column or over its
// colour, the chains when a blast reaches another blaster, and the end of a board when no swap is left.
#include "gameplay/classic/classic.h"

#include "gameplay/board/board_map.h"
#include "gameplay/cells/cells.h"
#include "gameplay/level/board_fixture.h"

namespace {

class ClassicBoard : public BoardRoomTest {
  protected:
    MapBoard board;

    void SetUp() override {
        BoardRoomTest::SetUp();
        CurrentProfile->ClassicStones = 0;
        GameMode = GameModeClassic;
        LevelType = LevelTypeClassicBoard;
        Classic.Combo = {};
    }
    void TearDown() override {
        BoardRoomTest::TearDown();
        GameMode = -1;
        LevelType = LevelTypeNone;
    }

    // The board of the maps in play, its cell sprites made.
    void Board(const char* stones, const char* attributes) {
        ASSERT_EQ(ReadBoardMap(&board, stones, attributes), 0);
        board.Board.Flags = (board.Board.Flags & ~LevelStoryBoard) | LevelClassicBoard;
        CurrentLevel = &board.Board;
        ResetLevelRun();
        ASSERT_EQ(CreateBlockSprites(), 0);
        PlayState = PlayPlaying;
    }
    // Every blast fired and every destroyed cell emptied, the cells settling at each frame as the board's
    // step settles them, with nothing fallen into the holes.
    void Settle() {
        for (int n = int(3.0 / Frame); n > 0; --n) {
            FakeCounterValue += int64_t(Frame * 1e9);
            Step();
            UpdateClassicCells();
        }
    }
};

TEST_F(ClassicBoard, ASwapDestroysItsRunsAndEachBlasterInThemFiresItsBlastOnAndOn) {
    const struct {
        const char* what;
        const char* stones;
        const char* attributes;
        int x, y, dir;
        const char* stonesAfter;
        const char* attributesAfter;
        int32_t destroyed;
    } cases[] = {
        {"a run of three goes, no more", "RRGRB/BCBCA/CACBC", nullptr, 2, 0, DirRight, "...GB/BCBCA/CACBC",
         "...../...../.....", 3},
        {"a run of four keeps its RowBlast where the swap brought the stone", "RRBRB/BCRCA/CACBC", nullptr, 2,
         1, DirUp, "..R.B/BCBCA/CACBC", "..4../...../.....", 3},
        {"a run of five keeps its ColorBlast", "RRBRR/BCRCA/CACBC", nullptr, 2, 1, DirUp, "..R../BCBCA/CACBC",
         "..6../...../.....", 4},
        {"a RowBlast in a run clears its row", "RRGRB/BCBCA/CACBC", "4..../...../.....", 2, 0, DirRight,
         "...../BCBCA/CACBC", "...../...../.....", 5},
        {"a ColumnBlast in a run clears its column", "RRGRB/BCBCA/CACBC", "5..../...../.....", 2, 0, DirRight,
         "...GB/.CBCA/.ACBC", "...../...../.....", 5},
        {"a ColorBlast in a run takes every stone of its colour", "RRGRB/BCBCA/CACRC", "6..../...../.....", 2,
         0, DirRight, "...GB/BCBCA/CAC.C", "...../...../.....", 4},
        {"a row blast that reaches a ColumnBlast clears that column too", "RRGRB/BCBCA/CACBC",
         "4...5/...../.....", 2, 0, DirRight, "...../BCBC./CACB.", "...../...../.....", 7},
        {"a column blast that reaches a RowBlast clears that row too", "RRGRB/BCBCA/CACBC",
         "5..../...../4....", 2, 0, DirRight, "...GB/.CBCA/.....", "...../...../.....", 9},
        {"two RowBlasts in one row fire once each and the row is gone", "RRGRB/BCBCA/CACBC",
         "4...4/...../.....", 2, 0, DirRight, "...../BCBCA/CACBC", "...../...../.....", 5},
        {"a row blast passes over a gap", "RRGR#B/BCBCAC/CACBCA", "4...../....../......", 2, 0, DirRight,
         "....#./BCBCAC/CACBCA", "....../....../......", 5},
        {"a refused swap destroys nothing and a blaster in it keeps its kind", "RGBRB/BCBCA/CACBC",
         "..4../...../.....", 2, 0, DirRight, "RGBRB/BCBCA/CACBC", "..4../...../.....", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Board(c.stones, c.attributes);
        CurrentProfile->ClassicStones = 0;
        ClassicTrySwap(c.x, c.y, c.dir);
        Settle();
        EXPECT_EQ(BoardStonesText(&board.Board), c.stonesAfter);
        EXPECT_EQ(BoardAttributesText(&board.Board), c.attributesAfter);
        EXPECT_EQ(CurrentProfile->ClassicStones, c.destroyed);
        ReleaseLevelObjects(CurrentLevel);
        CurrentLevel = nullptr;
    }
}

TEST_F(ClassicBoard, TheBoardEndsOnlyWhenNotEvenABlasterCanBeSwapped) {
    const struct {
        const char* what;
        const char* stones;
        const char* attributes;
        bool ends;
    } cases[] = {
        {"a plain swap left", "RRGR/BCBC", nullptr, false},
        {"the only swap moves a blaster", "RRGR/BCBC", "..4./....", false},
        {"no swap at all", "RGB/GBR/BRG", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Board(c.stones, c.attributes);
        CheckClassicNoMoves();
        EXPECT_EQ(PlayState != PlayPlaying, c.ends);
        ReleaseLevelObjects(CurrentLevel);
        CurrentLevel = nullptr;
    }
}

} // namespace
