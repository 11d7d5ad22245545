// The run-time objects a level makes, counted in the registries: once the level is gone none is left.
#pragma once

#include "engine/anim/animation.h"
#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"
#include "engine/timer/timer.h"
#include "gameplay/level/game.h"

#include <ostream>

namespace menu_flow {

// Tallies the registry entries whose flags mark them as made at run time, game-owned or owning a
// user block, into a plain value that can be compared and printed. Nothing is cached: each count
// reads the global registries as they stand.
struct RunTimeCount {
    int Sprites = 0, Images = 0, Emiters = 0, Animations = 0, GameTimers = 0, OwningTimers = 0;
    // All six counts must match, so one sprite more is not hidden by one image fewer.
    bool operator==(const RunTimeCount&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const RunTimeCount& n) {
    return out << n.Sprites << " sprites, " << n.Images << " images, " << n.Emiters << " emitters, "
               << n.Animations << " animations, " << n.GameTimers << " game timers, " << n.OwningTimers
               << " owning timers";
}
// Every entry below a registry's Count must have a valid Rec, as it is dereferenced unchecked.
inline RunTimeCount CountRunTime() {
    RunTimeCount n;
    for (uint32_t i = 0; i < SpriteRegistry.Count; ++i)
        n.Sprites += (SpriteRegistry.Entries[i].Rec->Flags & SpriteRunTime) != 0;
    for (uint32_t i = 0; i < ImageRegistry.Count; ++i)
        n.Images += (ImageRegistry.Entries[i].Rec->Flags & ImageRunTime) != 0;
    for (uint32_t i = 0; i < EmiterRegistry.Count; ++i)
        n.Emiters += (EmiterRegistry.Entries[i].Rec->Flags & EmiterRunTime) != 0;
    for (uint32_t i = 0; i < AnimationRegistry.Count; ++i)
        n.Animations += (AnimationRegistry.Entries[i].Rec->Flags & AnimationRunTime) != 0;
    // The two flags are tested separately: a timer with both adds one to each count.
    for (uint32_t i = 0; i < TimerRegistry.Count; ++i) {
        n.GameTimers += (TimerRegistry.Entries[i].Rec->Flags & TimerGameOwned) != 0;
        n.OwningTimers += (TimerRegistry.Entries[i].Rec->Flags & TimerOwnsUserBlock) != 0;
    }
    return n;
}

} // namespace menu_flow
