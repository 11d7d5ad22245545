// The Sound kind: decoding through vorbisfile into sound-card buffers, playing, fading, delayed copies.
#include "engine/audio/sound.h"

#include "content/ids.h"
#include "engine/audio/audio.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"

#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

// Turns sound records into playing sound-card buffers. Opening a decoder reads the stream's format
// and length. CreateSoundBuffer then either decodes a whole sound into its buffer or sets up a
// ring, which PlaySound refills from the start. Fades combine an animation curve on the sound with
// a timer that ends it, while delayed requests play on duplicate buffers that timers own and
// release. Functions that take the engine lock call one another while holding it, so it has to be
// re-entrant. The last two functions write a record to a fixed-offset image and read it back,
// leaving buffer and decoder behind.
struct SoundDecoder {
    OggVorbis_File File;
    bool DamageReported; // a damaged stretch of this stream has been named on stderr
};

Registry<SoundKind> SoundRegistry;
// A reference to the registry's own Ready flag, not a second variable: when DestroyAllSounds
// clears Ready, CreateSound and PlaySoundDelayed see it here at once.
int32_t& AudioReady = SoundRegistry.Ready;
// Indexed by Sound::Category, so a category has to be checked against SoundCategoryCount before it
// reaches ApplySoundVolume's multiplication.
float CategoryVolumes[SoundCategoryCount] = {1.0f, 1.0f, 1.0f};
// One counter serves the animation instances of all sounds; PlaySoundAnimation advances it and
// steps over NoId.
uint32_t NextSoundInstanceId = 0;

namespace {

// Bytes of one animation instance in an image: two 32-bit ids and three 64-bit times, 4 + 4 + 3 *
// 8 = 32. WriteSoundImage and ReadSoundImage both step by it.
constexpr uint32_t InstanceImageSize = 32;

// ov_clear has to run before the block is freed, because the vorbisfile state lives inside it.
// DecoderOpen is cleared outside the test, since a SoundNoDecoder sound counts as open without
// owning a block.
void CloseDecoder(Sound* sound) {
    if (sound->Decoder) {
        ov_clear(&sound->Decoder->File);
        MemFree(&sound->Decoder);
    }
    sound->DecoderOpen = 0;
}

// A packaged sound reads its package's items; one compiled from definitions has no package yet and reads
// its file, whose bytes a build then writes into the package.
bool ReadsFromPackage(const Sound* sound) {
    return (sound->Flags & SoundInPackage) && sound->PackageId != 0;
}

// A sound played, resumed or stopped at once during its fade-out: the fade is over, its timer and its curve
// both.
void CancelFadeOut(Sound* sound) {
    // FadeTimer is the sole sign of a fade-out under way; without it nothing is removed, not even
    // a fade-out curve that has run to its end.
    if (sound->FadeTimer == NoId) return;
    RemoveTimer(sound->FadeTimer);
    sound->FadeTimer = NoId;
    sound->FadeCurve = 0;
    // The index stays put after a removal, so the instance that moves into the freed slot is
    // looked at too.
    for (uint32_t i = 0; i < sound->InstanceCount;) {
        if (sound->Instances[i].AnimationID == ContentId::SoundFadeOut)
            RemoveAnimationInstanceAt(&sound->Instances, &sound->InstanceCount, i);
        else
            ++i;
    }
}

// What a stop and a pause share when they do not fade: any fade under way is called off and the buffer stops.
int StopSoundNow(Sound* sound) {
    // A sound without a buffer fails here before its fade is touched, which is why DestroySound
    // cancels the fade itself.
    if (!sound->Buffer) return -1;
    CancelFadeOut(sound);
    if (StopSoundBuffer(sound->Buffer) != 0) return -1;
    sound->Playing = 0;
    return 0;
}

// Declared ahead of their bodies because StartFadeOut has to compare a callback with
// StopSoundLater.
int32_t StopSoundLater(uint32_t timer);
int32_t PauseSoundLater(uint32_t timer);

// The fade-out of StopSound and PauseSound: the curve starts now, and a timer ends the sound 0.5 s later.
// A fade already under way keeps its curve and its time, so asking again neither makes the sound louder nor
// ends it later; only a stop asked during a fading pause turns that pause's end into a stop.
int StartFadeOut(Sound* sound, TimerCallback then) {
    // An id whose timer no longer exists counts as no fade, and a new one is started below.
    if (Timer* pending = sound->FadeTimer != NoId ? GetTimer(sound->FadeTimer) : nullptr) {
        // The swap goes one way: a pause asked while a stop fades leaves the stop in place.
        if (pending->Callback && then == StopSoundLater) pending->Callback = StopSoundLater;
        return 0;
    }
    // The timer carries the sound's id rather than its address, so EndFade looks the sound up
    // again and copes with one destroyed in the meantime.
    uint32_t timer = AddTimerWithWord(then, SoundFadeSeconds, sound->Id);
    if (timer == NoId) return -1;
    sound->FadeTimer = timer;
    // FadeCurve tells whether a curve was really added. Without one the timer still ends the sound
    // after SoundFadeSeconds, at an unfaded level.
    sound->FadeCurve = PlaySoundAnimation(sound->Id, ContentId::SoundFadeOut, 0.0f, 0.0f) != NoId ? 1 : 0;
    return 0;
}

// Shared end of both fades: finds the sound from the timer's word, then calls StopSound or
// PauseSound with fadeOut 0 so that the sound ends at once.
int32_t EndFade(uint32_t timer, int (*operation)(ResourceId, uint32_t)) {
    Timer* record = GetTimer(timer);
    if (!record) return -1;
    auto id = ResourceId(record->UserWord);
    Sound* sound = GetSound(id);
    // FadeTimer is cleared before the operation runs; otherwise StopSoundNow would reach
    // CancelFadeOut and remove the very timer whose callback is executing. The comparison leaves a
    // newer fade of the same sound alone.
    if (sound && sound->FadeTimer == timer) {
        sound->FadeTimer = NoId;
        sound->FadeCurve = 0;
    }
    return operation(id, 0);
}
int32_t StopSoundLater(uint32_t timer) {
    return EndFade(timer, StopSound);
}
int32_t PauseSoundLater(uint32_t timer) {
    return EndFade(timer, PauseSound);
}

// Plays the copy of a delayed request, unless one was started in this frame already.
int32_t StartDelayedSound(uint32_t timer) {
    Timer* record = GetTimer(timer);
    if (!record) return -1;
    auto* request = reinterpret_cast<SoundRequest*>(record->UserWord);
    // The request changes hands here: with the word and the ownership flag cleared, the timer no
    // longer refers to the block that is freed below.
    record->UserWord = 0;
    record->Flags &= ~uint32_t(TimerOwnsUserBlock);
    if (!request) return -1;
    ResourceId id = request->SoundID;
    uint32_t category = request->Category;
    bool gameOwned = request->GameOwned != 0;
    MemFree(&request);

    Sound* sound = GetSound(id);
    // Two requests for one sound that come due in the same main-loop step see the same FrameTime,
    // so the second ends here and the sound is not doubled. The exact comparison works because the
    // stamp is a plain copy of FrameTime.
    if (!sound || sound->LastDelayedStart == FrameTime) return 0;
    if (!sound->Buffer && CreateSoundBuffer(id) != 0) return 0;
    // The level and category are set on the sound's own record and buffer before the duplicate is
    // made; no volume is set on the copy afterwards.
    sound->CurrentVolume = sound->Volume;
    sound->CurrentPan = sound->Pan;
    sound->CurrentFrequency = sound->Frequency;
    sound->Category = category;
    ApplySoundVolume(sound);
    SoundBuffer* copy = nullptr;
    if (DuplicateSoundBuffer(SoundDevice, sound->Buffer, &copy) != 0) return 0;
    if (SetSoundBufferPosition(copy, 0) != 0) {
        ReleaseSoundBuffer(copy);
        return 0;
    }
    // From here the copy belongs to this timer, which is due after the sound's full length. If no
    // timer can be had, nothing would ever release the copy, so it is given back unplayed.
    uint32_t release = AddTimerWithWord(ReleaseSoundCopy, sound->Duration, reinterpret_cast<uintptr_t>(copy));
    if (release == NoId) {
        ReleaseSoundBuffer(copy);
        return 0;
    }
    // The flag is what ReleaseSoundCopy and ReleaseDelayedSoundTimers go by to know that the
    // timer's word is a buffer.
    GetTimer(release)->Flags |= TimerHoldsSoundCopy | (gameOwned ? uint32_t(TimerGameOwned) : 0u);
    // Stamped only once the copy and its timer exist, so a failed attempt does not block another
    // request in the same frame.
    sound->LastDelayedStart = FrameTime;
    PlaySoundBuffer(copy, 0);
    return 0;
}

// Timer callback whose word counts the passes left. A count of 3 runs, adds a timer with 2, then
// one with 1, and stops: three runs set 0.05 s apart. A count of 0 or below still gives one run.
int32_t ReapplySoundVolumes(uint32_t timer) {
    Timer* record = GetTimer(timer);
    if (!record) return -1;
    auto passes = int32_t(uint32_t(record->UserWord));
    for (uint32_t i = 0; i < SoundRegistry.Count; ++i) {
        Sound* sound = SoundRegistry.Entries[i].Rec;
        if (!sound->Buffer) continue;
        // ApplySoundVolume has to come last, as it puts the real level back after the two forced
        // ones. Only the buffers of registered sounds are touched, not the copies held by timers.
        SetSoundBufferVolume(sound->Buffer, -9999);
        SetSoundBufferVolume(sound->Buffer, SoundVolumeMin);
        ApplySoundVolume(sound);
    }
    if (passes - 1 > 0) {
        if (AddTimerWithWord(ReapplySoundVolumes, 0.05f, uint32_t(passes - 1)) == NoId) return -1;
    }
    return 0;
}

} // namespace

// Runs as a timer callback and is also called directly by ReleaseDelayedSoundTimers. The flag and
// the word are cleared before the release, so a second call on the same timer returns -1 instead
// of releasing the buffer twice.
int32_t ReleaseSoundCopy(uint32_t timer) {
    Timer* record = GetTimer(timer);
    if (!record || !(record->Flags & TimerHoldsSoundCopy)) return -1;
    record->Flags &= ~uint32_t(TimerHoldsSoundCopy);
    auto* copy = reinterpret_cast<SoundBuffer*>(record->UserWord);
    record->UserWord = 0;
    StopSoundBuffer(copy);
    ReleaseSoundBuffer(copy);
    return 0;
}

// ---- The kind ------------------------------------------------------------------------------------------

int SoundKind::CopyOwned(Sound* record, const Sound* source) {
    // The owned pointers are cleared before the first copy that can fail, so a half-copied record
    // holds none of the source's blocks. The new record also starts with no buffer, decoder or
    // fade of its own.
    record->FileName = nullptr;
    record->Instances = nullptr;
    record->Buffer = nullptr;
    record->Decoder = nullptr;
    record->DecoderOpen = 0;
    record->FadeTimer = NoId;
    record->FadeCurve = 0;
    if (source->FileName && CopyBlock(&record->FileName, source->FileName, strlen(source->FileName) + 1) != 0)
        return -1;
    return CopyBlock(&record->Instances, source->Instances,
                     size_t(source->InstanceCount) * sizeof(AnimationInstance));
}

// The buffer goes first because its release can fail; the function then returns with the decoder,
// name and instances still in place.
int SoundKind::FreeOwned(Sound* record) {
    if (record->Buffer) {
        if (ReleaseSoundBuffer(record->Buffer) != 0) return -1;
        record->Buffer = nullptr;
    }
    CloseDecoder(record);
    MemFree(&record->FileName);
    MemFree(&record->Instances);
    record->InstanceCount = 0;
    return 0;
}

// Mono, 16 bits and 44100 Hz are only starting values, which OpenSoundDecoder replaces for Vorbis
// sounds. FadeTimer has to be NoId, since the fade functions take any other value for a timer.
int InitSoundTemplate(Sound* sound) {
    *sound = Sound{};
    sound->Id = NoId;
    sound->Volume = 1.0f;
    sound->Channels = 1;
    sound->BitsPerSample = 16;
    sound->SampleRate = 44100;
    sound->FadeTimer = NoId;
    return 0;
}

// Copies the template into the registry, then opens the decoder even when no buffer is wanted yet,
// because that is where the length and format come from.
ResourceId CreateSound(const Sound* template_) {
    EngineLockHold hold;
    if (!AudioReady) return NoId;
    ResourceId id = RegistryCreate(&SoundRegistry, template_);
    if (id == NoId) return NoId;
    Sound* sound = GetSound(id);
    if (OpenSoundDecoder(sound) != 0) return NoId;
    if (!(sound->Flags & SoundNoBuffer)) return CreateSoundBuffer(id) == 0 ? id : NoId;
    // A sound made on its first play keeps only the length its decoder told: the decoder's tables and the
    // unpacked bytes it read wait in the package until the buffer is made, which opens them again.
    CloseDecoder(sound);
    if (sound->Type == SoundOggVorbis && ReadsFromPackage(sound) && !(sound->Flags & SoundMayStream) &&
        DropSoundFileItem(sound) != 0)
        return NoId;
    return id;
}

// Returns -1 for an unknown id. The result of StopSound is ignored, as it also fails for a sound
// that simply has no buffer.
int64_t DestroySound(ResourceId id) {
    EngineLockHold hold;
    Sound* sound = GetSound(id);
    if (!sound) return -1;
    StopSound(id, 0);
    // Needed for a sound without a buffer: StopSoundNow returns before cancelling, and the fade's
    // timer would outlive the sound.
    CancelFadeOut(sound);
    return RegistryDestroy(&SoundRegistry, id);
}

// Takes entry 0 until the registry is empty, because each destruction shortens the list. If one
// fails, Ready stays set and the remaining sounds stay registered.
int DestroyAllSounds() {
    EngineLockHold hold;
    while (SoundRegistry.Count != 0)
        if (DestroySound(SoundRegistry.Entries[0].Key) < 0) return -1;
    SoundRegistry.Ready = 0;
    return 0;
}

RegistryEntry<Sound>* FindSound(ResourceId id) {
    return RegistryFind(&SoundRegistry, id);
}
Sound* GetSound(ResourceId id) {
    return RegistryGet(&SoundRegistry, id);
}
int SortSounds() {
    if (!AudioReady) return -1;
    return RegistrySort(&SoundRegistry);
}

// ---- Decoder -------------------------------------------------------------------------------------------

int OpenSoundDecoder(Sound* sound) {
    // Makes a repeated open harmless: CreateSound opens the decoder and CreateSoundBuffer asks
    // again straight after.
    if (sound->DecoderOpen) return 0;
    // Such a sound counts as open with no Decoder block; its format and length stay as the record
    // gives them, and DecodeSound fills its buffer with silence.
    if (sound->Type == SoundNoDecoder) {
        sound->DecoderOpen = 1;
        return 0;
    }
    if (sound->Type != SoundOggVorbis) return -1;
    if (!MemAlloc(&sound->Decoder, sizeof(SoundDecoder))) return -1;
    int opened;
    if (ReadsFromPackage(sound)) {
        ov_callbacks callbacks{OggReadCallback, OggSeekCallback, OggCloseCallback, OggTellCallback};
        sound->StreamPosition = 0;
        // The callbacks get the sound's id packed into the pointer argument, not an address, so it
        // must not be dereferenced.
        opened = ov_open_callbacks(reinterpret_cast<void*>(uintptr_t(sound->Id)), &sound->Decoder->File,
                                   nullptr, 0, callbacks);
    } else {
        if (!sound->FileName) {
            MemFree(&sound->Decoder);
            return -1;
        }
        opened = ov_fopen(NativePath(sound->FileName).c_str(), &sound->Decoder->File);
    }
    // A failed open leaves nothing to clear.
    if (opened != 0) {
        MemFree(&sound->Decoder);
        return -1;
    }
    // For ov_info, -1 means the current logical stream; for ov_pcm_total it means the whole file.
    // The total is negative when the stream cannot be seeked, and the test below refuses that.
    vorbis_info* info = ov_info(&sound->Decoder->File, -1);
    ogg_int64_t frames = ov_pcm_total(&sound->Decoder->File, -1);
    // The PCM length is a 32-bit byte count: longer streams are refused rather than wrapped.
    if (!info || info->channels < 1 || info->rate < 1 || frames < 0 ||
        uint64_t(frames) * uint64_t(info->channels) * 2 > 0xFFFFFFFFull) {
        // The file is open by now, so it needs CloseDecoder and its ov_clear, not just a free. For
        // stereo the limit falls at 1073741823 frames, 4294967292 bytes; one frame more is
        // refused.
        CloseDecoder(sound);
        return -1;
    }
    sound->Channels = uint32_t(info->channels);
    sound->SampleRate = uint32_t(info->rate);
    sound->BitsPerSample = 16;
    sound->PcmBytes = uint32_t(uint64_t(frames) * sound->Channels * 2);
    // Bytes divided by bytes per second: 4410 mono frames at 44100 Hz are 8820 bytes, and 8820 /
    // (1 * 2 * 44100) = 0.1 s. Delayed copies are released after this time.
    sound->Duration = float(double(sound->PcmBytes) / (double(sound->Channels) * 2.0 * sound->SampleRate));
    sound->DecoderOpen = 1;
    return 0;
}

// A SoundNoDecoder sound has nothing to rewind and succeeds; a Vorbis sound whose decoder is
// closed fails.
int RewindSoundDecoder(Sound* sound) {
    if (!sound->Decoder) return sound->Type == SoundNoDecoder ? 0 : -1;
    return ov_pcm_seek(&sound->Decoder->File, 0) == 0 ? 0 : -1;
}

// Fills exactly the bytes asked for, in as many reads as it takes, since ov_read may return less
// than requested. When the stream ends it starts over for a looping sound, or else pads with
// silence. BufferBytes must not be 0, because WritePosition wraps by it.
int DecodeSound(Sound* sound, uint32_t bytes, uint8_t* destination) {
    // Set after a rewind that has produced nothing yet: a loop over a stream that yields no data (empty or
    // broken) ends there instead of rewinding for ever.
    bool rewound = false;
    while (bytes > 0) {
        long k = 0;
        if (sound->Decoder) {
            int section = 0;
            // The last arguments ask for little-endian, 2-byte, signed samples, matching the
            // 16-bit PCM format given to the buffer.
            k = ov_read(&sound->Decoder->File, reinterpret_cast<char*>(destination), int(bytes), 0, 2, 1,
                        &section);
        }
        if (k == OV_HOLE) {
            // A page whose checksum fails (a damaged package, a bad sector) is dropped by the decoder, which
            // picks up at the next whole page: the sound plays on past the gap, and its name is given once
            // so that a damaged file does not pass for a short sound.
            if (!sound->Decoder->DamageReported) {
                fprintf(stderr, "Sound %s: its data is damaged; the damaged part is skipped\n",
                        sound->Name ? sound->Name : "(unnamed)");
                sound->Decoder->DamageReported = true;
            }
            // A gap uses up no space: destination, bytes and rewound stay as they were, and the
            // next good data follows directly.
            continue;
        }
        if (k > 0) {
            if (uint32_t(k) > bytes) k = long(bytes);
            destination += k;
            bytes -= uint32_t(k);
            // Wraps at the end of the buffer: position 60000 plus 5536 bytes in a 65536-byte
            // buffer gives 0. The sum is taken in 64 bits so that it cannot overflow first.
            sound->WritePosition =
                uint32_t((uint64_t(sound->WritePosition) + uint64_t(k)) % sound->BufferBytes);
            // Data has arrived since the rewind, so the next end may rewind again; a short loop
            // can thus repeat several times within one fill.
            rewound = false;
            continue;
        }
        // Reached with k at 0 or negative, so a read error other than OV_HOLE is handled like the
        // end of the stream.
        if (sound->Loop && !rewound && sound->Decoder) {
            if (RewindSoundDecoder(sound) != 0) return -1;
            rewound = true;
            continue;
        }
        // Taken before the silence moves WritePosition on, so it marks the first silent byte:
        // 10000 bytes of sound written from position 0 give 10000.
        sound->StopPosition = sound->WritePosition;
        memset(destination, 0, bytes);
        sound->WritePosition = uint32_t((uint64_t(sound->WritePosition) + bytes) % sound->BufferBytes);
        // With rewound still set, a whole pass over the stream gave nothing. The silence has been
        // written, but the caller is told of the failure.
        return rewound ? -1 : 0;
    }
    return 0;
}

// Decodes the next bytes into the buffer at WritePosition. A range that crosses the buffer's end
// comes back as two regions: 32768 bytes from 49152 in a 65536-byte ring are 16384 at the end and
// 16384 at the start.
int FillSoundBuffer(Sound* sound, uint32_t bytes) {
    if (!sound->Buffer || sound->BufferBytes == 0) return -1;
    void *region1 = nullptr, *region2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    int locked =
        LockSoundBuffer(sound->Buffer, sound->WritePosition, bytes, &region1, &bytes1, &region2, &bytes2, 0);
    if (locked == SoundBufferLost) {
        // A lost buffer is restored and locked once more; a second failure is final.
        if (RestoreSoundBuffer(sound->Buffer) != 0) return -1;
        locked = LockSoundBuffer(sound->Buffer, sound->WritePosition, bytes, &region1, &bytes1, &region2,
                                 &bytes2, 0);
    }
    if (locked != 0) return -1;
    int decoded = DecodeSound(sound, bytes1, static_cast<uint8_t*>(region1));
    if (decoded == 0 && region2) decoded = DecodeSound(sound, bytes2, static_cast<uint8_t*>(region2));
    // Unlocked even when decoding failed, so the buffer is never left locked.
    int unlocked = UnlockSoundBuffer(sound->Buffer, region1, bytes1, region2, bytes2);
    return decoded == 0 && unlocked == 0 ? 0 : -1;
}

// Builds or rebuilds the card buffer, opening the decoder again if it was closed. A whole sound is
// filled here; a ring is left unfilled until PlaySound fills it.
int CreateSoundBuffer(ResourceId id) {
    EngineLockHold hold;
    Sound* sound = GetSound(id);
    if (!sound || !SoundDevice) return -1;
    if (OpenSoundDecoder(sound) != 0) return -1;
    if (sound->Buffer) {
        if (ReleaseSoundBuffer(sound->Buffer) != 0) return -1;
        sound->Buffer = nullptr;
    }
    // The comparison is strict: a sound of exactly SoundRingBytes is still held whole, even with
    // SoundMayStream set.
    bool streams = sound->PcmBytes > SoundRingBytes && (sound->Flags & SoundMayStream);
    uint32_t bytes = streams ? SoundRingBytes : sound->PcmBytes;
    SoundFormat format{};
    format.FormatTag = 1;
    format.Channels = uint16_t(sound->Channels);
    format.SamplesPerSec = sound->SampleRate;
    format.BitsPerSample = uint16_t(sound->BitsPerSample);
    // Bytes per frame: 16-bit stereo gives 2 * 16 / 8 = 4, and at 44100 Hz the line below makes
    // 176400 bytes per second.
    format.BlockAlign = uint16_t(sound->Channels * sound->BitsPerSample / 8);
    format.AvgBytesPerSec = format.BlockAlign * sound->SampleRate;
    SoundBufferDesc desc{streams ? uint32_t(SoundCapsVolume | SoundCapsPositionAccurate)
                                 : uint32_t(SoundCapsVolume),
                         bytes, &format};
    // The channel count is checked because the format's field holds 16 bits and the cast above
    // would have cut a larger one.
    if (sound->Channels > 0xFFFF || CreateCardBuffer(SoundDevice, &desc, &sound->Buffer) != 0) {
        sound->Buffer = nullptr;
        return -1;
    }
    sound->BufferBytes = bytes;
    sound->Streaming = streams ? 1 : 0;
    if (!streams) {
        // The decoder may stand anywhere after an earlier fill, so it goes back to the start
        // before the whole sound is read.
        if (RewindSoundDecoder(sound) != 0) return -1;
        sound->WritePosition = 0;
        if (FillSoundBuffer(sound, bytes) != 0) return -1;
        // The buffer holds the whole sound: the packaged bytes and the decoder that read them have nothing
        // left to give, and each decoder keeps about a hundred kilobytes of tables.
        if (ReadsFromPackage(sound) && !(sound->Flags & SoundMayStream)) {
            if (DropSoundFileItem(sound) != 0) return -1;
            CloseDecoder(sound);
        }
    }
    sound->Playing = 0;
    return 0;
}

// Frees the buffer but keeps the record, so the next PlaySound builds the buffer again. A sound
// read from a plain file keeps its decoder open.
int ReleaseIdleSound(Sound* sound) {
    EngineLockHold hold;
    if (sound->Buffer) {
        if (ReleaseSoundBuffer(sound->Buffer) != 0) return -1;
        sound->Buffer = nullptr;
    }
    if (ReadsFromPackage(sound)) CloseDecoder(sound);
    return 0;
}

// ---- Playing -------------------------------------------------------------------------------------------

int32_t SoundAttenuation(float gain) {
    // Written as a negated comparison so that NaN fails it too and ends as silence, along with
    // zero, negative and infinite gains.
    if (!(gain > 0.0f) || !std::isfinite(gain)) return SoundVolumeMin;
    // Hundredths of a decibel: gain 1 gives 0, 0.5 gives -602 and 0.1 gives -2000. The limits are
    // applied while the value is still a double, before the cast.
    double attenuation = std::round(2000.0 * std::log10(double(gain)));
    if (attenuation < SoundVolumeMin) return SoundVolumeMin;
    if (attenuation > SoundVolumeMax) return SoundVolumeMax;
    return int32_t(attenuation);
}

// Multiplies the sound's current level by its category's: 0.5 * 0.5 = 0.25, which SoundAttenuation
// turns into -1204. The category is checked before it indexes the table.
int ApplySoundVolume(Sound* sound) {
    EngineLockHold hold;
    if (!sound || !sound->Buffer || sound->Category >= SoundCategoryCount) return -1;
    float gain = sound->CurrentVolume * CategoryVolumes[sound->Category];
    return SetSoundBufferVolume(sound->Buffer, SoundAttenuation(gain)) == 0 ? 0 : -1;
}

// Starts the sound from its beginning, building the buffer on first use. A sound that is already
// playing is restarted, not layered; overlapping copies come from PlaySoundDelayed.
int PlaySound(ResourceId id, uint32_t loop, uint32_t fadeIn, uint32_t category) {
    EngineLockHold hold;
    Sound* sound = GetSound(id);
    if (!sound || category >= SoundCategoryCount) return -1;
    if (!sound->Buffer && CreateSoundBuffer(id) != 0) return -1;
    // Without this, the timer of an earlier fade-out would stop the sound that is being started.
    CancelFadeOut(sound);
    sound->CurrentVolume = sound->Volume;
    sound->CurrentPan = sound->Pan;
    sound->CurrentFrequency = sound->Frequency;
    // A stream that plays is stopped before its whole ring is refilled, so the mixer never reads the bytes
    // being written.
    if (sound->Streaming && StopSoundBuffer(sound->Buffer) != 0) return -1;
    if (SetSoundBufferPosition(sound->Buffer, 0) != 0) return -1;
    if (sound->Streaming) {
        if (RewindSoundDecoder(sound) != 0) return -1;
        sound->WritePosition = 0;
        // A streaming sound is longer than its ring, so this first fill normally ends before the
        // stream does and Loop can be set afterwards.
        if (FillSoundBuffer(sound, sound->BufferBytes) != 0) return -1;
    }
    if (fadeIn) {
        PlaySoundAnimation(id, ContentId::SoundFadeIn, 0.0f, 0.0f);
        // Starts at silence, so the full volume is not heard before the curve takes hold.
        sound->CurrentVolume = 0.0f;
    }
    // Set before ApplySoundVolume, which picks the category volume by it.
    sound->Category = category;
    ApplySoundVolume(sound);
    // Cleared after the fill, so an end position left by the previous play does not cut this one
    // short.
    sound->StopPosition = NoStopPosition;
    sound->Playing = 1;
    sound->Paused = 0;
    sound->Loop = loop ? 1 : 0;
    // A ring has to loop on the card even when the sound does not, because playback passes over it
    // many times; the end of the stream is marked by StopPosition instead.
    uint32_t flags = sound->Loop || sound->Streaming ? uint32_t(SoundPlayLooping) : 0u;
    return PlaySoundBuffer(sound->Buffer, flags) == 0 ? 0 : -1;
}

// With fadeOut the call returns at once and Playing stays 1 until the timer calls back here with
// fadeOut 0.
int StopSound(ResourceId id, uint32_t fadeOut) {
    EngineLockHold hold;
    Sound* sound = GetSound(id);
    if (!sound) return -1;
    if (fadeOut) return StartFadeOut(sound, StopSoundLater);
    return StopSoundNow(sound);
}

// A sound that is not playing counts as success and is not marked paused, so a later ResumeSound
// does not start it.
int PauseSound(ResourceId id, uint32_t fadeOut) {
    EngineLockHold hold;
    Sound* sound = GetSound(id);
    if (!sound) return -1;
    if (!sound->Playing) return 0;
    if (fadeOut) return StartFadeOut(sound, PauseSoundLater);
    if (StopSoundNow(sound) != 0) return -1;
    // Set only after the buffer has stopped. While a pause is still fading, Paused is 0, and
    // ResumeSound relies on that to recognise the case.
    sound->Paused = 1;
    return 0;
}

int ResumeSound(ResourceId id, uint32_t fadeIn) {
    EngineLockHold hold;
    Sound* sound = GetSound(id);
    if (!sound) return -1;
    if (!sound->Paused) {
        // Resumed while a pause still fades: the pause is called off, or its timer would pause the sound
        // after the game had resumed it, and nothing would resume it again.
        Timer* pending = sound->FadeTimer != NoId ? GetTimer(sound->FadeTimer) : nullptr;
        // A fading stop is left to finish; only a fading pause can be called off by a resume.
        if (pending && pending->Callback == PauseSoundLater) CancelFadeOut(sound);
        return 0;
    }
    if (!sound->Buffer) return -1;
    CancelFadeOut(sound);
    sound->Playing = 1;
    sound->Paused = 0;
    uint32_t flags = sound->Loop || sound->Streaming ? uint32_t(SoundPlayLooping) : 0u;
    // No position is set, unlike in PlaySound, so the buffer goes on from where it stopped.
    if (PlaySoundBuffer(sound->Buffer, flags) != 0) return -1;
    if (fadeIn) PlaySoundAnimation(id, ContentId::SoundFadeIn, 0.0f, 0.0f);
    return 0;
}

// Queues a request that StartDelayedSound carries out when due. The id is not looked up here, so a
// sound missing by then is skipped quietly. Before audio is ready the call does nothing and
// reports success.
int PlaySoundDelayed(ResourceId id, uint32_t category, float delay, uint32_t gameOwned) {
    EngineLockHold hold;
    if (!AudioReady) return 0;
    if (category >= SoundCategoryCount) return -1;
    SoundRequest* request = nullptr;
    if (!MemAlloc(&request, sizeof(SoundRequest))) return -1;
    request->SoundID = id;
    request->Category = category;
    request->GameOwned = gameOwned;
    uint32_t timer = AddTimerWithWord(StartDelayedSound, delay, reinterpret_cast<uintptr_t>(request));
    if (timer == NoId) {
        // No timer took the request, so it is still this function's to free.
        MemFree(&request);
        return -1;
    }
    if (gameOwned) GetTimer(timer)->Flags |= TimerGameOwned | TimerOwnsUserBlock;
    return 0;
}

int ReleaseDelayedSoundTimers() {
    // Copies still playing, and requests still waiting, when audio shuts down.
    std::vector<uint32_t> ids;
    // Ids are gathered first because the second loop removes timers, which would upset a walk over
    // the registry by index.
    for (uint32_t i = 0; i < TimerRegistry.Count; ++i) {
        Timer* timer = TimerRegistry.Entries[i].Rec;
        if ((timer->Flags & TimerHoldsSoundCopy) || timer->Callback == StartDelayedSound)
            ids.push_back(timer->Id);
    }
    for (uint32_t id : ids) {
        Timer* timer = GetTimer(id);
        if (timer->Flags & TimerHoldsSoundCopy) {
            ReleaseSoundCopy(id);
        } else {
            auto* request = reinterpret_cast<SoundRequest*>(timer->UserWord);
            MemFree(&request);
        }
        RemoveTimer(id);
    }
    return 0;
}

// Attaches an animation to the sound and returns the instance's id, or NoId on failure. Times
// count from FrameTime: at 10.0 with delay 0.5 and duration 0.3 it runs from 10.5 to 10.8. A
// duration of 0 means the animation's own play length.
uint32_t PlaySoundAnimation(ResourceId id, ResourceId animationId, float delay, float duration) {
    EngineLockHold hold;
    Sound* sound = GetSound(id);
    Animation* animation = GetAnimation(animationId);
    if (!sound || !animation) return NoId;
    AnimationInstance instance{};
    instance.Id = NextSoundInstanceId;
    instance.AnimationID = animationId;
    instance.StartTime = FrameTime + double(delay);
    instance.EndTime =
        instance.StartTime + (duration != 0.0f ? double(duration) : GetAnimationPlayLength(animation));
    if (AppendAnimationInstance(&sound->Instances, &sound->InstanceCount, &instance) != 0) return NoId;
    // The id is used up only when the append worked. NoId is skipped on wrapping, since callers
    // read it as failure.
    NextSoundInstanceId += 1;
    if (NextSoundInstanceId == NoId) NextSoundInstanceId = 0;
    return instance.Id;
}

// Removes the instance but leaves CurrentVolume as it stands; nothing here restores the level from
// before the curve.
int StopSoundAnimation(ResourceId id, uint32_t instance) {
    EngineLockHold hold;
    Sound* sound = GetSound(id);
    if (!sound) return -1;
    for (uint32_t i = 0; i < sound->InstanceCount; ++i)
        if (sound->Instances[i].Id == instance)
            return RemoveAnimationInstanceAt(&sound->Instances, &sound->InstanceCount, i);
    return -1;
}

// The first pass runs from a timer with no delay, not inside this call; see ReapplySoundVolumes
// for the count.
int RefreshSoundVolumes(int32_t passes) {
    EngineLockHold hold;
    AddTimerWithWord(ReapplySoundVolumes, 0.0f, uint32_t(passes));
    return 0;
}

// ---- Image ---------------------------------------------------------------------------------------------

int WriteSoundImage(const Sound* sound, ImageWriter* image) {
    // Scalars go to fixed offsets that ReadSoundImage has to match one for one; the strings and
    // the instance array are appended, with slots 0, 56 and 124 leading to them.
    if (InitImageWriter(image, SoundImageSize) != 0) return -1;
    PutImageU32(image, 4, sound->Id);
    PutImageU32(image, 8, sound->Flags);
    PutImageU32(image, 12, sound->Type);
    PutImageU32(image, 16, sound->Category);
    PutImageF32(image, 20, sound->Volume);
    PutImageF32(image, 24, sound->Pan);
    PutImageF32(image, 28, sound->Frequency);
    PutImageU32(image, 32, sound->Reserved);
    PutImageU32(image, 36, sound->Channels);
    PutImageU32(image, 40, sound->BitsPerSample);
    PutImageU32(image, 44, sound->SampleRate);
    PutImageU32(image, 48, sound->PcmBytes);
    PutImageF32(image, 52, sound->Duration);
    PutImageF64(image, 60, sound->LastDelayedStart);
    // 68, the buffer, stays 0.
    PutImageU32(image, 72, sound->BufferBytes);
    PutImageU32(image, 76, sound->WritePosition);
    PutImageU32(image, 80, sound->StopPosition);
    PutImageU32(image, 84, sound->Playing);
    PutImageU32(image, 88, sound->Streaming);
    PutImageU32(image, 92, sound->Loop);
    PutImageU32(image, 96, sound->Paused);
    PutImageF64(image, 100, sound->LastSeenPlaying);
    PutImageF32(image, 108, sound->CurrentVolume);
    PutImageF32(image, 112, sound->CurrentPan);
    PutImageF32(image, 116, sound->CurrentFrequency);
    PutImageU32(image, 120, sound->InstanceCount);
    PutImageU32(image, 128, sound->PackageId);
    PutImageU32(image, 132, sound->StreamPosition);
    // 136, decoder open, and 140 to 971, the decoder's state, stay 0.
    AppendImageCStr(image, 0, sound->Name);
    AppendImageCStr(image, 56, sound->FileName);
    int64_t at = ReserveImageBlock(image, 124, uint64_t(sound->InstanceCount) * InstanceImageSize);
    // Nothing is written unless the reservation gave a positive offset. The second instance lies
    // 32 bytes after the first.
    for (uint32_t i = 0; at > 0 && i < sound->InstanceCount; ++i) {
        const AnimationInstance& instance = sound->Instances[i];
        uint64_t base = uint64_t(at) + uint64_t(i) * InstanceImageSize;
        PutImageU32(image, base + 0, instance.Id);
        PutImageU32(image, base + 4, instance.AnimationID);
        PutImageF64(image, base + 8, instance.PauseTime);
        PutImageF64(image, base + 16, instance.StartTime);
        PutImageF64(image, base + 24, instance.EndTime);
    }
    // Failures gather in the writer, so one test at the end covers all the writes above.
    return image->Failed ? -1 : 0;
}

// Reads what WriteSoundImage wrote. The instance array is a new block, handed out through
// instances and also set in the record, so both point to the same memory.
int ReadSoundImage(ImageReader* image, Sound* sound, AnimationInstance** instances) {
    // Gives the fields that the image does not carry, such as FadeTimer, their empty values first.
    InitSoundTemplate(sound);
    *instances = nullptr;
    if (!ImageHas(image, SoundImageSize)) return -1;
    sound->Name = const_cast<char*>(ImageCStr(image, ImageU32(image, 0)));
    sound->Id = ImageU32(image, 4);
    sound->Flags = ImageU32(image, 8);
    sound->Type = ImageU32(image, 12);
    sound->Category = ImageU32(image, 16);
    // The category indexes the three category volumes.
    if (sound->Category >= SoundCategoryCount) sound->Category = SoundMusic;
    sound->Volume = ImageF32(image, 20);
    sound->Pan = ImageF32(image, 24);
    sound->Frequency = ImageF32(image, 28);
    sound->Reserved = ImageU32(image, 32);
    sound->Channels = ImageU32(image, 36);
    sound->BitsPerSample = ImageU32(image, 40);
    sound->SampleRate = ImageU32(image, 44);
    sound->PcmBytes = ImageU32(image, 48);
    sound->Duration = ImageF32(image, 52);
    sound->FileName = const_cast<char*>(ImageCStr(image, ImageU32(image, 56)));
    sound->LastDelayedStart = ImageF64(image, 60);
    sound->BufferBytes = ImageU32(image, 72);
    sound->WritePosition = ImageU32(image, 76);
    sound->StopPosition = ImageU32(image, 80);
    sound->Playing = ImageU32(image, 84);
    sound->Streaming = ImageU32(image, 88);
    sound->Loop = ImageU32(image, 92);
    sound->Paused = ImageU32(image, 96);
    sound->LastSeenPlaying = ImageF64(image, 100);
    sound->CurrentVolume = ImageF32(image, 108);
    sound->CurrentPan = ImageF32(image, 112);
    sound->CurrentFrequency = ImageF32(image, 116);
    uint32_t count = ImageU32(image, 120);
    const uint8_t* array = ImageArray(image, ImageU32(image, 124), count, InstanceImageSize);
    sound->PackageId = ImageU32(image, 128);
    sound->StreamPosition = ImageU32(image, 132);
    // One test covers the reads above and comes before the allocation, so this return leaves
    // nothing to free. A name is required, and so is an array when the count is not 0.
    if (image->Failed || !sound->Name || (count != 0 && !array)) return -1;
    // The buffer, the decoder and their words are the running program's, not the file's.
    sound->Buffer = nullptr;
    sound->Decoder = nullptr;
    sound->DecoderOpen = 0;
    sound->Playing = 0;
    sound->Paused = 0;
    if (count != 0) {
        // Sized by the in-memory struct, which need not match the 32-byte image record; that is
        // why the fields are copied one by one.
        if (!MemAlloc(instances, size_t(count) * sizeof(AnimationInstance))) return -1;
        // Turned back into an offset because the readers take offsets: an array at 1000 has its
        // second instance at 1032.
        uint64_t base = uint64_t(array - image->Bytes);
        for (uint32_t i = 0; i < count; ++i) {
            AnimationInstance& instance = (*instances)[i];
            uint64_t at = base + uint64_t(i) * InstanceImageSize;
            instance.Id = ImageU32(image, at);
            instance.AnimationID = ImageU32(image, at + 4);
            instance.PauseTime = ImageF64(image, at + 8);
            instance.StartTime = ImageF64(image, at + 16);
            instance.EndTime = ImageF64(image, at + 24);
        }
    }
    // Set only after the array is filled, so a failed allocation leaves the record with a count of
    // 0.
    sound->InstanceCount = count;
    sound->Instances = *instances;
    return 0;
}
