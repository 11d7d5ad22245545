// Test fixtures: small Ogg Vorbis files encoded at test time, and a reference decode to compare against.
#pragma once

#include "tools/vorbis_encode.h"

#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

// Writes an Ogg Vorbis file of frames frames: a tone that changes pitch as it goes, so that a shifted or
// repeated stretch of output does not match by chance, with some hiss if asked (hiss packs badly, which
// makes a file large). Returns false when it cannot be written.
// Test programs run side by side in one folder: the file is written under a name of its own and renamed.
inline bool WriteOggTone(const std::string& path, uint32_t channels, uint32_t rate, uint32_t frames,
                         float amplitude = 0.4f, float noise = 0.0f) {
    std::vector<float> samples(size_t(frames) * channels);
    double phase = 0;
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < frames; ++i) {
        double hz = 220.0 + 660.0 * double(i) / double(frames);
        phase += 2.0 * M_PI * hz / rate;
        for (uint32_t c = 0; c < channels; ++c) {
            seed = seed * 1664525u + 1013904223u;
            float hiss = noise * (float(seed >> 8) / 8388608.0f - 1.0f);
            samples[size_t(i) * channels + c] = float(amplitude * std::sin(phase + c * 0.7)) + hiss;
        }
    }
    std::string bytes = EncodeVorbis(samples, int(channels), int(rate), 0.4f, 1234);
    if (bytes.empty()) return false;
    std::string temporary = path + "." + std::to_string(getpid()) + ".tmp";
    FILE* file = fopen(temporary.c_str(), "wb");
    if (!file) return false;
    bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (fclose(file) != 0 || !written) return false;
    return rename(temporary.c_str(), path.c_str()) == 0;
}

// The whole file decoded with a decoder of its own: 16-bit samples, interleaved.
inline std::vector<int16_t> DecodeOggFile(const std::string& path) {
    std::vector<int16_t> samples;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return samples;
    char buffer[4096];
    int section = 0;
    for (;;) {
        long k = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (k <= 0) break;
        size_t at = samples.size();
        samples.resize(at + size_t(k) / 2);
        memcpy(samples.data() + at, buffer, size_t(k));
    }
    ov_clear(&file);
    return samples;
}
