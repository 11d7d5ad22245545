// The audio thread for real: a sound card playing in real time, the thread ticking, and the main thread
// playing, stopping, fading, copying and destroying sounds at the same time. Run under ThreadSanitizer.
#include "engine/audio/audio_fixture.h"

#include <chrono>
#include <thread>

namespace {

class AudioThreadTest : public ::testing::Test {
  protected:
    uint32_t blocksBefore = 0;
    void SetUp() override {
        OggFiles::Write();
        blocksBefore = LiveBlockCount;
        SetTimeSource(nullptr);
        ASSERT_EQ(StartClock(), 0);
        ASSERT_EQ(EnableTimers(), 0);
        ASSERT_EQ(EnableAnimations(), 0);
        for (float& volume : CategoryVolumes) volume = 1.0f;
        AudioOutputOptions = SoundCardOptions{SoundOutputDevice, 0}; // SDL's dummy driver in the tests
        AudioThreadEnabled = 1;
    }
    void TearDown() override {
        EXPECT_EQ(DestroyAllTimers(), 0);
        EXPECT_EQ(DestroyAllAnimations(), 0);
        EXPECT_EQ(LiveBlockCount, blocksBefore);
    }
    // A main-loop step: the clock, then the timers under the lock.
    static void Step() {
        EnterCriticalSection(&EngineLock);
        PrevFrameTime = FrameTime;
        ReadClock(&FrameTime);
        ProcessTimers();
        LeaveCriticalSection(&EngineLock);
    }
};

TEST_F(AudioThreadTest, StreamsKeepPlayingWhileTheMainThreadWorks) {
    ASSERT_EQ(InitAudio(nullptr), 0);
    Animation fade;
    InitAnimationTemplate(&fade);
    fade.Name = const_cast<char*>("thread fade");
    fade.Length = 0.5f;
    CurveKey keys[2] = {{{0, 1}, {}, {}, 1}, {{0.5f, 0}, {}, {}, 1}};
    Curve curve{ChannelVolume, 2, keys};
    fade.CurveCount = 1;
    fade.Curves = &curve;
    ResourceId fadeId = CreateAnimation(&fade);
    ASSERT_NE(fadeId, NoId);

    ResourceId music = MakeOggSound("thread music", OggFiles::LoopStereo, SoundMayStream);
    ASSERT_NE(music, NoId);
    ASSERT_EQ(PlaySound(music, 1, 0, SoundMusic), 0);
    ResourceId click = MakeOggSound("thread click", OggFiles::ShortMono, 0);
    ASSERT_NE(click, NoId);

    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    uint32_t positions = 0, lastPlay = 0xFFFFFFFF;
    for (int step = 0; std::chrono::steady_clock::now() < until; ++step) {
        Step();
        EnterCriticalSection(&EngineLock);
        switch (step % 8) {
        case 0:
            PlaySoundDelayed(click, SoundEffects, 0.01f, step % 16 == 0);
            break;
        case 1:
            PlaySoundAnimation(music, fadeId, 0, 0.3f);
            break;
        case 2: {
            // A second stream made, played and destroyed while the thread refills the first.
            ResourceId other = MakeOggSound("thread other", OggFiles::EndFirstHalf, SoundMayStream);
            PlaySound(other, 0, 1, SoundSpeech);
            break;
        }
        case 3:
            // The screen music started again while it plays: its ring is refilled from the start.
            if (step % 16 == 3) PlaySound(music, 1, 0, SoundMusic);
            break;
        case 5:
            DestroySound(HashName("thread other"));
            break;
        case 6:
            PlaySound(click, 0, 0, SoundEffects);
            break;
        default:
            break;
        }
        uint32_t play = 0, write = 0;
        GetSoundBufferPosition(GetSound(music)->Buffer, &play, &write);
        if (play != lastPlay) ++positions;
        lastPlay = play;
        LeaveCriticalSection(&EngineLock);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EnterCriticalSection(&EngineLock);
    EXPECT_EQ(GetSound(music)->Playing, 1u);
    EXPECT_EQ(GetSound(music)->Streaming, 1u);
    LeaveCriticalSection(&EngineLock);
    EXPECT_GT(positions, 10u); // the ring is played in real time

    // Shut down while the stream plays and copies are held by timers.
    EXPECT_EQ(ShutdownAudio(), 0);
    EXPECT_EQ(SoundDevice, nullptr);
    EXPECT_EQ(AudioReady, 0);
    EXPECT_EQ(PlaySoundDelayed(click, SoundEffects, 0, 0), 0); // not ready: nothing is done
}

TEST_F(AudioThreadTest, StartsAndStopsAgain) {
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(InitAudio(nullptr), 0);
        EXPECT_EQ(AudioReady, 1);
        EXPECT_EQ(InitAudio(nullptr), -1); // one device at a time
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(ShutdownAudio(), 0);
    }
    EXPECT_EQ(ShutdownAudio(), -1);
}

} // namespace
