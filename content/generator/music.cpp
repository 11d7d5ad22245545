// The music loops: a pad, a bass and a plucked arpeggio rendered into a ring as long as the loop, so every
// note that rings past the end sounds again at the start and the loop joins without a click.
#include "content/generator/shared.h"
#include "content/generator/sounds.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int MusicRate = 44100;

double Midi(int note) {
    return 440.0 * pow(2.0, (note - 69) / 12.0);
}

struct Tune {
    const char* File;
    double Beat;                          // seconds per beat
    int BeatsPerChord;                    // the chord changes every so many beats
    std::vector<std::vector<int>> Chords; // MIDI notes, the lowest first
    uint64_t Seed;
    double Pluck; // how loud the arpeggio is against the pad
};

// Adds a stereo sample at a frame of the ring.
void Add(std::vector<float>& ring, size_t frames, size_t frame, double left, double right) {
    size_t at = (frame % frames) * 2;
    ring[at] += float(left);
    ring[at + 1] += float(right);
}

std::vector<float> Render(const Tune& tune) {
    Random random(tune.Seed);
    double chordSeconds = tune.Beat * tune.BeatsPerChord;
    size_t frames = size_t(chordSeconds * double(tune.Chords.size()) * MusicRate);
    std::vector<float> ring(frames * 2, 0.0f);
    for (size_t c = 0; c < tune.Chords.size(); ++c) {
        const std::vector<int>& chord = tune.Chords[c];
        double start = c * chordSeconds;
        // The pad: each chord tone swells in and out, overlapping the next chord by a second.
        double padLength = chordSeconds + 1.2;
        for (size_t k = 0; k < chord.size(); ++k) {
            double f = Midi(chord[k] + 12),
                   pan = 0.3 + 0.4 * double(k) / std::max<size_t>(1, chord.size() - 1);
            for (size_t i = 0; i < size_t(padLength * MusicRate); ++i) {
                double t = double(i) / MusicRate;
                double env = sin(M_PI * t / padLength);
                env *= env;
                double v = (sin(2 * M_PI * f * t) + 0.35 * sin(2 * M_PI * f * 2.003 * t) +
                            0.25 * sin(2 * M_PI * f * 0.998 * t + 1.3)) *
                           env * 0.055;
                Add(ring, frames, size_t(start * MusicRate) + i, v * (1 - pan), v * pan);
            }
        }
        // The bass: the root, an octave down, on the first and third beats.
        for (int b = 0; b < tune.BeatsPerChord; b += 2) {
            double f = Midi(chord[0] - 12), length = tune.Beat * 1.8;
            for (size_t i = 0; i < size_t(length * MusicRate); ++i) {
                double t = double(i) / MusicRate;
                double env = std::min(1.0, t / 0.02) * exp(-t / (length * 0.45));
                double v = (sin(2 * M_PI * f * t) + 0.2 * sin(4 * M_PI * f * t)) * env * 0.16;
                Add(ring, frames, size_t((start + b * tune.Beat) * MusicRate) + i, v, v);
            }
        }
        // The arpeggio: chord tones an octave or two up, on eighth notes, some left out.
        for (int step = 0; step < tune.BeatsPerChord * 2; ++step) {
            if (random.Uniform(0, 1) < 0.25) continue;
            int note = chord[random.Next() % chord.size()] + (random.Next() % 3 == 0 ? 24 : 12);
            double f = Midi(note), at = start + step * tune.Beat / 2, pan = random.Uniform(0.2, 0.8);
            double length = 1.4;
            for (size_t i = 0; i < size_t(length * MusicRate); ++i) {
                double t = double(i) / MusicRate;
                double env = std::min(1.0, t / 0.004) * exp(-t / 0.35);
                double v = (sin(2 * M_PI * f * t) + 0.3 * sin(2 * M_PI * f * 3.01 * t) * exp(-t / 0.08)) *
                           env * tune.Pluck;
                Add(ring, frames, size_t(at * MusicRate) + i, v * (1 - pan), v * pan);
            }
        }
    }
    return ring;
}

const Tune Tunes[] = {
    // The main menu: D minor, i - VI - III - VII, unhurried.
    {"menu_music.ogg",
     0.75,
     4,
     {{50, 53, 57, 62}, {46, 50, 53, 58}, {53, 57, 60, 65}, {48, 52, 55, 60}},
     301,
     0.09},
    // The story map: A minor, a slower walk with a held fifth.
    {"map_music.ogg",
     0.9,
     4,
     {{45, 52, 57, 60}, {41, 48, 53, 57}, {43, 50, 55, 59}, {45, 52, 57, 64}},
     302,
     0.07},
    // The intro: played once under the whole story, 32 chords of four beats, about two minutes; D major and
    // its relative minor, from wonder to loss and back to hope.
    {"intro_music.ogg",
     0.95,
     4,
     {{50, 57, 62, 66}, {47, 54, 59, 62}, {43, 50, 55, 59}, {45, 52, 57, 61}, {50, 57, 62, 66},
      {47, 54, 59, 62}, {43, 50, 55, 59}, {45, 52, 57, 61}, {47, 54, 59, 62}, {43, 50, 55, 59},
      {40, 47, 52, 55}, {42, 49, 54, 57}, {47, 54, 59, 62}, {43, 50, 55, 59}, {40, 47, 52, 55},
      {42, 49, 54, 58}, {47, 54, 59, 62}, {47, 54, 59, 62}, {43, 50, 55, 59}, {45, 52, 57, 61},
      {50, 57, 62, 66}, {45, 52, 57, 61}, {47, 54, 59, 62}, {43, 50, 55, 59}, {50, 57, 62, 66},
      {47, 54, 59, 62}, {43, 50, 55, 59}, {45, 52, 57, 61}, {43, 50, 55, 59}, {45, 52, 57, 61},
      {50, 57, 62, 66}, {50, 57, 62, 66}},
     303,
     0.06},
    // The six chapters, each in a key and a pace of its own: amber E minor, golden G major, grey B minor at a
    // walk, the forge's C minor with a heavier bass step, the lake's F major, the deep's A minor.
    {"chapter_1_music.ogg",
     0.8,
     4,
     {{40, 47, 52, 55}, {36, 43, 48, 52}, {43, 50, 55, 59}, {38, 45, 50, 54}},
     311,
     0.08},
    {"chapter_2_music.ogg",
     0.7,
     4,
     {{43, 50, 55, 59}, {40, 47, 52, 55}, {36, 43, 48, 52}, {38, 45, 50, 54}},
     312,
     0.09},
    {"chapter_3_music.ogg",
     0.95,
     4,
     {{47, 54, 59, 62}, {43, 50, 55, 59}, {45, 52, 57, 61}, {42, 49, 54, 57}},
     313,
     0.06},
    {"chapter_4_music.ogg",
     0.75,
     4,
     {{48, 55, 60, 63}, {44, 51, 56, 60}, {46, 53, 58, 62}, {43, 50, 55, 59}},
     314,
     0.08},
    {"chapter_5_music.ogg",
     0.85,
     4,
     {{41, 48, 53, 57}, {38, 45, 50, 53}, {46, 53, 58, 62}, {48, 55, 60, 64}},
     315,
     0.07},
    {"chapter_6_music.ogg",
     0.8,
     4,
     {{45, 52, 57, 60}, {41, 48, 53, 57}, {48, 55, 60, 64}, {43, 50, 55, 59}},
     316,
     0.08},
};

} // namespace

void AddMusicFiles(std::vector<GeneratedFile>* files) {
    for (const Tune& tune : Tunes)
        files->push_back({std::string("Generated/") + tune.File, [tune] {
                              std::vector<float> ring = Render(tune);
                              // Levelled only, a loop has no start or end to fade; below the voice.
                              LevelLoop(&ring, 2, MusicRate, MusicLoudness);
                              return EncodeVorbis(ring, 2, MusicRate, 0.4f);
                          }});
}
