// Sounds heard through the mixer: one-shots, the stream boundary, looping rings, fades, pause and resume,
// delayed copies, idle release, category volumes, and the saved image.
#include "content/ids.h"
#include "engine/audio/audio_fixture.h"

#include <cstring>

namespace {

TEST_F(AudioTest, OneShotPlaysItsSamplesOnce) {
    ResourceId id = MakeSound("one shot", OggFiles::ShortMono);
    ASSERT_NE(id, NoId);
    Sound* sound = GetSound(id);
    EXPECT_EQ(sound->Channels, 1u);
    EXPECT_EQ(sound->SampleRate, 44100u);
    EXPECT_EQ(sound->PcmBytes, 4410u * 2);
    EXPECT_FLOAT_EQ(sound->Duration, 0.1f);
    EXPECT_EQ(sound->Streaming, 0u);
    std::vector<int16_t> want = DecodeOggFile(OggFiles::ShortMono);
    ASSERT_EQ(want.size(), 4410u);

    ASSERT_EQ(PlaySound(id, 0, 0, SoundEffects), 0);
    std::vector<int16_t> out = Play(4410 * 3);
    std::vector<int16_t> left = Left(out);
    EXPECT_EQ(FirstDifference(left.data(), want.data(), want.size()), -1);
    for (size_t i = 0; i < out.size(); i += 2) ASSERT_EQ(out[i], out[i + 1]) << i;
    for (size_t i = want.size(); i < left.size(); ++i) ASSERT_EQ(left[i], 0) << i;
    EXPECT_EQ(sound->Playing, 0u);
}

TEST_F(AudioTest, OnlyMoreThan65536PcmBytesStream) {
    ResourceId exact = MakeSound("exact", OggFiles::Exact64k, SoundMayStream);
    ResourceId over = MakeSound("over", OggFiles::Over64k, SoundMayStream);
    ResourceId whole = MakeSound("whole", OggFiles::Over64k);
    ASSERT_NE(exact, NoId);
    ASSERT_NE(over, NoId);
    ASSERT_NE(whole, NoId);
    struct Case {
        ResourceId id;
        uint32_t pcm, bufferBytes, streaming;
    } cases[] = {{exact, 65536, 65536, 0}, {over, 65538, 65536, 1}, {whole, 65538, 65538, 0}};
    for (const Case& c : cases) {
        Sound* sound = GetSound(c.id);
        EXPECT_EQ(sound->PcmBytes, c.pcm);
        EXPECT_EQ(sound->BufferBytes, c.bufferBytes);
        EXPECT_EQ(GetSoundBufferBytes(sound->Buffer), c.bufferBytes);
        EXPECT_EQ(sound->Streaming, c.streaming);
    }
    // The sound that does not stream was filled at creation: its buffer holds the whole decode.
    std::vector<int16_t> want = DecodeOggFile(OggFiles::Exact64k);
    Sound* sound = GetSound(exact);
    void *p1, *p2;
    uint32_t n1, n2;
    ASSERT_EQ(LockSoundBuffer(sound->Buffer, 0, 0, &p1, &n1, &p2, &n2, SoundLockEntireBuffer), 0);
    ASSERT_EQ(n1, 65536u);
    EXPECT_EQ(memcmp(p1, want.data(), 65536), 0);
    ASSERT_EQ(UnlockSoundBuffer(sound->Buffer, p1, n1, p2, n2), 0);
}

TEST_F(AudioTest, LoopingStreamWrapsWithoutAGap) {
    ResourceId id = MakeSound("music", OggFiles::LoopStereo, SoundMayStream);
    ASSERT_NE(id, NoId);
    ASSERT_EQ(GetSound(id)->Streaming, 1u);
    std::vector<int16_t> once = DecodeOggFile(OggFiles::LoopStereo);
    ASSERT_EQ(once.size(), 44100u * 2);
    ASSERT_EQ(PlaySound(id, 1, 0, SoundMusic), 0);
    std::vector<int16_t> out = Play(44100 * 5 / 2); // two and a half passes
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], once[i % once.size()]) << "sample " << i;
    EXPECT_EQ(GetSound(id)->Playing, 1u);
}

TEST_F(AudioTest, NonLoopingStreamStopsOnItsOwn) {
    // Once where the stream's end falls in the half of the ring decoded first, once in the other half.
    for (const char* file : {OggFiles::EndFirstHalf, OggFiles::EndSecondHalf}) {
        ResourceId id = MakeSound(file, file, SoundMayStream);
        ASSERT_NE(id, NoId);
        std::vector<int16_t> want = DecodeOggFile(file);
        ASSERT_EQ(PlaySound(id, 0, 0, SoundSpeech), 0);
        std::vector<int16_t> out = Play(uint32_t(want.size() / 2) + 44100);
        EXPECT_EQ(FirstDifference(out.data(), want.data(), want.size()), -1) << file;
        for (size_t i = want.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << file << " sample " << i;
        EXPECT_EQ(GetSound(id)->Playing, 0u) << file;
        uint32_t status = 1;
        GetSoundBufferStatus(GetSound(id)->Buffer, &status);
        EXPECT_EQ(status, 0u) << file;
        EXPECT_GE(DestroySound(id), 0);
    }
}

TEST_F(AudioTest, FadeOutFollowsItsCurveTickByTickThenStops) {
    MakeVolumeCurve(ContentId::SoundFadeOut, 1.0f, 0.0f, 0.5f);
    ResourceId id = MakeSound("fading", OggFiles::LoopStereo);
    ASSERT_EQ(PlaySound(id, 1, 0, SoundMusic), 0);
    Play(2205);
    EXPECT_EQ(BufferVolume(id), 0);
    double start = FrameTime;
    ASSERT_EQ(StopSound(id, 1), 0);
    int32_t last = 0;
    for (int tick = 1; tick <= 9; ++tick) {
        Play(2205);
        ASSERT_EQ(GetSound(id)->Playing, 1u) << tick;
        double t = AudioClock - start;
        int32_t want = SoundAttenuation(float(1.0 - t / 0.5));
        EXPECT_NEAR(BufferVolume(id), want, 2) << "tick " << tick;
        EXPECT_LT(BufferVolume(id), last) << "tick " << tick;
        last = BufferVolume(id);
    }
    Play(2205); // 0.5 s after the fade began
    EXPECT_EQ(GetSound(id)->Playing, 0u);
    uint32_t status = 1;
    GetSoundBufferStatus(GetSound(id)->Buffer, &status);
    EXPECT_EQ(status, 0u);
    std::vector<int16_t> after = Play(2205);
    for (int16_t s : after) ASSERT_EQ(s, 0);
}

TEST_F(AudioTest, SoundStartedAgainDuringItsFadeOutKeepsPlaying) {
    MakeVolumeCurve(ContentId::SoundFadeOut, 1.0f, 0.0f, 0.5f);
    ResourceId id = MakeSound("screen music", OggFiles::LoopStereo);
    ASSERT_EQ(PlaySound(id, 1, 0, SoundMusic), 0);
    Play(2205);
    ASSERT_EQ(StopSound(id, 1), 0);
    Play(2205 * 4);
    ASSERT_EQ(PlaySound(id, 1, 0, SoundMusic), 0);
    Play(2205);
    EXPECT_EQ(BufferVolume(id), 0); // the old fade's curve is gone too
    Play(2205 * 10);                // past the time the fade would have stopped it
    EXPECT_EQ(GetSound(id)->Playing, 1u);
    EXPECT_EQ(BufferVolume(id), 0);
}

TEST_F(AudioTest, SoundResumedDuringItsFadingPauseKeepsPlaying) {
    MakeVolumeCurve(ContentId::SoundFadeOut, 1.0f, 0.0f, 0.5f);
    ResourceId id = MakeSound("paused music", OggFiles::LoopStereo);
    ASSERT_EQ(PlaySound(id, 1, 0, SoundMusic), 0);
    Play(2205);
    ASSERT_EQ(PauseSound(id, 1), 0);
    Play(2205 * 4);
    ASSERT_EQ(ResumeSound(id, 1), 0); // the game goes on before the pause has faded
    Play(2205 * 10);                  // past the time the fade would have paused it
    EXPECT_EQ(GetSound(id)->Playing, 1u);
    EXPECT_EQ(GetSound(id)->Paused, 0u);
    EXPECT_EQ(BufferVolume(id), 0);

    // A resume does not call off a fading stop.
    ASSERT_EQ(StopSound(id, 1), 0);
    Play(2205);
    ASSERT_EQ(ResumeSound(id, 0), 0);
    Play(2205 * 10);
    EXPECT_EQ(GetSound(id)->Playing, 0u);
}

TEST_F(AudioTest, FadeOutThatEndsBeforeItsTimerStaysSilent) {
    MakeVolumeCurve(ContentId::SoundFadeOut, 1.0f, 0.0f, 0.2f); // shorter than the 0.5 s before the stop
    ResourceId id = MakeSound("short fade", OggFiles::LoopStereo);
    ASSERT_EQ(PlaySound(id, 1, 0, SoundMusic), 0);
    Play(2205);
    ASSERT_EQ(StopSound(id, 1), 0);
    Play(2205 * 6);
    ASSERT_EQ(GetSound(id)->Playing, 1u);
    EXPECT_EQ(GetSound(id)->InstanceCount, 0u);
    EXPECT_EQ(BufferVolume(id), SoundVolumeMin);
}

// A second fading request while a fade runs: the first fade's curve and its end time hold.
TEST_F(AudioTest, SecondFadingRequestKeepsTheFirstFadeAndItsTime) {
    MakeVolumeCurve(ContentId::SoundFadeOut, 1.0f, 0.0f, 0.5f);
    struct Case {
        const char* name;
        int (*first)(ResourceId, uint32_t);
        int (*second)(ResourceId, uint32_t);
        uint32_t
            pausedAtEnd; // a stop asked during a fading pause ends the sound stopped, at the pause's time
    };
    const Case cases[] = {{"stop, stop", StopSound, StopSound, 0},
                          {"pause, pause", PauseSound, PauseSound, 1},
                          {"pause, stop", PauseSound, StopSound, 0},
                          {"stop, pause", StopSound, PauseSound, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceId id = MakeSound(c.name, OggFiles::LoopStereo);
        ASSERT_EQ(PlaySound(id, 1, 0, SoundMusic), 0);
        Play(2205);
        ASSERT_EQ(c.first(id, 1), 0);
        Play(2205 * 5); // half way
        int32_t halfWay = BufferVolume(id);
        ASSERT_EQ(c.second(id, 1), 0);
        EXPECT_EQ(GetSound(id)->InstanceCount, 1u);
        Play(2205);
        EXPECT_LT(BufferVolume(id), halfWay); // it goes on getting quieter
        Play(2205 * 3);
        EXPECT_EQ(GetSound(id)->Playing, 1u);
        Play(2205); // 0.5 s after the first request
        EXPECT_EQ(GetSound(id)->Playing, 0u);
        EXPECT_EQ(GetSound(id)->Paused, c.pausedAtEnd);
        EXPECT_EQ(TimerRegistry.Count, 0u);
        EXPECT_GE(DestroySound(id), 0);
    }
}

// Content without a fade-out animation: the sound plays on at its volume until the fade's time, then ends.
TEST_F(AudioTest, FadingStopWithoutFadeAnimationPlaysOnUntilItsTime) {
    ResourceId id = MakeSound("no curve", OggFiles::LoopStereo);
    ASSERT_EQ(PlaySound(id, 1, 0, SoundMusic), 0);
    Play(2205);
    ASSERT_EQ(StopSound(id, 1), 0);
    for (int tick = 1; tick <= 9; ++tick) {
        std::vector<int16_t> heard = Play(2205);
        ASSERT_EQ(GetSound(id)->Playing, 1u) << tick;
        EXPECT_EQ(BufferVolume(id), 0) << tick;
        bool loud = false;
        for (int16_t sample : heard) loud = loud || sample > 1000 || sample < -1000;
        EXPECT_TRUE(loud) << tick;
    }
    Play(2205);
    EXPECT_EQ(GetSound(id)->Playing, 0u);
}

// A stop without fade during a fade ends the fade too: a replay right after is not faded by its curve.
TEST_F(AudioTest, ImmediateStopDuringAFadeDropsItsCurve) {
    MakeVolumeCurve(ContentId::SoundFadeOut, 1.0f, 0.0f, 0.5f);
    ResourceId id = MakeSound("cut short", OggFiles::LoopStereo);
    ASSERT_EQ(PlaySound(id, 1, 0, SoundMusic), 0);
    Play(2205);
    ASSERT_EQ(StopSound(id, 1), 0);
    Play(2205 * 2);
    ASSERT_EQ(StopSound(id, 0), 0);
    EXPECT_EQ(GetSound(id)->InstanceCount, 0u);
    ASSERT_EQ(PlaySound(id, 1, 0, SoundMusic), 0);
    Play(2205);
    EXPECT_EQ(BufferVolume(id), 0);
}

TEST_F(AudioTest, CurvesHoldWhenPausedAndLeaveChannelsTheyLack) {
    ResourceId half = MakeVolumeCurve(0x1000, 1.0f, 0.0f, 1.0f);
    ResourceId panOnly = MakeVolumeCurve(0x2000, -1.0f, 1.0f, 1.0f, ChannelPan);
    ResourceId id = MakeSound("curved", OggFiles::LoopStereo);
    ASSERT_EQ(PlaySound(id, 1, 0, SoundMusic), 0);
    Play(2205);
    uint32_t pan = PlaySoundAnimation(id, panOnly, 0, 0);
    ASSERT_NE(pan, NoId);
    Play(2205 * 2);
    EXPECT_EQ(BufferVolume(id), 0); // the pan curve leaves the volume alone
    EXPECT_GT(GetSound(id)->CurrentPan, -1.0f);

    uint32_t fade = PlaySoundAnimation(id, half, 0, 0);
    ASSERT_NE(fade, NoId);
    Play(2205 * 10); // half a second into the curve
    Sound* sound = GetSound(id);
    for (uint32_t i = 0; i < sound->InstanceCount; ++i)
        if (sound->Instances[i].Id == fade) sound->Instances[i].PauseTime = FrameTime;
    int32_t held = BufferVolume(id);
    EXPECT_NEAR(held, SoundAttenuation(0.5f), 30);
    Play(2205 * 30); // well past the curve's end: a paused instance holds and is not dropped
    EXPECT_EQ(BufferVolume(id), held);
    EXPECT_EQ(StopSoundAnimation(id, fade), 0);
    EXPECT_EQ(StopSoundAnimation(id, fade), -1);
}

TEST_F(AudioTest, PauseKeepsThePositionAndResumeContinues) {
    ResourceId id = MakeSound("paused", OggFiles::LoopStereo);
    std::vector<int16_t> once = DecodeOggFile(OggFiles::LoopStereo);
    // Neither does anything to a sound in the wrong state.
    EXPECT_EQ(PauseSound(id, 0), 0);
    EXPECT_EQ(GetSound(id)->Paused, 0u);
    EXPECT_EQ(ResumeSound(id, 0), 0);
    EXPECT_EQ(GetSound(id)->Playing, 0u);

    ASSERT_EQ(PlaySound(id, 1, 0, SoundMusic), 0);
    EXPECT_EQ(ResumeSound(id, 0), 0); // playing, not paused
    Play(10000);
    ASSERT_EQ(PauseSound(id, 0), 0);
    EXPECT_EQ(GetSound(id)->Paused, 1u);
    std::vector<int16_t> silence = Play(5000);
    for (int16_t s : silence) ASSERT_EQ(s, 0);
    uint32_t play = 0, write = 0;
    GetSoundBufferPosition(GetSound(id)->Buffer, &play, &write);
    EXPECT_EQ(play, 10000u * 4);
    ASSERT_EQ(ResumeSound(id, 0), 0);
    std::vector<int16_t> out = Play(5000);
    EXPECT_EQ(FirstDifference(out.data(), once.data() + 10000 * 2, out.size()), -1);
}

TEST_F(AudioTest, DelayedCopiesStartOncePerFrameAndOverlap) {
    ResourceId id = MakeSound("click", OggFiles::Quiet);
    std::vector<int16_t> want = DecodeOggFile(OggFiles::Quiet);
    Play(2205); // a step: FrameTime is set

    // Two requests in one frame start one copy.
    ASSERT_EQ(PlaySoundDelayed(id, SoundEffects, 0, 0), 0);
    ASSERT_EQ(PlaySoundDelayed(id, SoundEffects, 0, 0), 0);
    Step();
    EXPECT_EQ(CopyTimers(), 1u);
    std::vector<int16_t> out = Play(4410);
    EXPECT_EQ(FirstDifference(Left(out).data(), want.data(), want.size()), -1);
    Play(4410);
    EXPECT_EQ(CopyTimers(), 0u); // released after the sound's duration

    // In two frames, two copies that overlap.
    ASSERT_EQ(PlaySoundDelayed(id, SoundEffects, 0, 1), 0);
    Step();
    out = Play(1000);
    ASSERT_EQ(PlaySoundDelayed(id, SoundEffects, 0, 1), 0);
    Step();
    EXPECT_EQ(CopyTimers(), 2u);
    std::vector<int16_t> rest = Play(8000);
    out.insert(out.end(), rest.begin(), rest.end());
    std::vector<int16_t> left = Left(out);
    for (size_t i = 0; i < left.size(); ++i) {
        int want2 =
            (i < want.size() ? want[i] : 0) + (i >= 1000 && i - 1000 < want.size() ? want[i - 1000] : 0);
        ASSERT_EQ(left[i], want2) << i;
    }
    EXPECT_EQ(CopyTimers(), 0u);
    // The sound itself never played.
    EXPECT_EQ(GetSound(id)->Playing, 0u);
    EXPECT_EQ(PlaySoundDelayed(id, 3, 0, 0), -1);
}

TEST_F(AudioTest, IdleBufferIsReleasedAfterTenSecondsAndPlaysAgain) {
    ResourceId id = MakeSound("rare", OggFiles::ShortMono, SoundReleaseIdle);
    std::vector<int16_t> want = DecodeOggFile(OggFiles::ShortMono);
    ASSERT_EQ(PlaySound(id, 0, 0, SoundEffects), 0);
    Play(4410 * 2);
    EXPECT_EQ(GetSound(id)->Playing, 0u);
    double lastSeen = GetSound(id)->LastSeenPlaying;
    EXPECT_GT(lastSeen, 0);
    Wait(9.8);
    EXPECT_NE(GetSound(id)->Buffer, nullptr);
    Wait(0.3);
    EXPECT_EQ(GetSound(id)->Buffer, nullptr);
    ASSERT_EQ(PlaySound(id, 0, 0, SoundEffects), 0);
    std::vector<int16_t> out = Play(4410);
    EXPECT_EQ(FirstDifference(Left(out).data(), want.data(), want.size()), -1);

    // A paused sound keeps its buffer, and with it the place it resumes from.
    ResourceId music = MakeSound("paused long", OggFiles::LoopStereo, SoundReleaseIdle);
    ASSERT_EQ(PlaySound(music, 1, 0, SoundMusic), 0);
    Play(2205);
    ASSERT_EQ(PauseSound(music, 0), 0);
    Wait(11);
    ASSERT_NE(GetSound(music)->Buffer, nullptr);
    EXPECT_EQ(ResumeSound(music, 0), 0);
}

TEST_F(AudioTest, VolumeIsTheGainInHundredthsOfADecibel) {
    struct Case {
        float gain;
        int32_t attenuation;
    } cases[] = {{1.0f, 0},       {0.5f, -602},  {0.1f, -2000},      {2.0f, 0},          {0.0f, -10000},
                 {-0.5f, -10000}, {NAN, -10000}, {INFINITY, -10000}, {0.00001f, -10000}, {0.0001f, -8000}};
    for (const Case& c : cases) EXPECT_EQ(SoundAttenuation(c.gain), c.attenuation) << c.gain;

    ResourceId id = MakeSound("effect", OggFiles::ShortMono);
    CategoryVolumes[SoundEffects] = 0.0f;
    ASSERT_EQ(PlaySound(id, 1, 0, SoundEffects), 0);
    EXPECT_EQ(BufferVolume(id), -10000);
    CategoryVolumes[SoundEffects] = 0.5f;
    GetSound(id)->Volume = 0.2f;
    ASSERT_EQ(PlaySound(id, 1, 0, SoundEffects), 0);
    EXPECT_EQ(BufferVolume(id), -2000);
    EXPECT_EQ(PlaySound(id, 1, 0, 3), -1); // only three categories
    CategoryVolumes[SoundEffects] = 1.0f;
    GetSound(id)->Volume = 1.0f;
    ASSERT_EQ(RefreshSoundVolumes(3), 0);
    for (int i = 0; i < 3; ++i) Play(2205);
    EXPECT_EQ(BufferVolume(id), 0);
}

TEST_F(AudioTest, SoundsWithoutDataFailButDoNotHang) {
    // Type 0: no decoder; no data to make a buffer of, unless the buffer is left for later.
    EXPECT_EQ(MakeSound("silent", nullptr, 0, SoundNoDecoder), NoId);
    EXPECT_NE(GetSound(HashName("silent")), nullptr); // it stays registered
    EXPECT_NE(MakeSound("later", nullptr, SoundNoBuffer, SoundNoDecoder), NoId);
    EXPECT_EQ(MakeSound("bad type", OggFiles::ShortMono, 0, 2), NoId);
    EXPECT_EQ(MakeSound("missing", "no_such_file.ogg"), NoId);

    // A looping sound whose stream gives nothing ends instead of rewinding for ever.
    Sound sound;
    InitSoundTemplate(&sound);
    sound.Type = SoundOggVorbis;
    sound.FileName = const_cast<char*>(OggFiles::Empty);
    ASSERT_EQ(OpenSoundDecoder(&sound), 0);
    EXPECT_EQ(sound.PcmBytes, 0u);
    sound.Loop = 1;
    sound.BufferBytes = 4096;
    sound.WritePosition = 100;
    std::vector<uint8_t> ring(4096, 0xAB);
    EXPECT_EQ(DecodeSound(&sound, 4096, ring.data()), -1);
    EXPECT_EQ(sound.StopPosition, 100u);
    for (uint8_t b : ring) ASSERT_EQ(b, 0);
    sound.FileName = nullptr;
    EXPECT_EQ(SoundKind::FreeOwned(&sound), 0);
}

// One byte flipped inside the stream (a damaged package): the page it falls in fails its checksum and is
// dropped; the rest of the sound still plays, and the damage is named once on stderr rather than passing for
// a sound that simply ends early.
TEST_F(AudioTest, ADamagedStretchOfAStreamIsSkippedAndNamedOnce) {
    FILE* in = fopen(OggFiles::Noisy, "rb");
    ASSERT_NE(in, nullptr);
    std::vector<char> bytes(1 << 20);
    bytes.resize(fread(bytes.data(), 1, bytes.size(), in));
    fclose(in);
    ASSERT_GT(bytes.size(), 65536u);
    bytes[bytes.size() / 3] ^= 0x10;
    const char* damaged = "damaged_stretch.ogg";
    FILE* out = fopen(damaged, "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    fclose(out);

    Sound sound;
    InitSoundTemplate(&sound);
    sound.Name = const_cast<char*>("damaged stretch");
    sound.Type = SoundOggVorbis;
    sound.FileName = const_cast<char*>(damaged);
    ASSERT_EQ(OpenSoundDecoder(&sound), 0);
    std::vector<int16_t> decoded(sound.PcmBytes / 2);
    sound.BufferBytes = sound.PcmBytes;
    testing::internal::CaptureStderr();
    EXPECT_EQ(DecodeSound(&sound, sound.PcmBytes, reinterpret_cast<uint8_t*>(decoded.data())), 0);
    std::string said = testing::internal::GetCapturedStderr();

    // The sound goes on past the damaged page (a few thousand frames of hiss are lost with it): its last
    // tenth is still heard.
    size_t heard = 0;
    for (size_t i = decoded.size() * 9 / 10; i < decoded.size(); ++i) heard += decoded[i] != 0;
    EXPECT_GT(heard, decoded.size() / 100);
    EXPECT_NE(said.find("Sound damaged stretch: its data is damaged"), std::string::npos) << said;
    size_t lines = 0;
    for (size_t at = said.find("its data is damaged"); at != std::string::npos;
         at = said.find("its data is damaged", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << said;
    sound.Name = nullptr;
    sound.FileName = nullptr;
    EXPECT_EQ(SoundKind::FreeOwned(&sound), 0);
}

TEST_F(AudioTest, ImageHasItsFieldsAtTheirOffsets) {
    ResourceId id = MakeSound("saved", OggFiles::ShortMono, SoundReleaseIdle);
    MakeVolumeCurve(0x3000, 1, 0, 1);
    ASSERT_EQ(PlaySound(id, 1, 0, SoundSpeech), 0);
    ASSERT_NE(PlaySoundAnimation(id, 0x3000, 0.25f, 2.0f), NoId);
    Sound* sound = GetSound(id);
    sound->Pan = 0.25f;
    sound->PackageId = 0x12345678;

    ImageWriter w;
    ASSERT_EQ(WriteSoundImage(sound, &w), 0);
    // The record, "saved\0" padded to 8, the file name padded to 4, one 32-byte instance.
    uint64_t nameBytes = 8, fileBytes = (strlen(OggFiles::ShortMono) + 1 + 3) / 4 * 4;
    ASSERT_EQ(w.Length, 972 + nameBytes + fileBytes + 32);
    auto u32 = [&](uint64_t at) {
        uint32_t v;
        memcpy(&v, w.Bytes + at, 4);
        return v;
    };
    auto f32 = [&](uint64_t at) {
        float v;
        memcpy(&v, w.Bytes + at, 4);
        return v;
    };
    EXPECT_EQ(u32(0), 972u);
    EXPECT_STREQ(reinterpret_cast<char*>(w.Bytes + 972), "saved");
    EXPECT_EQ(u32(4), id);
    EXPECT_EQ(u32(8), uint32_t(SoundReleaseIdle));
    EXPECT_EQ(u32(12), 1u);
    EXPECT_EQ(u32(16), uint32_t(SoundSpeech));
    EXPECT_EQ(f32(20), 1.0f);
    EXPECT_EQ(f32(24), 0.25f);
    EXPECT_EQ(u32(36), 1u);
    EXPECT_EQ(u32(40), 16u);
    EXPECT_EQ(u32(44), 44100u);
    EXPECT_EQ(u32(48), 8820u);
    EXPECT_FLOAT_EQ(f32(52), 0.1f);
    EXPECT_EQ(u32(56), 972 + nameBytes);
    EXPECT_STREQ(reinterpret_cast<char*>(w.Bytes + 972 + nameBytes), OggFiles::ShortMono);
    EXPECT_EQ(u32(68), 0u); // the buffer is not saved
    EXPECT_EQ(u32(72), 8820u);
    EXPECT_EQ(u32(84), 1u); // playing, as it stands
    EXPECT_EQ(u32(92), 1u);
    EXPECT_EQ(u32(120), 1u);
    EXPECT_EQ(u32(124), 972 + nameBytes + fileBytes);
    EXPECT_EQ(u32(128), 0x12345678u);
    EXPECT_EQ(u32(136), 0u); // the decoder is open, but its word is not saved
    for (uint64_t at = 140; at < 972; ++at) ASSERT_EQ(w.Bytes[at], 0) << at;
    double start;
    memcpy(&start, w.Bytes + u32(124) + 16, 8);
    EXPECT_DOUBLE_EQ(start, FrameTime + 0.25);

    // Read back and written again, the image is the same.
    ImageReader r;
    InitImageReader(&r, w.Bytes, w.Length);
    Sound back;
    AnimationInstance* instances = nullptr;
    ASSERT_EQ(ReadSoundImage(&r, &back, &instances), 0);
    EXPECT_STREQ(back.Name, "saved");
    EXPECT_EQ(back.Buffer, nullptr);
    EXPECT_EQ(back.Playing, 0u); // the running state is the program's, not the file's
    back.Playing = 1;
    ImageWriter again;
    ASSERT_EQ(WriteSoundImage(&back, &again), 0);
    ASSERT_EQ(again.Length, w.Length);
    EXPECT_EQ(memcmp(again.Bytes, w.Bytes, w.Length), 0);
    MemFree(&instances);

    // Damaged images are refused; a category out of range is read as music.
    struct Damage {
        uint64_t at;
        uint32_t value;
        int result;
    } damages[] = {{0, 0, -1}, {0, 4000, -1}, {56, 3, -1}, {120, 1000, -1}, {124, 999999, -1}, {16, 7, 0}};
    for (const Damage& d : damages) {
        std::vector<uint8_t> bytes(w.Bytes, w.Bytes + w.Length);
        memcpy(bytes.data() + d.at, &d.value, 4);
        ImageReader bad;
        InitImageReader(&bad, bytes.data(), bytes.size());
        Sound s;
        AnimationInstance* got = nullptr;
        EXPECT_EQ(ReadSoundImage(&bad, &s, &got), d.result) << d.at;
        if (d.result == 0) {
            EXPECT_EQ(s.Category, uint32_t(SoundMusic));
        }
        MemFree(&got);
    }
    ImageReader shortImage;
    InitImageReader(&shortImage, w.Bytes, 971);
    Sound s;
    AnimationInstance* got = nullptr;
    EXPECT_EQ(ReadSoundImage(&shortImage, &s, &got), -1);
}

} // namespace
