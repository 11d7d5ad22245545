// Lip-syncs on a stepped clock: frames land on the mouth's layers at their times measured from the start,
// the shared cross-fade takes each frame's length, the mouth rests at the end, and the record image.
#include "content/ids.h"
#include "engine/content/content_test_fixture.h"

#include <gtest/gtest.h>

namespace {

// Drives the lip-sync player on a stepped clock and checks what it leaves on the mouth's two
// layers, in the shared cross-fade and in the record. SetUp builds the mouth at rest and a two-key
// fade of 0.5 s, MakeLipsync registers a list of frames, and StepAt moves the time on so that due
// timers run. The last test leaves the clock alone and takes a record through its saved image and
// back.
class LipsyncTest : public ContentTest {
  protected:
    ResourceId mouth = NoId;
    void SetUp() override {
        ContentTest::SetUp();
        mouth = MakeSpriteAs(ContentId::SpeakerMouth, {NoId, ContentId::MouthRest});
        MakeAnimation(ContentId::MouthCrossFade, 0.5f, {0, 0}, {0.5f, 1});
    }
    ResourceId MakeLipsync(const char* name, std::vector<Frame> frames) {
        Lipsync t;
        InitLipsyncTemplate(&t);
        t.Name = const_cast<char*>(name);
        t.FrameCount = uint32_t(frames.size());
        // The vector dies when this function returns, so the tests that play or read frames
        // afterwards also rely on creation having copied them.
        t.Frames = frames.empty() ? nullptr : frames.data();
        return CreateLipsync(&t);
    }
    float FadeLength() { return GetAnimation(ContentId::MouthCrossFade)->Length; }
    float FadeKeyTime() {
        return FindCurve(ContentId::MouthCrossFade, ChannelDiffuseAlpha)->Keys[1].Point.Time;
    }
};

TEST_F(LipsyncTest, FramesLandAtTheirTimesFromTheStartHoweverLateTheStepsCome) {
    ResourceId id =
        MakeLipsync("line", {{0.125f, 0.375f, 0xA1}, {0.375f, 0.625f, 0xA2}, {0.75f, 1.0f, 0xA3}});
    StepAt(0);
    ASSERT_EQ(StartLipsync(id), 0);
    // Apart from 0.1 the times are binary fractions that float holds exactly, so a step at 0.375
    // meets a frame due at 0.375 without rounding.
    struct Expect {
        double at;
        ResourceId under, shown;
        float fade; // the cross-fade's length after the step
    } steps[] = {
        {0.1, NoId, ContentId::MouthRest, 0.5f},
        {0.1875, ContentId::MouthRest, 0xA1, 0.25f}, // late: the next frame is still due at 0.375
        {0.3671875, ContentId::MouthRest, 0xA1, 0.25f},
        {0.375, 0xA1, 0xA2, 0.25f},
        {0.6875, 0xA1, 0xA2, 0.25f},
        {0.875, 0xA2, 0xA3, 0.25f}, // very late; the rest is still due at 1.0
        {0.984375, 0xA2, 0xA3, 0.25f},
        {1.0, NoId, ContentId::MouthRest, 0.25f},
        {2.0, NoId, ContentId::MouthRest, 0.25f},
    };
    for (const Expect& e : steps) {
        StepAt(e.at);
        EXPECT_EQ(GetLayerImage(mouth, 0), e.under) << e.at;
        EXPECT_EQ(GetLayerImage(mouth, 1), e.shown) << e.at;
        EXPECT_FLOAT_EQ(FadeLength(), e.fade) << e.at;
        EXPECT_FLOAT_EQ(FadeKeyTime(), e.fade) << e.at;
    }
    EXPECT_EQ(GetLipsync(id)->Timer, NoId);
}

TEST_F(LipsyncTest, StopRestsTheMouthAndAStopBeforeAnyStartRemovesNothing) {
    ResourceId id = MakeLipsync("line", {{0, 0.5f, 0xA1}, {0.5f, 1.0f, 0xA2}});
    // A picture is put underneath by hand, so the stop has something to clear although nothing was
    // started.
    SetLayerImage(mouth, 0, 0xEE);
    uint32_t timers = TimerRegistry.Count;
    ASSERT_EQ(StopLipsync(id), 0);
    EXPECT_EQ(TimerRegistry.Count, timers);
    EXPECT_EQ(GetLayerImage(mouth, 0), NoId);
    EXPECT_EQ(GetLayerImage(mouth, 1), ContentId::MouthRest);

    StepAt(0);
    ASSERT_EQ(StartLipsync(id), 0);
    StepAt(0.01);
    EXPECT_EQ(GetLayerImage(mouth, 1), 0xA1u);
    ASSERT_EQ(StopLipsync(id), 0);
    EXPECT_EQ(GetLipsync(id)->Timer, NoId);
    EXPECT_EQ(GetLayerImage(mouth, 1), ContentId::MouthRest);
    // The second frame was due at 0.5, so a timer that survived the stop would show 0xA2 by now.
    StepAt(0.6);
    EXPECT_EQ(GetLayerImage(mouth, 1), ContentId::MouthRest);

    EXPECT_EQ(StartLipsync(MakeLipsync("silent", {})), 0);
    EXPECT_EQ(StartLipsync(0x1234), -1);
    EXPECT_EQ(StopLipsync(0x1234), -1);
    EXPECT_EQ(GetLipsyncFrame(id, 1)->ImageID, 0xA2u);
    EXPECT_EQ(GetLipsyncFrame(id, 2), nullptr);
}

TEST_F(LipsyncTest, ACrossFadeWithoutASecondKeyEndsTheChainQuietly) {
    DestroyAnimation(ContentId::MouthCrossFade);
    // One key in place of SetUp's two: the step finds the curve but has no Keys[1] to set.
    MakeAnimation(ContentId::MouthCrossFade, 0.5f, std::vector<CurvePoint>{{0, 1}});
    ResourceId id = MakeLipsync("line", {{0, 0.25f, 0xA1}, {0.25f, 0.5f, 0xA2}});
    StepAt(0);
    ASSERT_EQ(StartLipsync(id), 0);
    StepAt(0.01);
    // The picture is changed before the curve is checked, so the first frame shows, while the fade
    // keeps its 0.5 and no second step is armed.
    EXPECT_EQ(GetLayerImage(mouth, 1), 0xA1u);
    EXPECT_EQ(GetLipsync(id)->Timer, NoId);
    EXPECT_FLOAT_EQ(FadeLength(), 0.5f);
}

TEST_F(LipsyncTest, TheImageKeepsItsFieldsAndALoadStartsIdle) {
    ResourceId id = MakeLipsync("saved", {{0.5f, 1.5f, 0xA1}});
    Lipsync* lipsync = GetLipsync(id);
    lipsync->ParentSpriteID = 0x99;
    lipsync->Sort = -3;
    lipsync->StartTime = 1234.5; // as if saved while running
    lipsync->FrameIndex = 0;
    lipsync->Timer = 42;
    ImageWriter w;
    ASSERT_EQ(WriteLipsyncImage(lipsync, &w), 0);
    // The fixed part takes 48 bytes, the name with its terminator 6 bytes padded to 8, and the one
    // frame 12, which makes 68. The frames therefore start at 56.
    ASSERT_EQ(w.Length, 48u + 8 + 12);
    double start;
    memcpy(&start, w.Bytes + 24, 8);
    EXPECT_EQ(start, 1234.5);
    uint32_t word;
    memcpy(&word, w.Bytes + 44, 4);
    EXPECT_EQ(word, 56u);
    ImageReader r;
    InitImageReader(&r, w.Bytes, w.Length);
    Lipsync back;
    std::vector<Frame> frames;
    ASSERT_EQ(ReadLipsyncImage(&r, &back, &frames), 0);
    EXPECT_EQ(back.Timer, NoId);
    EXPECT_EQ(back.StartTime, 0.0);
    EXPECT_EQ(back.ParentSpriteID, 0x99u);
    EXPECT_EQ(back.Sort, -3);
    ASSERT_EQ(back.FrameCount, 1u);
    EXPECT_EQ(back.Frames[0].EndTime, 1.5f);
    // The count at offset 40 now claims two frames, which would end at 56 + 24 = 80, past the
    // image's 68 bytes, so the read must fail.
    word = 2;
    memcpy(w.Bytes + 40, &word, 4);
    InitImageReader(&r, w.Bytes, w.Length);
    EXPECT_EQ(ReadLipsyncImage(&r, &back, &frames), -1);
}

} // namespace
