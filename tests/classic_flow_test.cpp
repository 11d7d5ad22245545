// The classic board end to end in this process, from the packages the build made, on a stepped clock with
// both seeds set: Classic on the menu deals CLASSIC_LEVEL_00; a scripted player reaches its goal and the
// results' Continue deals the next board in place; a pause without hiding and its resume return to play; a
// board without a move ends the run back at board 1 and the menu; the sixtieth board wraps to the first
// with the total kept and leads to the classic-finished panel; a board with blasters left by closing the
// program comes back with its blasters and their glows; the goal icon's flourish, hiding and completion on
// their timings, with a picture of the completed icon; the results' rows from the top, with the best combo
// of the board's own chain.
#include "scripted_player.h"
#include "sound_requests.h"

#include "engine/core/record_image.h"
#include "engine/scene/image.h"
#include "engine/scene/raw.h"
#include "engine/scene/sprite.h"
#include "engine/scene/strings.h"
#include "frontend/profiles/scores.h"
#include "frontend/screens/game_entry.h"
#include "gameplay/board/board_map.h"
#include "gameplay/classic/classic.h"
#include "gameplay/story/story.h"

#include <cfloat>
#include <cmath>

namespace menu_flow {
namespace {

struct ClassicFlow : MenuFlow {
    ScriptedPlayer Player;
    // The flows draw nothing: minutes of play on a stepped clock cost only the game's own work.
    void SetUp() override {
        MenuFlow::SetUp();
        SetFrameDrawing(0);
    }
    void TearDown() override {
        MenuFlow::TearDown();
        SetFrameDrawing(1);
    }

    void EnterBoot() override {
        PlayState = PlayTransition;
        CurrentLevel = nullptr;
        GameMode = -1;
        LevelType = LevelTypeNone;
        MenuFlow::EnterBoot();
    }

    // Classic from the menu at a board, with both seeds set, until its start sequence has handed over.
    void IntoTheBoard(int32_t level = 0, int32_t total = 0) {
        WaitForMenu();
        if (!CurrentProfile) CreateFirstProfile(u"Ann");
        CurrentProfile->StoryLevel = 28;
        CurrentProfile->ClassicUnlocked = 1;
        CurrentProfile->ClassicLevel = level;
        CurrentProfile->ClassicScore = total;
        BoardRandomSeed = 20261224;
        RandomSeed = 4242;
        Player.Classic = true;
        Click(ContentId::PlayButton);
        Settle();
        Click(ContentId::ClassicButton);
        WaitForPlay();
    }
    void WaitForPlay(double seconds = 10) {
        for (int i = 0; i < int(64 * seconds) && PlayState != PlayPlaying; ++i) Step();
        ASSERT_EQ(AppScreen, ScreenGame);
        ASSERT_EQ(PlayState, PlayPlaying);
        ASSERT_NE(CurrentLevel, nullptr);
    }
    void RestartProgram() {
        ShutdownApplication();
        QuitRequested = 0;
        AppScreen = 0;
        MenuInputState = 0;
        CurrentProfileId = NoId;
        for (ResourceId& slot : ProfileSlots) slot = NoId;
        InstallRooms();
        ASSERT_EQ(InitApplication(), 0);
        EnterBoot();
    }
    // Plays until the goal has ended the board, at most seconds of game time.
    bool PlayToTheGoal(double seconds) {
        double end = FrameTime + seconds;
        while (FrameTime < end && PlayState == PlayPlaying) {
            double next = FrameTime + 1.5;
            if (!Player.PlayMove(*this, end - FrameTime)) break;
            while (FrameTime < next && PlayState == PlayPlaying) Step();
        }
        return CurrentProfile->ClassicLevel > 0 || PlayState != PlayPlaying;
    }
    // A board with no move: seven colours laid so that no two equal stones stand within two cells.
    static void LayNoMoveBoard() {
        for (int32_t y = 0; y < CurrentLevel->Height; ++y)
            for (int32_t x = 0; x < CurrentLevel->Width; ++x)
                if (Block* b = BoardCell(CurrentLevel, x, y); b->Flags & BlockPlayable) {
                    b->Stone = (x + 3 * y) % 7;
                    b->Attribute = 0;
                }
    }
};

TEST_F(ClassicFlow, BoardOneIsWonByTheScriptedPlayerAndContinueDealsBoardTwoInPlace) {
    IntoTheBoard(0);
    EXPECT_EQ(LevelType, LevelTypeClassicBoard);
    EXPECT_EQ(BoardCenterY, 10);
    EXPECT_EQ(CurrentProfile->ClassicFresh, 0);
    EXPECT_EQ(CurrentProfile->ClassicScore, 0);
    ASSERT_TRUE(PlayToTheGoal(300)) << BoardStonesText(CurrentLevel);
    // The goal waits for the board; the results come 2.35 s after the level-complete banner.
    StepFor(3.0);
    ASSERT_EQ(CurrentProfile->ClassicLevel, 1);
    EXPECT_EQ(PlayState, PlayPaused);
    EXPECT_EQ(CurrentProfile->ClassicFresh, 1);
    EXPECT_GE(CurrentProfile->ClassicScore, 10 * 30);
    EXPECT_EQ(CurrentProfile->ClassicPoints, 0);
    EXPECT_EQ(CurrentProfile->ClassicLevelScore, 0);
    int32_t total = CurrentProfile->ClassicScore;
    OnClassicResultsContinue();
    EXPECT_EQ(AppScreen, ScreenGame);
    EXPECT_NE(CurrentLevel, nullptr);
    WaitForPlay();
    EXPECT_EQ(CurrentProfile->ClassicLevel, 1);
    EXPECT_EQ(CurrentProfile->ClassicScore, total);
    // The gauge came down with the points of the new board.
    EXPECT_EQ(Classic.GaugeLevel, 0.0f);
    EXPECT_TRUE(Player.PlayMove(*this));
}

TEST_F(ClassicFlow, AFreshStartAtTheFirstBoardBeginsANewRunAndOneLaterKeepsTheTotal) {
    IntoTheBoard(0, 777);
    EXPECT_EQ(CurrentProfile->ClassicScore, 0);
    Key(VK_ESCAPE);
    StepFor(1.0);
    Click(ContentId::PauseMainMenuButton);
    Settle();
    Click(ContentId::LeaveGameYesButton);
    StepFor(2.0);
    ASSERT_EQ(AppScreen, ScreenMainMenu);
    // The board left through the menu is saved; a fresh start at board 6 keeps the run's total.
    CurrentProfile->ClassicFresh = 1;
    DeleteLevelSave(GameModeClassic);
    IntoTheBoard(5, 777);
    EXPECT_EQ(CurrentProfile->ClassicScore, 777);
}

TEST_F(ClassicFlow, TheGaugeNeverPassesThePointsAndTheGoalWaitsForFallingStones) {
    IntoTheBoard(0);
    CurrentProfile->ClassicPoints = 20;
    StepFor(0.5);
    EXPECT_NEAR(Classic.GaugeLevel, 10.0f, 0.5f);
    StepFor(1.0);
    EXPECT_FLOAT_EQ(Classic.GaugeLevel, 20.0f);
    CurrentProfile->ClassicPoints = 0;
    Step();
    EXPECT_FLOAT_EQ(Classic.GaugeLevel, 0.0f);
    // The goal reached while a stone still falls: the board plays on until it lands.
    ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0));
    Block* b = BoardCell(CurrentLevel, 2, 2);
    b->Flags |= BlockBusy;
    PlayLayerAnimation(b->SpriteId, 2, ContentId::StoneFall, 0, 0);
    CurrentProfile->ClassicPoints = CurrentLevel->ClassicGoal;
    StepFor(0.5);
    EXPECT_EQ(PlayState, PlayPlaying);
    StepFor(1.0);
    EXPECT_EQ(PlayState, PlayTransition);
    StepFor(3.0);
    EXPECT_EQ(CurrentProfile->ClassicLevel, 1);
}

// The gauge's fill and the surface riding on it stand inside its glass as it rises: the fill's quad
// is shared with the scene's hint meter, whose bottom lies elsewhere.
TEST_F(ClassicFlow, TheGaugesFillAndItsSurfaceStayInsideItsGlass) {
    IntoTheBoard(0);
    // The glass is the layer that shows the tube's picture; the fill is layer 2, the surface layers 0 and 1.
    Sprite* gauge = GetSprite(ContentId::ClassicGauge);
    ASSERT_NE(gauge, nullptr);
    uint32_t tubeLayer = 0;
    while (tubeLayer < gauge->LayerCount &&
           GetLayerImage(ContentId::ClassicGauge, tubeLayer) != HashName("ClassicGaugeTubeImage"))
        ++tubeLayer;
    Matrix4 glass, fill, surface;
    ASSERT_EQ(GetLayerHitMatrix(ContentId::ClassicGauge, tubeLayer, &glass), 0);
    Image* tube = GetImage(GetLayerImage(ContentId::ClassicGauge, tubeLayer));
    ASSERT_NE(tube, nullptr);
    auto screenY = [](const Matrix4& m, float y) { return y * m.m[1][1] + m.m[3][1]; };
    float top = FLT_MAX, bottom = -FLT_MAX;
    for (int32_t i = 0; i < tube->VertexCount; ++i) {
        top = std::min(top, screenY(glass, tube->Vertices[i].y));
        bottom = std::max(bottom, screenY(glass, tube->Vertices[i].y));
    }
    for (int32_t share : {0, 2, 4}) {
        SCOPED_TRACE(share);
        CurrentProfile->ClassicPoints = CurrentLevel->ClassicGoal * share / 5;
        StepFor(share * CurrentLevel->ClassicGoal / 5 / 20.0 + 0.5);
        Image* image = GetImage(ContentId::HintMeterFill);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(GetLayerHitMatrix(ContentId::ClassicGauge, 2, &fill), 0);
        ASSERT_EQ(GetLayerHitMatrix(ContentId::ClassicGauge, 0, &surface), 0);
        float fillTop = screenY(fill, image->Vertices[0].y), fillBottom = screenY(fill, image->Vertices[2].y);
        EXPECT_GT(fillTop, top);
        EXPECT_LT(fillBottom, bottom);
        EXPECT_LE(fillTop, fillBottom);
        EXPECT_NEAR(screenY(surface, 0), fillTop, 6);
    }
}

TEST_F(ClassicFlow, APauseWithoutHidingAndItsResumeReturnToPlayAndMoveTheStartTime) {
    IntoTheBoard(0);
    double start = CurrentProfile->ClassicStartTime;
    PauseGame(0);
    EXPECT_EQ(PlayState, PlayPaused);
    StepFor(40.0);
    ResumeGame();
    EXPECT_EQ(PlayState, PlayTransition);
    Step();
    EXPECT_EQ(PlayState, PlayPlaying);
    EXPECT_NEAR(CurrentProfile->ClassicStartTime - start, 40.0, 0.05);
    // And the hiding pause of the menu button comes back after its fade.
    Key(VK_ESCAPE);
    StepFor(1.0);
    EXPECT_EQ(PlayState, PlayPaused);
    Click(ContentId::PauseResumeButton);
    StepFor(1.0);
    EXPECT_EQ(PlayState, PlayPlaying);
    EXPECT_TRUE(Player.PlayMove(*this));
}

// The classic list's entry with the score, as the scores file holds it: the lists in memory are cleared
// first, so only a load of a file that has it finds it. Its name, or empty when it is not there.
std::u16string ClassicEntryInTheFile(int32_t score) {
    uint8_t* table = GetRaw(ContentId::ScoreTable)->Bytes;
    for (uint32_t e = ScoreEntryCount / 2; e < ScoreEntryCount; ++e) StoreWordLE(table + 8 * e + 4, 0);
    if (LoadScoresFile() != 0) return u"";
    table = GetRaw(ContentId::ScoreTable)->Bytes;
    for (uint32_t e = ScoreEntryCount / 2; e < ScoreEntryCount; ++e)
        if (int32_t(LoadWordLE(table + 8 * e + 4)) == score)
            if (const char16_t* name = GetText(LoadWordLE(table + 8 * e))) return name;
    return u"";
}

TEST_F(ClassicFlow, ABoardWithoutAMoveEndsTheRunAtBoardOneAndTheMenu) {
    // Board 12 of a run worth 5000, with 800 of its own: the run's 5000 go into the list.
    IntoTheBoard(11, 5000);
    CurrentProfile->ClassicLevelScore = 800;
    LayNoMoveBoard();
    ASSERT_EQ(FindAnyClassicMove(CurrentLevel), MovesNone);
    Step();
    EXPECT_EQ(PlayState, PlayTransition);
    EXPECT_EQ(IsSpriteVisible(ContentId::NoMovesBanner), 1);
    StepFor(2.5);
    EXPECT_EQ(CurrentProfile->ClassicLevel, 0);
    EXPECT_EQ(CurrentProfile->ClassicScore, 0);
    EXPECT_EQ(CurrentProfile->ClassicFresh, 1);
    EXPECT_EQ(CurrentProfile->ClassicSaved, 0);
    EXPECT_EQ(ClassicEntryInTheFile(5000), u"Ann");
    EXPECT_EQ(ClassicEntryInTheFile(5800), u"");
    StepFor(4.0);
    EXPECT_EQ(AppScreen, ScreenMainMenu);
    EXPECT_EQ(CurrentLevel, nullptr);
}

// The goal icon on its timings: shown with a fresh deal, its flourish and sound 1 s into the start
// and hidden 1 s after that; hidden all through play; back with its completion look and chime 0.5 s after
// the goal; the next board's start sends it off again; a resumed board and a board that runs out of moves
// keep it hidden.
TEST_F(ClassicFlow, TheGoalIconFlourishesGoesAndComesBackCompletedAtTheGoal) {
    const ResourceId icon = ContentId::ClassicGoalIcon;
    // The flourish of a shown icon, 1 s on: both layer groups and the sound, then hidden 1 s after it.
    auto flourishes = [&](const char* when) {
        SCOPED_TRACE(when);
        double start = FrameTime;
        ASSERT_EQ(IsSpriteVisible(icon), 1);
        for (uint32_t layer : {0u, 11u, 12u, 23u}) {
            AnimationInstance* flourish = FindLayerInstance(
                icon, layer, layer < 12 ? ContentId::GoalIconFlourishFront : ContentId::GoalIconFlourishBack);
            ASSERT_NE(flourish, nullptr) << "layer " << layer;
            EXPECT_NEAR(flourish->StartTime, start + 1.0, 0.02);
        }
        bool heard = false;
        for (const SoundRequestSeen& seen : SoundsRequested(1.5))
            heard |= seen.Sound == ContentId::GoalIconFlourishSound &&
                     std::fabs(seen.StartTime - start - 1) < 0.02;
        EXPECT_TRUE(heard);
        while (FrameTime < start + 1.97) Step();
        EXPECT_EQ(IsSpriteVisible(icon), 1);
        StepFor(0.06);
        EXPECT_EQ(IsSpriteVisible(icon), 0);
    };
    WaitForMenu();
    CreateFirstProfile(u"Ann");
    CurrentProfile->StoryLevel = 28;
    CurrentProfile->ClassicUnlocked = 1;
    Player.Classic = true;
    Click(ContentId::PlayButton);
    Settle();
    Click(ContentId::ClassicButton);
    for (int i = 0; i < 64 * 2 && IsSpriteVisible(icon) != 1; ++i) Step();
    flourishes("a fresh deal");
    WaitForPlay();
    StepFor(2.0);
    EXPECT_EQ(IsSpriteVisible(icon), 0) << "hidden in play";
    // The goal reached: the completion 0.5 s after the board ends.
    ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0));
    CurrentLevel->ClassicGoal = std::max(1, CurrentProfile->ClassicPoints);
    CurrentProfile->ClassicPoints = CurrentLevel->ClassicGoal;
    Step();
    ASSERT_EQ(PlayState, PlayTransition);
    double ended = FrameTime;
    EXPECT_TRUE(SoundRequested(ContentId::GoalIconCompleteSound, 0.55));
    while (FrameTime < ended + 0.47) Step();
    EXPECT_EQ(IsSpriteVisible(icon), 0);
    StepFor(0.06);
    EXPECT_EQ(IsSpriteVisible(icon), 1);
    EXPECT_NE(FindLayerInstance(icon, 0, ContentId::GoalIconCompleteFront), nullptr);
    EXPECT_NE(FindLayerInstance(icon, 12, ContentId::GoalIconCompleteBack), nullptr);
    // The completed icon as it stands over the results (build/classic-flow/classic-goal-icon.bmp).
    StepFor(1.0);
    SetFrameDrawing(1);
    Capture(fs::current_path() / "classic-goal-icon.bmp");
    SetFrameDrawing(0);
    StepFor(2.0);
    EXPECT_EQ(IsSpriteVisible(icon), 1) << "over the results";
    OnClassicResultsContinue();
    flourishes("the next board");
    WaitForPlay();
    // Left and resumed from its save, the board keeps the icon hidden.
    Click(ContentId::InGameMenuButton);
    Settle();
    Click(ContentId::PauseMainMenuButton);
    Settle();
    Click(ContentId::LeaveGameYesButton);
    StepFor(2.0);
    ASSERT_EQ(AppScreen, ScreenMainMenu);
    Click(ContentId::PlayButton);
    Settle();
    Click(ContentId::ClassicButton);
    for (int i = 0; i < 64 * 5 && PlayState != PlayPlaying; ++i) {
        Step();
        ASSERT_EQ(IsSpriteVisible(icon), 0) << "resuming";
    }
    WaitForPlay();
    // Out of moves, the goal was not reached: no completion.
    LayNoMoveBoard();
    StepFor(1.0);
    ASSERT_EQ(IsSpriteVisible(ContentId::NoMovesBanner), 1);
    EXPECT_EQ(IsSpriteVisible(icon), 0);
}

// The results panel's rows come from the top, the total under its rule, and its best combo is the highest
// combo level the board showed, on the first board and on the next: a chain of fifteen removals shows level
// 1, one of thirty levels 1 and 2 (build/classic-flow/classic-results.bmp).
TEST_F(ClassicFlow, TheResultsRowsComeFromTheTopAndBestComboIsTheHighestComboShown) {
    const ResourceId rows[6] = {ContentId::ResultsLine1, ContentId::ResultsLine2, ContentId::ResultsLine3,
                                ContentId::ResultsLine4, ContentId::ResultsLine5, ContentId::ResultsLine6};
    auto hasText = [](ResourceId image) {
        Image* i = GetImage(image);
        return i && i->VertexCount > 0;
    };
    IntoTheBoard(0);
    for (int32_t chain : {15, 30}) {
        SCOPED_TRACE(chain);
        ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0));
        CurrentLevel->ClassicGoal = 100000; // not reached by the chain: the test ends the board itself
        int32_t destroyed = 0;
        for (int32_t i = 0; i < CurrentLevel->Width * CurrentLevel->Height && destroyed < chain; ++i) {
            const Block& b = CurrentLevel->Blocks[i];
            if ((b.Flags & BlockPlayable) && !(b.Flags & (BlockEmpty | BlockBusy)) && b.Stone < 8 &&
                b.Attribute == 0) {
                ClassicDestroyStone(i, 0, 0);
                ++destroyed;
            }
        }
        ASSERT_EQ(destroyed, chain);
        EXPECT_EQ(CurrentProfile->ClassicBestCombo, chain / 15);
        ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0));
        CurrentLevel->ClassicGoal = std::max(1, CurrentProfile->ClassicPoints);
        int32_t stones = CurrentProfile->ClassicStones;
        EXPECT_GE(stones, chain);
        Step();
        ASSERT_EQ(PlayState, PlayTransition);
        EXPECT_EQ(CurrentProfile->ClassicBestCombo, chain / 15) << "the panel reads the board's own combo";
        StepFor(2.4);
        ASSERT_EQ(IsSpriteVisible(ContentId::ResultsPanel), 1);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(hasText(rows[i]), i != 4) << "row " << i + 1;
        if (chain == 15) {
            StepFor(1.5);
            SetFrameDrawing(1);
            Capture(fs::current_path() / "classic-results.bmp");
            SetFrameDrawing(0);
        }
        OnClassicResultsContinue();
        WaitForPlay();
        EXPECT_EQ(CurrentProfile->ClassicBestCombo, 0) << "a new board, a new count";
    }
}

TEST_F(ClassicFlow, TheSixtiethBoardWrapsToTheFirstWithTheTotalKeptAndLeadsToTheFinishedPanel) {
    IntoTheBoard(59, 12345);
    CurrentProfile->DebugKeys = 1;
    Key(VK_F11);
    for (int i = 0; i < 64 * 10 && CurrentProfile->ClassicLevel == 59; ++i) Step();
    EXPECT_EQ(CurrentProfile->ClassicLevel, 0);
    EXPECT_EQ(CurrentProfile->ClassicScore, 12345);
    EXPECT_EQ(ClassicEntryInTheFile(12345), u"Ann") << "the run's total is in the list at once";
    OnClassicResultsContinue();
    EXPECT_EQ(AppScreen, ScreenGame);
    EXPECT_EQ(IsSpriteVisible(ContentId::ClassicFinishedPanel), 1);
    OnClassicFinishedOk();
    StepFor(2.0);
    EXPECT_EQ(AppScreen, ScreenMainMenu);
    // The OK pressed before it took input leaves no live button behind: in the next run, a press on a
    // stone where it stood, or Escape, would have left the board.
    EXPECT_EQ(GetButtonFlags(ContentId::ClassicFinishedOkButton) & ButtonTakesInput, 0);
    // The next start at board 1 begins a new run.
    EXPECT_EQ(CurrentProfile->ClassicScore, 12345);
}

TEST_F(ClassicFlow, AContinueWhoseNextBoardIsMissingLeavesToTheMenuNamingIt) {
    IntoTheBoard(4, 300);
    DestroyLevel(HashLevelName("CLASSIC_LEVEL_05"));
    CurrentProfile->DebugKeys = 1;
    Key(VK_F11);
    for (int i = 0; i < 64 * 10 && PlayState != PlayPaused; ++i) Step();
    ASSERT_EQ(CurrentProfile->ClassicLevel, 5);
    testing::internal::CaptureStderr();
    OnClassicResultsContinue();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("CLASSIC_LEVEL_05"), std::string::npos) << said;
    StepFor(2.0);
    EXPECT_EQ(AppScreen, ScreenMainMenu);
    EXPECT_EQ(CurrentLevel, nullptr);
    // The run stands at the missing board with its total, for a package that has it.
    EXPECT_EQ(CurrentProfile->ClassicLevel, 5);
    EXPECT_GE(CurrentProfile->ClassicScore, 300);
}

TEST_F(ClassicFlow, ABlastReachingABlasterChainsAndTheRightGlowGoes) {
    IntoTheBoard(0);
    ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0));
    int32_t h = CurrentLevel->Height, w = CurrentLevel->Width;
    // A RowBlast on the bottom row, a ColumnBlast further along it, and a ColumnBlast right above the first.
    int32_t row = CellIndex(0, h - 1), column = CellIndex(w - 2, h - 1), above = CellIndex(0, h - 2);
    CurrentLevel->Blocks[row].Attribute = AttributeRowBlast;
    CurrentLevel->Blocks[column].Attribute = AttributeColumnBlast;
    CurrentLevel->Blocks[above].Attribute = AttributeColumnBlast;
    SpawnBonusGlows();
    ResourceId rowGlow = CurrentLevel->Blocks[row].GlowImageId;
    ResourceId aboveGlow = CurrentLevel->Blocks[above].GlowImageId;
    ASSERT_NE(rowGlow, NoId);
    ASSERT_NE(aboveGlow, NoId);
    int32_t stones = CurrentProfile->ClassicStones;
    ClassicDestroyStone(row, 0, 0);
    StepFor(2.0);
    ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0));
    // The row (w stones) and the column the row reached (h - 1 more): the second blaster fired in turn.
    EXPECT_GE(CurrentProfile->ClassicStones - stones, w + h - 1);
    // The first blaster's glow is gone; the blaster that fell into its cell keeps its own, shown there.
    EXPECT_EQ(GetImage(rowGlow), nullptr);
    EXPECT_NE(GetImage(aboveGlow), nullptr);
    int32_t holders = 0;
    for (int32_t i = 0; i < w * h; ++i) {
        const Block& b = CurrentLevel->Blocks[i];
        EXPECT_NE(b.GlowImageId, rowGlow) << i;
        if (b.GlowImageId != aboveGlow) continue;
        ++holders;
        EXPECT_EQ(b.Attribute, AttributeColumnBlast) << i;
        EXPECT_EQ(GetLayerImage(b.SpriteId, 3), aboveGlow) << i;
    }
    EXPECT_EQ(holders, 1);
}

TEST_F(ClassicFlow, ABoardWithBlastersLeftByClosingTheProgramComesBackWithItsBlastersAndGlows) {
    IntoTheBoard(0);
    ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0));
    // Two blasters on the board as a swap would have made them.
    Block* row = BoardCell(CurrentLevel, 1, 1);
    Block* colour = BoardCell(CurrentLevel, 4, 3);
    row->Attribute = AttributeRowBlast;
    colour->Attribute = AttributeColorBlast;
    ASSERT_EQ(ShowLineBonusGlow(CellIndex(1, 1), ContentId::RowGlowMain, 0, 0) == 0 ||
                  row->GlowImageId != NoId,
              true);
    ShowColorBonusGlow(CellIndex(4, 3), 0, 0);
    EXPECT_NE(row->GlowImageId, NoId);
    EXPECT_EQ(GetLayerImage(row->SpriteId, 3), row->GlowImageId);
    std::string stones = BoardStonesText(CurrentLevel), attributes = BoardAttributesText(CurrentLevel);
    Key(VK_ESCAPE);
    StepFor(1.0);
    SaveProfilesSnapshot();
    StepFor(0.5);
    RestartProgram();
    IntoTheBoard(0);
    EXPECT_EQ(BoardStonesText(CurrentLevel), stones);
    EXPECT_EQ(BoardAttributesText(CurrentLevel), attributes);
    for (int32_t cell : {CellIndex(1, 1), CellIndex(4, 3)}) {
        const Block& b = CurrentLevel->Blocks[cell];
        EXPECT_NE(b.GlowImageId, NoId) << cell;
        EXPECT_NE(GetImage(b.GlowImageId), nullptr) << cell;
        EXPECT_EQ(GetLayerImage(b.SpriteId, 3), b.GlowImageId) << cell;
    }
    EXPECT_TRUE(Player.PlayMove(*this));
}

} // namespace
} // namespace menu_flow

namespace menu_flow {
namespace {

struct ClassicPictures : ClassicFlow {
    ClassicPictures() { WindowWidth = 1024, WindowHeight = 768; }
    // The picture is drawn as a player sees it, every frame.
    void SetUp() override { MenuFlow::SetUp(); }
};

// A classic board some way to its goal, a row blaster and a colour blaster glowing on it.
TEST_F(ClassicPictures, ABoardWithGlowingBlastersAndTheGauge) {
    IntoTheBoard(3);
    ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Player.PlayMove(*this));
    ASSERT_TRUE(ScriptedPlayer::WaitForSettled(*this, 10.0));
    BoardCell(CurrentLevel, 2, 5)->Attribute = AttributeRowBlast;
    ShowLineBonusGlow(CellIndex(2, 5), ContentId::RowGlowMain, 0, 0);
    BoardCell(CurrentLevel, 5, 2)->Attribute = AttributeColorBlast;
    ShowColorBonusGlow(CellIndex(5, 2), 0, 0);
    CurrentProfile->ClassicPoints =
        std::max(CurrentProfile->ClassicPoints, CurrentLevel->ClassicGoal * 3 / 5);
    StepFor(3.0);
    fs::path bmp = fs::current_path() / "classic-board.bmp";
    Capture(bmp);
    EXPECT_TRUE(fs::exists(bmp));
}

} // namespace
} // namespace menu_flow
