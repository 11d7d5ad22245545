// The story board's end in this process, from the packages the build made, on a stepped clock with both
// seeds set: a chapter 1 board won by the scripted player through to the results and back to the map; the
// classic game opened by the win at step 27; a time-out that waits for a cascade; a life lost with the
// level-failed panel, its Retry and its Quit; the game over that takes the story back to its chapter's start
// and writes the score; the goal icons of exactly the goals met on every path; and the results' arithmetic
// as a table.
#include "story_board_flow.h"

#include "engine/content/level.h"
#include "engine/content/speech.h"
#include "engine/scene/image.h"
#include "engine/scene/raw.h"
#include "frontend/profiles/scores.h"
#include "gameplay/board/board_map.h"
#include "gameplay/story/hud.h"
#include "gameplay/story/level_end.h"
#include "gameplay/story/story.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace menu_flow {
namespace {

struct StoryEndFlow : StoryBoardFlow {
    StoryEndFlow() { FromBoot = false; }
    // The flows draw nothing: a frame asked for as a picture is drawn even so.
    void SetUp() override {
        MenuFlow::SetUp();
        SetFrameDrawing(0);
    }
    void TearDown() override {
        MenuFlow::TearDown();
        SetFrameDrawing(1);
    }
    // The level's clock run out on a settled board.
    void RunOutOfTime() {
        ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0));
        CurrentProfile->LevelStartTime = FrameTime - CurrentLevel->Time - 0.5;
    }
    // The scripted player plays, a move at most every 1.5 s, until the board ends.
    void PlayToTheEnd() {
        for (int i = 0; i < 400 && PlayState == PlayPlaying; ++i) {
            double next = FrameTime + 1.5;
            while (!ScriptedPlayer::Ready() && PlayState == PlayPlaying) Step();
            if (PlayState != PlayPlaying || !Player.PlayMove(*this, 0)) break;
            while (FrameTime < next && PlayState == PlayPlaying) Step();
        }
    }
    static bool Speaking(ResourceId speech) {
        Speech* s = GetSpeech(speech);
        return s && (s->Timer != NoId || s->CurrentVoice >= 0);
    }
    static bool SpeakingAny(std::initializer_list<ResourceId> speeches) {
        for (ResourceId speech : speeches)
            if (Speaking(speech)) return true;
        return false;
    }
    static bool CopyExists() {
        return GetLevel(HashLevelName((std::string(CurrentProfile->Name) + "_STORY").c_str())) != nullptr;
    }
    static bool HasText(ResourceId image) {
        Image* i = GetImage(image);
        return i && i->VertexCount > 0;
    }
};

TEST_F(StoryEndFlow, AChapterOneBoardWonByTheScriptedPlayerShowsItsResultsAndContinueReturnsToTheMap) {
    IntoTheBoard(3, 1);
    const Level goals = *CurrentLevel;
    double limit = CurrentProfile->LevelStartTime + CurrentLevel->Time;
    PlayToTheEnd();
    ASSERT_EQ(PlayState, PlayTransition) << "not won after " << Player.Moves << " moves";
    ASSERT_EQ(IsSpriteVisible(ContentId::TimeUpBanner), 0) << "timed out after " << Player.Moves << " moves";
    EXPECT_LT(FrameTime, limit);
    EXPECT_EQ(IsSpriteVisible(ContentId::LevelCompleteBanner), 1);
    for (int c = 0; c < 7; ++c) EXPECT_EQ(CurrentProfile->ColorStones[c], goals.ColorsGoal[c]) << c;
    EXPECT_FALSE(BoardHasBusyOrMarked(CurrentLevel));
    int32_t secondsLeft = SecondsLeft;
    EXPECT_EQ(secondsLeft, RoundToInt(limit - FrameTime));
    EXPECT_GT(secondsLeft, 0);
    // The bonus is in the story score at once; the level score joins it with the results.
    EXPECT_EQ(CurrentProfile->StoryScore, 10 * secondsLeft);
    StepFor(2.2);
    int32_t levelScore = CurrentProfile->LevelScore;
    int32_t stones = CurrentProfile->LevelStones;
    EXPECT_GT(levelScore, 0);
    StepFor(0.3);
    EXPECT_EQ(IsSpriteVisible(ContentId::LevelCompleteBanner), 0);
    EXPECT_EQ(IsSpriteVisible(ContentId::ResultsPanel), 1);
    EXPECT_EQ(PlayState, PlayPaused);
    EXPECT_EQ(CurrentProfile->StoryScore, levelScore + 10 * secondsLeft);
    EXPECT_EQ(CurrentProfile->LevelScore, 0);
    EXPECT_EQ(CurrentProfile->StoryLevel, 2);
    EXPECT_EQ(CurrentProfile->StoryFresh, 1);
    EXPECT_EQ(CurrentProfile->StorySaved, 0);
    EXPECT_FALSE(CopyExists());
    EXPECT_EQ(CurrentLevel, nullptr);
    EXPECT_EQ(LastLevelResult, RoundToInt(secondsLeft * 100.0 / goals.Time));
    EXPECT_GT(stones, 0);
    for (ResourceId text :
         {ContentId::ResultsLine1, ContentId::ResultsLine2, ContentId::ResultsLine3, ContentId::ResultsLine4,
          ContentId::ResultsLine5, ContentId::ResultsLine6, ContentId::ResultsCaption})
        EXPECT_TRUE(HasText(text)) << text;
    Settle();
    Click(ContentId::ResultsContinueButton);
    StepFor(1.0);
    EXPECT_EQ(AppScreen, ScreenStoryMap);
    EXPECT_EQ(GameMode, -1);
    EXPECT_EQ(LevelType, LevelTypeNone);
    StepFor(1.2);
    using namespace ContentId;
    EXPECT_TRUE(SpeakingAny({ExcellentEarly1, ExcellentEarly2, ExcellentEarly3, Good1,       Good2, Good3,
                             Good4,           Good5,           Good6,           Good7,       Good8, Good9,
                             Good10,          Good11,          Good12,          Fair1,       Fair2, Fair3,
                             Fair4,           Poor1,           Poor2,           ChapterLine1}));
}

TEST_F(StoryEndFlow, WinningStep27OpensTheClassicGame) {
    IntoTheBoard(3, 27);
    EXPECT_EQ(CurrentProfile->ClassicUnlocked, 0);
    // The debug key wins the board as it stands.
    CurrentProfile->DebugKeys = 1;
    ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0));
    Key(VK_F11);
    EXPECT_EQ(PlayState, PlayTransition);
    StepFor(2.6);
    EXPECT_EQ(IsSpriteVisible(ContentId::ResultsPanel), 1);
    EXPECT_EQ(CurrentProfile->StoryLevel, 28);
    EXPECT_EQ(CurrentProfile->ClassicUnlocked, 1);
}

TEST_F(StoryEndFlow, ATimeOutDuringACascadeWaitsForTheBoardToSettle) {
    IntoTheBoard(3, 1);
    ASSERT_TRUE(Player.PlayMove(*this));
    for (int i = 0; i < 64 && !BoardHasBusyOrMarked(CurrentLevel); ++i) Step();
    ASSERT_TRUE(BoardHasBusyOrMarked(CurrentLevel));
    CurrentProfile->LevelStartTime = FrameTime - CurrentLevel->Time - 0.5;
    int waited = 0;
    while (BoardHasBusyOrMarked(CurrentLevel) && waited < 64 * 10) {
        ASSERT_EQ(PlayState, PlayPlaying) << "ended on a board still moving";
        Step();
        ++waited;
    }
    EXPECT_GT(waited, 1);
    // The frame that finds it settled ends it.
    for (int i = 0; i < 2 && PlayState == PlayPlaying; ++i) Step();
    EXPECT_EQ(PlayState, PlayTransition);
    EXPECT_EQ(IsSpriteVisible(ContentId::TimeUpBanner), 1);
    EXPECT_EQ(Story.LowTimeWarning, 0);
}

TEST_F(StoryEndFlow, WithTwoLivesATimeOutLeavesOneAndRetryDealsTheLevelAfresh) {
    IntoTheBoard(2, 1);
    std::string before = BoardStonesText(CurrentLevel);
    RunOutOfTime();
    Step();
    EXPECT_EQ(PlayState, PlayTransition);
    EXPECT_EQ(IsSpriteVisible(ContentId::TimeUpBanner), 1);
    EXPECT_EQ(CurrentProfile->Lives, 2);
    StepFor(2.4);
    EXPECT_EQ(IsSpriteVisible(ContentId::TimeUpBanner), 0);
    EXPECT_EQ(CurrentProfile->Lives, 1);
    EXPECT_EQ(IsSpriteVisible(ContentId::LevelFailedPanel), 1);
    EXPECT_EQ(PlayState, PlayPaused);
    EXPECT_EQ(CurrentProfile->StoryFresh, 1);
    EXPECT_EQ(CurrentProfile->StoryLevel, 1);
    EXPECT_FALSE(CopyExists());
    Settle();
    Click(ContentId::FailedRetryButton);
    EXPECT_EQ(IsSpriteVisible(ContentId::LevelFailedPanel), 0);
    ASSERT_NE(CurrentLevel, nullptr);
    for (int i = 0; i < 64 * 6 && PlayState != PlayPlaying; ++i) Step();
    ASSERT_EQ(PlayState, PlayPlaying);
    // A new deal with the whole time on the clock again.
    EXPECT_NE(BoardStonesText(CurrentLevel), before);
    EXPECT_NEAR(CurrentProfile->LevelStartTime, FrameTime, 0.05);
    EXPECT_EQ(CurrentProfile->LevelScore, 0);
    EXPECT_EQ(CurrentProfile->Lives, 1);
    EXPECT_TRUE(Player.PlayMove(*this));
}

TEST_F(StoryEndFlow, QuitOnTheLevelFailedPanelReturnsToTheMapWithItsLine) {
    IntoTheBoard(3, 1);
    RunOutOfTime();
    StepFor(2.6);
    ASSERT_EQ(IsSpriteVisible(ContentId::LevelFailedPanel), 1);
    EXPECT_EQ(CurrentProfile->Lives, 2);
    Settle();
    Click(ContentId::FailedQuitButton);
    StepFor(1.0);
    EXPECT_EQ(AppScreen, ScreenStoryMap);
    EXPECT_EQ(IsSpriteVisible(ContentId::LevelFailedPanel), 0);
    EXPECT_EQ(CurrentProfile->StoryLevel, 1);
    StepFor(1.2);
    EXPECT_TRUE(SpeakingAny({ContentId::LevelQuit1, ContentId::LevelQuit2, ContentId::LevelQuit3}));
}

TEST_F(StoryEndFlow, TheLastLifeLostTakesStep31BackToTheChapterStartAndWritesTheScore) {
    IntoTheBoard(1, 31);
    CurrentProfile->StoryScore = 54321;
    for (int32_t& count : CurrentProfile->Tools) count = 2;
    RunOutOfTime();
    StepFor(2.4);
    EXPECT_EQ(IsSpriteVisible(ContentId::GameOverBanner), 1);
    EXPECT_EQ(IsSpriteVisible(ContentId::LevelFailedPanel), 0);
    EXPECT_EQ(CurrentProfile->StoryLevel, 28);
    EXPECT_EQ(CurrentProfile->Lives, 3);
    EXPECT_EQ(CurrentProfile->StoryScore, 0);
    EXPECT_EQ(CurrentProfile->LevelScore, 0);
    for (int32_t count : CurrentProfile->Tools) EXPECT_EQ(count, 0);
    EXPECT_EQ(CurrentProfile->StoryFresh, 1);
    StepFor(2.4);
    EXPECT_EQ(IsSpriteVisible(ContentId::GameOverBanner), 0);
    StepFor(1.0);
    EXPECT_EQ(AppScreen, ScreenStoryMap);
    StepFor(1.2);
    EXPECT_TRUE(Speaking(ContentId::GameOverLine));
    // The score stands in the high-score file: zero the list in memory, and the file brings it back.
    if (!GameEntries.InsertStoryHighScore) GTEST_SKIP() << "the high-score entry is not in the game yet";
    Raw* table = GetRaw(ContentId::ScoreTable);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->ByteCount, ScoreTableSize);
    memset(table->Bytes, 0, ScoreTableSize);
    ASSERT_EQ(LoadScoresFile(), 0);
    table = GetRaw(ContentId::ScoreTable);
    ASSERT_NE(table, nullptr);
    bool found = false;
    for (uint32_t i = 0; i < 10; ++i) {
        int32_t score;
        memcpy(&score, static_cast<const uint8_t*>(table->Bytes) + i * ScoreEntrySize + 4, 4);
        found |= score == 54321;
    }
    EXPECT_TRUE(found);
}

// The goal icons shown are exactly those of the goals met or without a goal, on every path of a board: a
// fresh start, a goal met in play, a leave and a resume of the save, a time-out and its level-failed panel,
// the Retry's fresh deal, a restart and a game over.
TEST_F(StoryEndFlow, TheGoalIconsShownAreExactlyTheGoalsMetOnEveryPath) {
    static constexpr ResourceId Icons[7] = {ContentId::GoalIconBlue,    ContentId::GoalIconCyan,
                                            ContentId::GoalIconGray,    ContentId::GoalIconGreen,
                                            ContentId::GoalIconMagenta, ContentId::GoalIconRed,
                                            ContentId::GoalIconYellow};
    bool met[7];
    auto noteMet = [&] {
        for (int c = 0; c < 7; ++c) met[c] = CurrentProfile->ColorStones[c] >= CurrentLevel->ColorsGoal[c];
    };
    auto expectIcons = [&](const char* when) {
        SCOPED_TRACE(when);
        for (int c = 0; c < 7; ++c) EXPECT_EQ(IsSpriteVisible(Icons[c]), met[c] ? 1 : 0) << "colour " << c;
    };
    // One goal brought within a stone's reach and that stone destroyed: that goal is met, the others far off.
    auto meetOneGoal = [&] {
        int32_t goal = -1;
        for (int c = 0; c < 7; ++c)
            if (CurrentLevel->ColorsGoal[c] != 0) {
                CurrentLevel->ColorsGoal[c] = goal < 0 ? 1 : 10000;
                if (goal < 0) goal = c;
            }
        ASSERT_GE(goal, 0);
        ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0));
        int32_t cell = -1;
        for (int32_t i = 0; i < CurrentLevel->Width * CurrentLevel->Height && cell < 0; ++i)
            if ((CurrentLevel->Blocks[i].Flags & BlockPlayable) && CurrentLevel->Blocks[i].Stone == goal)
                cell = i;
        ASSERT_GE(cell, 0);
        DestroyStone(cell, 0, 0);
        StepFor(2.0);
        ASSERT_GE(CurrentProfile->ColorStones[goal], 1);
        ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0));
        noteMet();
    };
    auto intoPlay = [&] {
        for (int i = 0; i < 64 * 10 && PlayState != PlayPlaying; ++i) Step();
        ASSERT_EQ(PlayState, PlayPlaying);
    };

    IntoTheBoard(3, 1);
    noteMet();
    ASSERT_GE(std::count(met, met + 7, false), 2) << "the board has goals to meet";
    expectIcons("fresh");
    meetOneGoal();
    expectIcons("a goal met in play");
    Click(ContentId::InGameMenuButton);
    Settle();
    Click(ContentId::PauseMainMenuButton);
    Settle();
    Click(ContentId::LeaveGameYesButton);
    StepFor(3.0);
    ASSERT_EQ(AppScreen, ScreenStoryMap);
    Click(ContentId::MapPlayButton);
    intoPlay();
    expectIcons("the save resumed");
    RunOutOfTime();
    StepFor(0.5);
    expectIcons("out of time");
    StepFor(2.2);
    ASSERT_EQ(IsSpriteVisible(ContentId::LevelFailedPanel), 1);
    expectIcons("the level-failed panel");
    Settle();
    Click(ContentId::FailedRetryButton);
    intoPlay();
    noteMet();
    expectIcons("the Retry's fresh deal");
    meetOneGoal();
    Click(ContentId::InGameMenuButton);
    Settle();
    Click(ContentId::PauseRestartButton);
    Settle();
    Click(ContentId::RestartYesButton);
    intoPlay();
    noteMet();
    expectIcons("a restart");
    meetOneGoal();
    CurrentProfile->Lives = 1;
    RunOutOfTime();
    StepFor(2.4);
    ASSERT_EQ(IsSpriteVisible(ContentId::GameOverBanner), 1);
    expectIcons("the game over");
}

// The README's pictures at the window's full size: the results panel of a won board over its scene, and the
// level-failed panel after a time-out (build/story-end-flow/*.bmp).
struct StoryEndPictures : StoryEndFlow {
    StoryEndPictures() { WindowWidth = 1024, WindowHeight = 768; }
};

TEST_F(StoryEndPictures, TheResultsPanelAndTheLevelFailedPanel) {
    IntoTheBoard(3, 1);
    PlayToTheEnd();
    ASSERT_EQ(IsSpriteVisible(ContentId::LevelCompleteBanner), 1);
    StepFor(0.6);
    Capture(fs::current_path() / "level-complete-banner.bmp");
    StepFor(1.9 + 2.0);
    ASSERT_EQ(IsSpriteVisible(ContentId::ResultsPanel), 1);
    fs::path results = fs::current_path() / "results-panel.bmp";
    Capture(results);
    EXPECT_TRUE(fs::exists(results));
    Click(ContentId::ResultsContinueButton);
    StepFor(3.0);
    Click(ContentId::MapPlayButton);
    for (int i = 0; i < 64 * 10 && PlayState != PlayPlaying; ++i) Step();
    ASSERT_EQ(PlayState, PlayPlaying);
    // The clock runs out by itself, as a player who stops playing sees it, so that the time bar has run down
    // with it; no tip pauses the board meanwhile.
    CurrentProfile->ShowTips = 0;
    for (int i = 0; i < 64 * 600 && PlayState == PlayPlaying; ++i) Step();
    ASSERT_EQ(IsSpriteVisible(ContentId::TimeUpBanner), 1);
    StepFor(0.6);
    Capture(fs::current_path() / "time-up-banner.bmp");
    StepFor(1.9 + 1.0);
    ASSERT_EQ(IsSpriteVisible(ContentId::LevelFailedPanel), 1);
    fs::path failed = fs::current_path() / "level-failed-panel.bmp";
    Capture(failed);
    EXPECT_TRUE(fs::exists(failed));
}

// The results' arithmetic: the seconds left, the time used with time won from popups, the share of time
// left the narrator answers, the time as the panel writes it, and a level of no time.
TEST(StoryEndArithmetic, ResultsTimesAndPercentages) {
    struct Case {
        float Time;
        double Played, Extra;
        int32_t Left, Used, Percent;
        const char* Shown;
    } cases[] = {
        {240, 100.4, 0, 140, 100, 58, "01:40"}, {240, 100.6, 0, 139, 101, 58, "01:41"},
        {240, 0, 0, 240, 0, 100, "00:00"},      {240, 239.6, 0, 0, 240, 0, "04:00"}, // rounds to nothing left
        {240, 250, 0, 0, 240, 0, "04:00"},                                           // never below 0
        {120, 60, 20, 60, 80, 50, "01:20"}, // time won by popups counts as time used
        {90, 89.4, 0, 1, 89, 1, "01:29"},       {0, 10, 0, 0, 0, 0, "00:00"}, // a level of no time
        {NAN, 10, 0, 0, 0, 0, "00:00"},
    };
    for (const Case& c : cases) {
        int32_t left = SecondsLeftOf(c.Time, c.Played);
        EXPECT_EQ(left, c.Left) << c.Time << " " << c.Played;
        EXPECT_EQ(ResultsTimeUsed(c.Time, left, c.Extra), c.Used) << c.Time << " " << c.Played;
        EXPECT_EQ(LevelResultPercent(left, c.Time), c.Percent) << c.Time << " " << c.Played;
        char shown[16];
        FormatResultsTime(ResultsTimeUsed(c.Time, left, c.Extra), shown);
        EXPECT_STREQ(shown, c.Shown);
    }
    EXPECT_FLOAT_EQ(TimeLeftFraction(240, 100, 160), 0.75f);
    EXPECT_FLOAT_EQ(TimeLeftFraction(240, 100, 400), 0.0f);
    EXPECT_FLOAT_EQ(TimeLeftFraction(0, 100, 100), 0.0f);
}

} // namespace
} // namespace menu_flow
