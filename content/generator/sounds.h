// The pieces the sound makers share: levelling, ends, and the music loops.
#pragma once

#include "content/generator/generator.h"
#include "tools/vorbis_encode.h"

#include <vector>

// The loudest sample an effect may reach: -5 dBFS, so the encoded file stays below -3 dBFS.
constexpr float EffectPeak = 0.56f;
// Levels the samples to the peak and fades the first millisecond in and the last 5 ms out.
void FinishEffect(std::vector<float>* samples, int rate, float peak);
// A cave's air: filtered noise that swells and falls over the loop, with drops of water of pitches between
// the two; rendered as a ring, so the loop joins without a click. Mono at the rate, levelled to 0.3.
std::vector<float> CaveAmbience(uint64_t seed, double seconds, int drops, double dropLow, double dropHigh,
                                int rate);
// The music loops.
void AddMusicFiles(std::vector<GeneratedFile>* files);
