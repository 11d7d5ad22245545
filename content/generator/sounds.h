// The pieces the sound makers share: levelling, ends, and the music loops.
#pragma once

#include "content/generator/generator.h"
#include "tools/vorbis_encode.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// The rate of every sound effect: mono, 22050 Hz.
constexpr int EffectRate = 22050;

// A one-pole low-pass filter.
struct LowPass {
    double State = 0, Alpha;
    LowPass(double cutoff, int rate) : Alpha(1 - exp(-2 * M_PI * cutoff / rate)) {}
    double Step(double x) { return State += Alpha * (x - State); }
};

// An exponential decay with a short linear attack: no click at the start.
double Envelope(double t, double attack, double decay);
// A bell-like tone: a few inharmonic partials, each decaying at its own rate.
double Bell(double t, double frequency, double decay);

// Samples of an effect of the length, one call of sample(t) each, in time order.
template <typename Sample> std::vector<float> Synthesise(double seconds, Sample sample) {
    std::vector<float> out(size_t(EffectRate * seconds), 0.0f);
    for (size_t i = 0; i < out.size(); ++i) out[i] = float(sample(double(i) / EffectRate));
    return out;
}

// The loudest sample an effect may reach: -5 dBFS, so the encoded file stays below -3 dBFS.
constexpr float EffectPeak = 0.56f;
// Levels the samples to the peak and fades the first millisecond in and the last 5 ms out.
void FinishEffect(std::vector<float>* samples, int rate, float peak);

// How loud a sound is: the RMS of its loudest 50 ms (channels interleaved), in dBFS; sox's "RMS Pk dB".
// -200 for silence.
double LoudestRms(const std::vector<float>& samples, int channels, int rate);
// The effects are levelled by family, so that effects heard side by side (a swap and the match after it, one
// tool and the next) are as loud as each other: each family has one loudness.
struct EffectFamily {
    const char* Name;
    double Loudness; // dBFS, the RMS of the loudest 50 ms
};
// The family of an effect by its file's stem; null for a stem that belongs to none.
const EffectFamily* EffectFamilyOf(const std::string& stem);
// Levels an effect to the loudness, turns its peaks down to the peak with a smooth gain (2.5 ms either side
// of each peak, so nothing clicks), and fades its ends as FinishEffect does.
void LevelEffect(std::vector<float>* samples, int rate, double loudness, float peak = EffectPeak);
// The narrator's voice stands above the music, which stands above the ambience; with the effects on top the
// loudest moment still leaves a little headroom, and the mixer's limiter takes what is left.
constexpr double VoiceLoudness = -15;
constexpr double MusicLoudness = -21;
// Levels a loop to the loudness without touching its ends, so it still joins where it did.
void LevelLoop(std::vector<float>* samples, int channels, int rate, double loudness);
// A cave's air: filtered noise that swells and falls over the loop, with drops of water of pitches between
// the two; rendered as a ring, so the loop joins without a click. Mono at the rate, levelled to 0.3.
std::vector<float> CaveAmbience(uint64_t seed, double seconds, int drops, double dropLow, double dropHigh,
                                int rate);
// An effect's file Generated/<stem>.ogg, levelled to its family's loudness, faded and encoded from the
// samples make gives at the rate, added to the files; the <Sound> that plays it under the name (a define) is
// returned. A stem of no family stops the build.
std::string AddEffectFile(std::vector<GeneratedFile>* files, const std::string& stem, const std::string& name,
                          std::function<std::vector<float>()> make, int rate = EffectRate);
// The music loops.
void AddMusicFiles(std::vector<GeneratedFile>* files);

// General MIDI programs of the sound font, counted from 0, that the effects play.
enum EffectProgram : int {
    CelestaProgram = 8,
    GlockenspielProgram = 9,
    MusicBoxProgram = 10,
    VibraphoneProgram = 11,
    TubularBellsProgram = 14,
    HarpProgram = 46,
    WoodblockProgram = 115,
};
// The MIDI key nearest a frequency in Hz.
inline int KeyOfFrequency(double hz) {
    return int(std::lround(69 + 12 * std::log2(hz / 440.0)));
}
// A note of an effect: when it starts and how long it is held, in seconds, its MIDI key and velocity.
struct EffectNote {
    double At, Length;
    int Key, Velocity;
};
// The notes played by one instrument of the General MIDI sound font through FluidSynth, in a small room: mono
// at the rate, for the seconds. Empty when the sound font cannot be had.
std::vector<float> PlayInstrument(int program, const std::vector<EffectNote>& notes, double seconds,
                                  int rate = EffectRate);
