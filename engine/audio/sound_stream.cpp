// Packaged sounds: the streams vorbisfile reads out of package items, and the Sound kind's Load and Save.
#include "engine/audio/audio.h"
#include "engine/package/package.h"

#include <vector>

// Lets vorbisfile read a packaged sound by resource id rather than through an open file, and moves
// sounds between the registry and a package. The Ogg callbacks turn their source pointer back into
// the id, and each read, seek or tell then looks the Sound up again and works on its
// StreamPosition, the one cursor they share. Loading builds a Sound from its record; saving writes
// the record first, then, for a sound flagged SoundInPackage, its file's bytes.
size_t ReadSoundStream(void* buffer, size_t size, size_t count, ResourceId id) {
    Sound* sound = GetSound(id);
    if (!sound) return 0;
    return ReadGroupStream(sound->PackageId, id, SoundResourceType, &sound->StreamPosition, buffer, size,
                           count);
}

int SeekSoundStream(ResourceId id, int64_t offset, int origin) {
    Sound* sound = GetSound(id);
    if (!sound) return -1;
    return SeekGroupStream(sound->PackageId, id, SoundResourceType, &sound->StreamPosition, offset, origin);
}

int CloseSoundStream(ResourceId) {
    // No handle is held between calls, so there is nothing to release.
    return 0;
}

long TellSoundStream(ResourceId id) {
    Sound* sound = GetSound(id);
    return sound ? long(sound->StreamPosition) : -1;
}

// The source pointer is never dereferenced: its value is the id itself.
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

int DropSoundFileItem(Sound* sound) {
    // Item 1 is the first one after the record, where SaveSounds starts the file's bytes.
    PackageItem* item = GetPackageItem(sound->PackageId, sound->Id, SoundResourceType, 1);
    if (!item) return -1;
    MemFree(&item->Data);
    return 0;
}

ResourceId LoadSounds(ResourceId package, ResourceId id) {
    EngineLockHold hold;
    if (!AudioReady || SoundRegistry.Count >= SoundKind::Limit) return NoId;
    RecordItem item;
    if (ReadRecordItem(package, id, SoundResourceType, &item) != 0) return NoId;
    Sound sound;
    AnimationInstance* instances = nullptr;
    ResourceId made = NoId;
    // The package id is in place before CreateSound opens the decoder, which reads the stream through it.
    if (ReadSoundImage(&item.Image, &sound, &instances) == 0 && HashName(sound.Name) == id) {
        sound.PackageId = package;
        sound.StreamPosition = 0;
        made = CreateSound(&sound);
    }
    // The instance list is freed here whether or not a sound was made.
    MemFree(&instances);
    return made;
}

int SaveSounds(ResourceId package, ResourceId id, uint32_t itemFlags) {
    EngineLockHold hold;
    Sound* sound = GetSound(id);
    // LoadSounds accepts a record only if its name hashes to the id, so a nameless sound is
    // refused before anything is written.
    if (!sound || !sound->Name || !sound->Name[0]) return -1;
    ImageWriter image;
    if (WriteSoundImage(sound, &image) != 0) return -1;
    if (AppendRecordGroup(package, id, SoundResourceType, &image, itemFlags) != 0) return -1;
    if (!(sound->Flags & SoundInPackage)) return 0;
    // The file follows the record: whole, or in ring-sized items for a sound that may stream.
    std::vector<uint8_t> bytes;
    if (!sound->FileName ||
        ReadWholeFile(NativePath(sound->FileName).c_str(), &bytes, MaxItemUnpackedSize) != 0)
        return -1;
    // The caller's itemFlags apply to the record alone; file items get 0.
    if (!(sound->Flags & SoundMayStream))
        return AppendItem(package, id, SoundResourceType, bytes.data(), uint32_t(bytes.size()), 0);
    // A file of two and a half rings becomes three items, the last half a ring long; an empty file
    // adds none.
    for (size_t at = 0; at < bytes.size(); at += SoundRingBytes) {
        auto count = uint32_t(std::min<size_t>(SoundRingBytes, bytes.size() - at));
        if (AppendItem(package, id, SoundResourceType, bytes.data() + at, count, 0) != 0) return -1;
    }
    return 0;
}
