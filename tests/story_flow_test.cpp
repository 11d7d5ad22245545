// The story board end to end in this process, from the packages the build made, on a stepped clock with both
// seeds set: Play on the map deals LEVEL_01 with its cell sprites; a scripted player plays a minute through
// window messages and the cascades settle; a board without a move is reshuffled; a minute's pause moves the
// level's three clocks by that minute; Restart costs a life or is refused; a board left mid-cascade by
// closing the program comes back equal and settles.
#include "story_board_flow.h"

#include "gameplay/board/board_map.h"
#include "gameplay/board/deal.h"
#include "gameplay/story/story.h"

namespace menu_flow {
namespace {

struct StoryFlow : StoryBoardFlow {
    static int CountSprites() {
        int n = 0;
        for (int32_t i = 0; i < CurrentLevel->Width * CurrentLevel->Height; ++i)
            n += GetSprite(CurrentLevel->Blocks[i].SpriteId) != nullptr;
        return n;
    }
};

TEST_F(StoryFlow, PlayAtStepOneDealsLevelOneWithoutARunAndGivesEveryCellItsSprite) {
    IntoTheBoard();
    EXPECT_EQ(std::string(CurrentLevel->Name), std::string(CurrentProfile->Name) + "_STORY");
    EXPECT_EQ(LevelType, LevelTypeStoryBoard);
    EXPECT_EQ(CurrentProfile->StoryFresh, 0);
    int32_t w = CurrentLevel->Width, h = CurrentLevel->Height;
    ASSERT_GT(w * h, 0);
    int drawn = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const Block& b = *BoardCell(CurrentLevel, x, y);
            bool playable = b.Flags & BlockPlayable;
            if (playable) {
                EXPECT_TRUE(b.Stone >= 0 && b.Stone <= 21) << x << "," << y;
                EXPECT_FALSE(b.Flags & BlockEmpty) << x << "," << y;
            }
            if (!playable && b.Frame == 0) {
                EXPECT_EQ(b.SpriteId, NoId);
                continue;
            }
            ++drawn;
            Sprite* sprite = GetSprite(b.SpriteId);
            ASSERT_NE(sprite, nullptr) << x << "," << y;
            EXPECT_EQ(sprite->Name, "BlockSprite_" + std::to_string(x) + "_" + std::to_string(y));
            EXPECT_EQ(sprite->ParentID, ContentId::BoardRoot);
            if (playable) {
                EXPECT_EQ(sprite->LayerCount, 5u);
            }
            EXPECT_FLOAT_EQ(sprite->Transformation.OffsetX, BoardCellCentre(StoryBoardCenterX, w, x));
            EXPECT_FLOAT_EQ(sprite->Transformation.OffsetY, BoardCellCentre(StoryBoardCenterY, h, y));
        }
    EXPECT_FALSE(HasDealtRun(CurrentLevel)) << BoardStonesText(CurrentLevel);
    EXPECT_EQ(CountSprites(), drawn);
    EXPECT_NEAR(CurrentProfile->LevelStartTime, FrameTime, 0.05);
}

TEST_F(StoryFlow, AScriptedPlayerPlaysAMinuteByClicksAndFlicksAndTheCascadesSettle) {
    IntoTheBoard();
    // Goals out of reach, and time to spare, keep the board in play for the whole minute: the first board's
    // own clock runs out sooner.
    for (int32_t& goal : CurrentLevel->ColorsGoal)
        if (goal != 0) goal = 10000;
    CurrentLevel->Time = 600;
    Player.PlayFor(*this, 60.0);
    EXPECT_GE(Player.Moves, 20);
    EXPECT_GT(Player.Clicks, 0);
    EXPECT_GT(Player.Flicks, 0);
    ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0)) << BoardStonesText(CurrentLevel);
    // Every move was legal and scored: at least three stones and thirty points each.
    EXPECT_GE(CurrentProfile->LevelStones, 3 * Player.Moves);
    EXPECT_GE(CurrentProfile->LevelScore, 30 * Player.Moves);
    EXPECT_FALSE(HasDealtRun(CurrentLevel)) << BoardStonesText(CurrentLevel);
    EXPECT_EQ(AppScreen, ScreenGame);
}

TEST_F(StoryFlow, ABoardWithoutAMoveIsReshuffledAndPlayGoesOn) {
    IntoTheBoard();
    // Seven colours so laid that no two equal stones stand within two cells along a line.
    for (int32_t y = 0; y < CurrentLevel->Height; ++y)
        for (int32_t x = 0; x < CurrentLevel->Width; ++x)
            if (Block* b = BoardCell(CurrentLevel, x, y); b->Flags & BlockPlayable)
                b->Stone = (x + 3 * y) % 7;
    ASSERT_EQ(FindAnyMove(CurrentLevel), MovesNone);
    Step();
    EXPECT_EQ(PlayState, PlayTransition);
    StepFor(1.0);
    EXPECT_EQ(PlayState, PlayTransition);
    StepFor(0.5);
    EXPECT_EQ(PlayState, PlayPlaying);
    ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 5.0));
    EXPECT_EQ(FindAnyMove(CurrentLevel), MovesFound) << BoardStonesText(CurrentLevel);
    EXPECT_FALSE(HasDealtRun(CurrentLevel));
    EXPECT_TRUE(Player.PlayMove(*this));
}

TEST_F(StoryFlow, AMinutesPauseMovesTheThreeClocksByThatMinute) {
    IntoTheBoard();
    StepFor(5.0);
    double start = CurrentProfile->LevelStartTime, bonus = CurrentProfile->NextBonusTime,
           attribute = CurrentProfile->NextAttributeTime;
    Key(VK_ESCAPE);
    double paused = CurrentProfile->PauseStartTime;
    EXPECT_EQ(PlayState, PlayTransition); // the board fades out
    StepFor(60.0);
    EXPECT_EQ(PlayState, PlayPaused);
    Click(ContentId::PauseResumeButton);
    StepFor(1.0);
    EXPECT_EQ(PlayState, PlayPlaying);
    double resumed = CurrentProfile->LevelStartTime - start;
    EXPECT_GE(resumed, 60.0);
    EXPECT_LT(resumed, 61.0);
    EXPECT_NEAR(CurrentProfile->NextBonusTime - bonus, resumed, 1e-6);
    EXPECT_NEAR(CurrentProfile->NextAttributeTime - attribute, resumed, 1e-6);
    EXPECT_GT(paused, start);
    EXPECT_TRUE(Player.PlayMove(*this));
}

TEST_F(StoryFlow, RestartCostsALifeWithTwoAndIsRefusedWithOne) {
    IntoTheBoard(2);
    EXPECT_TRUE(Player.PlayMove(*this));
    ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0));
    std::string before = BoardStonesText(CurrentLevel);
    Click(ContentId::InGameMenuButton);
    Settle();
    Click(ContentId::PauseRestartButton);
    Settle();
    EXPECT_EQ(IsSpriteVisible(ContentId::RestartConfirmPanel), 1);
    Click(ContentId::RestartYesButton);
    EXPECT_EQ(CurrentProfile->Lives, 1);
    for (int i = 0; i < 64 * 6 && PlayState != PlayPlaying; ++i) Step();
    ASSERT_EQ(PlayState, PlayPlaying);
    EXPECT_EQ(CurrentProfile->LevelScore, 0);
    EXPECT_EQ(CurrentProfile->LevelStones, 0);
    EXPECT_NE(BoardStonesText(CurrentLevel), before);
    EXPECT_FALSE(HasDealtRun(CurrentLevel));
    // With one life left the restart is refused and the board stays.
    std::string now = BoardStonesText(CurrentLevel);
    Click(ContentId::InGameMenuButton);
    Settle();
    Click(ContentId::PauseRestartButton);
    Settle();
    EXPECT_EQ(IsSpriteVisible(ContentId::RestartRefusedPanel), 1);
    Click(ContentId::RestartRefusedOkButton);
    Settle();
    Click(ContentId::PauseResumeButton);
    StepFor(1.0);
    EXPECT_EQ(PlayState, PlayPlaying);
    EXPECT_EQ(CurrentProfile->Lives, 1);
    EXPECT_EQ(BoardStonesText(CurrentLevel), now);
}

TEST_F(StoryFlow, ABoardLeftMidCascadeByClosingTheProgramComesBackEqualAndSettlesWithItsPlayedTime) {
    IntoTheBoard();
    StepFor(5.0);
    ASSERT_TRUE(Player.PlayMove(*this));
    // A few frames into the cascade: stones are still being destroyed or falling.
    for (int i = 0; i < 64 && !BoardHasBusyOrMarked(CurrentLevel); ++i) Step();
    ASSERT_TRUE(BoardHasBusyOrMarked(CurrentLevel));
    std::string stones = BoardStonesText(CurrentLevel), attributes = BoardAttributesText(CurrentLevel),
                tiles = BoardTilesText(CurrentLevel), busy = BoardFlagText(CurrentLevel, BlockBusy),
                marked = BoardFlagText(CurrentLevel, BlockMarked);
    int32_t score = CurrentProfile->LevelScore;
    Post(WM_CLOSE);
    double played = CurrentProfile->PauseStartTime - CurrentProfile->LevelStartTime;
    EXPECT_GT(played, 5.0);
    RestartProgram();
    StepFor(1.0);
    Click(ContentId::PlayButton);
    Settle();
    Click(ContentId::StoryButton);
    StepFor(3.0);
    ASSERT_EQ(AppScreen, ScreenStoryMap);
    Click(ContentId::MapPlayButton);
    // The first frame that shows the board: the saved board as it was left.
    for (int i = 0; i < 64 * 5 && !(CurrentLevel && CountSprites() > 0); ++i) Step();
    ASSERT_NE(CurrentLevel, nullptr);
    ASSERT_GT(CountSprites(), 0);
    EXPECT_EQ(BoardStonesText(CurrentLevel), stones);
    EXPECT_EQ(BoardAttributesText(CurrentLevel), attributes);
    EXPECT_EQ(BoardTilesText(CurrentLevel), tiles);
    EXPECT_EQ(BoardFlagText(CurrentLevel, BlockBusy), busy);
    EXPECT_EQ(BoardFlagText(CurrentLevel, BlockMarked), marked);
    EXPECT_NEAR(FrameTime - CurrentProfile->LevelStartTime, played, 1e-6);
    EXPECT_EQ(CurrentProfile->StoryFresh, 0);
    for (int i = 0; i < 64 && PlayState != PlayPlaying; ++i) Step();
    ASSERT_EQ(PlayState, PlayPlaying);
    // Its first frame in play settles every cell whose stone stood still and empties the destroyed ones.
    Step();
    EXPECT_EQ(BoardFlagText(CurrentLevel, BlockMarked), std::string(BoardFlagText(CurrentLevel, 0)));
    ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 5.0)) << BoardStonesText(CurrentLevel);
    EXPECT_FALSE(HasDealtRun(CurrentLevel));
    EXPECT_GE(CurrentProfile->LevelScore, score);
    EXPECT_TRUE(Player.PlayMove(*this));
}

} // namespace
} // namespace menu_flow
