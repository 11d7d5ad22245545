// The Ogg Vorbis encoder that the content generator and the tests' sound fixtures share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The stream serial of the generated content: fixed, so the same samples give the same file.
constexpr int32_t ContentVorbisSerial = 0x51454E44;

// Mono or interleaved stereo samples in [-1, 1] to a whole Ogg Vorbis file at the quality given (0 to 1),
// with the stream serial given, in chunks of 1024 frames. "" when the encoder refuses the channels or rate.
std::string EncodeVorbis(const std::vector<float>& samples, int channels, int rate, float quality,
                         int32_t serial = ContentVorbisSerial);
