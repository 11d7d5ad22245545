// The sound card over SDL audio: buffers, their cursors, and the mixer that sums them into the output.
#include "platform/sound.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

// Sample data shared by a buffer and its duplicates.
struct SoundData {
    uint8_t* Bytes;
    uint32_t Size;
    uint32_t Frames;
    SoundFormat Format;
    uint32_t Users; // buffers holding it; guarded by the card's lock
};

constexpr uint64_t FrameOne = uint64_t(1) << 32; // positions are frames in 32.32 fixed point
constexpr uint32_t MaxBufferBytes = 0x0FFFFFFF;
// 512 frames are 11.6 ms: SDL lets two blocks drain when the device closes, so a larger block makes every
// shut-down wait longer.
constexpr uint32_t DefaultFrames = 512;
constexpr uint32_t MaxFrames = 16384;
constexpr auto DeviceCheckPeriod = std::chrono::milliseconds(100);
constexpr auto ReopenPeriod = std::chrono::seconds(2);

// The limiter: a sum louder than the ceiling is turned down at once to the ceiling, and the gain comes back
// over about 60 ms, so an overshoot of the mix is never clipped at 16 bits and a mix under the ceiling
// passes unchanged.
constexpr float LimiterCeiling = 31784.0f; // -0.26 dBFS: the sum never reaches full scale
const float LimiterRelease = float(1.0 - std::exp(-1.0 / (0.060 * SoundOutputRate)));

float GainOf(int32_t volume) {
    if (volume <= SoundVolumeMin) return 0.0f;
    if (volume >= 0) return 1.0f;
    return float(std::pow(10.0, double(volume) / 2000.0));
}

} // namespace

struct SoundBuffer {
    SoundCard* Card;
    SoundData* Data; // null for the primary buffer
    uint32_t Flags;
    uint32_t Refs;
    uint64_t Position; // frames, 32.32
    uint64_t Step;     // source frames per output frame, 32.32
    bool Playing;
    bool Looping;
    int32_t Volume;
    float Gain;
    bool Locked;
    void* LockedRegion1;
    void* LockedRegion2;
};

struct SoundCard {
    std::mutex Lock; // guards everything below but the output thread's own fields
    std::vector<SoundBuffer*> Buffers;
    uint32_t Refs = 1; // the card itself plus one per live buffer
    bool Released = false;
    uint32_t Mode = SoundOutputDevice;
    uint32_t Frames = DefaultFrames;
    uint32_t Cooperation = SoundCooperationNormal;
    float MasterGain = 1.0f; // the primary buffer's volume
    float LimiterGain = 1.0f;
    uint64_t LimitedFrames = 0;
    bool PrimaryPlaying = false;
    std::vector<float> Scratch;

    // Device mode: the SDL device, and the thread that watches it and stands in for it when it is missing.
    bool AudioInitialised = false;
    SDL_AudioDeviceID Device = 0;
    std::thread Watcher;
    std::mutex WatcherLock;
    std::condition_variable WatcherWake;
    bool WatcherStop = false;
};

namespace {

void FreeCard(SoundCard* card) {
    delete card;
}

int16_t ReadSample(const SoundData* data, uint32_t frame, uint32_t channel) {
    const uint8_t* p = data->Bytes + size_t(frame) * data->Format.BlockAlign;
    if (data->Format.BitsPerSample == 8) return int16_t((int(p[channel]) - 128) << 8);
    return int16_t(uint16_t(p[channel * 2]) | uint16_t(p[channel * 2 + 1]) << 8);
}

// Adds one buffer's next frames into the accumulator; stops a buffer played once at its end.
void MixBuffer(SoundBuffer* buffer, float* acc, uint32_t frames, float master) {
    SoundData* data = buffer->Data;
    const uint32_t total = data->Frames;
    const uint32_t channels = data->Format.Channels;
    const float gain = buffer->Gain * master;
    const uint64_t end = uint64_t(total) * FrameOne;
    uint64_t pos = buffer->Position;
    for (uint32_t f = 0; f < frames; ++f) {
        if (gain != 0.0f) {
            uint32_t frame = uint32_t(pos >> 32);
            uint32_t frac = uint32_t(pos);
            float left = ReadSample(data, frame, 0);
            float right = channels == 2 ? ReadSample(data, frame, 1) : left;
            if (frac != 0) {
                // Between two source frames (rates other than the output's): interpolate linearly.
                uint32_t next = frame + 1 < total ? frame + 1 : (buffer->Looping ? 0 : frame);
                float t = float(frac) / 4294967296.0f;
                float nl = ReadSample(data, next, 0);
                float nr = channels == 2 ? ReadSample(data, next, 1) : nl;
                left += (nl - left) * t;
                right += (nr - right) * t;
            }
            acc[f * 2] += left * gain;
            acc[f * 2 + 1] += right * gain;
        }
        pos += buffer->Step;
        if (pos >= end) {
            if (!buffer->Looping) {
                buffer->Playing = false;
                pos = 0;
                break;
            }
            pos %= end;
        }
    }
    buffer->Position = pos;
}

void MixLocked(SoundCard* card, int16_t* out, uint32_t frames) {
    if (card->Scratch.size() < size_t(frames) * 2) card->Scratch.resize(size_t(frames) * 2);
    float* acc = card->Scratch.data();
    std::fill(acc, acc + size_t(frames) * 2, 0.0f);
    for (SoundBuffer* buffer : card->Buffers)
        if (buffer->Data && buffer->Playing) MixBuffer(buffer, acc, frames, card->MasterGain);
    float gain = card->LimiterGain;
    for (size_t f = 0; f < size_t(frames); ++f) {
        float* frame = acc + f * 2;
        float peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
        if (peak * gain > LimiterCeiling) gain = LimiterCeiling / peak;
        if (gain < 1.0f) {
            ++card->LimitedFrames;
            frame[0] *= gain;
            frame[1] *= gain;
            // The last step of the way back is taken at once: the curve would never quite reach 1.
            gain += (1.0f - gain) * LimiterRelease;
            if (gain > 0.9999f) gain = 1.0f;
        }
    }
    card->LimiterGain = gain;
    if (!out) return;
    for (size_t i = 0; i < size_t(frames) * 2; ++i) {
        float v = std::nearbyint(acc[i]);
        out[i] = int16_t(std::clamp(v, -32768.0f, 32767.0f));
    }
}

void AudioCallback(void* user, Uint8* stream, int length) {
    auto* card = static_cast<SoundCard*>(user);
    std::lock_guard<std::mutex> hold(card->Lock);
    MixLocked(card, reinterpret_cast<int16_t*>(stream), uint32_t(length) / (SoundOutputChannels * 2));
}

// Without a sound card, ALSA's library prints its own failure (eight lines) at every try to open one, and a
// try is made every two seconds; our one line says it already. ALSA's printing is turned off before SDL
// uses it, through the library SDL loads itself, so nothing changes where ALSA is not installed.
void AlsaQuiet(const char*, int, const char*, int, const char*, ...) {}
void QuietAlsaErrors() {
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler) setHandler(AlsaQuiet);
    // The library stays loaded: its handler is ours for the process's life.
}

SDL_AudioDeviceID OpenDevice(SoundCard* card) {
    SDL_AudioSpec want{};
    want.freq = int(SoundOutputRate);
    want.format = AUDIO_S16SYS;
    want.channels = uint8_t(SoundOutputChannels);
    want.samples = uint16_t(card->Frames);
    want.callback = AudioCallback;
    want.userdata = card;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts our format to whatever the device takes.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device != 0) SDL_PauseAudioDevice(device, 0);
    return device;
}

// Watches the device and reopens it when it goes away; without one, mixes in real time and throws the
// samples away, so that buffers play, end and report their cursors as they would on a sound card.
void WatchOutput(SoundCard* card) {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::nanoseconds(int64_t(card->Frames) * 1000000000 / SoundOutputRate);
    auto next = Clock::now();
    auto nextReopen = Clock::now() + ReopenPeriod;
    bool told = card->Device == 0;
    std::unique_lock<std::mutex> wait(card->WatcherLock);
    while (!card->WatcherStop) {
        if (card->Device != 0) {
            if (SDL_GetAudioDeviceStatus(card->Device) == SDL_AUDIO_STOPPED) {
                SDL_AudioDeviceID gone = card->Device;
                wait.unlock();
                SDL_CloseAudioDevice(gone);
                SDL_AudioDeviceID device = OpenDevice(card);
                wait.lock();
                card->Device = device;
                if (card->Device == 0) {
                    fprintf(stderr, "sound: the audio device went away (%s); playing silently\n",
                            SDL_GetError());
                    told = true;
                    next = Clock::now();
                    nextReopen = Clock::now() + ReopenPeriod;
                }
            }
            card->WatcherWake.wait_for(wait, DeviceCheckPeriod, [card] { return card->WatcherStop; });
            continue;
        }
        if (card->AudioInitialised && Clock::now() >= nextReopen) {
            wait.unlock();
            SDL_AudioDeviceID device = OpenDevice(card);
            wait.lock();
            card->Device = device;
            nextReopen = Clock::now() + ReopenPeriod;
            if (card->Device != 0) {
                if (told) fprintf(stderr, "sound: audio device opened\n");
                told = false;
                continue;
            }
        }
        {
            std::lock_guard<std::mutex> hold(card->Lock);
            MixLocked(card, nullptr, card->Frames);
        }
        next += period;
        // After a long stall, catch up on time rather than mixing a burst.
        if (Clock::now() - next > std::chrono::milliseconds(250)) next = Clock::now();
        card->WatcherWake.wait_until(wait, next, [card] { return card->WatcherStop; });
    }
}

// Closing an SDL device waits for its thread's block in hand and then two more blocks "to drain": about
// 35 ms of silence at every shut-down, once the card that fed it is gone. So a released card's device is
// paused (once that returns, SDL calls the mixer no more) and closed by a thread of its own, and its audio
// subsystem is left up: quitting it would close the device again on the caller's thread. The next card waits
// for the close and quits what was left up before it starts its own, so every card still starts SDL's audio
// afresh (and picks up a driver named since); SDL's init and quit are never called from two threads.
struct DeviceCloses {
    std::mutex Lock;
    std::condition_variable Finished;
    int Pending = 0; // closes still running
    int LeftUp = 0;  // audio subsystem starts of released cards, not yet quit
};

// Never destroyed: a close may still run while the process ends.
DeviceCloses& Closes() {
    static DeviceCloses* closes = new DeviceCloses;
    return *closes;
}

void CloseDeviceBehind(SDL_AudioDeviceID device) {
    SDL_PauseAudioDevice(device, 1);
    DeviceCloses& closes = Closes();
    {
        std::lock_guard<std::mutex> hold(closes.Lock);
        ++closes.Pending;
    }
    std::thread([device, &closes] {
        SDL_CloseAudioDevice(device);
        std::lock_guard<std::mutex> hold(closes.Lock);
        --closes.Pending;
        closes.Finished.notify_all();
    }).detach();
}

void QuitReleasedAudio() {
    DeviceCloses& closes = Closes();
    std::unique_lock<std::mutex> hold(closes.Lock);
    closes.Finished.wait(hold, [&closes] { return closes.Pending == 0; });
    for (; closes.LeftUp > 0; --closes.LeftUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void LeaveAudioUp() {
    DeviceCloses& closes = Closes();
    std::lock_guard<std::mutex> hold(closes.Lock);
    ++closes.LeftUp;
}

bool ValidFormat(const SoundFormat* f) {
    if (f->FormatTag != 1 || (f->Channels != 1 && f->Channels != 2)) return false;
    if (f->BitsPerSample != 8 && f->BitsPerSample != 16) return false;
    if (f->SamplesPerSec < 1 || f->SamplesPerSec > 192000) return false;
    uint32_t align = f->Channels * f->BitsPerSample / 8u;
    return f->BlockAlign == align && f->AvgBytesPerSec == align * f->SamplesPerSec;
}

// Frees a buffer whose last reference went; the card lock is held. True when the card must go as well.
bool DropBuffer(SoundBuffer* buffer) {
    SoundCard* card = buffer->Card;
    auto& list = card->Buffers;
    list.erase(std::remove(list.begin(), list.end(), buffer), list.end());
    if (buffer->Data && --buffer->Data->Users == 0) {
        free(buffer->Data->Bytes);
        delete buffer->Data;
    }
    if (!buffer->Data) card->PrimaryPlaying = false;
    delete buffer;
    card->Refs -= 1;
    return card->Refs == 0;
}

SoundBuffer* NewBuffer(SoundCard* card, SoundData* data, uint32_t flags) {
    auto* buffer = new (std::nothrow) SoundBuffer{};
    if (!buffer) return nullptr;
    buffer->Card = card;
    buffer->Data = data;
    buffer->Flags = flags;
    buffer->Refs = 1;
    buffer->Gain = 1.0f;
    if (data) buffer->Step = (uint64_t(data->Format.SamplesPerSec) << 32) / SoundOutputRate;
    card->Buffers.push_back(buffer);
    card->Refs += 1;
    return buffer;
}

} // namespace

// ---- Card ----------------------------------------------------------------------------------------------

int CreateSoundCard(SoundCard** result, const SoundCardOptions* options) {
    if (!result) return -1;
    *result = nullptr;
    auto* card = new (std::nothrow) SoundCard;
    if (!card) return -1;
    if (options) {
        if (options->Mode != SoundOutputDevice && options->Mode != SoundOutputPull) {
            delete card;
            return -1;
        }
        card->Mode = options->Mode;
        if (options->Frames != 0) card->Frames = std::clamp(options->Frames, DefaultFrames, MaxFrames);
    }
    if (card->Mode == SoundOutputDevice) {
        QuietAlsaErrors();
        QuitReleasedAudio();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            card->AudioInitialised = true;
            card->Device = OpenDevice(card);
        }
        if (card->Device == 0)
            fprintf(stderr, "sound: no audio device (%s); playing silently\n", SDL_GetError());
        card->Watcher = std::thread(WatchOutput, card);
    }
    *result = card;
    return 0;
}

int SetCooperativeLevel(SoundCard* card, void*, uint32_t level) {
    if (!card || (level != SoundCooperationNormal && level != SoundCooperationPriority)) return -1;
    std::lock_guard<std::mutex> hold(card->Lock);
    card->Cooperation = level;
    return 0;
}

uint32_t ReleaseSoundCard(SoundCard* card) {
    if (!card) return 0;
    if (card->Mode == SoundOutputDevice && card->Watcher.joinable()) {
        {
            std::lock_guard<std::mutex> hold(card->WatcherLock);
            card->WatcherStop = true;
        }
        card->WatcherWake.notify_all();
        card->Watcher.join();
        if (card->Device != 0) CloseDeviceBehind(card->Device);
        card->Device = 0;
        if (card->AudioInitialised) LeaveAudioUp();
        card->AudioInitialised = false;
    }
    uint32_t left;
    {
        std::lock_guard<std::mutex> hold(card->Lock);
        if (card->Released) return card->Refs;
        card->Released = true;
        left = --card->Refs;
    }
    if (left == 0) FreeCard(card);
    return left;
}

int MixSoundCard(SoundCard* card, int16_t* out, uint32_t frames) {
    if (!card || card->Mode != SoundOutputPull) return -1;
    std::lock_guard<std::mutex> hold(card->Lock);
    MixLocked(card, out, frames);
    return 0;
}

int SoundCardHasDevice(SoundCard* card) {
    if (!card || card->Mode != SoundOutputDevice) return 0;
    std::lock_guard<std::mutex> hold(card->WatcherLock);
    return card->Device != 0 ? 1 : 0;
}

uint64_t SoundCardLimitedFrames(SoundCard* card) {
    if (!card) return 0;
    std::lock_guard<std::mutex> hold(card->Lock);
    return card->LimitedFrames;
}

uint32_t SoundCardFrames(SoundCard* card) {
    return card ? card->Frames : 0;
}

int CreateCardBuffer(SoundCard* card, const SoundBufferDesc* desc, SoundBuffer** result) {
    if (!card || !desc || !result) return -1;
    *result = nullptr;
    std::lock_guard<std::mutex> hold(card->Lock);
    if (card->Released) return -1;
    if (desc->Flags & SoundCapsPrimary) {
        if (desc->Bytes != 0 || desc->Format) return -1;
        *result = NewBuffer(card, nullptr, desc->Flags);
        return *result ? 0 : -1;
    }
    const SoundFormat* format = desc->Format;
    if (!format || !ValidFormat(format)) return -1;
    if (desc->Bytes < format->BlockAlign || desc->Bytes > MaxBufferBytes || desc->Bytes % format->BlockAlign)
        return -1;
    auto* data = new (std::nothrow) SoundData{};
    if (!data) return -1;
    data->Bytes = static_cast<uint8_t*>(malloc(desc->Bytes));
    if (!data->Bytes) {
        delete data;
        return -1;
    }
    memset(data->Bytes, format->BitsPerSample == 8 ? 0x80 : 0, desc->Bytes);
    data->Size = desc->Bytes;
    data->Frames = desc->Bytes / format->BlockAlign;
    data->Format = *format;
    data->Users = 1;
    *result = NewBuffer(card, data, desc->Flags);
    if (!*result) {
        free(data->Bytes);
        delete data;
        return -1;
    }
    return 0;
}

int DuplicateSoundBuffer(SoundCard* card, SoundBuffer* original, SoundBuffer** result) {
    if (!card || !original || !result || original->Card != card) return -1;
    *result = nullptr;
    std::lock_guard<std::mutex> hold(card->Lock);
    if (card->Released || !original->Data) return -1;
    SoundBuffer* copy = NewBuffer(card, original->Data, original->Flags);
    if (!copy) return -1;
    original->Data->Users += 1;
    copy->Volume = original->Volume;
    copy->Gain = original->Gain;
    *result = copy;
    return 0;
}

// ---- Buffers -------------------------------------------------------------------------------------------

uint32_t ReleaseSoundBuffer(SoundBuffer* buffer) {
    if (!buffer) return 0;
    SoundCard* card = buffer->Card;
    bool freeCard = false;
    uint32_t left;
    {
        std::lock_guard<std::mutex> hold(card->Lock);
        left = --buffer->Refs;
        if (left == 0) freeCard = DropBuffer(buffer);
    }
    if (freeCard) FreeCard(card);
    return left;
}

int GetSoundBufferFormat(SoundBuffer* buffer, SoundFormat* format) {
    if (!buffer || !format || !buffer->Data) return -1;
    *format = buffer->Data->Format; // fixed at creation: no lock needed
    return 0;
}

uint32_t GetSoundBufferBytes(SoundBuffer* buffer) {
    return buffer && buffer->Data ? buffer->Data->Size : 0;
}

int LockSoundBuffer(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1,
                    void** region2, uint32_t* bytes2, uint32_t flags) {
    if (!buffer || !region1 || !bytes1 || !buffer->Data) return -1;
    std::lock_guard<std::mutex> hold(buffer->Card->Lock);
    SoundData* data = buffer->Data;
    if (buffer->Locked) return -1;
    if (flags & SoundLockEntireBuffer) {
        offset = 0;
        bytes = data->Size;
    } else if (flags & SoundLockFromWriteCursor) {
        offset = uint32_t(buffer->Position >> 32) * data->Format.BlockAlign;
    }
    if (offset >= data->Size || bytes == 0 || bytes > data->Size) return -1;
    uint32_t first = std::min(bytes, data->Size - offset);
    uint32_t second = bytes - first;
    if (second != 0 && (!region2 || !bytes2)) return -1;
    *region1 = data->Bytes + offset;
    *bytes1 = first;
    if (region2) *region2 = second ? data->Bytes : nullptr;
    if (bytes2) *bytes2 = second;
    buffer->Locked = true;
    buffer->LockedRegion1 = *region1;
    buffer->LockedRegion2 = second ? data->Bytes : nullptr;
    return 0;
}

int UnlockSoundBuffer(SoundBuffer* buffer, void* region1, uint32_t bytes1, void* region2, uint32_t bytes2) {
    if (!buffer || !buffer->Data) return -1;
    std::lock_guard<std::mutex> hold(buffer->Card->Lock);
    SoundData* data = buffer->Data;
    if (!buffer->Locked || region1 != buffer->LockedRegion1) return -1;
    if (region2 && region2 != buffer->LockedRegion2) return -1;
    auto offset1 = uint32_t(static_cast<uint8_t*>(region1) - data->Bytes);
    if (bytes1 > data->Size - offset1 || (region2 && bytes2 > offset1)) return -1;
    buffer->Locked = false;
    buffer->LockedRegion1 = buffer->LockedRegion2 = nullptr;
    return 0;
}

int PlaySoundBuffer(SoundBuffer* buffer, uint32_t flags) {
    if (!buffer) return -1;
    std::lock_guard<std::mutex> hold(buffer->Card->Lock);
    if (!buffer->Data) {
        buffer->Card->PrimaryPlaying = true;
        buffer->Playing = true;
        buffer->Looping = true;
        return 0;
    }
    buffer->Looping = (flags & SoundPlayLooping) != 0;
    buffer->Playing = true;
    return 0;
}

int StopSoundBuffer(SoundBuffer* buffer) {
    if (!buffer) return -1;
    std::lock_guard<std::mutex> hold(buffer->Card->Lock);
    buffer->Playing = false;
    if (!buffer->Data) buffer->Card->PrimaryPlaying = false;
    return 0;
}

int SetSoundBufferPosition(SoundBuffer* buffer, uint32_t offset) {
    if (!buffer || !buffer->Data) return -1;
    std::lock_guard<std::mutex> hold(buffer->Card->Lock);
    if (offset >= buffer->Data->Size) return -1;
    buffer->Position = uint64_t(offset / buffer->Data->Format.BlockAlign) << 32;
    return 0;
}

int GetSoundBufferPosition(SoundBuffer* buffer, uint32_t* playCursor, uint32_t* writeCursor) {
    if (!buffer) return -1;
    std::lock_guard<std::mutex> hold(buffer->Card->Lock);
    uint32_t at = buffer->Data ? uint32_t(buffer->Position >> 32) * buffer->Data->Format.BlockAlign : 0;
    if (playCursor) *playCursor = at;
    if (writeCursor) *writeCursor = at;
    return 0;
}

int GetSoundBufferStatus(SoundBuffer* buffer, uint32_t* status) {
    if (!buffer || !status) return -1;
    std::lock_guard<std::mutex> hold(buffer->Card->Lock);
    *status = buffer->Playing ? SoundStatusPlaying | (buffer->Looping ? SoundStatusLooping : 0u) : 0u;
    return 0;
}

int SetSoundBufferVolume(SoundBuffer* buffer, int32_t volume) {
    if (!buffer || volume < SoundVolumeMin || volume > SoundVolumeMax) return -1;
    if (!(buffer->Flags & SoundCapsVolume) && buffer->Data) return -1;
    std::lock_guard<std::mutex> hold(buffer->Card->Lock);
    buffer->Volume = volume;
    buffer->Gain = GainOf(volume);
    if (!buffer->Data) buffer->Card->MasterGain = buffer->Gain;
    return 0;
}

int GetSoundBufferVolume(SoundBuffer* buffer, int32_t* volume) {
    if (!buffer || !volume) return -1;
    std::lock_guard<std::mutex> hold(buffer->Card->Lock);
    *volume = buffer->Volume;
    return 0;
}

int RestoreSoundBuffer(SoundBuffer* buffer) {
    return buffer ? 0 : -1;
}
