// The streams of packaged sounds, read by vorbisfile through the four callbacks.
#include "engine/audio/audio.h"

size_t ReadSoundStream(void*, size_t, size_t, ResourceId) {
    return 0;
}
int SeekSoundStream(ResourceId, int64_t, int) {
    return -1;
}
int CloseSoundStream(ResourceId) {
    return 0;
}
long TellSoundStream(ResourceId) {
    return -1;
}
int DropSoundFileItem(Sound*) {
    return -1;
}

size_t OggReadCallback(void* buffer, size_t size, size_t count, void* source) {
    return ReadSoundStream(buffer, size, count, ResourceId(reinterpret_cast<uintptr_t>(source)));
}
int OggSeekCallback(void* source, int64_t offset, int origin) {
    return SeekSoundStream(ResourceId(reinterpret_cast<uintptr_t>(source)), offset, origin);
}
int OggCloseCallback(void* source) {
    return CloseSoundStream(ResourceId(reinterpret_cast<uintptr_t>(source)));
}
long OggTellCallback(void* source) {
    return TellSoundStream(ResourceId(reinterpret_cast<uintptr_t>(source)));
}
