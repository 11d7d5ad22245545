// The engine clock over the performance counter.
#include "engine/timer/clock.h"

// Turns performance counter ticks into seconds. StartClock must run first, since ReadClock fails
// while ClockFrequency is zero; GetTime returns the stored FrameTime without reading the counter.
double ClockFrequency = 0;
double FrameTime = 0;
double PrevFrameTime = 0;
double StartTime = 0;
int32_t SlowFactor = 0;
CriticalSection EngineLock;

int ReadClock(double* time) {
    int64_t counter;
    if (ClockFrequency <= 0 || !QueryPerformanceCounter(&counter)) return -1;
    *time = double(counter) / ClockFrequency;
    return 0;
}

int GetTime(double* time) {
    *time = FrameTime;
    return 0;
}

int StartClock() {
    int64_t frequency;
    if (!QueryPerformanceFrequency(&frequency)) return -1;
    ClockFrequency = double(frequency);
    // With SlowFactor 2, two real seconds read as one; a negative factor makes the ReadClock below
    // fail.
    if (SlowFactor != 0) ClockFrequency *= SlowFactor;
    if (ReadClock(&StartTime) != 0) return -1;
    PrevFrameTime = FrameTime = StartTime;
    return 0;
}
