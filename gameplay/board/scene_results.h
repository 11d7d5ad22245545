// The hidden-object scene's list and results as pure functions: what a find does to its Slot, when a Slot
// reads done, the content check of a scene, the hint meter's step, and the results' arithmetic.
#pragma once

#include "engine/content/level.h"

#include <cstdint>

// A find in the Slot: a checklist sets the object's Item; any other Type moves the countdown down by one
// (the first Active Item passes its Active to the Item before it; at the first Item nothing changes). 0, or
// -1 for a checklist whose Item is missing (nothing changes).
int32_t ApplyFindToSlot(Slot* slot, int32_t itemIndex);
// 1 done, 0 not done, -1 neither (another Type, or no Items): a countdown is done when its first Item is
// Active, a checklist when every Item is.
int32_t SlotDone(const Slot* slot);

// What is wrong with a scene's content, or null: an Object's SlotIDX outside the Slots, a checklist
// Object's ItemIDX outside its Slot's Items, a Slot whose parent sprite is missing (parentExists answers 1
// for a sprite that exists; null skips that test), a count whose array is missing.
const char* CheckSceneContent(const Level* level, int32_t (*parentExists)(ResourceId sprite));

// The hint meter: it fills at HintMeterRate units a second to HintMeterMax, and after a hint drains at
// HintDrainRate to 0 before it fills again; the hint needs HintShare of the full meter.
constexpr float HintMeterMax = 90.0f;
constexpr float HintFillRate = 1.0f, HintDrainRate = -80.0f;
constexpr float HintShare = 0.96f;
// One frame of dt seconds while playing. 1 when the meter was clamped full (the full-meter tip is offered).
int32_t StepHintMeter(float* charge, float* rate, double dt);
// True when the hint can be used at this charge (86.4 and above).
bool HintUsable(float charge);

// The results: accuracy in whole percent (halves to even; 0 without clicks), the time played in whole
// seconds (halves to even, from the level's start and end clock values), and the bonus.
constexpr int32_t SceneBonusPoints = 1000;
int32_t SceneAccuracy(int32_t hits, int32_t misses);
int32_t SceneSeconds(double startTime, double endTime);
int32_t SceneBonus(int32_t hintUsed);
