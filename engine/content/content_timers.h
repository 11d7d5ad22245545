// The timer chains of speeches and lip-syncs: each step is a one-shot timer whose user word is the id of
// the Speech or Lipsync it advances.
#pragma once

#include "engine/core/base.h"
#include "engine/timer/timer.h"

// A timer that runs the callback after the delay with the resource's id as its user word; NoId on failure.
inline uint32_t AddResourceTimer(TimerCallback callback, float delay, ResourceId resource) {
    uint32_t timer = AddTimer(callback, delay);
    if (timer != NoId) GetTimer(timer)->UserWord = resource;
    return timer;
}

// The resource id a firing timer carries; NoId when the timer is gone.
inline ResourceId TimerResource(uint32_t timer) {
    const Timer* record = GetTimer(timer);
    return record ? ResourceId(record->UserWord) : NoId;
}
