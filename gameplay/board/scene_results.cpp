// The hidden-object scene's list, content check, hint meter and results arithmetic.
#include "gameplay/board/scene_results.h"

#include "gameplay/board/scene_clicks.h"

#include <cmath>

// Works out the scene's list, hint meter and results from the data passed in and keeps no state of
// its own. A find moves or sets Active words in a Slot's Items, and the done test reads those same
// words. The content check establishes the index ranges that finds in a checklist rely on. The
// meter's state is the caller's charge and rate, where the sign of the rate says whether it fills
// or drains.
int32_t ApplyFindToSlot(Slot* slot, int32_t itemIndex) {
    if (!slot || (slot->ItemCount && !slot->Items)) return -1;
    if (slot->Type == SlotChecklist) {
        if (itemIndex < 0 || uint32_t(itemIndex) >= slot->ItemCount) return -1;
        slot->Items[itemIndex].Active = 1;
        return 0;
    }
    for (uint32_t i = 0; i < slot->ItemCount; ++i) {
        if (!slot->Items[i].Active) continue;
        // The position of the Active Item is the number of finds left: {0, 0, 0, 1} becomes {0, 0,
        // 1, 0}, three to two.
        if (i > 0) {
            slot->Items[i].Active = 0;
            slot->Items[i - 1].Active = 1;
        }
        break;
    }
    return 0;
}

int32_t SlotDone(const Slot* slot) {
    if (!slot || slot->ItemCount == 0 || !slot->Items) return -1;
    if (slot->Type == SlotCountdown) return slot->Items[0].Active ? 1 : 0;
    if (slot->Type != SlotChecklist) return -1;
    for (uint32_t i = 0; i < slot->ItemCount; ++i)
        if (!slot->Items[i].Active) return 0;
    return 1;
}

const char* CheckSceneContent(const Level* level, int32_t (*parentExists)(ResourceId sprite)) {
    if (!level) return "there is no level";
    if (level->ObjectCount && !level->Objects) return "its objects are missing";
    if (level->SlotCount && !level->Slots) return "its list is missing";
    for (uint32_t s = 0; s < level->SlotCount; ++s) {
        const Slot& slot = level->Slots[s];
        if (slot.ItemCount && !slot.Items) return "a list entry's items are missing";
        if (parentExists && parentExists(slot.ParentID) != 1) return "a list entry hangs under no sprite";
    }
    for (uint32_t i = 0; i < level->ObjectCount; ++i) {
        const Object& object = level->Objects[i];
        // The cast turns a negative index into a huge one, so one comparison refuses both ends and
        // the lookup below stays in range.
        if (uint32_t(object.SlotIDX) >= level->SlotCount) return "a thing to find names no list entry";
        const Slot& slot = level->Slots[object.SlotIDX];
        if (slot.Type == SlotChecklist && uint32_t(object.ItemIDX) >= slot.ItemCount)
            return "a thing to find names no item of its checklist";
    }
    return nullptr;
}

int32_t StepHintMeter(float* charge, float* rate, double dt) {
    *charge += float(dt * double(*rate));
    // Landing on exactly 90 returns 0; the next step that passes it clamps and returns 1.
    if (*rate >= 0) {
        if (*charge > HintMeterMax) {
            *charge = HintMeterMax;
            return 1;
        }
    } else if (*charge < 0) {
        *charge = 0;
        *rate = HintFillRate;
    }
    return 0;
}

bool HintUsable(float charge) {
    return !(charge < HintShare * HintMeterMax);
}

int32_t SceneAccuracy(int32_t hits, int32_t misses) {
    int64_t clicks = int64_t(hits) + int64_t(misses);
    if (clicks <= 0 || hits < 0) return 0;
    double percent = std::nearbyint(double(hits) / double(clicks) * 100.0);
    // Negative misses can push the share over 100: 3 hits and -1 misses give 150, cut to 100.
    return percent > 100 ? 100 : int32_t(percent);
}

int32_t SceneSeconds(double startTime, double endTime) {
    double seconds = std::nearbyint(endTime - startTime);
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(seconds > 0)) return 0;
    // Capped before the cast, as converting a double outside int32_t's range is undefined.
    return seconds >= 2147483647.0 ? 2147483647 : int32_t(seconds);
}

int32_t SceneBonus(int32_t hintUsed) {
    return hintUsed ? 0 : SceneBonusPoints;
}
