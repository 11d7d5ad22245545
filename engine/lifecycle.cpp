// The engine's start-up and shut-down order, and its per-frame steps.
#include "engine/lifecycle.h"

#include "engine/render/material.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"

namespace {
using Step = int (*)();

int RunInOrder(const Step* steps, int count) {
    for (int i = 0; i < count; ++i)
        if (steps[i]() != 0) return -1;
    return 0;
}
} // namespace

int InitEngine() {
    static const Step steps[] = {
        EnableTimers,
        EnableMaterials,
    };
    if (RunInOrder(steps, int(sizeof steps / sizeof *steps)) != 0) return -1;
    return StartClock();
}

int ShutdownEngine() {
    static const Step steps[] = {
        DestroyAllMaterials,
        DestroyAllTimers,
    };
    return RunInOrder(steps, int(sizeof steps / sizeof *steps));
}

int BeginFrame() {
    PrevFrameTime = FrameTime;
    double now;
    if (ReadClock(&now) == 0) FrameTime = now;
    EnterCriticalSection(&EngineLock);
    int result = ProcessTimers();
    LeaveCriticalSection(&EngineLock);
    return result;
}

int UpdateFrame() { return 0; }
