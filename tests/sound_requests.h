// What the flows hear: the sounds a delayed play has asked for and that start within a given time, read off
// the timers PlaySoundDelayed leaves.
#pragma once

#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"

#include <vector>

namespace menu_flow {

// The sounds requested to start within the seconds from now, soonest timer first; each with its start time.
struct SoundRequestSeen {
    ResourceId Sound;
    double StartTime;
};
inline std::vector<SoundRequestSeen> SoundsRequested(double within = 1.0) {
    // The timers of delayed plays share one callback; a probe request far off finds it once.
    static TimerCallback start = [] {
        PlaySoundDelayed(ContentId::RefusedPress, 1, 1e6f, 0);
        Timer* probe = TimerRegistry.Count ? TimerRegistry.Entries[TimerRegistry.Count - 1].Rec : nullptr;
        return probe ? probe->Callback : TimerCallback(nullptr);
    }();
    std::vector<SoundRequestSeen> sounds;
    for (uint32_t i = 0; i < TimerRegistry.Count; ++i) {
        const Timer* timer = TimerRegistry.Entries[i].Rec;
        if (start && timer->Callback == start && !(timer->Flags & TimerHoldsSoundCopy) &&
            timer->FireTime <= FrameTime + within)
            sounds.push_back(
                {reinterpret_cast<const SoundRequest*>(timer->UserWord)->SoundID, timer->FireTime});
    }
    return sounds;
}
inline bool SoundRequested(ResourceId sound, double within = 1.0) {
    for (const SoundRequestSeen& seen : SoundsRequested(within))
        if (seen.Sound == sound) return true;
    return false;
}

} // namespace menu_flow
