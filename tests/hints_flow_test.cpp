// The tutorial tips in the program, from the packages the build made, on a stepped clock: the first board's
// tip with the move pointer and its OK; two situations at once; a tip's extra second; the cell rule on the
// board; which arrows a tip's close hides; a tip whose show step finds the game paused, restarted or ended;
// the OK on a classic board and in a scene; the show-tips boxes of the tip and the help panel, kept in
// profiles.bin.
#include "story_board_flow.h"

#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "frontend/screens/game_entry.h"
#include "gameplay/board/board_map.h"
#include "gameplay/hints/hint_table.h"
#include "gameplay/story/story.h"

namespace menu_flow {
namespace {

constexpr float HalfPi = 1.5707964f;
constexpr ResourceId Arrows[3] = {ContentId::TipArrow1, ContentId::TipArrow2, ContentId::TipArrow3};

struct HintsFlow : StoryBoardFlow {
    HintsFlow() { Tips = true; }
    void SetUp() override {
        StoryBoardFlow::SetUp();
        SetFrameDrawing(0);
    }
    void TearDown() override {
        StoryBoardFlow::TearDown();
        SetFrameDrawing(1);
    }

    static bool BoxShown() { return HintBoxShown && IsSpriteVisible(ContentId::TipPanel) == 1; }
    // Steps until a tip box shows; true when one does.
    bool WaitForBox(double seconds) {
        for (int i = 0; i < int(seconds * 64) && !BoxShown(); ++i) Step();
        return BoxShown();
    }
    // Every story tip but those given seen already; the given ones stay as they are.
    static void SeenAllStoryTipsBut(std::initializer_list<int32_t> tips) {
        uint32_t given = 0;
        for (int32_t tip : tips) given |= 1u << tip;
        CurrentProfile->ShownTips = (0x7fffffffu & ~given) | (CurrentProfile->ShownTips & given);
    }
    // Into the story board of a step with only the given story tips still to be seen.
    void IntoTheBoardSeenBut(std::initializer_list<int32_t> tips, int32_t step = 1) {
        ToTheMap(2, step);
        SeenAllStoryTipsBut(tips);
        BoardRandomSeed = 20261224;
        RandomSeed = 4242;
        Click(ContentId::MapPlayButton);
        for (int i = 0; i < 64 * 10 && PlayState != PlayPlaying; ++i) Step();
        ASSERT_EQ(PlayState, PlayPlaying);
        ASSERT_NE(CurrentLevel, nullptr);
    }
    static bool StoryTipSeen(int32_t tip) { return CurrentProfile->ShownTips & (1u << tip); }
    // Once the box's buttons have arrived and take input.
    void WaitForOk() {
        for (int i = 0; i < 64 * 2 && !(GetButtonFlags(ContentId::TipOkButton) & ButtonTakesInput); ++i)
            Step();
        ASSERT_NE(GetButtonFlags(ContentId::TipOkButton) & ButtonTakesInput, 0);
    }
    // Enter confirms the box; play goes on at the step after.
    void PressEnter() {
        WaitForOk();
        Post(WM_KEYDOWN, VK_RETURN);
        Post(WM_KEYUP, VK_RETURN);
    }
    static const Transformation& BaseOf(ResourceId sprite) { return GetSprite(sprite)->Transformation; }
    static bool ArrowShown(int32_t arrow) { return IsSpriteVisible(Arrows[arrow]) == 1; }
    static bool TipsBoxChecked(ResourceId sprite) {
        return GetLayerImage(sprite, 0) == ContentId::CheckBoxChecked;
    }
};

TEST_F(HintsFlow, TheFirstBoardsTipShowsTheMovePointerAndOkResumesPlayAtTheNextStep) {
    IntoTheBoard(2, 1);
    ASSERT_TRUE(WaitForBox(1.0));
    EXPECT_TRUE(StoryTipSeen(0));
    EXPECT_EQ(PendingHintClose, 0);
    EXPECT_EQ(PlayState, PlayPaused);
    EXPECT_EQ(IsSpriteVisible(ContentId::BoardRoot), 1);
    EXPECT_FLOAT_EQ(BaseOf(ContentId::TipPanel).OffsetX, 450);
    EXPECT_FLOAT_EQ(BaseOf(ContentId::TipPanel).OffsetY, 270);
    EXPECT_GT(GetImage(ContentId::TipText)->VertexCount, 0u);
    EXPECT_TRUE(TipsBoxChecked(ContentId::TipShowTipsBoxNormal));
    EXPECT_EQ(GetButtonFlags(ContentId::InGameMenuButton), int64_t(ButtonShown));
    EXPECT_EQ(GetButtonFlags(ContentId::TipOkButton) & ButtonShown, int64_t(ButtonShown));
    // The move pointer stands on the swap the tip asks for, its sparks running down.
    EXPECT_EQ(IsSpriteVisible(ContentId::MovePointer), 1);
    EXPECT_FLOAT_EQ(BaseOf(ContentId::MovePointer).OffsetX, 125);
    EXPECT_FLOAT_EQ(BaseOf(ContentId::MovePointer).OffsetY, 112);
    EXPECT_EQ(IsEmiterShown(ContentId::MovePointerSparks), 1);
    EXPECT_EQ(GetEmiter(ContentId::MovePointerSparks)->MainAnimID, ContentId::MovePointerDown);
    StepFor(1.0);
    EXPECT_EQ(PlayState, PlayPaused);

    WaitForOk();
    Post(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(PendingHintClose, -1);
    EXPECT_FALSE(BoxShown());
    Post(WM_KEYUP, VK_RETURN);
    EXPECT_EQ(PlayState, PlayPlaying);
    EXPECT_EQ(GetButtonFlags(ContentId::InGameMenuButton), int64_t(ButtonShown | ButtonTakesInput));
    StepFor(0.6);
    EXPECT_EQ(GetButtonFlags(ContentId::TipOkButton) & ButtonShown, 0);
    EXPECT_EQ(IsSpriteVisible(ContentId::MovePointer), 0);
    EXPECT_EQ(IsEmiterShown(ContentId::MovePointerSparks), 0);
    // Seen once, never again on this board.
    StepFor(2.0);
    EXPECT_FALSE(BoxShown());
    EXPECT_EQ(PendingHintClose, -1);
    EXPECT_EQ(PlayState, PlayPlaying);
}

TEST_F(HintsFlow, TwoSituationsAtOnceStartTheFirstAndTheSecondComesAfterItsOk) {
    IntoTheBoardSeenBut({0, 2, 4, 5});
    // The first frame in play started the first board's tip; half the time gone, the next frame offers
    // that tip too and is refused while the first one's box is still to come.
    ASSERT_EQ(PendingHintClose, 0);
    CurrentProfile->LevelStartTime -= CurrentLevel->Time * 0.6;
    Step();
    EXPECT_EQ(PendingHintClose, 0);
    EXPECT_FALSE(StoryTipSeen(5));
    ASSERT_TRUE(WaitForBox(1.0));
    EXPECT_EQ(PendingHintClose, 0);
    PressEnter();
    // The first frame in play after the OK finds the situation still there and offers it again.
    ASSERT_TRUE(WaitForBox(1.0));
    EXPECT_EQ(PendingHintClose, 5);
    EXPECT_FLOAT_EQ(BaseOf(ContentId::TipPanel).OffsetY, 354);
    PressEnter();

    // Two tiles breaking in one pass, the first 0.55 s away: its tip comes a second later than offered,
    // and the second tile's waits for its turn.
    ASSERT_EQ(PlayState, PlayPlaying);
    double offered = FrameTime;
    ASSERT_EQ(TryStartHint(2, 0.55f), 1);
    EXPECT_EQ(TryStartHint(4, 0.55f), 0);
    EXPECT_FALSE(StoryTipSeen(4));
    ASSERT_TRUE(WaitForBox(2.0));
    EXPECT_NEAR(FrameTime - offered, 1.55, 1.0 / 64 + 1e-6);
    EXPECT_EQ(PendingHintClose, 2);
    PressEnter();
    EXPECT_EQ(TryStartHint(4, 0.55f), 1);
    ASSERT_TRUE(WaitForBox(2.0));
    EXPECT_EQ(PendingHintClose, 4);
    PressEnter();
}

TEST_F(HintsFlow, ACellsTipPutsItsArrowAndBoxByTheCellsPlaceOnTheBoard) {
    IntoTheBoardSeenBut({3});
    struct Case {
        float Y;
        float ArrowY, Rotation, BoxY;
    };
    const Case cases[] = {{100, 170, -HalfPi, 284}, {-100, -170, HalfPi, 484}};
    int32_t cell = CurrentLevel->Width + 2;
    Sprite* sprite = GetSprite(CurrentLevel->Blocks[cell].SpriteId);
    ASSERT_NE(sprite, nullptr);
    const float x = sprite->Transformation.OffsetX;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Y);
        CurrentProfile->ShownTips &= ~(1u << 3);
        sprite->Transformation.OffsetY = c.Y;
        ASSERT_EQ(TryStartHint(3, 0.0f, cell), 1);
        ASSERT_TRUE(WaitForBox(1.0));
        EXPECT_FLOAT_EQ(BaseOf(ContentId::TipArrow1).OffsetX, x);
        EXPECT_FLOAT_EQ(BaseOf(ContentId::TipArrow1).OffsetY, c.ArrowY);
        EXPECT_FLOAT_EQ(BaseOf(ContentId::TipArrow1).RotateZ, c.Rotation);
        EXPECT_FLOAT_EQ(BaseOf(ContentId::TipPanel).OffsetX, 512);
        EXPECT_FLOAT_EQ(BaseOf(ContentId::TipPanel).OffsetY, c.BoxY);
        // The arrow comes half a second after the box, through the pause the box makes.
        EXPECT_FALSE(ArrowShown(0));
        StepFor(0.55);
        EXPECT_TRUE(ArrowShown(0));
        PressEnter();
        StepFor(0.3);
        EXPECT_FALSE(ArrowShown(0));
    }
}

TEST_F(HintsFlow, TheJarsTipClosesItsThreeArrowsAndAnyOtherTipArrowOneOnly) {
    IntoTheBoardSeenBut({5, 19});
    // Arrows 2 and 3 standing from before the half-time tip.
    ShowHintArrow(1, 0, 0, 0, 0);
    ShowHintArrow(2, 0, 100, 0, 0);
    StepFor(0.1);
    ASSERT_TRUE(ArrowShown(1) && ArrowShown(2));
    struct Case {
        int32_t Tip;
        bool ShownAfter[3];
    };
    const Case cases[] = {{5, {false, true, true}}, {19, {false, false, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Tip);
        ASSERT_EQ(TryStartHint(c.Tip, 0.0f), 1);
        ASSERT_TRUE(WaitForBox(1.0));
        StepFor(0.55);
        const HintRow& row = HintTable[c.Tip];
        for (int32_t arrow = 0; arrow < row.ArrowCount; ++arrow) {
            EXPECT_TRUE(ArrowShown(arrow)) << arrow;
            EXPECT_FLOAT_EQ(BaseOf(Arrows[arrow]).OffsetX, row.Arrows[arrow].X) << arrow;
            EXPECT_FLOAT_EQ(BaseOf(Arrows[arrow]).OffsetY, row.Arrows[arrow].Y) << arrow;
            EXPECT_FLOAT_EQ(BaseOf(Arrows[arrow]).RotateZ, row.Arrows[arrow].Rotation) << arrow;
        }
        PressEnter();
        StepFor(0.3);
        for (int32_t arrow = 0; arrow < 3; ++arrow)
            EXPECT_EQ(ArrowShown(arrow), c.ShownAfter[arrow]) << arrow;
    }
}

// Between a tip's start and its show step the player pauses, restarts the board or runs out of time: no box
// comes, the gate is free and the tip is offered again when its situation comes back.
TEST_F(HintsFlow, ATipWhoseShowStepFindsTheGamePausedRestartedOrEndedLeavesTheGateFree) {
    IntoTheBoardSeenBut({2, 3, 28});
    auto gateFree = [&](int32_t tip) {
        EXPECT_FALSE(BoxShown());
        EXPECT_EQ(PendingHintClose, -1);
        EXPECT_FALSE(StoryTipSeen(tip));
        for (ResourceId arrow : Arrows) EXPECT_EQ(IsSpriteVisible(arrow), 0);
    };
    {
        SCOPED_TRACE("paused");
        ASSERT_EQ(TryStartHint(2, 0.2f), 1);
        Click(ContentId::InGameMenuButton);
        StepFor(1.5);
        ASSERT_EQ(PlayState, PlayPaused);
        gateFree(2);
        Click(ContentId::PauseResumeButton);
        StepFor(1.0);
        ASSERT_EQ(PlayState, PlayPlaying);
        EXPECT_EQ(TryStartHint(2, 0.2f), 1);
        ASSERT_TRUE(WaitForBox(2.0));
        PressEnter();
    }
    {
        SCOPED_TRACE("restarted");
        int32_t cell = CurrentLevel->Width + 2;
        ASSERT_EQ(TryStartHint(3, 3.0f, cell), 1);
        Click(ContentId::InGameMenuButton);
        Settle();
        Click(ContentId::PauseRestartButton);
        Settle();
        Click(ContentId::RestartYesButton);
        for (int i = 0; i < 64 * 10 && PlayState != PlayPlaying; ++i) Step();
        ASSERT_EQ(PlayState, PlayPlaying);
        StepFor(1.0);
        gateFree(3);
    }
    {
        SCOPED_TRACE("ended");
        // A life for the time-out, and one to play the board again.
        CurrentProfile->Lives = 2;
        ASSERT_EQ(TryStartHint(28, 0.2f), 1);
        CurrentProfile->LevelStartTime -= CurrentLevel->Time + 10;
        for (int i = 0; i < 64 * 5 && PlayState == PlayPlaying; ++i) Step();
        ASSERT_NE(PlayState, PlayPlaying);
        StepFor(2.0);
        gateFree(28);
        // The board played again: the tip comes when it is offered.
        for (int i = 0; i < 64 * 5 && IsSpriteVisible(ContentId::LevelFailedPanel) != 1; ++i) Step();
        Settle();
        Click(ContentId::FailedRetryButton);
        for (int i = 0; i < 64 * 10 && PlayState != PlayPlaying; ++i) Step();
        ASSERT_EQ(PlayState, PlayPlaying);
        EXPECT_EQ(TryStartHint(28, 0.2f), 1);
        ASSERT_TRUE(WaitForBox(2.0));
        EXPECT_EQ(PendingHintClose, 28);
        PressEnter();
    }
}

TEST_F(HintsFlow, OkOnAClassicBoardsTipResumesPlayAtTheNextStep) {
    WaitForMenu();
    CreateFirstProfile(u"Ann", true);
    CurrentProfile->StoryLevel = 28;
    CurrentProfile->ClassicUnlocked = 1;
    CurrentProfile->ClassicLevel = 0;
    BoardRandomSeed = 20261224;
    RandomSeed = 4242;
    Click(ContentId::PlayButton);
    Settle();
    Click(ContentId::ClassicButton);
    ASSERT_TRUE(WaitForBox(10.0));
    EXPECT_EQ(LevelType, LevelTypeClassicBoard);
    EXPECT_EQ(CurrentProfile->ShownTips3, 1u);
    EXPECT_EQ(PlayState, PlayPaused);
    StepFor(0.55);
    EXPECT_TRUE(ArrowShown(0));
    EXPECT_FLOAT_EQ(BaseOf(ContentId::TipArrow1).OffsetX, -432);
    EXPECT_FLOAT_EQ(BaseOf(ContentId::TipArrow1).OffsetY, 140);
    PressEnter();
    EXPECT_EQ(PlayState, PlayPlaying);
    StepFor(2.0);
    EXPECT_EQ(PlayState, PlayPlaying);
    EXPECT_FALSE(ArrowShown(0));
    EXPECT_FALSE(BoxShown());
}

TEST_F(HintsFlow, OkOnASceneTipResumesPlayAtTheNextStep) {
    ToTheMap(2, 0);
    Click(ContentId::MapPlayButton);
    ASSERT_TRUE(WaitForBox(20.0));
    EXPECT_EQ(LevelType, LevelTypeHiddenScene);
    EXPECT_EQ(CurrentProfile->ShownTips2, 1u);
    EXPECT_EQ(PlayState, PlayPaused);
    StepFor(0.55);
    EXPECT_TRUE(ArrowShown(0));
    EXPECT_FLOAT_EQ(BaseOf(ContentId::TipArrow1).OffsetY, 210);
    PressEnter();
    EXPECT_EQ(PlayState, PlayPlaying);
    StepFor(2.0);
    EXPECT_EQ(PlayState, PlayPlaying);
    EXPECT_FALSE(ArrowShown(0));
}

// The tip's box and the help panel's both switch the tips off and on; profiles.bin keeps the choice.
TEST_F(HintsFlow, TheShowTipsBoxesOfTheTipAndTheHelpPanelSwitchTheTipsAndTheProfileKeepsIt) {
    IntoTheBoard(2, 1);
    ASSERT_TRUE(WaitForBox(1.0));
    WaitForOk();
    for (int32_t want : {0, 1, 0}) {
        SCOPED_TRACE(want);
        Click(ContentId::TipShowTipsBox);
        EXPECT_EQ(CurrentProfile->ShowTips, want);
        EXPECT_EQ(TipsBoxChecked(ContentId::TipShowTipsBoxNormal), want == 1);
    }
    PressEnter();
    ASSERT_EQ(PlayState, PlayPlaying);
    // Tips off: a new situation starts nothing and marks nothing seen.
    CurrentProfile->ShownTips = 1;
    CurrentProfile->LevelStartTime -= CurrentLevel->Time * 0.6;
    StepFor(1.0);
    EXPECT_EQ(CurrentProfile->ShownTips, 1u);
    EXPECT_EQ(TryStartHint(2, 0.0f), 0);

    Click(ContentId::InGameMenuButton);
    Settle();
    Click(ContentId::PauseHelpButton);
    Settle();
    EXPECT_FALSE(TipsBoxChecked(ContentId::HelpTipsBoxNormal));
    for (int32_t want : {1, 0}) {
        SCOPED_TRACE(want);
        Click(ContentId::HelpTipsBox);
        EXPECT_EQ(CurrentProfile->ShowTips, want);
        EXPECT_EQ(TipsBoxChecked(ContentId::HelpTipsBoxNormal), want == 1);
    }
    Post(WM_CLOSE);
    RestartProgram();
    StepFor(1.0);
    ASSERT_NE(CurrentProfile, nullptr);
    EXPECT_EQ(CurrentProfile->ShowTips, 0);
    EXPECT_EQ(CurrentProfile->ShownTips, 1u);
}

} // namespace
} // namespace menu_flow
