// Fuzz target: the Ogg Vorbis bytes of a packaged Sound reach vorbisfile through the package's item reader
// and our stream callbacks, once as one whole item decoded into a buffer and once as a stream of items
// decoded ring by ring, rewound and decoded again. No input may read out of bounds, hang or leave a block.
//
// The input is one byte, which sets the size of the stream's items (64 x (1 + byte)), then the Ogg file.
#include "engine/audio/audio.h"
#include "engine/audio/sound.h"
#include "engine/core/base.h"
#include "engine/core/memory.h"
#include "engine/package/package.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The package file lives in memory: every input rewrites it, and a disk would set the pace.
const std::string& PackagePath() {
    static const std::string path = CreateMemoryFile("sound_ogg_fuzz.opx");
    return path;
}

// A package holding one Sound group: the record, then the Ogg bytes whole or in items of pieceBytes.
ResourceId WritePackage(ResourceId id, uint32_t flags, const uint8_t* ogg, uint32_t size,
                        uint32_t pieceBytes) {
    ResourceId package = OpenPackage(PackagePath().c_str(), FileCreateAlways, 0);
    if (package == NoId) return NoId;
    Sound sound;
    InitSoundTemplate(&sound);
    sound.Name = const_cast<char*>("fuzzed sound");
    sound.Flags = flags;
    sound.Type = SoundOggVorbis;
    ImageWriter image;
    bool written = WriteSoundImage(&sound, &image) == 0 &&
                   AppendRecordGroup(package, id, SoundResourceType, &image, 0) == 0;
    for (uint32_t at = 0; written && at < size; at += pieceBytes) {
        uint32_t count = size - at < pieceBytes ? size - at : pieceBytes;
        written = AppendItem(package, id, SoundResourceType, ogg + at, count, 0) == 0;
    }
    ClosePackage(package);
    return written ? OpenPackage(PackagePath().c_str(), FileRead, 1) : NoId;
}

// Decodes a streaming sound through its ring until its data ends (bounded), then rewinds and decodes again.
void DecodeStream(Sound* sound) {
    for (int pass = 0; pass < 2; ++pass) {
        for (int fill = 0; fill < 64 && sound->StopPosition == NoStopPosition; ++fill)
            if (FillSoundBuffer(sound, SoundRingBytes / 2) != 0) return;
        if (RewindSoundDecoder(sound) != 0) return;
        sound->StopPosition = NoStopPosition;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        EnablePackages();
        EnableTimers();
        EnableAnimations();
        StartClock();
        AudioOutputOptions = SoundCardOptions{SoundOutputPull, 0};
        AudioThreadEnabled = 0;
        return InitAudio(nullptr) == 0;
    }();
    if (!ready || size < 1 || size - 1 > MaxItemUnpackedSize) return 0;
    uint32_t blocksBefore = LiveBlockCount;
    const ResourceId id = HashName("fuzzed sound");
    const uint32_t pieceBytes = 64u * (1u + data[0]);
    const uint32_t kinds[2] = {SoundInPackage, SoundInPackage | SoundMayStream};
    for (uint32_t flags : kinds) {
        ResourceId package = WritePackage(id, flags, data + 1, uint32_t(size - 1),
                                          flags & SoundMayStream ? pieceBytes : uint32_t(size));
        if (package == NoId) continue;
        if (LoadSounds(package, id) == id) {
            Sound* sound = GetSound(id);
            if (sound->Streaming) {
                PlaySound(id, 0, 0, SoundMusic);
                DecodeStream(sound);
            }
            int16_t mixed[2 * 512];
            MixSoundCard(SoundDevice, mixed, 512);
        }
        // A Sound whose decoder or buffer failed stays registered, as a load from a package leaves it.
        if (FindSound(id)) DestroySound(id);
        ClosePackage(package);
    }
    if (LiveBlockCount != blocksBefore) abort();
    return 0;
}
