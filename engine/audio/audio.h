// The audio device and the audio thread: the sound card and its primary buffer, and the thread that every
// ~50 ms refreshes the sounds' play state, refills streamed rings, applies sound curves and releases idle
// buffers under the EngineLock, then writes a pending profiles file outside it.
#pragma once

#include "engine/audio/sound.h"
#include "platform/sound.h"
#include "platform/system.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

extern SoundCard* SoundDevice;
extern SoundBuffer* PrimarySoundBuffer;
extern Event AudioStopEvent;
extern Thread AudioThreadHandle;
// The clock (ReadClock) at the start of the current tick, and the reading before it.
extern double AudioClock;
extern double PrevAudioClock;

// How InitAudio opens the output: the shell sets the buffer size from its settings; tests choose pull mode
// and mix with MixSoundCard(SoundDevice, ...).
extern SoundCardOptions AudioOutputOptions;
// 1: InitAudio starts the audio thread. Tests that drive ticks themselves (RunAudioTick) set it to 0.
extern int32_t AudioThreadEnabled;
// Run by the audio thread after each tick, outside the EngineLock: the profiles room installs the writer of
// a pending profiles file here. Null: nothing. Atomic, so that another thread may take it away for a while.
extern std::atomic<int (*)()> WriteProfilesHook;

// Opens the sound card and its primary buffer and starts the audio thread. The window is not needed by our
// output. 0 or -1.
int InitAudio(void* window);
// Ends the audio thread (waiting for its tick), releases the delayed copies still held by timers, destroys
// every sound and closes the card. Must be called without the EngineLock held: the thread needs it to end
// its tick. 0 or -1.
int ShutdownAudio();
// The thread routine: ticks until AudioStopEvent is signalled.
void AudioThread(void* argument);
// One tick's work under the EngineLock, at AudioClock := now: ServiceSoundBuffers, AnimateSounds,
// UpdateAudioHook. Tests call it in place of the thread.
int RunAudioTick();

// Per tick, with the EngineLock held. -1 while audio is not ready.
int ServiceSoundBuffers();
int AnimateSounds();
int AnimateSound(Sound* sound);
int UpdateAudioHook();

// The streams of packaged sounds: items 1 and later of the Sound's group laid end to end. The data source
// is the Sound's id (through uintptr_t); every call looks the Sound up again.
size_t ReadSoundStream(void* buffer, size_t size, size_t count, ResourceId id);
int SeekSoundStream(ResourceId id, int64_t offset, int origin);
int CloseSoundStream(ResourceId id);
long TellSoundStream(ResourceId id);
// The callbacks vorbisfile calls, forwarding to the routines above.
size_t OggReadCallback(void* buffer, size_t size, size_t count, void* source);
int OggSeekCallback(void* source, int64_t offset, int origin);
int OggCloseCallback(void* source);
long OggTellCallback(void* source);
