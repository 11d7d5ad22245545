// Test fixtures: small Ogg Vorbis files encoded at test time, and a reference decode to compare against.
#pragma once

#include <vorbis/vorbisenc.h>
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
    std::string temporary = path + "." + std::to_string(getpid()) + ".tmp";
    FILE* file = fopen(temporary.c_str(), "wb");
    if (!file) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, long(channels), long(rate), 0.4f) != 0) {
        fclose(file);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) {
        fwrite(page.header, 1, size_t(page.header_len), file);
        fwrite(page.body, 1, size_t(page.body_len), file);
    }
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    fwrite(page.header, 1, size_t(page.header_len), file);
                    fwrite(page.body, 1, size_t(page.body_len), file);
                }
            }
        }
    };
    const uint32_t chunk = 1024;
    double phase = 0;
    uint32_t seed = 12345;
    for (uint32_t done = 0; done < frames;) {
        uint32_t n = frames - done < chunk ? frames - done : chunk;
        float** buffer = vorbis_analysis_buffer(&dsp, int(n));
        for (uint32_t i = 0; i < n; ++i) {
            double hz = 220.0 + 660.0 * double(done + i) / double(frames);
            phase += 2.0 * M_PI * hz / rate;
            for (uint32_t c = 0; c < channels; ++c) {
                seed = seed * 1664525u + 1013904223u;
                float hiss = noise * (float(seed >> 8) / 8388608.0f - 1.0f);
                buffer[c][i] = float(amplitude * std::sin(phase + c * 0.7)) + hiss;
            }
        }
        vorbis_analysis_wrote(&dsp, int(n));
        drain();
        done += n;
    }
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page)) {
        fwrite(page.header, 1, size_t(page.header_len), file);
        fwrite(page.body, 1, size_t(page.body_len), file);
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    if (fclose(file) != 0) return false;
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
