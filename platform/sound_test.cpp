// Tests of the sound card: buffer contract, cursors, and what the mixer puts out.
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Derives the dependent fields from the channel count and rate, so the result is consistent in
// itself: 2 channels at 44100 give a BlockAlign of 4 and 176400 bytes per second. It checks
// nothing, which lets tests ask for 3 channels or rate 0 and still get matching sizes.
SoundFormat Pcm16(uint16_t channels, uint32_t rate) {
    SoundFormat f{};
    f.FormatTag = 1;
    f.Channels = channels;
    f.SamplesPerSec = rate;
    f.BitsPerSample = 16;
    f.BlockAlign = uint16_t(channels * 2);
    f.AvgBytesPerSec = f.BlockAlign * rate;
    return f;
}

// Ties a pull-mode card to the scope of a test. The destructor expects no references to be left,
// so a test must release each of its buffers before this object goes out of scope; one forgotten
// buffer shows up as a failure there.
struct PullCard {
    SoundCard* Card = nullptr;
    PullCard() {
        SoundCardOptions options{SoundOutputPull, 0};
        EXPECT_EQ(CreateSoundCard(&Card, &options), 0);
    }
    ~PullCard() { EXPECT_EQ(ReleaseSoundCard(Card), 0u); }
    std::vector<int16_t> Mix(uint32_t frames) {
        // Two samples per frame: frame f has its left sample at out[f * 2] and its right one at
        // out[f * 2 + 1].
        std::vector<int16_t> out(size_t(frames) * 2);
        EXPECT_EQ(MixSoundCard(Card, out.data(), frames), 0);
        return out;
    }
};

// A buffer of the given samples (interleaved when stereo).
SoundBuffer* MakeBuffer(SoundCard* card, const std::vector<int16_t>& samples, uint16_t channels = 1,
                        uint32_t rate = 44100, uint32_t flags = SoundCapsVolume) {
    SoundFormat format = Pcm16(channels, rate);
    // The vector counts samples of both sides, so the byte size needs no channel factor: 50
    // samples are 100 bytes, whether mono or stereo. Stereo callers must pass an even number of
    // samples.
    SoundBufferDesc desc{flags, uint32_t(samples.size() * 2), &format};
    SoundBuffer* buffer = nullptr;
    EXPECT_EQ(CreateCardBuffer(card, &desc, &buffer), 0);
    void *p1, *p2;
    uint32_t n1, n2;
    // With the entire-buffer flag the zero offset and length are not taken as an empty range. The
    // lock starts at byte 0 and cannot wrap, so region 1 is the whole buffer and one copy of n1
    // bytes fills it.
    EXPECT_EQ(LockSoundBuffer(buffer, 0, 0, &p1, &n1, &p2, &n2, SoundLockEntireBuffer), 0);
    memcpy(p1, samples.data(), n1);
    EXPECT_EQ(UnlockSoundBuffer(buffer, p1, n1, p2, n2), 0);
    return buffer;
}

// Consecutive values make a dropped, repeated or shifted frame visible. The default start of 1
// also keeps the first sample distinct from silence.
std::vector<int16_t> Ramp(size_t n, int16_t start = 1) {
    std::vector<int16_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = int16_t(start + int16_t(i));
    return v;
}

uint32_t Status(SoundBuffer* buffer) {
    // 99 is no combination of the status flags, so a call that left the status unwritten would not
    // pass for a real state.
    uint32_t status = 99;
    EXPECT_EQ(GetSoundBufferStatus(buffer, &status), 0);
    return status;
}

// Gives a byte offset, not a frame count, and checks on each read that the write cursor equals the
// play cursor.
uint32_t PlayCursor(SoundBuffer* buffer) {
    uint32_t play = 99, write = 99;
    EXPECT_EQ(GetSoundBufferPosition(buffer, &play, &write), 0);
    EXPECT_EQ(play, write);
    return play;
}

TEST(SoundCard, RefusesBadBuffers) {
    PullCard pc;
    // A frame is 4 bytes here, so 6 bytes are one and a half frames, while 0x10000000 bytes (256
    // MiB) are whole frames and can be refused only for their size.
    SoundFormat good = Pcm16(2, 44100);
    struct Case {
        const char* what;
        SoundFormat format;
        uint32_t bytes;
    } cases[] = {
        {"no bytes", good, 0},
        {"not whole frames", good, 6},
        {"too large", good, 0x10000000},
        {"three channels", Pcm16(3, 44100), 64},
        {"rate 0", Pcm16(1, 0), 64},
        {"bad block align",
         [] {
             SoundFormat f = Pcm16(2, 44100);
             // Two 16-bit channels need 4 bytes per frame, so this contradicts the other fields.
             // The 64 bytes divide evenly by both 2 and 4, which leaves the mismatch as the reason
             // to refuse.
             f.BlockAlign = 2;
             return f;
         }(),
         64},
        {"not PCM",
         [] {
             SoundFormat f = Pcm16(2, 44100);
             f.FormatTag = 3;
             return f;
         }(),
         64},
        {"24 bits",
         [] {
             SoundFormat f = Pcm16(1, 44100);
             f.BitsPerSample = 24;
             // The sizes are recomputed to agree with 24 bits, and 66 bytes are 22 whole frames,
             // so only the sample depth is left to refuse.
             f.BlockAlign = 3;
             f.AvgBytesPerSec = 3 * 44100;
             return f;
         }(),
         66},
    };
    for (const Case& c : cases) {
        SoundBufferDesc desc{SoundCapsVolume, c.bytes, &c.format};
        // Starts as a non-null marker that is never dereferenced: a refused creation must
        // overwrite it with null, not just leave the pointer alone.
        SoundBuffer* buffer = reinterpret_cast<SoundBuffer*>(1);
        EXPECT_EQ(CreateCardBuffer(pc.Card, &desc, &buffer), -1) << c.what;
        EXPECT_EQ(buffer, nullptr) << c.what;
    }
    SoundBufferDesc primaryWithSize{SoundCapsPrimary, 64, nullptr};
    SoundBuffer* buffer = nullptr;
    EXPECT_EQ(CreateCardBuffer(pc.Card, &primaryWithSize, &buffer), -1);
}

TEST(SoundCard, LockGivesOneOrTwoRegions) {
    PullCard pc;
    SoundBuffer* buffer = MakeBuffer(pc.Card, std::vector<int16_t>(50)); // 100 bytes
    uint8_t* base = nullptr;
    {
        void *p1, *p2;
        uint32_t n1, n2;
        ASSERT_EQ(LockSoundBuffer(buffer, 0, 0, &p1, &n1, &p2, &n2, SoundLockEntireBuffer), 0);
        // Kept after the unlock to compare addresses: the cases below expect each later lock to
        // point into the same memory.
        base = static_cast<uint8_t*>(p1);
        EXPECT_EQ(n1, 100u);
        EXPECT_EQ(p2, nullptr);
        EXPECT_EQ(n2, 0u);
        // A second lock before the unlock is refused.
        void *q1, *q2;
        uint32_t m1, m2;
        EXPECT_EQ(LockSoundBuffer(buffer, 0, 10, &q1, &m1, &q2, &m2, 0), -1);
        // Regions that are not the locked ones are refused, and the lock stays.
        EXPECT_EQ(UnlockSoundBuffer(buffer, base + 2, n1, p2, n2), -1);
        EXPECT_EQ(UnlockSoundBuffer(buffer, p1, n1, p2, n2), 0);
        // The same regions that were just accepted are refused now, because no lock is held any
        // more.
        EXPECT_EQ(UnlockSoundBuffer(buffer, p1, n1, p2, n2), -1);
    }
    // Offsets and sizes are in bytes, and at1 is where region 1 starts. 60+40 ends exactly at 100
    // and needs no second region; 80+40 gives 20 bytes to the end and 20 from the start. 99+100
    // shows that a lock may start inside a sample and still cover the whole buffer. The refused
    // rows are an offset at the end, a range one byte too long and an empty range.
    struct Case {
        uint32_t offset, bytes;
        int result;
        uint32_t at1, n1, n2;
    } cases[] = {
        {0, 40, 0, 0, 40, 0},  {60, 40, 0, 60, 40, 0}, {80, 40, 0, 80, 20, 20}, {99, 100, 0, 99, 1, 99},
        {100, 1, -1, 0, 0, 0}, {0, 101, -1, 0, 0, 0},  {10, 0, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        void *p1 = nullptr, *p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        int result = LockSoundBuffer(buffer, c.offset, c.bytes, &p1, &n1, &p2, &n2, 0);
        EXPECT_EQ(result, c.result) << c.offset << "+" << c.bytes;
        if (result != 0) continue;
        EXPECT_EQ(static_cast<uint8_t*>(p1), base + c.at1);
        EXPECT_EQ(n1, c.n1);
        EXPECT_EQ(n2, c.n2);
        EXPECT_EQ(p2, c.n2 ? base : nullptr);
        // Needed in each successful case: a buffer left locked would refuse the next lock, and the
        // following rows would fail for the wrong reason.
        EXPECT_EQ(UnlockSoundBuffer(buffer, p1, n1, p2, n2), 0);
    }
    EXPECT_EQ(ReleaseSoundBuffer(buffer), 0u);
}

TEST(SoundCard, OneShotPlaysItsSamplesOnceThenStops) {
    PullCard pc;
    std::vector<int16_t> samples = Ramp(300);
    SoundBuffer* buffer = MakeBuffer(pc.Card, samples);
    EXPECT_EQ(Status(buffer), 0u);
    EXPECT_EQ(PlaySoundBuffer(buffer, 0), 0);
    EXPECT_EQ(Status(buffer), uint32_t(SoundStatusPlaying));
    // Mixing in two calls checks that the position carries over. The first takes 200 frames of 2
    // bytes, so the cursor is at 400; the second plays the last 100 frames and then 100 frames of
    // silence.
    std::vector<int16_t> out = pc.Mix(200);
    EXPECT_EQ(PlayCursor(buffer), 400u);
    std::vector<int16_t> rest = pc.Mix(200);
    out.insert(out.end(), rest.begin(), rest.end());
    for (size_t i = 0; i < 400; ++i) {
        int16_t want = i < 300 ? samples[i] : 0;
        ASSERT_EQ(out[i * 2], want) << i;
        ASSERT_EQ(out[i * 2 + 1], want) << i; // mono reaches both sides
    }
    EXPECT_EQ(Status(buffer), 0u);
    EXPECT_EQ(PlayCursor(buffer), 0u);
    EXPECT_EQ(ReleaseSoundBuffer(buffer), 0u);
}

TEST(SoundCard, LoopingWrapsWithoutAGapAndStopKeepsThePosition) {
    PullCard pc;
    // Frame f holds 10 + 2f on the left and 11 + 2f on the right, so swapped sides or a wrong
    // frame would both show.
    std::vector<int16_t> samples = Ramp(2 * 100, 10); // stereo, 100 frames
    SoundBuffer* buffer = MakeBuffer(pc.Card, samples, 2);
    ASSERT_EQ(PlaySoundBuffer(buffer, SoundPlayLooping), 0);
    EXPECT_EQ(Status(buffer), uint32_t(SoundStatusPlaying | SoundStatusLooping));
    // Two and a half passes over 100 frames: the wrap is crossed twice inside one call and the
    // cursor ends at frame 50, byte 200.
    std::vector<int16_t> out = pc.Mix(250);
    for (size_t f = 0; f < 250; ++f) {
        ASSERT_EQ(out[f * 2], samples[(f % 100) * 2]) << f;
        ASSERT_EQ(out[f * 2 + 1], samples[(f % 100) * 2 + 1]) << f;
    }
    EXPECT_EQ(PlayCursor(buffer), 50u * 4);

    // A second Play only changes the loop flag: the position stays.
    ASSERT_EQ(PlaySoundBuffer(buffer, 0), 0);
    EXPECT_EQ(Status(buffer), uint32_t(SoundStatusPlaying));
    EXPECT_EQ(PlayCursor(buffer), 50u * 4);

    ASSERT_EQ(StopSoundBuffer(buffer), 0);
    // Time has to pass for the stopped buffer, otherwise the unchanged cursor below would prove
    // nothing.
    pc.Mix(30);
    EXPECT_EQ(PlayCursor(buffer), 50u * 4);
    ASSERT_EQ(PlaySoundBuffer(buffer, 0), 0);
    // Frames 50 to 99 are left, so the first 50 output frames carry sound and the last 10 are
    // silent, with the buffer stopped by itself.
    out = pc.Mix(60);
    EXPECT_EQ(out[0], samples[50 * 2]);
    EXPECT_EQ(out[49 * 2], samples[99 * 2]);
    EXPECT_EQ(out[50 * 2], 0);
    EXPECT_EQ(Status(buffer), 0u);

    // 399 is the last byte of the buffer and rounds down to 396, the start of frame 99. Offset 400
    // equals the size and is refused.
    EXPECT_EQ(SetSoundBufferPosition(buffer, 99 * 4 + 3), 0); // rounded down to a frame
    EXPECT_EQ(PlayCursor(buffer), 99u * 4);
    EXPECT_EQ(SetSoundBufferPosition(buffer, 400), -1);
    EXPECT_EQ(ReleaseSoundBuffer(buffer), 0u);
}

TEST(SoundCard, VolumeIsInHundredthsOfADecibel) {
    PullCard pc;
    // All samples are equal, so the expected output depends on the volume alone, and 20000 stays
    // below the limiter's ceiling.
    SoundBuffer* buffer = MakeBuffer(pc.Card, std::vector<int16_t>(64, 20000));
    struct Case {
        int32_t volume;
        int16_t out;
    } cases[] = {{0, 20000}, {-602, 10001}, {-2000, 2000}, {-10000, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(SetSoundBufferVolume(buffer, c.volume), 0);
        int32_t read = 1;
        EXPECT_EQ(GetSoundBufferVolume(buffer, &read), 0);
        EXPECT_EQ(read, c.volume);
        // Stop keeps the position, so the rewind makes each case start at the same frame.
        ASSERT_EQ(SetSoundBufferPosition(buffer, 0), 0);
        ASSERT_EQ(PlaySoundBuffer(buffer, 0), 0);
        std::vector<int16_t> out = pc.Mix(4);
        EXPECT_NEAR(out[0], c.out, 1) << c.volume;
        ASSERT_EQ(StopSoundBuffer(buffer), 0);
    }
    EXPECT_EQ(SetSoundBufferVolume(buffer, 1), -1);
    EXPECT_EQ(SetSoundBufferVolume(buffer, -10001), -1);
    EXPECT_EQ(ReleaseSoundBuffer(buffer), 0u);

    // Without the volume capability the volume cannot be set.
    SoundBuffer* fixed = MakeBuffer(pc.Card, std::vector<int16_t>(8), 1, 44100, 0);
    EXPECT_EQ(SetSoundBufferVolume(fixed, -100), -1);
    EXPECT_EQ(ReleaseSoundBuffer(fixed), 0u);
}

// Voices add up as they are while the sum stays under the limiter's ceiling; a sum above it is turned down
// to the ceiling at once, never clipped, and the gain comes back over a few tens of milliseconds.
TEST(SoundCard, VoicesAddUpAndTheLimiterKeepsTheSumUnderFullScale) {
    PullCard pc;
    SoundBuffer* a = MakeBuffer(pc.Card, std::vector<int16_t>(16, 20000));
    SoundBuffer* b = MakeBuffer(pc.Card, std::vector<int16_t>(16, -8000));
    PlaySoundBuffer(a, 0);
    PlaySoundBuffer(b, 0);
    EXPECT_EQ(pc.Mix(1)[0], 12000);
    // The count runs from the creation of the card, so the exact 4410 expected further down relies
    // on nothing having been limited up to here.
    EXPECT_EQ(SoundCardLimitedFrames(pc.Card), 0u);
    StopSoundBuffer(b);
    EXPECT_EQ(pc.Mix(1)[0], 20000);
    for (SoundBuffer* buffer : {a, b}) EXPECT_EQ(ReleaseSoundBuffer(buffer), 0u);

    // Three loud voices: a square wave each, summed far past full scale, both ways.
    std::vector<int16_t> square(4410);
    // The sign flips every 50 samples. Three such voices in step sum to 90000 or -90000 in each
    // frame, far outside the 16-bit range, so all 4410 frames must be limited.
    for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 50) % 2 ? -30000 : 30000;
    std::vector<SoundBuffer*> loud;
    for (int k = 0; k < 3; ++k) {
        loud.push_back(MakeBuffer(pc.Card, square));
        PlaySoundBuffer(loud.back(), 0);
    }
    std::vector<int16_t> out = pc.Mix(4410);
    int16_t highest = 0, lowest = 0;
    for (int16_t v : out) highest = std::max(highest, v), lowest = std::min(lowest, v);
    EXPECT_LT(highest, 32767);
    EXPECT_GT(lowest, -32767);
    // -0.26 dBFS is about 0.97 of full scale, near 31800, so a peak above 31000 shows that the
    // gain was not cut too far.
    EXPECT_GT(highest, 31000); // turned down to the ceiling, not far below it
    EXPECT_EQ(SoundCardLimitedFrames(pc.Card), 4410u);
    for (SoundBuffer* buffer : loud) EXPECT_EQ(ReleaseSoundBuffer(buffer), 0u);

    // A quiet voice after them starts a little turned down and is soon back to its own level.
    SoundBuffer* quiet = MakeBuffer(pc.Card, std::vector<int16_t>(44100, 1000));
    PlaySoundBuffer(quiet, 0);
    out = pc.Mix(44100);
    // The reduced gain belongs to the card's mix and not to a voice, so it outlives the released
    // loud buffers and still affects this new one.
    EXPECT_LT(out[0], 1000);
    EXPECT_EQ(out[size_t(26460) * 2], 1000); // 0.6 s later
    EXPECT_EQ(ReleaseSoundBuffer(quiet), 0u);
}

TEST(SoundCard, OtherRatesAreConvertedToTheOutputRate) {
    PullCard pc;
    // 100 frames at 22050 last 200 output frames; every other output frame is a source frame.
    std::vector<int16_t> samples = Ramp(100, 100);
    // Spreads the values to 1000, 1010 and so on, so the midpoint between two neighbours is a
    // whole number (1005 for the first pair) and can be compared without a tolerance.
    for (auto& s : samples) s = int16_t(s * 10);
    SoundBuffer* buffer = MakeBuffer(pc.Card, samples, 1, 22050);
    PlaySoundBuffer(buffer, 0);
    // One frame short of the full 200: the buffer must still be playing here, and the single frame
    // mixed later must end it.
    std::vector<int16_t> out = pc.Mix(199);
    EXPECT_EQ(Status(buffer), uint32_t(SoundStatusPlaying));
    // The bound stops at f = 196, which reads samples 98 and 99. The last source frame has no
    // following sample to average with, so it is not checked.
    for (size_t f = 0; f + 2 < 199; f += 2) {
        EXPECT_EQ(out[f * 2], samples[f / 2]) << f;
        EXPECT_EQ(out[(f + 1) * 2], (samples[f / 2] + samples[f / 2 + 1]) / 2) << f;
    }
    pc.Mix(1);
    EXPECT_EQ(Status(buffer), 0u);
    EXPECT_EQ(ReleaseSoundBuffer(buffer), 0u);
}

TEST(SoundCard, DuplicatesShareDataButPlayOnTheirOwn) {
    PullCard pc;
    std::vector<int16_t> samples = Ramp(100);
    SoundBuffer* original = MakeBuffer(pc.Card, samples);
    // A volume other than the default shows that the duplicate takes it over; setting the copy to
    // 0 afterwards lets its samples be compared unscaled.
    ASSERT_EQ(SetSoundBufferVolume(original, -2000), 0);
    SoundBuffer* copy = nullptr;
    ASSERT_EQ(DuplicateSoundBuffer(pc.Card, original, &copy), 0);
    int32_t volume = 0;
    EXPECT_EQ(GetSoundBufferVolume(copy, &volume), 0);
    EXPECT_EQ(volume, -2000);
    ASSERT_EQ(SetSoundBufferVolume(copy, 0), 0);

    // The data is shared: a write through the original is heard through the copy.
    void *p1, *p2;
    uint32_t n1, n2;
    // Two bytes at offset 0 are just the first sample, so only that one changes from 1 to 12345.
    ASSERT_EQ(LockSoundBuffer(original, 0, 2, &p1, &n1, &p2, &n2, 0), 0);
    int16_t first = 12345;
    memcpy(p1, &first, 2);
    ASSERT_EQ(UnlockSoundBuffer(original, p1, n1, p2, n2), 0);

    PlaySoundBuffer(copy, 0);
    std::vector<int16_t> out = pc.Mix(10);
    EXPECT_EQ(out[0], 12345);
    EXPECT_EQ(Status(original), 0u);
    EXPECT_EQ(PlayCursor(original), 0u);
    EXPECT_EQ(PlayCursor(copy), 20u);

    // Releasing the original while its copy plays succeeds, and the copy plays on.
    EXPECT_EQ(ReleaseSoundBuffer(original), 0u);
    // The copy has played 10 frames, so these 90 are exactly the rest of the shared data and bring
    // it to its end.
    out = pc.Mix(90);
    for (size_t f = 0; f < 90; ++f) ASSERT_EQ(out[f * 2], samples[f + 10]) << f;
    EXPECT_EQ(Status(copy), 0u);
    EXPECT_EQ(ReleaseSoundBuffer(copy), 0u);
}

// Manages the card by hand instead of through PullCard, because here the card is released before
// its buffers.
TEST(SoundCard, CardGoesWithItsLastBuffer) {
    SoundCardOptions options{SoundOutputPull, 0};
    SoundCard* card = nullptr;
    ASSERT_EQ(CreateSoundCard(&card, &options), 0);
    SoundBufferDesc primary{SoundCapsPrimary, 0, nullptr};
    SoundBuffer* p = nullptr;
    ASSERT_EQ(CreateCardBuffer(card, &primary, &p), 0);
    EXPECT_EQ(PlaySoundBuffer(p, SoundPlayLooping), 0);
    // Only the playing bit is compared, since the primary was started with the looping flag.
    EXPECT_EQ(Status(p) & SoundStatusPlaying, uint32_t(SoundStatusPlaying));
    SoundBuffer* b = MakeBuffer(card, Ramp(10));
    // Three references were held, one by the card itself and one by each buffer, so giving up the
    // card's own leaves 2. The card stays usable by its buffers until the last one goes.
    EXPECT_EQ(ReleaseSoundCard(card), 2u); // the two buffers keep it
    EXPECT_EQ(ReleaseSoundBuffer(p), 0u);
    EXPECT_EQ(ReleaseSoundBuffer(b), 0u); // and the card goes with this one
}

// Polls until the buffer has stopped by itself, as a sound card would stop it in real time.
bool EndsWithin(SoundBuffer* buffer, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 10) {
        if (Status(buffer) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(SoundCard, DeviceOutputPlaysInRealTime) {
    // The test environment has SDL's dummy driver: a device that consumes samples in real time.
    SoundCard* card = nullptr;
    ASSERT_EQ(CreateSoundCard(&card, nullptr), 0);
    EXPECT_EQ(SoundCardFrames(card), 512u);
    // Only a card in pull mode may be mixed by the caller; here the device does the mixing.
    EXPECT_EQ(MixSoundCard(card, nullptr, 10), -1);
    SoundBuffer* buffer = MakeBuffer(card, std::vector<int16_t>(4410)); // 0.1 s
    ASSERT_EQ(PlaySoundBuffer(buffer, 0), 0);
    EXPECT_TRUE(EndsWithin(buffer, 3000));
    EXPECT_EQ(ReleaseSoundBuffer(buffer), 0u);
    EXPECT_EQ(ReleaseSoundCard(card), 0u);
}

TEST(SoundCard, WithoutADeviceTheOutputIsSilentButRuns) {
    const char* saved = getenv("SDL_AUDIODRIVER");
    // Copied because the setenv below may invalidate the text getenv pointed to.
    std::string keep = saved ? saved : "";
    // Must come before the card is created, so that opening the device fails and the silent output
    // takes over.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SoundCard* card = nullptr;
    SoundCardOptions options{SoundOutputDevice, 2048};
    ASSERT_EQ(CreateSoundCard(&card, &options), 0);
    EXPECT_EQ(SoundCardHasDevice(card), 0);
    EXPECT_EQ(SoundCardFrames(card), 2048u);
    SoundBuffer* buffer = MakeBuffer(card, std::vector<int16_t>(4410));
    ASSERT_EQ(PlaySoundBuffer(buffer, 0), 0);
    // Nothing in the test mixes, so the buffer can end only if the silent output advances it on
    // its own. Its 4410 frames last 0.1 s, which leaves a wide margin for a slow machine.
    EXPECT_TRUE(EndsWithin(buffer, 3000));
    EXPECT_EQ(ReleaseSoundBuffer(buffer), 0u);
    EXPECT_EQ(ReleaseSoundCard(card), 0u);
    if (saved)
        setenv("SDL_AUDIODRIVER", keep.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

// Without a sound card the player reads one line, and the tries to open one every two seconds say nothing.
TEST(SoundCard, AMissingDeviceIsToldOnceAndTheRetriesAreQuiet) {
    const char* saved = getenv("SDL_AUDIODRIVER");
    std::string keep = saved ? saved : "";
    // ALSA with no card is what a machine without sound has; where a card exists there is nothing to see.
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    // Text still waiting in the stream from earlier would otherwise end up in the capture and be
    // counted.
    fflush(stderr);
    FILE* capture = tmpfile();
    ASSERT_NE(capture, nullptr);
    // Redirecting descriptor 2 itself also catches what a library writes there without going
    // through this program's stderr stream. The duplicate is the way back.
    int stderrCopy = dup(2);
    dup2(fileno(capture), 2);
    SoundCard* card = nullptr;
    SoundCardOptions options{SoundOutputDevice, 0};
    int created = CreateSoundCard(&card, &options);
    bool device = created == 0 && SoundCardHasDevice(card) == 1;
    // Retries two seconds apart fall at about 2 s and 4 s, so 4.5 s takes in both.
    if (created == 0 && !device) std::this_thread::sleep_for(std::chrono::milliseconds(4500)); // two retries
    // Released while the capture is still in place, so anything printed on closing counts as well.
    if (created == 0) ReleaseSoundCard(card);
    fflush(stderr);
    dup2(stderrCopy, 2);
    close(stderrCopy);
    std::string said;
    // Writes through descriptor 2 moved the file offset they share with capture, so reading has to
    // go back to the start.
    rewind(capture);
    for (int c; (c = fgetc(capture)) != EOF;) said += char(c);
    fclose(capture);
    if (saved)
        setenv("SDL_AUDIODRIVER", keep.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    // The checks wait until stderr and the environment are restored, because a failed ASSERT or a
    // skip leaves the function at once.
    ASSERT_EQ(created, 0);
    if (device) GTEST_SKIP() << "this machine has a sound card";
    // Counts line ends from every writer, so an extra message from the audio library or from a
    // retry would fail the test too.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("playing silently"), std::string::npos) << said;
}

} // namespace
