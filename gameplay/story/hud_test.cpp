// The HUD's arithmetic without its content: the seconds left, the time bar's length for a level of no time,
// the jar fill at nothing, half and the goal, and the shown fill stepping towards its count at the fill rate
// both ways.
#include "gameplay/story/hud.h"

#include "engine/timer/clock.h"
#include "frontend/profiles/profiles.h"
#include "gameplay/story/story.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(StoryHudTime, SecondsLeftAreRoundedAndNeverNegative) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float time;
        double played;
        int32_t left;
    } cases[] = {
        {120, 0, 120},
        {120, 0.4, 120},
        {120, 0.6, 119},
        {120, 119.6, 0},
        {120, 120, 0},
        {120, 121, 0},
        {120, 1e12, 0},
        {120, -30, 150},
        {0, 0, 0},
        {0, 25, 0},
        {-5, 0, 0},
        {nan, 10, 0},
        {120, double(nan), 0},
        {3e9f, 0, INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SecondsLeftOf(c.time, c.played), c.left) << c.time << " " << c.played;
}

TEST(StoryHudTime, ALevelOfNoTimeRunsTheBarOverALengthThatNeverEnds) {
    EXPECT_EQ(TimeBarLength(90), 90);
    for (float time :
         {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        float length = TimeBarLength(time);
        EXPECT_TRUE(std::isfinite(length)) << time;
        EXPECT_GE(length, 1e7f) << time;
    }
}

TEST(StoryHudJars, TheFillAtNothingHalfAndTheGoal) {
    struct Case {
        float level;
        int32_t goal;
        float fraction, top, texture; // for the green jar: 49 texels, empty at 953/1024
    } cases[] = {
        {0, 20, 0, 30.625f, 953 / 1024.0f},
        {10, 20, 0.5f, 0, (953 - 24.5f) / 1024},
        {20, 20, 1, -30.625f, 904 / 1024.0f},
        {45, 20, 1, -30.625f, 904 / 1024.0f}, // past the goal the jar stays full
        {12, 0, 0, 30.625f, 953 / 1024.0f},   // no goal: empty whatever falls in
        {-3, 20, 0, 30.625f, 953 / 1024.0f},
        {std::numeric_limits<float>::quiet_NaN(), 20, 0, 30.625f, 953 / 1024.0f},
    };
    for (const Case& c : cases) {
        float f = JarFraction(c.level, c.goal);
        EXPECT_FLOAT_EQ(f, c.fraction) << c.level << "/" << c.goal;
        // Without the fill curve's content the fraction is drawn as it is.
        float v = JarFillValue(f);
        EXPECT_FLOAT_EQ(v, c.fraction);
        EXPECT_FLOAT_EQ(JarFillTop(49, v), c.top) << c.level;
        EXPECT_FLOAT_EQ(JarFillTexture(953 / 1024.0f, 49, v), c.texture) << c.level;
    }
}

TEST(StoryHudJars, TheShownFillStepsTowardsItsCountAtTheRateAndStopsThere) {
    Profile profile = {};
    CurrentProfile = &profile;
    CurrentLevel = nullptr;
    for (float& level : JarLevels) level = 0;
    PrevFrameTime = 10;
    FrameTime = 10.25;
    Story.JarFillRate = 20;
    profile.ColorStones[StoneRed] = 12;
    profile.ColorStones[StoneBlue] = 3;
    UpdateColorJars();
    EXPECT_FLOAT_EQ(JarLevels[StoneRed], 5);
    EXPECT_FLOAT_EQ(JarLevels[StoneBlue], 3); // cut down to its count
    EXPECT_FLOAT_EQ(JarLevels[StoneGreen], 0);
    // A restart drains them at the same rate to the new counts, and no further.
    Story.JarFillRate = -20;
    profile.ColorStones[StoneRed] = 0;
    profile.ColorStones[StoneBlue] = 0;
    UpdateColorJars();
    EXPECT_FLOAT_EQ(JarLevels[StoneRed], 0);
    EXPECT_FLOAT_EQ(JarLevels[StoneBlue], 0);
    // A jar above its count while filling (the counts reset under it) is met at once.
    Story.JarFillRate = 20;
    JarLevels[StoneYellow] = 40;
    UpdateColorJars();
    EXPECT_FLOAT_EQ(JarLevels[StoneYellow], 0);
    CurrentProfile = nullptr;
}

} // namespace
