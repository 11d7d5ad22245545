// The lip-sync of a voiced line: its frames follow the phoneme events in time, and the mouth is open where
// the voice is loud and closed where it is silent.
#include "content/generator/voices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Lipsync, FramesRunFromEachPhonemeToTheNextWithRunsOfOneMouthJoined) {
    struct Case {
        const char* What;
        std::vector<PhonemeEvent> Events;
        double Duration;
        std::vector<LipsyncFrame> Want;
    };
    const Case cases[] = {
        {"a word between pauses",
         {{"pau", 0.0},
          {"hh", 0.1},
          {"ax", 0.15},
          {"l", 0.2},
          {"aw", 0.28},
          {"m", 0.4},
          {"b", 0.45},
          {"pau", 0.5}},
         0.7,
         {{0.0, 0.1, Mouth::Closed},
          {0.1, 0.28, Mouth::Half},
          {0.28, 0.4, Mouth::Open},
          {0.4, 0.7, Mouth::Closed}}},
        {"events out of order are taken in time order",
         {{"aa", 0.2}, {"p", 0.0}},
         0.5,
         {{0.0, 0.2, Mouth::Closed}, {0.2, 0.5, Mouth::Open}}},
        {"two events at one time leave no empty frame",
         {{"p", 0.0}, {"t", 0.1}, {"ao", 0.1}},
         0.3,
         {{0.0, 0.1, Mouth::Closed}, {0.1, 0.3, Mouth::Open}}},
        {"an event past the end of the sound shows nothing",
         {{"eh", 0.0}, {"pau", 0.6}},
         0.5,
         {{0.0, 0.5, Mouth::Open}}},
        {"no events, no frames", {}, 1.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<LipsyncFrame> frames = LipsyncFrames(c.Events, c.Duration);
        ASSERT_EQ(frames.size(), c.Want.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_DOUBLE_EQ(frames[i].Begin, c.Want[i].Begin) << i;
            EXPECT_DOUBLE_EQ(frames[i].End, c.Want[i].End) << i;
            EXPECT_EQ(frames[i].Shape, c.Want[i].Shape) << i;
        }
    }
}

// The mean loudness of the samples between two times.
double Loudness(const SpokenLine& line, double begin, double end) {
    size_t from = size_t(begin * line.Rate), to = std::min(line.Samples.size(), size_t(end * line.Rate));
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += std::fabs(line.Samples[i]);
    return to > from ? sum / double(to - from) : 0;
}

TEST(Lipsync, ASpokenLinesFramesFollowItsPhonemeEvents) {
    const SpokenLine& line = SpeakLine("Bob, open the map and pass the lamp.");
    ASSERT_FALSE(line.Samples.empty());
    ASSERT_GT(line.Events.size(), 10u);
    double duration = double(line.Samples.size()) / line.Rate;
    std::vector<LipsyncFrame> frames = LipsyncFrames(line.Events, duration);
    ASSERT_FALSE(frames.empty());
    // One after another from the first phoneme to the end of the sound, each starting at a phoneme event.
    EXPECT_DOUBLE_EQ(frames.front().Begin, std::max(0.0, line.Events.front().Time));
    EXPECT_DOUBLE_EQ(frames.back().End, duration);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_LT(frames[i].Begin, frames[i].End);
        if (i > 0) {
            EXPECT_DOUBLE_EQ(frames[i].Begin, frames[i - 1].End);
        }
        bool atEvent = false;
        for (const PhonemeEvent& e : line.Events) atEvent = atEvent || e.Time == frames[i].Begin;
        EXPECT_TRUE(atEvent) << "frame " << i << " starts at " << frames[i].Begin << " where no phoneme does";
    }
    // At every phoneme's time the frame shown is that phoneme's mouth.
    for (const PhonemeEvent& e : line.Events) {
        if (e.Time >= duration) continue;
        const LipsyncFrame* shown = nullptr;
        for (const LipsyncFrame& f : frames)
            if (f.Begin <= e.Time && e.Time < f.End) shown = &f;
        ASSERT_NE(shown, nullptr) << e.Name << " at " << e.Time;
        // A phoneme of zero length hands its time to the next one.
        bool zeroLength = false;
        for (const PhonemeEvent& other : line.Events)
            zeroLength = zeroLength || (&other != &e && other.Time == e.Time);
        if (!zeroLength) {
            EXPECT_EQ(shown->Shape, MouthOf(e.Name)) << e.Name << " at " << e.Time;
        }
    }
    // The mouth opens where the voice is loud: open frames are louder than closed ones.
    double open = 0, closed = 0, openTime = 0, closedTime = 0;
    for (const LipsyncFrame& f : frames) {
        double length = f.End - f.Begin, loud = Loudness(line, f.Begin, f.End) * length;
        if (f.Shape == Mouth::Open) open += loud, openTime += length;
        if (f.Shape == Mouth::Closed) closed += loud, closedTime += length;
    }
    ASSERT_GT(openTime, 0);
    ASSERT_GT(closedTime, 0);
    EXPECT_GT(open / openTime, 2 * closed / closedTime);
}

} // namespace
