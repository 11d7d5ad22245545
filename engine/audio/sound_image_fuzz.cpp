// Fuzz target: a Sound record image from a package is untrusted; reading it never reads past the bytes, and
// what it accepts writes back into an image.
#include "engine/audio/sound.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageReader reader;
    InitImageReader(&reader, data, size);
    Sound sound;
    AnimationInstance* instances = nullptr;
    if (ReadSoundImage(&reader, &sound, &instances) == 0) {
        if (sound.Category >= SoundCategoryCount) __builtin_trap();
        ImageWriter writer;
        if (WriteSoundImage(&sound, &writer) != 0 || writer.Length < SoundImageSize) __builtin_trap();
    }
    MemFree(&instances);
    return 0;
}
