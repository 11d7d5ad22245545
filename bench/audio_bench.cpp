// The mixer's cost: 32 voices playing for 10 s of audio, as a fraction of the real time they last.
#include "platform/sound.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

SoundBuffer* MakeVoice(SoundCard* card, uint16_t channels, uint32_t rate, uint32_t frames, int32_t volume) {
    SoundFormat format{1, channels, rate, uint32_t(channels) * 2 * rate, uint16_t(channels * 2), 16, 0};
    SoundBufferDesc desc{SoundCapsVolume | SoundCapsPositionAccurate, frames * channels * 2, &format};
    SoundBuffer* buffer = nullptr;
    if (CreateCardBuffer(card, &desc, &buffer) != 0) return nullptr;
    void *p1, *p2;
    uint32_t n1, n2;
    LockSoundBuffer(buffer, 0, 0, &p1, &n1, &p2, &n2, SoundLockEntireBuffer);
    auto* samples = static_cast<int16_t*>(p1);
    for (uint32_t i = 0; i < frames * channels; ++i)
        samples[i] = int16_t(8000 * std::sin(double(i) * 0.01 * (1 + channels)));
    UnlockSoundBuffer(buffer, p1, n1, p2, n2);
    SetSoundBufferVolume(buffer, volume);
    PlaySoundBuffer(buffer, SoundPlayLooping);
    return buffer;
}

// 32 looping voices of the kinds the game plays: stereo music at the output rate, mono effects at 44100 and
// at 22050 (which take the interpolating path), at assorted volumes; mixed in 1024-frame blocks.
void BM_Mix32VoicesFor10Seconds(benchmark::State& state) {
    SoundCardOptions options{SoundOutputPull, 0};
    SoundCard* card = nullptr;
    CreateSoundCard(&card, &options);
    std::vector<SoundBuffer*> voices;
    for (int i = 0; i < 32; ++i) {
        uint16_t channels = i % 4 == 0 ? 2 : 1;
        uint32_t rate = i % 3 == 2 ? 22050 : 44100;
        voices.push_back(MakeVoice(card, channels, rate, 16384 + 1000 * uint32_t(i), -100 * (i % 10)));
    }
    constexpr uint32_t block = 1024;
    constexpr uint32_t frames = SoundOutputRate * 10;
    std::vector<int16_t> out(block * 2);
    for (auto _ : state) {
        for (uint32_t done = 0; done < frames; done += block)
            MixSoundCard(card, out.data(), std::min(block, frames - done));
        benchmark::DoNotOptimize(out.data());
    }
    // CPU seconds spent per second of audio: the share of one core the mixer takes while the game plays.
    state.counters["cpu_fraction_of_real_time"] = benchmark::Counter(
        10.0 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (SoundBuffer* voice : voices) ReleaseSoundBuffer(voice);
    ReleaseSoundCard(card);
}
BENCHMARK(BM_Mix32VoicesFor10Seconds)->Unit(benchmark::kMillisecond);

} // namespace
