// What the game owns in the engine: the names of the objects it makes at run time, their removal, and the
// pause and resume of its timers, emiters, sprites and delayed sounds.
#include "gameplay/level/game.h"

#include "content/ids.h"
#include "engine/anim/animation.h"
#include "engine/audio/audio.h"
#include "engine/audio/sound.h"
#include "engine/core/memory.h"
#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "platform/sound.h"

#include <cstdio>
#include <vector>

namespace {

// The one buffer behind every name MakeDynamicObjectName returns; the next call overwrites it.
char DynamicObjectName[32];

// Examines every entry present once, in order; an entry a removal took with it (a sprite's descendants) is
// not visited afterwards.
template <class RegistryType, class Step> void WalkRemoving(RegistryType& registry, Step step) {
    // The ids are copied before the first step, because a step may remove entries and so change
    // the Count and Entries a direct loop would depend on.
    std::vector<ResourceId> ids;
    ids.reserve(registry.Count);
    for (uint32_t i = 0; i < registry.Count; ++i) ids.push_back(registry.Entries[i].Key);
    for (ResourceId id : ids)
        if (auto* entry = RegistryFind(&registry, id)) step(entry->Rec, id);
}

// Walks the live registry by index, so fn must not add or remove timers. Pause and resume use it
// only to collect ids and act on those afterwards.
template <class Fn> void ForEachGameTimer(Fn fn) {
    for (uint32_t i = 0; i < TimerRegistry.Count; ++i) {
        Timer* timer = TimerRegistry.Entries[i].Rec;
        if (timer->Flags & TimerGameOwned) fn(timer);
    }
}

// UserWord is a sound buffer only under TimerHoldsSoundCopy; with TimerOwnsUserBlock it is a
// memory block, so the flag has to be tested before the cast.
SoundBuffer* HeldCopy(const Timer* timer) {
    return (timer->Flags & TimerHoldsSoundCopy) ? reinterpret_cast<SoundBuffer*>(timer->UserWord) : nullptr;
}

// Runs half a second after a pause that hides the board, when the fade has had its time. It goes
// by the flag, so a sprite released from the pause in the meantime is left as it is.
int32_t HidePausedSprites(uint32_t) {
    for (uint32_t i = 0; i < SpriteRegistry.Count; ++i) {
        Sprite* sprite = SpriteRegistry.Entries[i].Rec;
        if (sprite->Flags & SpritePausedByGame) ShowSprite(sprite->Id, 0);
    }
    return 0;
}

// Undoes PauseGame for emiters, timers with their sounds, and sprites. It is a timer callback
// after a hidden board and a direct call otherwise, and ignores its argument.
int32_t ResumeGameObjects(uint32_t) {
    for (uint32_t i = 0; i < EmiterRegistry.Count; ++i) {
        Emiter* emiter = EmiterRegistry.Entries[i].Rec;
        if (emiter->Flags & EmiterGameOwned) ResumeEmiter(emiter->Id);
    }
    std::vector<uint32_t> timers;
    ForEachGameTimer([&](Timer* timer) { timers.push_back(timer->Id); });
    for (uint32_t id : timers) {
        ResumeTimer(id);
        // The timer is looked up again after the call on it, and its sound is played only if it is
        // still there.
        if (Timer* timer = GetTimer(id))
            if (SoundBuffer* copy = HeldCopy(timer)) PlaySoundBuffer(copy, 0);
    }
    for (uint32_t i = 0; i < SpriteRegistry.Count; ++i) {
        Sprite* sprite = SpriteRegistry.Entries[i].Rec;
        if (!(sprite->Flags & SpritePausedByGame)) continue;
        // The flag is dropped only here, at the end of the resume, since ResumeGame needs it to
        // find the sprites to fade in.
        sprite->Flags &= ~SpritePausedByGame;
        ResumeSpriteAnimations(sprite->Id, 0);
    }
    return 0;
}

} // namespace

// The counter makes each name differ from the one before. The longest, 15 characters of text and
// 10 digits, fits the 32 with its ending 0. A caller that keeps the name must copy it before the
// next call.
const char* MakeDynamicObjectName() {
    snprintf(DynamicObjectName, sizeof DynamicObjectName, "Dynamic Object %u", DynamicObjectCounter);
    DynamicObjectCounter += 1;
    return DynamicObjectName;
}

// Clears away what a game made: objects flagged as run time are destroyed, and game-owned timers
// are removed with what they hold. Sprites go before images.
int32_t RemoveRunTimeObjects() {
    WalkRemoving(AnimationRegistry, [](Animation* animation, ResourceId id) {
        if (animation->Flags & AnimationRunTime) DestroyAnimation(id);
    });
    WalkRemoving(EmiterRegistry, [](Emiter* emiter, ResourceId id) {
        if (emiter->Flags & EmiterRunTime) DestroyEmiter(id);
    });
    WalkRemoving(TimerRegistry, [](Timer* timer, ResourceId id) {
        if (!(timer->Flags & TimerGameOwned)) return;
        // The copy is released by the timer's id, so this comes before RemoveTimer.
        if (timer->Flags & TimerHoldsSoundCopy) ReleaseSoundCopy(id);
        if (timer->Flags & TimerOwnsUserBlock) {
            // The flag and the word are cleared before the block is freed, so the timer never
            // points at freed memory.
            timer->Flags &= ~uint32_t(TimerOwnsUserBlock);
            void* block = reinterpret_cast<void*>(timer->UserWord);
            timer->UserWord = 0;
            MemFree(&block);
        }
        RemoveTimer(id);
    });
    WalkRemoving(SpriteRegistry, [](Sprite* sprite, ResourceId id) {
        // A sprite hidden here is no longer held by a pause: a later resume must not show it again, and its
        // animations run when it is next shown.
        if (sprite->Flags & SpritePausedByGame) {
            sprite->Flags &= ~SpritePausedByGame;
            ResumeSpriteAnimations(id, 0);
        }
        // Ownership and run time are separate flags: a game-owned sprite that was not made at run
        // time is only hidden and stays for the next game.
        if (sprite->Flags & SpriteGameOwned) ShowSprite(id, 0);
        if (sprite->Flags & SpriteRunTime) DestroySprite(id);
    });
    WalkRemoving(ImageRegistry, [](Image* image, ResourceId id) {
        if (image->Flags & ImageRunTime) DestroyImage(id);
    });
    return 0;
}

int32_t PauseGame(int32_t hideBoard) {
    // Kept for ResumeGame, which has to know whether the sprites were faded out.
    PauseHidesBoard = hideBoard;
    for (uint32_t i = 0; i < EmiterRegistry.Count; ++i) {
        Emiter* emiter = EmiterRegistry.Entries[i].Rec;
        if (emiter->Flags & EmiterGameOwned) PauseEmiter(emiter->Id);
    }
    std::vector<uint32_t> timers;
    ForEachGameTimer([&](Timer* timer) { timers.push_back(timer->Id); });
    for (uint32_t id : timers) {
        PauseTimer(id);
        if (Timer* timer = GetTimer(id))
            if (SoundBuffer* copy = HeldCopy(timer)) StopSoundBuffer(copy);
    }
    for (uint32_t i = 0; i < SpriteRegistry.Count; ++i) {
        Sprite* sprite = SpriteRegistry.Entries[i].Rec;
        // A sprite that is already hidden gets no pause flag, so the resume does not bring it into
        // view.
        if (!(sprite->Flags & SpriteGameOwned) || !(sprite->Flags & SpriteVisible)) continue;
        sprite->Flags |= SpritePausedByGame;
        PauseSpriteAnimations(sprite->Id, 0);
        // The fade starts after the sprite's own animations are paused, so that pause does not
        // hold it as well.
        if (hideBoard) PlaySpriteAnimation(sprite->Id, ContentId::SpriteFadeOut, 0, 0);
    }
    // This timer is added after the game's timers were paused, so the loop above does not stop it.
    if (hideBoard) AddTimer(HidePausedSprites, 0.5f);
    if (CurrentTypeEntry().Pause) CurrentTypeEntry().Pause(hideBoard);
    return 0;
}

// With a hidden board the sprites are shown and faded in first, and emiters, timers and animations
// wait 0.5 s, so play does not go on before the board can be seen. Otherwise all resume within
// this call.
int32_t ResumeGame() {
    float delay = 0;
    if (PauseHidesBoard) {
        for (uint32_t i = 0; i < SpriteRegistry.Count; ++i) {
            Sprite* sprite = SpriteRegistry.Entries[i].Rec;
            if (!(sprite->Flags & SpritePausedByGame)) continue;
            PlaySpriteAnimation(sprite->Id, ContentId::QuickFadeIn, 0, 0);
            ShowSprite(sprite->Id, 1);
        }
        delay = 0.5f;
    }
    if (delay > 0)
        AddTimer(ResumeGameObjects, delay);
    else
        ResumeGameObjects(NoId);
    // The level type's hook is called at once, even when the objects themselves resume half a
    // second later.
    if (CurrentTypeEntry().Resume) CurrentTypeEntry().Resume(PauseHidesBoard);
    return 0;
}
