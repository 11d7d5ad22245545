// An extra life: the count, the hearts for 2 s from the first of two lives close together, the chime, and
// the score roll giving exactly one life through the story's hook as the program wires it.
#include "gameplay/story/story.h"

#include "content/ids.h"
#include "engine/audio/audio_fixture.h"
#include "engine/core/memory.h"
#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"
#include "frontend/profiles/profile_fixture.h"
#include "frontend/screens/game_entry.h"
#include "gameplay/level/game.h"
#include "gameplay/level/board_fixture.h"

#include <cstring>

namespace {

// Runs AddLife against real emiters, sounds and profiles, with time moved by hand through a fake
// counter. SetUp builds the hearts, the chime and a story profile with two lives, and hooks
// AddLife into the story level type so that the score roll can reach it. The tests then step whole
// frames and read the profile, the emiter and the sound.
class ExtraLife : public AudioTest {
  protected:
    // A power of two, so frame times add up without rounding: one frame is exactly 15,625,000
    // counter units.
    static constexpr double Frame = 1.0 / 64;
    void SetUp() override {
        AudioTest::SetUp();
        for (int (*enable)() : {EnableSprites, EnableEmiters, EnableImageRegistry, EnableProfiles})
            ASSERT_EQ(enable(), 0);
        Emiter hearts;
        InitEmiterTemplate(&hearts);
        // The id comes from the name, so the emiter has to carry the content's own name for
        // AddLife to find it. The assertion on the returned id proves the match.
        hearts.Name = const_cast<char*>(ContentName(ContentId::ExtraLifeHearts));
        // Starts with no flags, EmiterRunning among them, so a running emiter seen later was
        // started by AddLife.
        hearts.Flags = 0;
        ASSERT_EQ(CreateEmiter(&hearts), ContentId::ExtraLifeHearts);
        ASSERT_EQ(MakeOggSound(ContentName(ContentId::ExtraLifeSound), OggFiles::ShortMono),
                  ContentId::ExtraLifeSound);
        Profile t;
        FillProfile(&t, 1);
        t.Name = const_cast<char*>("Player1");
        t.Lives = 2;
        CurrentProfileId = CreateProfile(&t);
        UpdateCurrentProfile();
        ASSERT_NE(CurrentProfile, nullptr);
        ShownLives = 2;
        GameMode = GameModeStory;
        LevelType = LevelTypeStoryBoard;
        LevelTypes[LevelTypeStoryBoard].ScoreLife = AddLife;
    }
    void TearDown() override {
        // The level type table outlives the test, so the hook is taken out before the profile and
        // the emiters it works on are destroyed.
        LevelTypes[LevelTypeStoryBoard].ScoreLife = nullptr;
        DestroyAllProfiles();
        CurrentProfileId = NoId;
        UpdateCurrentProfile();
        EXPECT_EQ(DestroyAllEmiters(), 0);
        EXPECT_EQ(DestroyAllSprites(), 0);
        EXPECT_EQ(DestroyAllImages(), 0);
        EXPECT_EQ(DestroyAllSounds(), 0);
        AudioTest::TearDown();
    }
    void Frames(double seconds) {
        // Rounds to the nearest whole frame: 1.95 s is 124.8 frames and runs 125, 0.1 s is 6.4 and
        // runs 6. The counter moves before Step so that the step sees the new time.
        for (int n = int(seconds / Frame + 0.5); n > 0; --n) {
            FakeCounterValue += int64_t(Frame * 1e9);
            Step();
        }
    }
    static bool HeartsRunning() { return GetEmiter(ContentId::ExtraLifeHearts)->Flags & EmiterRunning; }
    static bool HeartsShown() { return IsEmiterShown(ContentId::ExtraLifeHearts) == 1; }
};

TEST_F(ExtraLife, ALifeShowsTheHeartsForTwoSecondsWithItsChime) {
    Frames(Frame);
    AddLife();
    EXPECT_EQ(CurrentProfile->Lives, 3);
    EXPECT_TRUE(HeartsRunning());
    EXPECT_TRUE(HeartsShown());
    EXPECT_TRUE(GetSound(ContentId::ExtraLifeSound)->Playing);
    // 125 frames make 1.953 s, just short of the two seconds; the 6 frames after them reach 2.047
    // s, just past.
    Frames(1.95);
    EXPECT_TRUE(HeartsShown());
    Frames(0.1);
    EXPECT_FALSE(HeartsRunning());
    EXPECT_FALSE(HeartsShown());
}

TEST_F(ExtraLife, ASecondLifeWithinTwoSecondsRestartsTheHeartsWhichEndTwoSecondsAfterTheFirst) {
    Frames(Frame);
    AddLife();
    Frames(1.0);
    AddLife();
    EXPECT_EQ(CurrentProfile->Lives, 4);
    EXPECT_EQ(GetEmiter(ContentId::ExtraLifeHearts)->StartTime, FrameTime);
    // 64 + 67 frames put this 2.047 s after the first life but only 1.047 s after the second, so
    // it is the first timer that has ended the hearts.
    Frames(1.05);
    EXPECT_FALSE(HeartsShown());
    Frames(1.0);
    EXPECT_FALSE(HeartsShown());
}

TEST_F(ExtraLife, TheScoreRollCrossingAHundredThousandLineGivesExactlyOneLife) {
    struct Case {
        const char* What;
        int32_t Mode, From, To;
        bool Reset;
        int32_t Lives; // gained
    } cases[] = {
        {"rolling over 200000", GameModeStory, 199990, 200030, false, 1},
        {"rolling from 200000 itself to below the next line", GameModeStory, 200000, 299000, false, 0},
        {"a reset past the line", GameModeStory, 199990, 200030, true, 0},
        {"the classic game", GameModeClassic, 199990, 200030, false, 0},
        {"short of the line", GameModeStory, 199000, 199999, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        GameMode = c.Mode;
        // With the level scores at 0 and both totals set alike, the same steps serve the story and
        // the classic mode.
        CurrentProfile->LevelScore = CurrentProfile->ClassicLevelScore = 0;
        CurrentProfile->StoryScore = CurrentProfile->ClassicScore = c.From;
        UpdateScore(1);
        // Read after the reset to the starting score, so only lives from the roll that follows are
        // counted.
        int32_t lives = CurrentProfile->Lives;
        CurrentProfile->StoryScore = CurrentProfile->ClassicScore = c.To;
        if (c.Reset) UpdateScore(1);
        // At most 1920 frames, or 30 s: a roll that never arrives fails the check below instead of
        // hanging.
        for (int i = 0; i < 64 * 30 && ShownScore != c.To; ++i) {
            Frames(Frame);
            UpdateScore(0);
        }
        EXPECT_EQ(ShownScore, c.To);
        EXPECT_EQ(CurrentProfile->Lives - lives, c.Lives);
        EXPECT_EQ(HeartsShown(), c.Lives > 0);
        // Outlasts the hearts, so the next case starts with them hidden.
        Frames(2.1);
    }
}

} // namespace
