// One-shot timers: a callback run once on the main thread at the first step whose FrameTime reaches its fire
// time. Timers fire in id order, which is the order they were added.
#pragma once

#include "engine/core/registry.h"

#include <cstdint>

using TimerCallback = int32_t (*)(uint32_t id);

enum TimerFlags : uint32_t {
    TimerRunning = 1u << 0,        // counts down; only running timers fire
    TimerGameOwned = 1u << 1,      // paused, resumed and cancelled with the level in play
    TimerHoldsSoundCopy = 1u << 2, // the user word holds a duplicate sound buffer to release on cancel
    TimerOwnsUserBlock = 1u << 3,  // the user word holds a heap block the timer owns
    TimerNamesRun = 1u << 4, // the user word names the level run it was set for; idle once that run is gone
};

struct Timer {
    uint32_t Id;
    uint32_t Flags;
    double FireTime;
    double PauseTime;       // FrameTime when paused; 0 when not paused
    uintptr_t UserWord;     // the owner's: an id, a pointer, a sound buffer
    TimerCallback Callback; // null once fired
};

struct TimerKind {
    using Record = Timer;
    static constexpr uint32_t Limit = 1000000;
    static constexpr uint32_t FindThreshold = 3;
};

extern Registry<TimerKind> TimerRegistry;
extern uint32_t NextTimerId;

// The new timer's id, running and due at FrameTime + delay; NoId when the registry is not ready or full, or
// the delay is not finite.
uint32_t AddTimer(TimerCallback callback, float delay);
// A timer that carries a word to its callback from the start (the id of what it advances, a number): its id,
// or NoId as AddTimer.
uint32_t AddTimerWithWord(TimerCallback callback, float delay, uintptr_t word);
// The word a timer carries; 0 when the timer is gone.
uintptr_t TimerWord(uint32_t id);
// The resource id a timer carries as its word; NoId when the timer is gone.
ResourceId TimerResource(uint32_t id);
// Cancels without calling the callback; the number of timers left, or -1.
int64_t RemoveTimer(uint32_t id);
Timer* GetTimer(uint32_t id);
int PauseTimer(uint32_t id);
int ResumeTimer(uint32_t id);
// Clears the callback, then calls it; 0, or -1 (no such timer, or the callback returned -1).
int FireTimer(uint32_t id);
// Fires and removes every due timer that existed when the pass began. 0, or -1.
int ProcessTimers();
RegistryEntry<Timer>* FindTimer(uint32_t id);
int SortTimers();
int EnableTimers();
// Destroys every timer, freeing the blocks the pending ones own. 0 or -1.
int DestroyAllTimers();
