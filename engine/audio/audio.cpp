// The audio device and the audio thread: start-up, the per-tick service of the sounds, and shut-down.
#include "engine/audio/audio.h"

#include "content/ids.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"

#include <cmath>

SoundCard* SoundDevice = nullptr;
SoundBuffer* PrimarySoundBuffer = nullptr;
Event AudioStopEvent;
Thread AudioThreadHandle;
double AudioClock = 0;
double PrevAudioClock = 0;
SoundCardOptions AudioOutputOptions{SoundOutputDevice, 0};
int32_t AudioThreadEnabled = 1;
std::atomic<int (*)()> WriteProfilesHook{nullptr};

namespace {

void CloseDevice() {
    if (PrimarySoundBuffer) ReleaseSoundBuffer(PrimarySoundBuffer);
    PrimarySoundBuffer = nullptr;
    if (SoundDevice) ReleaseSoundCard(SoundDevice);
    SoundDevice = nullptr;
}

int ReadAudioClock() {
    double now;
    if (ReadClock(&now) != 0) return -1;
    PrevAudioClock = AudioClock;
    AudioClock = now;
    return 0;
}

} // namespace

int InitAudio(void* window) {
    EngineLockHold hold;
    if (SoundDevice) return -1;
    if (CreateSoundCard(&SoundDevice, &AudioOutputOptions) != 0) {
        SoundDevice = nullptr;
        return -1;
    }
    if (SetCooperativeLevel(SoundDevice, window, SoundCooperationPriority) != 0) {
        CloseDevice();
        return -1;
    }
    SoundBufferDesc primary{SoundCapsPrimary, 0, nullptr};
    if (CreateCardBuffer(SoundDevice, &primary, &PrimarySoundBuffer) != 0 ||
        PlaySoundBuffer(PrimarySoundBuffer, SoundPlayLooping) != 0) {
        CloseDevice();
        return -1;
    }
    ResetEvent(&AudioStopEvent);
    if (ReadAudioClock() != 0) {
        CloseDevice();
        return -1;
    }
    // Ready before the thread's first tick, which needs the lock this function holds.
    RegistryEnable(&SoundRegistry);
    if (AudioThreadEnabled && StartThread(&AudioThreadHandle, AudioThread, nullptr) != 0) {
        SoundRegistry.Ready = 0;
        CloseDevice();
        return -1;
    }
    return 0;
}

int ShutdownAudio() {
    SetEvent(&AudioStopEvent);
    JoinThread(&AudioThreadHandle); // no thread (tests that tick by hand) is not a failure
    EngineLockHold hold;
    if (!SoundDevice) return -1;
    ReleaseDelayedSoundTimers();
    if (DestroyAllSounds() != 0) return -1;
    if (PrimarySoundBuffer && StopSoundBuffer(PrimarySoundBuffer) != 0) return -1;
    CloseDevice();
    SoundRegistry.Ready = 0;
    return 0;
}

int RunAudioTick() {
    EngineLockHold hold;
    ReadAudioClock();
    ServiceSoundBuffers();
    AnimateSounds();
    UpdateAudioHook();
    return 0;
}

void AudioThread(void*) {
    for (;;) {
        double started;
        if (ReadClock(&started) != 0) started = 0;
        RunAudioTick();
        if (int (*write)() = WriteProfilesHook.load()) write();
        // The 40 ms rest is a wait on the stop event, so that shut-down does not wait out a tick's rest.
        if (WaitForEvent(&AudioStopEvent, 40)) return;
        double now = started;
        ReadClock(&now);
        auto elapsed = int64_t(std::llround((now - started) * 1000.0));
        uint32_t wait = elapsed >= 50 ? 0u : uint32_t(50 - elapsed);
        if (WaitForEvent(&AudioStopEvent, wait)) return;
    }
}

int ServiceSoundBuffers() {
    EngineLockHold hold;
    if (!AudioReady) return -1;
    // The lock stays held for the whole service, the refills included: decoding half a ring takes about a
    // millisecond, and released, the main thread could destroy or rewind the sound being refilled, or grow
    // the tables the stream callbacks read.
    for (uint32_t i = 0; i < SoundRegistry.Count; ++i) {
        Sound* sound = SoundRegistry.Entries[i].Rec;
        if (!sound->Buffer) continue;
        uint32_t status = 0;
        if (GetSoundBufferStatus(sound->Buffer, &status) != 0) return -1;
        sound->Playing = (status & SoundStatusPlaying) ? 1 : 0;
        if (sound->Playing) {
            sound->LastSeenPlaying = AudioClock;
            if (!sound->Streaming) continue;
            uint32_t play = 0, write = 0;
            if (GetSoundBufferPosition(sound->Buffer, &play, &write) != 0) return -1;
            // A stream that has ended plays the rest of its ring once: its data, then the silence after it.
            if (!sound->Loop && sound->StopPosition != NoStopPosition && play <= sound->StopPosition)
                PlaySoundBuffer(sound->Buffer, 0);
            uint32_t ahead = sound->WritePosition - play;
            if (sound->WritePosition <= play) ahead += sound->BufferBytes;
            if (ahead < sound->BufferBytes / 2 && FillSoundBuffer(sound, sound->BufferBytes / 2) != 0)
                return -1;
        } else if ((sound->Flags & SoundReleaseIdle) && !sound->Paused &&
                   sound->LastSeenPlaying + SoundIdleSeconds <= AudioClock) {
            // A paused sound keeps its buffer, which holds the position its resume continues from.
            ReleaseIdleSound(sound);
        }
    }
    for (uint32_t i = 0; i < SoundRegistry.Count; ++i) {
        Sound* sound = SoundRegistry.Entries[i].Rec;
        for (uint32_t k = 0; k < sound->InstanceCount;) {
            const AnimationInstance& instance = sound->Instances[k];
            if (instance.PauseTime == 0 && instance.EndTime < AudioClock) {
                if (StopSoundAnimation(sound->Id, instance.Id) != 0) return -1;
            } else {
                ++k;
            }
        }
    }
    return 0;
}

int AnimateSounds() {
    EngineLockHold hold;
    if (!AudioReady) return -1;
    for (uint32_t i = 0; i < SoundRegistry.Count; ++i) {
        Sound* sound = SoundRegistry.Entries[i].Rec;
        if (sound->Playing && AnimateSound(sound) != 0) return -1;
    }
    return 0;
}

int AnimateSound(Sound* sound) {
    EngineLockHold hold;
    if (!sound) return -1;
    sound->CurrentVolume = sound->Volume;
    sound->CurrentPan = sound->Pan;
    sound->CurrentFrequency = sound->Frequency;
    const double clock = AudioClock;
    bool fadingOut = false;
    for (uint32_t i = 0; i < sound->InstanceCount; ++i) {
        const AnimationInstance& instance = sound->Instances[i];
        if (instance.StartTime > clock) continue;
        double t;
        if (instance.PauseTime == 0) {
            if (instance.EndTime < clock) continue;
            t = clock - instance.StartTime;
        } else {
            t = instance.PauseTime - instance.StartTime;
        }
        if (instance.AnimationID == ContentId::SoundFadeOut) fadingOut = true;
        float volume = 1.0f;
        EvaluateAnimation(instance.AnimationID, ChannelVolume, float(t), &volume);
        sound->CurrentVolume *= volume;
        EvaluateAnimation(instance.AnimationID, ChannelPan, float(t), &sound->CurrentPan);
        EvaluateAnimation(instance.AnimationID, ChannelFrequency, float(t), &sound->CurrentFrequency);
    }
    // Between the end of a fade-out's curve and the timer that stops the sound, the sound stays silent
    // rather than jumping back to its own volume. A fade with no curve plays on at the volume it has.
    if (sound->FadeTimer != NoId && sound->FadeCurve && !fadingOut) {
        bool startsLater = false;
        for (uint32_t i = 0; i < sound->InstanceCount; ++i)
            if (sound->Instances[i].AnimationID == ContentId::SoundFadeOut &&
                sound->Instances[i].StartTime > clock)
                startsLater = true;
        if (!startsLater) sound->CurrentVolume = 0.0f;
    }
    return ApplySoundVolume(sound);
}

int UpdateAudioHook() {
    return 0;
}
