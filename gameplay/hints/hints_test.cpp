// The tips' starter and gate without any content: what refuses a tip and leaves everything as it was, the
// bit words of the three families, the cell rule, and a tip whose box cannot show giving the gate back.
#include "gameplay/hints/hints.h"

#include "engine/audio/audio_fixture.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"
#include "frontend/profiles/profile_fixture.h"
#include "gameplay/hints/hint_table.h"
#include "gameplay/level/game.h"

namespace {

class HintGate : public AudioTest {
  protected:
    static constexpr double Frame = 1.0 / 64;
    void SetUp() override {
        AudioTest::SetUp();
        for (int (*enable)() : {EnableSprites, EnableImageRegistry, EnableProfiles}) ASSERT_EQ(enable(), 0);
        Profile t;
        FillProfile(&t, 1);
        t.Name = const_cast<char*>("Player1");
        t.ShowTips = 1;
        t.ShownTips = t.ShownTips2 = t.ShownTips3 = 0;
        CurrentProfileId = CreateProfile(&t);
        UpdateCurrentProfile();
        ASSERT_NE(CurrentProfile, nullptr);
        PlayState = PlayPlaying;
        PendingHintClose = -1;
    }
    void TearDown() override {
        PlayState = PlayTransition;
        PendingHintClose = -1;
        DestroyAllProfiles();
        CurrentProfileId = NoId;
        UpdateCurrentProfile();
        EXPECT_EQ(DestroyAllSprites(), 0);
        EXPECT_EQ(DestroyAllImages(), 0);
        AudioTest::TearDown();
    }
    void Frames(double seconds) {
        for (int n = int(seconds / Frame + 0.5); n > 0; --n) {
            FakeCounterValue += int64_t(Frame * 1e9);
            Step();
        }
    }
    static uint32_t TimerCount() { return TimerRegistry.Count; }
};

TEST_F(HintGate, ARefusedTipChangesNothing) {
    struct Case {
        const char* Why;
        void (*Arrange)();
    };
    const Case cases[] = {
        {"a tip pending", [] { PendingHintClose = 7; }},
        {"tips off", [] { CurrentProfile->ShowTips = 0; }},
        {"seen before", [] { CurrentProfile->ShownTips |= 1u << 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        CurrentProfile->ShowTips = 1;
        CurrentProfile->ShownTips = CurrentProfile->ShownTips2 = CurrentProfile->ShownTips3 = 0;
        PendingHintClose = -1;
        c.Arrange();
        const uint32_t bits[3] = {CurrentProfile->ShownTips, CurrentProfile->ShownTips2,
                                  CurrentProfile->ShownTips3};
        const int32_t pending = PendingHintClose;
        const uint32_t timers = TimerCount();
        EXPECT_EQ(TryStartHint(2, 0.5f), 0);
        EXPECT_EQ(CurrentProfile->ShownTips, bits[0]);
        EXPECT_EQ(CurrentProfile->ShownTips2, bits[1]);
        EXPECT_EQ(CurrentProfile->ShownTips3, bits[2]);
        EXPECT_EQ(PendingHintClose, pending);
        EXPECT_EQ(TimerCount(), timers);
    }
}

TEST_F(HintGate, EachFamilyKeepsItsOwnBitsAndTheTwoRefusedSwapTipsAreApart) {
    // The story board's refused swap and the classic board's say the same, each under its own bit.
    EXPECT_EQ(HintTable[1].Text, HintTable[FirstClassicHintRow + 3].Text);
    ASSERT_EQ(TryStartHint(1, 0.5f), 1);
    EXPECT_EQ(CurrentProfile->ShownTips, 1u << 1);
    EXPECT_EQ(CurrentProfile->ShownTips3, 0u);
    EXPECT_EQ(PendingHintClose, 1);
    PendingHintClose = -1;
    ASSERT_EQ(TryStartClassicHint(3, 0.5f), 1);
    EXPECT_EQ(CurrentProfile->ShownTips3, 1u << 3);
    PendingHintClose = -1;
    ASSERT_EQ(TryStartSceneHint(3, 0.5f), 1);
    EXPECT_EQ(CurrentProfile->ShownTips2, 1u << 3);
    EXPECT_EQ(CurrentProfile->ShownTips, 1u << 1);
    PendingHintClose = -1;
    // Seen is seen: a second offer of each is refused.
    EXPECT_EQ(TryStartHint(1, 0.5f), 0);
    EXPECT_EQ(TryStartClassicHint(3, 0.5f), 0);
    EXPECT_EQ(TryStartSceneHint(3, 0.5f), 0);
    // Numbers outside a family and a cell tip without its cell start nothing.
    for (int32_t tip : {-1, StoryHintCount}) EXPECT_EQ(TryStartHint(tip, 0), 0);
    EXPECT_EQ(TryStartSceneHint(SceneHintCount, 0), 0);
    EXPECT_EQ(TryStartClassicHint(-1, 0), 0);
    EXPECT_EQ(TryStartHint(3, 0), 0);
    EXPECT_EQ(PendingHintClose, -1);
    EXPECT_EQ(CurrentProfile->ShownTips, 1u << 1);
}

TEST_F(HintGate, TheCellRulePutsTheBoxOnTheOtherSideOfTheBoardFromTheCell) {
    constexpr float HalfPi = 1.5707964f;
    struct Case {
        float X, Y;
        HintPlace Want;
    };
    const Case cases[] = {
        {-40, 100, {-40, 170, -HalfPi, 512, 284}},
        {75, -100, {75, -170, HalfPi, 512, 484}},
        {0, 0, {0, 70, -HalfPi, 512, 184}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Y);
        HintPlace got = HintPlaceAtCell(c.X, c.Y);
        EXPECT_FLOAT_EQ(got.ArrowX, c.Want.ArrowX);
        EXPECT_FLOAT_EQ(got.ArrowY, c.Want.ArrowY);
        EXPECT_FLOAT_EQ(got.ArrowRotation, c.Want.ArrowRotation);
        EXPECT_FLOAT_EQ(got.BoxX, c.Want.BoxX);
        EXPECT_FLOAT_EQ(got.BoxY, c.Want.BoxY);
    }
}

// Without its text, box or arrows a tip shows nothing and writes through nothing; it gives the gate back and
// forgets it was started, so the next tip can come and this one is offered again.
TEST_F(HintGate, ATipWhoseBoxIsMissingGivesTheGateBackAndIsOfferedAgain) {
    EXPECT_EQ(ShowHint(HintTable[2].Text, 512, 360), -1);
    EXPECT_EQ(ShowHintArrow(0, 10, 10, 0, 0.5f), -1);
    EXPECT_EQ(HideHintArrow(2), 0);
    EXPECT_EQ(ShowHintArrow(3, 10, 10, 0, 0.5f), -1);
    EXPECT_EQ(PlayState, PlayPlaying);
    for (int32_t tip : {2, 19}) {
        SCOPED_TRACE(tip);
        ASSERT_EQ(TryStartHint(tip, 0.25f), 1);
        EXPECT_NE(CurrentProfile->ShownTips & (1u << tip), 0u);
        // Tip 2 comes a second later than it is offered.
        Frames(1.3);
        EXPECT_EQ(PendingHintClose, -1);
        EXPECT_EQ(CurrentProfile->ShownTips & (1u << tip), 0u);
        EXPECT_EQ(HintBoxShown, 0);
        EXPECT_EQ(PlayState, PlayPlaying);
    }
    EXPECT_EQ(TryStartHint(2, 0.25f), 1);
    Frames(1.3);
    EXPECT_EQ(PendingHintClose, -1);
}

} // namespace
