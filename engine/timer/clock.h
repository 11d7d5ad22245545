// The engine clock: one game time in seconds, read once per main-loop step; and the lock the main thread and
// the audio thread share.
#pragma once

#include "platform/system.h"

#include <cstdint>

extern double ClockFrequency; // counts per second, times SlowFactor when that is non-zero
extern double FrameTime;      // the clock at the start of this main-loop step
extern double PrevFrameTime;  // FrameTime of the step before
extern double StartTime;      // the clock when the engine started
extern int32_t SlowFactor;    // the "Slow" setting: game time runs this many times slower; 0 is real time

// Held by the main thread while timers fire, a message is handled and the screen step runs, and by the audio
// thread while it services the sound buffers. Re-entrant.
extern CriticalSection EngineLock;

// 0 with the time in seconds; -1 when the counter cannot be read (the double is untouched).
int ReadClock(double* time);
// Copies FrameTime. 0.
int GetTime(double* time);
// Sets ClockFrequency from the counter's frequency and SlowFactor, and all three frame times to now. 0 or -1.
int StartClock();
