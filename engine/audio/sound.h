// Sounds: Ogg Vorbis decoded into sound-card buffers, played once or looped, streamed through a ring, faded
// by volume curves, paused and resumed, and fired after a delay as independent copies, at category volumes.
//
// Every operation here takes the EngineLock itself (it is re-entrant), so callers may hold it or not; the
// audio thread services the same records under it.
#pragma once

#include "engine/anim/animation.h"
#include "engine/core/record_image.h"
#include "engine/core/registry.h"
#include "engine/timer/clock.h"
#include "platform/sound.h"

#include <cstdint>

// Holds the EngineLock for a scope: every sound operation does, since the audio thread services the same
// records.
struct EngineLockHold {
    EngineLockHold() { EnterCriticalSection(&EngineLock); }
    ~EngineLockHold() { LeaveCriticalSection(&EngineLock); }
    EngineLockHold(const EngineLockHold&) = delete;
    EngineLockHold& operator=(const EngineLockHold&) = delete;
};

struct SoundDecoder; // vorbisfile's decoding state: lives outside the record and its image

enum SoundFlags : uint32_t {
    SoundInPackage = 1u << 0,   // the Ogg Vorbis bytes are items 1 and later of the Sound's package group
    SoundMayStream = 1u << 1,   // more than 65536 PCM bytes stream through a ring
    SoundNoBuffer = 1u << 2,    // no buffer at creation: it is made on first play
    SoundReleaseIdle = 1u << 3, // the buffer is released 10 s after the sound was last seen playing
};

enum SoundCategory : uint32_t { SoundMusic = 0, SoundEffects = 1, SoundSpeech = 2, SoundCategoryCount = 3 };

enum SoundType : uint32_t { SoundNoDecoder = 0, SoundOggVorbis = 1 };

struct Sound {
    char* Name;
    ResourceId Id;
    uint32_t Flags;       // SoundFlags
    uint32_t Type;        // SoundType; any other value fails the decoder's opening
    uint32_t Category;    // of the last play; an index into CategoryVolumes
    float Volume;         // linear gain
    float Pan, Frequency; // kept and saved, not applied
    uint32_t Reserved;
    uint32_t Channels, BitsPerSample, SampleRate; // from the stream when the decoder opens
    uint32_t PcmBytes;
    float Duration;          // seconds
    char* FileName;          // owned; the Ogg Vorbis file, or null
    double LastDelayedStart; // FrameTime of the last delayed copy started
    SoundBuffer* Buffer;
    uint32_t BufferBytes;   // the ring size when streaming
    uint32_t WritePosition; // ring offset of the next decoded byte
    uint32_t StopPosition;  // ring offset where the stream's data ended; NoStopPosition while it has not
    uint32_t Playing, Streaming, Loop, Paused;
    double LastSeenPlaying;                            // AudioClock when the buffer was last seen playing
    float CurrentVolume, CurrentPan, CurrentFrequency; // after the sound curves
    uint32_t InstanceCount;
    AnimationInstance* Instances; // owned; ids from NextSoundInstanceId
    ResourceId PackageId;         // the package the Sound was loaded from
    uint32_t StreamPosition;      // byte offset in the packaged stream, read by the stream callbacks
    uint32_t DecoderOpen;
    SoundDecoder* Decoder; // owned; not part of the image
    // Run time only: the timer that will stop or pause the sound at the end of a fade-out, or NoId. A new
    // play or resume cancels it, so a sound started again inside the fade is not stopped by the old fade.
    uint32_t FadeTimer;
    // Run time only: 1 while that fade-out runs a curve instance. Without one (content with no fade-out
    // animation) the sound plays on at its volume until the timer ends it.
    uint32_t FadeCurve;
};

struct SoundKind {
    using Record = Sound;
    static constexpr uint32_t Limit = 1000000;
    static constexpr uint32_t FindThreshold = 3;
    // Copies FileName and the instances; the buffer, the decoder and the run-time words are not copied.
    static int CopyOwned(Sound* record, const Sound* source);
    // Closes the decoder and releases the buffer (-1 when references are left), then frees the blocks.
    static int FreeOwned(Sound* record);
};

// Its ready flag is AudioReady: set by InitAudio, cleared by ShutdownAudio.
extern Registry<SoundKind> SoundRegistry;
extern int32_t& AudioReady;
// The volume of each SoundCategory (music, effects, speech), from the settings divided by 1000.
extern float CategoryVolumes[SoundCategoryCount];
extern uint32_t NextSoundInstanceId;

constexpr uint32_t SoundImageSize = 972;
constexpr uint32_t SoundRingBytes = 65536;
constexpr uint32_t NoStopPosition = 0xFFFFFFFFu;
constexpr float SoundFadeSeconds = 0.5f;
constexpr double SoundIdleSeconds = 10.0;

// The block a delayed play keeps in its timer's user word: 44 bytes.
struct SoundRequest {
    uint32_t Reserved[8];
    ResourceId SoundID;
    uint32_t Category;
    uint32_t GameOwned;
};

// 0: all zero, then Id -1, Volume 1.0, 1 channel, 16 bits, 44100 samples a second.
int InitSoundTemplate(Sound* sound);
// Registers the Sound, opens its decoder and, unless SoundNoBuffer, makes its buffer. The id, or NoId; a
// decoder or buffer failure gives NoId while the Sound stays registered.
ResourceId CreateSound(const Sound* sound);
// Stops the sound, closes its decoder, releases its buffer; the sounds left, or -1.
int64_t DestroySound(ResourceId id);
int DestroyAllSounds();
RegistryEntry<Sound>* FindSound(ResourceId id);
Sound* GetSound(ResourceId id);
int SortSounds();

int PlaySound(ResourceId id, uint32_t loop, uint32_t fadeIn, uint32_t category);
// Plays an independent one-shot copy after delay seconds; at most one copy of a sound starts in one frame.
// 0 and nothing done while audio is not ready.
int PlaySoundDelayed(ResourceId id, uint32_t category, float delay, uint32_t gameOwned);
int StopSound(ResourceId id, uint32_t fadeOut);
int PauseSound(ResourceId id, uint32_t fadeOut);
int ResumeSound(ResourceId id, uint32_t fadeIn);
// Starts a curve instance on the sound; the instance id, or NoId. A duration of 0 runs the Animation's
// length.
uint32_t PlaySoundAnimation(ResourceId id, ResourceId animation, float delay, float duration);
int StopSoundAnimation(ResourceId id, uint32_t instance);
// Sets the buffer's volume from the current volume and the category's: hundredths of a decibel.
int ApplySoundVolume(Sound* sound);
// The attenuation ApplySoundVolume sets for a linear gain: -10000 for 0 (and for a negative or not finite
// gain), else round(2000 x log10 gain), clamped to [-10000, 0].
int32_t SoundAttenuation(float gain);
// Sets every buffer's volume again, passes times 0.05 s apart (0 is one pass).
int RefreshSoundVolumes(int32_t passes);

int CreateSoundBuffer(ResourceId id);
// What a sound not heard for a while gives back: its buffer and, read from a package, its decoder, which a
// stream keeps open with its tables and pages of some hundred kilobytes; the next play opens both again. 0,
// or -1 when the buffer cannot be released.
int ReleaseIdleSound(Sound* sound);
int FillSoundBuffer(Sound* sound, uint32_t bytes);
int DecodeSound(Sound* sound, uint32_t bytes, uint8_t* destination);
int OpenSoundDecoder(Sound* sound);
int RewindSoundDecoder(Sound* sound);
// Frees the unpacked copy of a packaged sound's file item (item 1 of its group), which its buffer now holds
// whole. 0, or -1 when the item cannot be found.
int DropSoundFileItem(Sound* sound);
// The timer callback that ends a delayed copy: clears TimerHoldsSoundCopy, stops the duplicate in the
// timer's user word and releases it. Code that cancels such a timer early calls it first. 0, or -1 when the
// timer holds no copy.
int32_t ReleaseSoundCopy(uint32_t timer);
// At shut-down: releases the delayed copies that timers still hold and the requests still waiting, and
// removes those timers. 0.
int ReleaseDelayedSoundTimers();

// Creates the Sound of a package's group (id, 18), with the package id in the record before its decoder
// opens. The id, or NoId; NoId while audio is not ready.
ResourceId LoadSounds(ResourceId package, ResourceId id);
// The record image as item 0 of a new group, with the item flags; with SoundInPackage the file follows as
// item 1, or for SoundMayStream as items of 65536 bytes (the last one shorter), with item flags 0. 0 or -1.
int SaveSounds(ResourceId package, ResourceId id, uint32_t itemFlags);

// The 972-byte image and its blocks (Name, FileName, the instances). The buffer word, the decoder-open word
// and the decoder's bytes are written as 0.
int WriteSoundImage(const Sound* sound, ImageWriter* image);
// A template from an image: Name and FileName point into the image; the instances go to *instances (an
// owned block the caller frees). An out-of-range Category becomes 0; the run-time words start clear.
int ReadSoundImage(ImageReader* image, Sound* sound, AnimationInstance** instances);
