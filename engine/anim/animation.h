// Animations: keyed float curves over time, one per channel, with an optional repeated section; and the
// instance record that plays an Animation on a sprite, a layer or a sound.
#pragma once

#include "engine/core/record_image.h"
#include "engine/core/registry.h"

#include <cstdint>
#include <vector>

// What a curve drives. Users read only their own channels and say how they combine.
enum AnimationChannel : uint32_t {
    ChannelScaleX = 0, // 0-2 scale, 3-5 rotation, 6-8 offset of sprites and layers
    ChannelScaleY = 1,
    ChannelScaleZ = 2,
    ChannelRotateX = 3,
    ChannelRotateY = 4,
    ChannelRotateZ = 5,
    ChannelOffsetX = 6, // also an emitter's PositionX
    ChannelOffsetY = 7, // also an emitter's PositionY
    ChannelOffsetZ = 8,
    ChannelEmitAngle = 9,
    ChannelEmitRange = 10,
    ChannelNumber = 11,
    ChannelLife = 12,
    ChannelAngle = 13,
    ChannelSize = 14,
    ChannelVelocity = 15,
    ChannelAngVelocity = 16,
    ChannelAirAmount = 17,
    ChannelWeight = 18,
    ChannelSpin = 19,
    ChannelRandomVelocity = 20,
    ChannelRandomTime = 21,
    ChannelParticleRed = 22,
    ChannelParticleGreen = 23,
    ChannelParticleBlue = 24,
    ChannelParticleAlpha = 25,
    ChannelDiffuseRed = 26,
    ChannelDiffuseGreen = 27,
    ChannelDiffuseBlue = 28,
    ChannelDiffuseAlpha = 29,
    ChannelSpecularRed = 30,
    ChannelSpecularGreen = 31,
    ChannelSpecularBlue = 32,
    ChannelSpecularAlpha = 33,
    ChannelVolume = 34,
    ChannelPan = 35,
    ChannelFrequency = 36,
    ChannelImageID = 37, // the value's 32-bit word is the id: use hold keys
    ChannelSort = 41,    // the value's 32-bit word is the Sort: use hold keys
    ChannelCount = 42,
};

struct CurvePoint {
    float Time;
    float Value;
};

// 28 bytes. The tangents are offsets from the point: Tangent1 leads in, Tangent2 leads out.
struct CurveKey {
    CurvePoint Point;
    CurvePoint Tangent1;
    CurvePoint Tangent2;
    uint32_t Interpolation; // of the segment that starts here: 0 hold, 1 linear, 2 and 3 Bezier
};

struct Curve {
    uint32_t Type; // the AnimationChannel
    uint32_t KeyCount;
    CurveKey* Keys; // owned, ascending by time
};

// A curve cache word: 0 not looked up yet, CurveAbsent no Curve for the channel, else the Curve's address.
constexpr uintptr_t CurveAbsent = ~uintptr_t(0);

struct Animation {
    char* Name;
    ResourceId Id;
    uint32_t Flags; // 2 in the template; 4 set by gameplay on Animations it builds at run time
    float Length;   // seconds of one pass without repetition
    float LoopStart, LoopStop;
    uint32_t LoopCount; // passes through [LoopStart, LoopStop); 0 and 1 mean none
    uint32_t CurveCount;
    Curve* Curves; // owned
    // Filled lazily by the main thread and by the audio thread: read and written only through
    // std::atomic_ref, relaxed (both threads store the same value, so no order is needed).
    uintptr_t CurveCache[ChannelCount];
    uint8_t Reserved[88];
};

struct AnimationKind {
    using Record = Animation;
    static constexpr uint32_t Limit = 10000000;
    static constexpr uint32_t FindThreshold = 3;
    // Deep-copies the Curves and their keys and empties the curve cache.
    static int CopyOwned(Animation* record, const Animation* source);
    static int FreeOwned(Animation* record);
};

extern Registry<AnimationKind> AnimationRegistry;

// A play of an Animation on a sprite, a layer or a sound: 32 bytes.
struct AnimationInstance {
    uint32_t Id;
    ResourceId AnimationID;
    double PauseTime; // FrameTime when paused, 0 while running
    double StartTime; // on the FrameTime clock
    double EndTime;
};

// 0; zero-fills, Id -1, Flags 2.
int InitAnimationTemplate(Animation* animation);
ResourceId CreateAnimation(const Animation* animation);
RegistryEntry<Animation>* FindAnimation(ResourceId id);
Animation* GetAnimation(ResourceId id);
int64_t DestroyAnimation(ResourceId id);
int DestroyAllAnimations();
int EnableAnimations();
int SortAnimations();

// The value of one channel at time seconds since the start. 0 with *out set; 0 with *out untouched when the
// Curve has no keys; -1 for a channel of 42 or more, a null Animation or one without Curves, or a key
// Interpolation other than 0 to 3; -2 when the Animation has no Curve for the channel (remembered in the
// cache, so the next ask costs one read).
int EvaluateChannel(Animation* animation, uint32_t channel, float time, float* out);
// The same by id, except that a missing Animation, a missing Curve and an Animation without Curves all give 0
// with *out untouched, so callers preset a neutral value. -1 for a channel of 42 or more or a bad
// Interpolation. Safe on the audio thread under the EngineLock while the main thread evaluates unlocked.
int EvaluateAnimation(ResourceId id, uint32_t channel, float time, float* out);
// The Curve EvaluateChannel reads for a channel (the first of that Type), through and filling the cache; null
// when the Animation has none (remembered) or the channel is 42 or more.
Curve* GetChannelCurve(Animation* animation, uint32_t channel);
// The Curve of a channel, or null (channel of 42 or more, missing Animation, no such Curve). A Curve found is
// cached; a fruitless search is not, and a channel cached as absent gives null.
Curve* FindCurve(ResourceId id, uint32_t channel);
// The value of a Curve of the Animation at a time (the loop remap included): what EvaluateChannel does once
// the Curve is found. 0, 0 with *out untouched when it has no keys, or -1 for a bad Interpolation.
int EvaluateCurve(const Animation* animation, const Curve* curve, float time, float* out);

// The saved image: Name offset 0, Id 4, Flags 8, Length 12, LoopStart 16, LoopStop 20, LoopCount 24, curve
// count 28, Curves offset 32, the curve cache 36-203 (written as 0: addresses), reserved 204-291; then the
// Name, the Curves (12 bytes: Type, key count, keys offset), then each Curve's keys in turn (28 bytes).
constexpr uint32_t AnimationImageSize = 292;
constexpr uint32_t CurveImageSize = 12;
constexpr uint32_t CurveKeyImageSize = 28;

int WriteAnimationImage(const Animation* animation, ImageWriter* image);
// The arrays a template read from an image points into, until it has been created.
struct AnimationImageParts {
    std::vector<Curve> Curves;
    std::vector<std::vector<CurveKey>> Keys;
};
// Reads an image into a template whose Name points into the image and whose Curves and keys live in parts.
// -1 for a bad image or a Name offset of 0.
int ReadAnimationImage(ImageReader* image, Animation* animation, AnimationImageParts* parts);

// The Animation of a package group (type 10), created from item 0; NoId when the registry is not ready or
// full, the group is missing, or the image is bad.
ResourceId LoadAnimations(ResourceId package, ResourceId id);
// Writes the Animation as a new group of the package. 0 or -1 (no such Animation, no Name).
int SaveAnimations(ResourceId package, ResourceId id, uint32_t itemFlags);

// How long a play with no duration given runs: Length, plus (LoopCount - 1) x (LoopStop - LoopStart) when
// LoopCount is above 1.
double GetAnimationPlayLength(const Animation* animation);

// Appends an instance to an owned array. 0, or -1 when no memory is left (the array is unchanged).
int AppendAnimationInstance(AnimationInstance** instances, uint32_t* count,
                            const AnimationInstance* instance);
// Removes the instance at index: later ones move down; the array is freed with the last one. 0, or -1 for an
// index past the end.
int RemoveAnimationInstanceAt(AnimationInstance** instances, uint32_t* count, uint32_t index);
