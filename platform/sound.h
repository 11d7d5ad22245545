// Sound output: a sound card with a primary buffer and secondary PCM buffers, mixed by our own mixer into
// SDL's audio callback (44100 Hz, stereo, signed 16-bit).
//
// The contract the engine relies on:
// - A secondary buffer holds PCM of one format (1 or 2 channels, 8 or 16 bits, any rate) and a fixed size.
//   Lock gives one or two regions (two when the range crosses the end of the buffer); Unlock hands them back.
// - Play starts from the current position, once or looping; Play on a playing buffer only changes the loop
//   flag. A buffer played once stops by itself at its end (its position returns to 0). Stop keeps the
//   position. The play cursor is the byte the mixer reads next; the mixer reads the data at the moment it
//   mixes, so nothing past the play cursor is committed and the write cursor equals the play cursor.
// - Volume is in hundredths of a decibel, -10000 (silence) to 0 (the samples as they are): gain 10^(v/2000).
// - A duplicate shares the original's sample data but has its own position, state and volume (copied at
//   duplication). Each buffer counts its own references; Release gives the references left on that buffer,
//   so releasing an original whose duplicates still play gives 0, and the shared data lives on with them.
// - Restore succeeds and does nothing: our buffers are never lost.
//
// The mixer sums the playing buffers and limits the sum: a frame that would go over -0.26 dBFS is turned
// down to it at once and the gain recovers over about 60 ms, so the output never clips; below that the sum
// is the samples as they are.
//
// Output: with an audio device the SDL callback mixes in real time (with SDL_AUDIODRIVER=dummy as well). A
// machine with no audio device gets a silent output that mixes on a thread at the same pace, so cursors
// move as with a sound card; a line on stderr says so. A device that goes away is reopened when it can be,
// and meanwhile the silent output takes over. Tests create the card with SoundOutputPull and mix frames
// themselves with MixSoundCard, reading exactly what a device would play.
//
// Every operation is safe from any thread: one lock per card guards the buffers against the mixer.
#pragma once

#include <cstdint>

struct SoundCard;
struct SoundBuffer;

// The PCM format of a buffer.
struct SoundFormat {
    uint16_t FormatTag;      // 1 PCM; nothing else is accepted
    uint16_t Channels;       // 1 or 2
    uint32_t SamplesPerSec;  // 1 to 192000
    uint32_t AvgBytesPerSec; // Channels x BitsPerSample / 8 x SamplesPerSec
    uint16_t BlockAlign;     // Channels x BitsPerSample / 8
    uint16_t BitsPerSample;  // 8 (unsigned) or 16 (signed little-endian)
    uint16_t ExtraSize;      // 0
};

enum SoundBufferCaps : uint32_t {
    SoundCapsPrimary = 0x1,              // the card's primary buffer (no size, no format)
    SoundCapsVolume = 0x80,              // volume can be set
    SoundCapsPositionAccurate = 0x10000, // the play cursor is exact (ours always is)
};

struct SoundBufferDesc {
    uint32_t Flags;            // SoundBufferCaps
    uint32_t Bytes;            // size of a secondary buffer; 0 for the primary
    const SoundFormat* Format; // null for the primary
};

enum SoundPlayFlags : uint32_t { SoundPlayLooping = 0x1 };
enum SoundLockFlags : uint32_t { SoundLockFromWriteCursor = 0x1, SoundLockEntireBuffer = 0x2 };
enum SoundStatusFlags : uint32_t {
    SoundStatusPlaying = 0x1,
    SoundStatusLost = 0x2,
    SoundStatusLooping = 0x4
};
enum SoundCooperation : uint32_t { SoundCooperationNormal = 1, SoundCooperationPriority = 2 };

constexpr int32_t SoundVolumeMin = -10000;
constexpr int32_t SoundVolumeMax = 0;
// A result of Lock and Play that the engine answers with Restore; our buffers never give it.
constexpr int SoundBufferLost = -2;

enum SoundOutputMode : uint32_t {
    SoundOutputDevice = 0, // the default device through SDL; silent real-time output when there is none
    SoundOutputPull = 1,   // no device and no thread: the caller mixes with MixSoundCard
};

struct SoundCardOptions {
    uint32_t Mode;   // SoundOutputMode
    uint32_t Frames; // frames per SDL callback; 0 for 512; larger values are taken, smaller ones raised
};

constexpr uint32_t SoundOutputRate = 44100;
constexpr uint32_t SoundOutputChannels = 2;

// ---- Card ----------------------------------------------------------------------------------------------

// Opens the output (null options: the default device, 1024 frames). 0, or -1 when nothing could be set up
// (a missing device is not a failure: the output is silent).
int CreateSoundCard(SoundCard** card, const SoundCardOptions* options);
// 0, or -1 for a bad level. The window is not needed by our output.
int SetCooperativeLevel(SoundCard* card, void* window, uint32_t level);
// Creates the primary or a secondary buffer with one reference. 0, or -1 (bad size or format, no memory).
int CreateCardBuffer(SoundCard* card, const SoundBufferDesc* desc, SoundBuffer** buffer);
// A new buffer sharing the original's data: stopped, at position 0, the original's volume and flags.
int DuplicateSoundBuffer(SoundCard* card, SoundBuffer* original, SoundBuffer** duplicate);
// Closes the output and frees the card once no buffer is left; the references left on the card (one for
// itself and one per live buffer), so 0 when it is gone.
uint32_t ReleaseSoundCard(SoundCard* card);

// Mixes frames of output (interleaved stereo, signed 16-bit) into out and advances every playing buffer, as
// the device does. Out may be null to advance without keeping the samples. 0, or -1 for a card that is not
// in pull mode or bad arguments.
int MixSoundCard(SoundCard* card, int16_t* out, uint32_t frames);
// 1 when a real device plays the output, 0 when the output is silent or pulled.
int SoundCardHasDevice(SoundCard* card);
// Frames the limiter has turned down since the card was made: the mix went over its ceiling, just under full
// scale, there or shortly before.
uint64_t SoundCardLimitedFrames(SoundCard* card);
// Frames per mixed block.
uint32_t SoundCardFrames(SoundCard* card);

// ---- Buffers -------------------------------------------------------------------------------------------

// Gives up one reference; the references left. At 0 the buffer stops and is freed (its data stays while a
// duplicate holds it).
uint32_t ReleaseSoundBuffer(SoundBuffer* buffer);
int GetSoundBufferFormat(SoundBuffer* buffer, SoundFormat* format);
// Bytes of a secondary buffer; 0 for the primary.
uint32_t GetSoundBufferBytes(SoundBuffer* buffer);
// Locks bytes from offset (or from the write cursor, or the entire buffer); region 2 is null with size 0
// unless the range wraps. A range longer than the buffer, an offset past it, or a buffer already locked: -1.
int LockSoundBuffer(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1,
                    void** region2, uint32_t* bytes2, uint32_t flags);
// Hands back the regions Lock gave (the sizes written may be smaller). 0, or -1 when they are not the
// buffer's locked regions.
int UnlockSoundBuffer(SoundBuffer* buffer, void* region1, uint32_t bytes1, void* region2, uint32_t bytes2);
int PlaySoundBuffer(SoundBuffer* buffer, uint32_t flags);
int StopSoundBuffer(SoundBuffer* buffer);
// Sets the play position (a byte offset; rounded down to a whole frame). -1 past the end.
int SetSoundBufferPosition(SoundBuffer* buffer, uint32_t offset);
int GetSoundBufferPosition(SoundBuffer* buffer, uint32_t* playCursor, uint32_t* writeCursor);
int GetSoundBufferStatus(SoundBuffer* buffer, uint32_t* status);
// -1 outside [-10000, 0] or without SoundCapsVolume.
int SetSoundBufferVolume(SoundBuffer* buffer, int32_t volume);
int GetSoundBufferVolume(SoundBuffer* buffer, int32_t* volume);
int RestoreSoundBuffer(SoundBuffer* buffer);
