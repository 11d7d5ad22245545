// The story board's HUD end to end in this process, from the packages the build made, on a stepped clock: a
// fresh board brings the HUD up with empty jars, greyed tools and a full bar running down over the level's
// time; the jars fill towards their goals and drain at a restart; a level of no time reads as a full bar; a
// board resumed after the program closed shows its jars and its bar where they stood; and the HUD in play
// drawn at 1024x768 for the README.
#include "story_board_flow.h"

#include "engine/anim/animation.h"
#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "gameplay/story/hud.h"
#include "gameplay/story/story.h"

#include <cmath>

namespace menu_flow {
namespace {

struct StoryHud : StoryBoardFlow {
    // Play on the map again after a restart.
    void BackToTheBoard() {
        StepFor(1.0);
        Click(ContentId::PlayButton);
        Settle();
        Click(ContentId::StoryButton);
        StepFor(3.0);
        ASSERT_EQ(AppScreen, ScreenStoryMap);
        Click(ContentId::MapPlayButton);
    }
    // How far the bar stands below full, in virtual pixels: 0 full, its height empty.
    static float BarDrop() {
        Sprite* bar = GetSprite(ContentId::TimeBar);
        return bar ? bar->Current.Transformation.OffsetY : -1;
    }
    static float BarHeight() {
        Sprite* bar = GetSprite(ContentId::TimeBar);
        return bar ? bar->Transformation.OffsetY : -1;
    }
};

TEST_F(StoryHud, AFreshBoardShowsTheHudWithEmptyJarsGreyToolsAndAFullBarThatRunsDownOverTheLevelsTime) {
    IntoTheBoard();
    for (ResourceId sprite :
         {ContentId::HudPieceOne, ContentId::HudPieceTwo, ContentId::HudPieceThree, ContentId::HudPieceFour,
          ContentId::StoryTimeBarFrame, ContentId::TimeBar, ContentId::StoryJarShelf, ContentId::JarGreen,
          ContentId::JarBlue, ContentId::LivesSprite, ContentId::ToolSlotHammer})
        EXPECT_EQ(IsSpriteVisible(sprite), 1) << sprite;
    EXPECT_EQ(IsSpriteVisible(ContentId::ReadyBanner), 0);
    for (const JarLook& jar : Jars) EXPECT_EQ(JarLevels[jar.Colour], 0) << jar.Colour;
    // No tools yet: every button is shown greyed; one collected makes its button usable.
    for (ResourceId button :
         {ContentId::ToolHammerButton, ContentId::ToolSwapButton, ContentId::ToolColourButton})
        EXPECT_EQ(GetButtonState(button), int64_t(ButtonInactive)) << button;
    CurrentProfile->Tools[0] = 2;
    EXPECT_EQ(UpdateToolCounts(), 0);
    EXPECT_EQ(GetButtonState(ContentId::ToolHammerButton), int64_t(ButtonNormal));
    EXPECT_GT(GetImage(ContentId::ToolCountHammer)->VertexCount, 0);
    // The bar runs down over the level's time from full.
    float time = CurrentLevel->Time, height = BarHeight();
    ASSERT_GT(time, 20);
    ASSERT_GT(height, 0);
    EXPECT_NEAR(GetAnimation(ContentId::TimeBarRun)->Length, time, 1e-3);
    StepFor(10.0);
    double played = FrameTime - CurrentProfile->LevelStartTime;
    EXPECT_NEAR(BarDrop(), height * played / time, 1.0);
    // A pause stops it, and it goes on where it stood.
    Key(VK_ESCAPE);
    float paused = BarDrop();
    StepFor(5.0);
    EXPECT_NEAR(BarDrop(), paused, 1e-3);
    Click(ContentId::PauseResumeButton);
    StepFor(1.0);
    // Back in play it follows the level's clock again (the board's fade back in runs on that clock too).
    played = FrameTime - CurrentProfile->LevelStartTime;
    EXPECT_GT(BarDrop(), paused);
    EXPECT_NEAR(BarDrop(), height * played / time, 1.0);
    EXPECT_EQ(SecondsLeftOf(time, FrameTime - CurrentProfile->LevelStartTime),
              RoundToInt(time - (FrameTime - CurrentProfile->LevelStartTime)));
}

TEST_F(StoryHud, AJarFillsToZeroHalfAndItsGoalAndDrainsAtTwentyStonesASecond) {
    IntoTheBoard();
    CurrentLevel->ColorsGoal[StoneGreen] = 20;
    const JarLook& green = Jars[0];
    ASSERT_EQ(green.Colour, StoneGreen);
    struct Case {
        int32_t collected;
        float fraction;
    } cases[] = {{0, 0}, {10, 0.5f}, {20, 1}, {35, 1}};
    for (const Case& c : cases) {
        CurrentProfile->ColorStones[StoneGreen] = c.collected;
        StepFor(2.0); // 20 stones a second reach any of these
        EXPECT_FLOAT_EQ(JarLevels[StoneGreen], float(c.collected)) << c.collected;
        Image* fill = GetImage(green.Fill);
        ASSERT_NE(fill, nullptr);
        ASSERT_EQ(fill->VertexCount, 6);
        float y = JarFillTop(49, c.fraction);
        for (int vertex : {0, 1, 3}) {
            EXPECT_FLOAT_EQ(fill->Vertices[vertex].y, y) << c.collected;
            EXPECT_FLOAT_EQ(fill->Vertices[vertex].v, JarFillTexture(953 / 1024.0f, 49, c.fraction));
        }
        float t[9];
        ASSERT_EQ(GetLayerTransform(green.Sprite, 0, t), 0);
        EXPECT_FLOAT_EQ(t[7], y);
        EXPECT_FLOAT_EQ(GetEmiter(green.Emiter)->Life.Main, 1.9f * c.fraction);
    }
    EXPECT_FLOAT_EQ(JarFillTop(49, 0), 30.625f);
    EXPECT_FLOAT_EQ(JarFillTop(49, 1), -30.625f);
    // A jar of a colour without a goal stays empty whatever falls into it.
    CurrentLevel->ColorsGoal[StoneBlue] = 0;
    CurrentProfile->ColorStones[StoneBlue] = 12;
    StepFor(1.0);
    EXPECT_FLOAT_EQ(GetImage(ContentId::JarFillBlue)->Vertices[0].y, JarFillTop(61, 0));
    // Draining, as a restart does: twenty stones a second down to the new count.
    Story.JarFillRate = -20;
    CurrentProfile->ColorStones[StoneGreen] = 0;
    StepFor(0.5);
    EXPECT_NEAR(JarLevels[StoneGreen], 25, 0.5);
    StepFor(2.0);
    EXPECT_EQ(JarLevels[StoneGreen], 0);
}

TEST_F(StoryHud, ALevelOfNoTimeReadsAsAFullBarAndLeavesNoSecondsWithoutDividing) {
    IntoTheBoard();
    Key(VK_ESCAPE);
    StepFor(1.0);
    CurrentLevel->Time = 0;
    CurrentProfile->StoryFresh = 0;
    ASSERT_EQ(SetupStoryHud(), 0);
    Animation* run = GetAnimation(ContentId::TimeBarRun);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(std::isfinite(run->Length));
    EXPECT_GE(run->Length, 1e7f);
    Curve* colour = FindCurve(ContentId::TimeBarRun, ChannelDiffuseGreen);
    ASSERT_NE(colour, nullptr);
    EXPECT_TRUE(std::isfinite(colour->Keys[0].Point.Time));
    // Back in play the bar stands full while the board fades in; the level's end then finds no time left.
    Click(ContentId::PauseResumeButton);
    StepFor(0.25);
    EXPECT_LT(BarDrop(), 0.01f);
    EXPECT_EQ(SecondsLeftOf(0, FrameTime - CurrentProfile->LevelStartTime), 0);
}

TEST_F(StoryHud, ABoardResumedAfterTheProgramClosedShowsItsJarsAndItsBarWhereTheyStood) {
    IntoTheBoard();
    CurrentLevel->ColorsGoal[StoneRed] = 30;
    CurrentProfile->ColorStones[StoneRed] = 12;
    StepFor(8.0);
    float drop = BarDrop();
    ASSERT_GT(drop, 1.0f);
    Post(WM_CLOSE);
    RestartProgram();
    BackToTheBoard();
    for (int i = 0; i < 64 * 5 && !(CurrentLevel && IsSpriteVisible(ContentId::TimeBar) == 1); ++i) Step();
    ASSERT_EQ(IsSpriteVisible(ContentId::TimeBar), 1);
    Step();
    // At once: the jar full to its count, no drain or fill to watch, and the bar as it was.
    EXPECT_EQ(JarLevels[StoneRed], 12);
    EXPECT_EQ(Story.JarCounts[StoneRed], 12);
    EXPECT_NEAR(BarDrop(), drop, 0.5);
    EXPECT_EQ(IsSpriteVisible(ContentId::GoalIconRed), 0);
}

struct StoryHudPictures : StoryHud {
    StoryHudPictures() { WindowWidth = 1024, WindowHeight = 768; }
};

// The first board of chapter 1 in its start sequence, and with a few tools in hand a dozen scripted seconds
// in, its goals raised so that it is still in play.
TEST_F(StoryHudPictures, TheHudInPlay) {
    ToTheMap();
    BoardRandomSeed = 20261224;
    RandomSeed = 4242;
    Click(ContentId::MapPlayButton);
    for (int i = 0; i < 64 * 10 && !IsSpriteVisible(ContentId::ReadyBanner); ++i) Step();
    StepFor(1.0);
    fs::path start = fs::current_path() / "story-start.bmp";
    Capture(start);
    EXPECT_TRUE(fs::exists(start));
    for (int i = 0; i < 64 * 10 && PlayState != PlayPlaying; ++i) Step();
    ASSERT_EQ(PlayState, PlayPlaying);
    // Goals out of reach of a dozen seconds, so that the picture shows jars on their way.
    for (int32_t& goal : CurrentLevel->ColorsGoal)
        if (goal > 0) goal *= 4;
    const int32_t tools[7] = {2, 1, 0, 1, 3, 0, 2};
    for (int i = 0; i < 7; ++i) CurrentProfile->Tools[i] = tools[i];
    UpdateToolCounts();
    Player.PlayFor(*this, 12.0);
    fs::path bmp = fs::current_path() / "story-hud.bmp";
    Capture(bmp);
    EXPECT_TRUE(fs::exists(bmp));
    // The options panel opened in play, above the tool tray.
    Key(VK_ESCAPE);
    Settle();
    Click(ContentId::PauseOptionsButton);
    Settle();
    ASSERT_EQ(IsSpriteVisible(ContentId::OptionsPanel), 1);
    Capture(fs::current_path() / "story-options.bmp");
}

} // namespace
} // namespace menu_flow
