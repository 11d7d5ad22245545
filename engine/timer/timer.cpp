// One-shot timers on the registry.
#include "engine/timer/timer.h"

#include "engine/timer/clock.h"

#include <cmath>

Registry<TimerKind> TimerRegistry;
uint32_t NextTimerId = 0;

// Set while ProcessTimers runs a timer's callback, so that a pass nested inside the callback (a callback may
// run a main-loop step) leaves that timer for the pass that is firing it.
static constexpr uint32_t TimerFiring = 1u << 31;

uint32_t AddTimer(TimerCallback callback, float delay) {
    // A timer added before the registry is ready could never be found, fired or removed.
    if (!TimerRegistry.Ready || !std::isfinite(delay) || NextTimerId == NoId) return NoId;
    if (TimerRegistry.Count >= TimerKind::Limit) return NoId;
    Timer* timer = nullptr;
    if (!MemAlloc(&timer, sizeof(Timer))) return NoId;
    uint32_t id = NextTimerId;
    timer->Id = id;
    timer->Callback = callback;
    timer->FireTime = double(delay) + FrameTime;
    timer->Flags = TimerRunning;
    if (RegistryInsert(&TimerRegistry, id, timer) != 0) {
        MemFree(&timer);
        return NoId;
    }
    NextTimerId += 1;
    return id;
}

uint32_t AddTimerWithWord(TimerCallback callback, float delay, uintptr_t word) {
    uint32_t id = AddTimer(callback, delay);
    if (Timer* timer = GetTimer(id)) timer->UserWord = word;
    return id;
}

uintptr_t TimerWord(uint32_t id) {
    const Timer* timer = GetTimer(id);
    return timer ? timer->UserWord : 0;
}

ResourceId TimerResource(uint32_t id) {
    const Timer* timer = GetTimer(id);
    return timer ? ResourceId(timer->UserWord) : NoId;
}

int64_t RemoveTimer(uint32_t id) {
    return RegistryDestroy(&TimerRegistry, id);
}
Timer* GetTimer(uint32_t id) {
    return RegistryGet(&TimerRegistry, id);
}
RegistryEntry<Timer>* FindTimer(uint32_t id) {
    return RegistryFind(&TimerRegistry, id);
}
int SortTimers() {
    return RegistrySort(&TimerRegistry);
}
int EnableTimers() {
    return RegistryEnable(&TimerRegistry);
}
int DestroyAllTimers() {
    // A timer still pending never fires to free the block it owns.
    for (uint32_t i = 0; i < TimerRegistry.Count; ++i) {
        Timer* timer = TimerRegistry.Entries[i].Rec;
        if (!(timer->Flags & TimerOwnsUserBlock)) continue;
        timer->Flags &= ~uint32_t(TimerOwnsUserBlock);
        void* block = reinterpret_cast<void*>(timer->UserWord);
        timer->UserWord = 0;
        MemFree(&block);
    }
    return RegistryDestroyAll(&TimerRegistry);
}

int PauseTimer(uint32_t id) {
    Timer* timer = GetTimer(id);
    if (!timer) return -1;
    timer->Flags &= ~uint32_t(TimerRunning);
    if (timer->PauseTime == 0) timer->PauseTime = FrameTime;
    return 0;
}

int ResumeTimer(uint32_t id) {
    Timer* timer = GetTimer(id);
    if (!timer) return -1;
    timer->Flags |= TimerRunning;
    if (timer->PauseTime != 0) {
        timer->FireTime += FrameTime - timer->PauseTime;
        timer->PauseTime = 0;
    }
    return 0;
}

int FireTimer(uint32_t id) {
    Timer* timer = GetTimer(id);
    if (!timer) return -1;
    TimerCallback callback = timer->Callback;
    if (!callback) return 0;
    timer->Callback = nullptr;
    return callback(id) == -1 ? -1 : 0;
}

namespace {

// The index of the first entry whose id is at least id (Count when none is).
uint32_t FirstTimerFrom(uint32_t id) {
    uint32_t lo = 0, hi = TimerRegistry.Count;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (TimerRegistry.Entries[mid].Key < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

int ProcessTimers() {
    if (!TimerRegistry.Ready) return -1;
    if (TimerRegistry.Count == 0) return 0;
    // Callbacks add and remove timers, their own among them, so the pass walks ids rather than positions in
    // a table that shifts under it: each id in ascending order up to the largest present when it began. Ids
    // only grow, so a timer added meanwhile lies past that one and waits for the next pass; and the pass
    // copies nothing, so it allocates nothing.
    const uint32_t last = TimerRegistry.Entries[TimerRegistry.Count - 1].Key;
    for (uint64_t from = 0; from <= last;) {
        uint32_t index = FirstTimerFrom(uint32_t(from));
        if (index >= TimerRegistry.Count) break;
        uint32_t id = TimerRegistry.Entries[index].Key;
        if (id > last) break;
        from = uint64_t(id) + 1;
        Timer* timer = TimerRegistry.Entries[index].Rec;
        if (timer->Flags & TimerFiring) continue;
        if (!(timer->Flags & TimerRunning) || timer->FireTime > FrameTime) continue;
        timer->Flags |= TimerFiring;
        FireTimer(id);
        // The callback may have removed its own timer; that is not a failure.
        if (FindTimer(id) && RemoveTimer(id) < 0) return -1;
    }
    return 0;
}
