// Test fixture for sounds: a pulled sound card, a fake clock, ticks and main-loop steps driven by hand, and
// Ogg files made at test time.
#pragma once

#include "engine/anim/animation.h"
#include "engine/audio/audio.h"
#include "engine/audio/ogg_fixture.h"
#include "engine/audio/sound.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

inline int64_t FakeCounterValue = 0;
inline int64_t FakeCounter() {
    return FakeCounterValue;
}

// The fixture files, written once per test program into its working folder.
struct OggFiles {
    static constexpr const char* ShortMono = "short_mono.ogg";     // 4410 frames, 0.1 s
    static constexpr const char* Quiet = "quiet_mono.ogg";         // 4410 frames, low level
    static constexpr const char* Exact64k = "exact_64k.ogg";       // 32768 mono frames: 65536 PCM bytes
    static constexpr const char* Over64k = "over_64k.ogg";         // 32769 mono frames
    static constexpr const char* LoopStereo = "loop_stereo.ogg";   // 44100 stereo frames, 1 s
    static constexpr const char* EndFirstHalf = "end_first.ogg";   // stream ends 10000 bytes into a ring
    static constexpr const char* EndSecondHalf = "end_second.ogg"; // stream ends 50000 bytes into a ring
    static constexpr const char* Empty = "empty.ogg";              // no samples at all
    static constexpr const char* Noisy = "noisy_stereo.ogg";       // 176400 stereo frames; a file of >64 KB
    static void Write() {
        static bool written = false;
        if (written) return;
        written = true;
        ASSERT_TRUE(WriteOggTone(ShortMono, 1, 44100, 4410));
        ASSERT_TRUE(WriteOggTone(Quiet, 1, 44100, 4410, 0.1f));
        ASSERT_TRUE(WriteOggTone(Exact64k, 1, 44100, 32768));
        ASSERT_TRUE(WriteOggTone(Over64k, 1, 44100, 32769));
        ASSERT_TRUE(WriteOggTone(LoopStereo, 2, 44100, 44100));
        ASSERT_TRUE(WriteOggTone(EndFirstHalf, 2, 44100, (65536 * 3 + 10000) / 4));
        ASSERT_TRUE(WriteOggTone(EndSecondHalf, 2, 44100, (65536 * 3 + 50000) / 4));
        ASSERT_TRUE(WriteOggTone(Empty, 1, 44100, 0));
        ASSERT_TRUE(WriteOggTone(Noisy, 2, 44100, 176400, 0.15f, 0.3f));
    }
};

// Creates a Sound of a file the way a definition does.
inline ResourceId MakeOggSound(const char* name, const char* file, uint32_t flags = 0,
                               uint32_t type = SoundOggVorbis) {
    Sound sound;
    InitSoundTemplate(&sound);
    sound.Name = const_cast<char*>(name);
    sound.FileName = const_cast<char*>(file);
    sound.Flags = flags;
    sound.Type = type;
    return CreateSound(&sound);
}

class AudioTest : public ::testing::Test {
  protected:
    uint32_t blocksBefore = 0;
    uint64_t framesMixed = 0;
    int64_t counterStart = 0;

    void SetUp() override {
        OggFiles::Write();
        blocksBefore = LiveBlockCount;
        // A clock far from 0: several records use 0 for "never".
        counterStart = FakeCounterValue = int64_t(1000) * 1000000000;
        SetTimeSource(FakeCounter, 1000000000);
        ASSERT_EQ(StartClock(), 0);
        ASSERT_EQ(EnableTimers(), 0);
        ASSERT_EQ(EnableAnimations(), 0);
        for (float& volume : CategoryVolumes) volume = 1.0f;
        AudioOutputOptions = SoundCardOptions{SoundOutputPull, 0};
        AudioThreadEnabled = 0;
        ASSERT_EQ(InitAudio(nullptr), 0);
    }
    void TearDown() override {
        EXPECT_EQ(ShutdownAudio(), 0);
        EXPECT_EQ(DestroyAllTimers(), 0);
        EXPECT_EQ(DestroyAllAnimations(), 0);
        SetTimeSource(nullptr);
        EXPECT_EQ(LiveBlockCount, blocksBefore);
    }

    double Now() const { return double(FakeCounterValue) / 1e9; }
    void SetClock(uint64_t frames) {
        FakeCounterValue = counterStart + int64_t(std::llround(double(frames) * 1e9 / SoundOutputRate));
    }
    // One main-loop step (the clock read, the timers) and then one audio tick, at the current clock.
    void Step() {
        PrevFrameTime = FrameTime;
        FrameTime = Now();
        EnterCriticalSection(&EngineLock);
        ProcessTimers();
        LeaveCriticalSection(&EngineLock);
        RunAudioTick();
    }
    // Mixes frames of output as a sound card would play them, the clock following the samples, with a main
    // step and an audio tick after every 50 ms. Returns the output (interleaved stereo).
    std::vector<int16_t> Play(uint32_t frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        const uint32_t tick = SoundOutputRate / 20;
        for (uint32_t done = 0; done < frames;) {
            uint32_t toTick = tick - uint32_t(framesMixed % tick);
            uint32_t n = std::min(frames - done, toTick);
            EXPECT_EQ(MixSoundCard(SoundDevice, out.data() + size_t(done) * 2, n), 0);
            done += n;
            framesMixed += n;
            SetClock(framesMixed);
            if (framesMixed % tick == 0) Step();
        }
        return out;
    }
    // Moves the clock on without mixing (a long wait in which nothing plays), stepping every 50 ms.
    void Wait(double seconds) {
        uint64_t frames = uint64_t(seconds * SoundOutputRate);
        Play(uint32_t(frames));
    }

    ResourceId MakeSound(const char* name, const char* file, uint32_t flags = 0,
                         uint32_t type = SoundOggVorbis) {
        return MakeOggSound(name, file, flags, type);
    }

    // An Animation under a given id with one linear curve on the channel through the points.
    static ResourceId MakeCurveAnimation(ResourceId id, float length, uint32_t channel,
                                         const std::vector<CurvePoint>& points) {
        Animation animation;
        InitAnimationTemplate(&animation);
        std::string name = "curve " + std::to_string(id);
        animation.Name = const_cast<char*>(name.c_str());
        animation.Length = length;
        std::vector<CurveKey> keys;
        for (CurvePoint p : points) keys.push_back(CurveKey{p, {}, {}, 1});
        Curve curve{channel, uint32_t(keys.size()), keys.data()};
        animation.CurveCount = 1;
        animation.Curves = &curve;
        ResourceId made = CreateAnimation(&animation);
        EXPECT_NE(made, NoId);
        // Content names its animations so that they hash to the ids the engine asks for; a test re-keys
        // instead.
        RegistryEntry<Animation>* entry = FindAnimation(made);
        entry->Key = id;
        entry->Rec->Id = id;
        SortAnimations();
        return id;
    }
    // An Animation under a given id with one linear volume curve from 'from' to 'to' over length seconds.
    static ResourceId MakeVolumeCurve(ResourceId id, float from, float to, float length,
                                      uint32_t channel = ChannelVolume) {
        return MakeCurveAnimation(id, length, channel, {{0, from}, {length, to}});
    }

    int32_t BufferVolume(ResourceId id) {
        int32_t volume = 1;
        Sound* sound = GetSound(id);
        EXPECT_NE(sound, nullptr);
        EXPECT_NE(sound->Buffer, nullptr);
        if (sound && sound->Buffer) {
            EXPECT_EQ(GetSoundBufferVolume(sound->Buffer, &volume), 0);
        }
        return volume;
    }

    uint32_t CopyTimers() {
        uint32_t n = 0;
        for (uint32_t i = 0; i < TimerRegistry.Count; ++i)
            if (TimerRegistry.Entries[i].Rec->Flags & TimerHoldsSoundCopy) ++n;
        return n;
    }
};

// The left channel of interleaved stereo output (mono sounds reach both sides alike).
inline std::vector<int16_t> Left(const std::vector<int16_t>& stereo) {
    std::vector<int16_t> left(stereo.size() / 2);
    for (size_t i = 0; i < left.size(); ++i) left[i] = stereo[i * 2];
    return left;
}

// Where two sample runs first differ, or -1 when the first n samples agree.
inline int64_t FirstDifference(const int16_t* a, const int16_t* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return int64_t(i);
    return -1;
}
