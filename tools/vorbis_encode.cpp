// The Ogg Vorbis encoder: headers first, then the samples in chunks, every page written as it fills.
#include "tools/vorbis_encode.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

// Encodes in one pass through libvorbis and libogg: samples go into the analysis state, come out
// as blocks, become packets through the bitrate manager, and are gathered into pages whose bytes
// are appended to the result. The three header packets must enter the stream before any audio.
// Nothing but the encoder setup is checked for failure.
std::string EncodeVorbis(const std::vector<float>& samples, int channels, int rate, float quality,
                         int32_t serial) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return "";
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    std::string bytes;
    // With all set, it forces out a page even if partly filled; otherwise it takes only the pages
    // libogg considers ready.
    auto flush = [&](bool all) {
        ogg_page page;
        while (all ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            bytes.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
            bytes.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
        }
    };
    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    // Forced, because Vorbis audio has to begin on a fresh page after the headers.
    flush(true);

    // Whole frames only: samples left over from an incomplete last frame are dropped.
    size_t frames = samples.size() / size_t(channels), done = 0;
    for (;;) {
        // 2500 frames go in as 1024, 1024 and 452, then a chunk of 0 ends the input.
        size_t chunk = std::min<size_t>(1024, frames - done);
        if (chunk == 0) {
            // Writing 0 marks the end of the stream, so the loop below must still run once to
            // drain the last blocks before the break.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(chunk));
            for (size_t i = 0; i < chunk; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(done + i) * size_t(channels) + size_t(c)];
            vorbis_analysis_wrote(&dsp, int(chunk));
            done += chunk;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                flush(false);
            }
        }
        if (chunk == 0) break;
    }
    flush(true);
    // Block before dsp state and info last, since each was set up from the one cleared after it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return bytes;
}
