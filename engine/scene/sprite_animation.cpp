// Sprite and layer animation instances and the two per-frame steps over them.
#include "engine/scene/sprite_animation.h"

#include "engine/timer/clock.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

uint32_t NextInstanceId = 0;

namespace {

// No running instance of a sprite or a layer ends before this time, so until FrameTime passes it the drop
// finds nothing and the walk over every sprite is skipped. Lowered by each instance added or resumed (an end
// is never moved earlier) and set again by each walk; -infinity until the first.
double RunningEndsFrom = -INFINITY;

} // namespace

void NoteSpriteInstanceEnd(double end) {
    if (end < RunningEndsFrom) RunningEndsFrom = end;
}

namespace {

constexpr uint32_t NoInstance = 0xFFFFFFFFu;

struct InstanceList {
    AnimationInstance** items;
    uint32_t* count;
};

InstanceList ListOf(Sprite* sprite) {
    return {&sprite->Instances, &sprite->InstanceCount};
}
InstanceList ListOf(Layer* layer) {
    return {&layer->Instances, &layer->InstanceCount};
}

Layer* LayerAt(Sprite* sprite, uint32_t layer) {
    return sprite && layer < sprite->LayerCount ? &sprite->Layers[layer] : nullptr;
}

uint32_t Play(InstanceList list, ResourceId animationId, float delay, float duration) {
    const Animation* animation = GetAnimation(animationId);
    if (!animation) return NoInstance;
    AnimationInstance instance{};
    instance.Id = NextInstanceId;
    instance.AnimationID = animationId;
    instance.StartTime = FrameTime + delay;
    uint32_t bits;
    memcpy(&bits, &duration, sizeof bits);
    instance.EndTime =
        instance.StartTime + (bits != 0 ? double(duration) : GetAnimationPlayLength(animation));
    if (AppendAnimationInstance(list.items, list.count, &instance) != 0) return NoInstance;
    NoteSpriteInstanceEnd(instance.EndTime);
    NextInstanceId += 1;
    if (NextInstanceId == NoInstance) NextInstanceId = 0;
    return instance.Id;
}

AnimationInstance* FindInstance(InstanceList list, uint32_t id) {
    for (uint32_t i = 0; i < *list.count; ++i)
        if ((*list.items)[i].Id == id) return &(*list.items)[i];
    return nullptr;
}

int Remove(InstanceList list, const AnimationInstance* instance) {
    if (!instance || !*list.items || instance < *list.items) return -1;
    return RemoveAnimationInstanceAt(list.items, list.count, uint32_t(instance - *list.items));
}

void Pause(AnimationInstance* instance) {
    if (instance->PauseTime == 0) instance->PauseTime = FrameTime;
}

void Resume(AnimationInstance* instance) {
    if (instance->PauseTime == 0) return;
    double stood = FrameTime - instance->PauseTime;
    instance->StartTime += stood;
    instance->EndTime += stood;
    instance->PauseTime = 0;
    NoteSpriteInstanceEnd(instance->EndTime);
}

void ForEach(InstanceList list, void (*action)(AnimationInstance*)) {
    for (uint32_t i = 0; i < *list.count; ++i) action(&(*list.items)[i]);
}

void Clear(InstanceList list) {
    MemFree(list.items);
    *list.count = 0;
}

// The sprite, its layers and (recursive) its descendants, depth first in registry order. Each sprite has one
// parent, so the only sprite a walk can meet twice is the one it started from, when it is its own ancestor.
void ForSubtree(Sprite* start, int recursive, void (*action)(InstanceList)) {
    std::vector<Sprite*> pending{start};
    std::vector<Sprite*> children;
    while (!pending.empty()) {
        Sprite* sprite = pending.back();
        pending.pop_back();
        action(ListOf(sprite));
        for (uint32_t i = 0; i < sprite->LayerCount; ++i) action(ListOf(&sprite->Layers[i]));
        if (!recursive) return;
        children.clear();
        for (uint32_t i = 0; i < SpriteRegistry.Count; ++i) {
            Sprite* child = SpriteRegistry.Entries[i].Rec;
            if (child->ParentID == sprite->Id && child != start) children.push_back(child);
        }
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

void PauseList(InstanceList list) {
    ForEach(list, Pause);
}
void ResumeList(InstanceList list) {
    ForEach(list, Resume);
}

// The instance's own clock, or false when it does not act this frame.
bool InstanceTime(const AnimationInstance& instance, float* t) {
    if (instance.StartTime > FrameTime) return false;
    double clock;
    if (instance.PauseTime == 0) {
        if (instance.EndTime < FrameTime) return false;
        clock = FrameTime;
    } else {
        // A paused instance shows its pause-time values, also after its end.
        if (instance.StartTime > instance.PauseTime) return false;
        clock = instance.PauseTime;
    }
    *t = float(clock - instance.StartTime);
    return true;
}

float Transformation::*const TransformationFields[9] = {
    &Transformation::ScaleX,  &Transformation::ScaleY,  &Transformation::ScaleZ,
    &Transformation::RotateX, &Transformation::RotateY, &Transformation::RotateZ,
    &Transformation::OffsetX, &Transformation::OffsetY, &Transformation::OffsetZ,
};

uint32_t WordOf(float value) {
    uint32_t word;
    memcpy(&word, &value, sizeof word);
    return word;
}

// Applies what each channel of the Animation gives at t: scales multiply, rotations and offsets add,
// colours are replaced; with a layer also Sort and ImageID by the value's word. The Animation's own Curves
// are walked rather than every channel asked for, each channel taking only the Curve EvaluateChannel would
// (the first of its Type); channels act on separate fields, so the order among them does not matter.
void ApplyChannels(Animation* animation, float t, Transformation* transformation, float* diffuse,
                   float* specular, LayerValues* layer) {
    for (uint32_t i = 0; i < animation->CurveCount; ++i) {
        const Curve* curve = &animation->Curves[i];
        uint32_t c = curve->Type;
        float value;
        if (c >= ChannelCount || GetChannelCurve(animation, c) != curve) continue;
        // A curve without keys gives no value (the evaluation leaves its output as it was): it drives
        // nothing.
        if (curve->KeyCount == 0 || EvaluateCurve(animation, curve, t, &value) != 0) continue;
        if (c <= ChannelScaleZ)
            transformation->*TransformationFields[c] *= value;
        else if (c <= ChannelOffsetZ)
            transformation->*TransformationFields[c] += value;
        else if (c >= ChannelDiffuseRed && c <= ChannelDiffuseAlpha)
            diffuse[c - ChannelDiffuseRed] = value;
        else if (c >= ChannelSpecularRed && c <= ChannelSpecularAlpha)
            specular[c - ChannelSpecularRed] = value;
        else if (layer && c == ChannelSort)
            layer->Sort = WordOf(value);
        else if (layer && c == ChannelImageID)
            layer->ImageID = WordOf(value);
    }
}

} // namespace

uint32_t PlaySpriteAnimation(ResourceId spriteId, ResourceId animation, float delay, float duration) {
    Sprite* sprite = GetSprite(spriteId);
    return sprite ? Play(ListOf(sprite), animation, delay, duration) : NoInstance;
}

uint32_t PlayLayerAnimation(ResourceId sprite, uint32_t layer, ResourceId animation, float delay,
                            float duration) {
    Layer* entry = LayerAt(GetSprite(sprite), layer);
    return entry ? Play(ListOf(entry), animation, delay, duration) : NoInstance;
}

int StopSpriteAnimation(ResourceId spriteId, uint32_t instance) {
    Sprite* sprite = GetSprite(spriteId);
    return sprite ? Remove(ListOf(sprite), FindInstance(ListOf(sprite), instance)) : -1;
}

int StopLayerAnimation(ResourceId sprite, uint32_t layer, uint32_t instance) {
    Layer* entry = LayerAt(GetSprite(sprite), layer);
    return entry ? Remove(ListOf(entry), FindInstance(ListOf(entry), instance)) : -1;
}

int RemoveSpriteInstance(Sprite* sprite, AnimationInstance* instance) {
    return sprite ? Remove(ListOf(sprite), instance) : -1;
}

int RemoveLayerInstance(Layer* layer, AnimationInstance* instance) {
    return layer ? Remove(ListOf(layer), instance) : -1;
}

namespace {

int OnSpriteInstance(ResourceId spriteId, uint32_t instance, void (*action)(AnimationInstance*)) {
    Sprite* sprite = GetSprite(spriteId);
    AnimationInstance* found = sprite ? FindInstance(ListOf(sprite), instance) : nullptr;
    if (!found) return -1;
    action(found);
    return 0;
}

int OnLayerInstance(ResourceId sprite, uint32_t layer, uint32_t instance,
                    void (*action)(AnimationInstance*)) {
    Layer* entry = LayerAt(GetSprite(sprite), layer);
    AnimationInstance* found = entry ? FindInstance(ListOf(entry), instance) : nullptr;
    if (!found) return -1;
    action(found);
    return 0;
}

int OnSubtree(ResourceId spriteId, int recursive, void (*action)(InstanceList)) {
    Sprite* sprite = GetSprite(spriteId);
    if (!sprite) return -1;
    ForSubtree(sprite, recursive, action);
    return 0;
}

int OnLayer(ResourceId sprite, uint32_t layer, void (*action)(InstanceList)) {
    Layer* entry = LayerAt(GetSprite(sprite), layer);
    if (!entry) return -1;
    action(ListOf(entry));
    return 0;
}

} // namespace

int StopAllSpriteAnimations(ResourceId sprite, int recursive) {
    return OnSubtree(sprite, recursive, Clear);
}
int StopAllLayerAnimations(ResourceId sprite, uint32_t layer) {
    return OnLayer(sprite, layer, Clear);
}
int PauseSpriteAnimation(ResourceId sprite, uint32_t instance) {
    return OnSpriteInstance(sprite, instance, Pause);
}
int PauseLayerAnimation(ResourceId sprite, uint32_t layer, uint32_t instance) {
    return OnLayerInstance(sprite, layer, instance, Pause);
}
int PauseSpriteAnimations(ResourceId sprite, int recursive) {
    return OnSubtree(sprite, recursive, PauseList);
}
int PauseLayerAnimations(ResourceId sprite, uint32_t layer) {
    return OnLayer(sprite, layer, PauseList);
}
int ResumeSpriteAnimation(ResourceId sprite, uint32_t instance) {
    return OnSpriteInstance(sprite, instance, Resume);
}
int ResumeLayerAnimation(ResourceId sprite, uint32_t layer, uint32_t instance) {
    return OnLayerInstance(sprite, layer, instance, Resume);
}
int ResumeSpriteAnimations(ResourceId sprite, int recursive) {
    return OnSubtree(sprite, recursive, ResumeList);
}
int ResumeLayerAnimations(ResourceId sprite, uint32_t layer) {
    return OnLayer(sprite, layer, ResumeList);
}

int IsSpriteAnimating(ResourceId spriteId) {
    Sprite* sprite = GetSprite(spriteId);
    if (!sprite) return -1;
    if (sprite->InstanceCount != 0) return 1;
    for (uint32_t i = 0; i < sprite->LayerCount; ++i)
        if (sprite->Layers[i].InstanceCount != 0) return 1;
    return 0;
}

int IsLayerAnimating(ResourceId sprite, uint32_t layer) {
    Layer* entry = LayerAt(GetSprite(sprite), layer);
    if (!entry) return -1;
    return entry->InstanceCount != 0 ? 1 : 0;
}

namespace {

// A sprite's base values lie in its record in the order of its current copies, and so do a layer's: a part
// that plays nothing has its current values equal to them, compared and copied in place.
static_assert(offsetof(Sprite, Transformation) - offsetof(Sprite, UserData) ==
                  offsetof(SpriteValues, Transformation) &&
              offsetof(Sprite, Diffuse) - offsetof(Sprite, UserData) == offsetof(SpriteValues, Diffuse) &&
              offsetof(Sprite, Specular) - offsetof(Sprite, UserData) == offsetof(SpriteValues, Specular) &&
              offsetof(Sprite, Specular) + sizeof(Sprite::Specular) - offsetof(Sprite, UserData) ==
                  sizeof(SpriteValues));
static_assert(offsetof(Layer, Sort) == offsetof(LayerValues, Sort) &&
              offsetof(Layer, ImageID) == offsetof(LayerValues, ImageID) &&
              offsetof(Layer, Transformation) == offsetof(LayerValues, Transformation) &&
              offsetof(Layer, Diffuse) == offsetof(LayerValues, Diffuse) &&
              offsetof(Layer, Specular) == offsetof(LayerValues, Specular) &&
              offsetof(Layer, Specular) + sizeof(Layer::Specular) == sizeof(LayerValues));

// Bit for bit, as memcmp tells, without its call: the copies are a few dozen bytes and most are equal.
template <size_t Size> bool SameBytes(const void* a, const void* b) {
    static_assert(Size % 4 == 0);
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    uint64_t differ = 0;
#pragma GCC unroll 16
    for (size_t i = 0; i + 8 <= Size; i += 8) {
        uint64_t p, q;
        memcpy(&p, x + i, 8);
        memcpy(&q, y + i, 8);
        differ |= p ^ q;
    }
    if constexpr (Size % 8 != 0) {
        uint32_t p, q;
        memcpy(&p, x + Size - 4, 4);
        memcpy(&q, y + Size - 4, 4);
        differ |= p ^ q;
    }
    return differ == 0;
}

// The current values taken from the base ones; true when they changed.
template <typename Values> bool TakeBase(const void* base, Values* current) {
    if (SameBytes<sizeof(Values)>(base, current)) return false;
    memcpy(current, base, sizeof(Values));
    return true;
}

} // namespace

int AnimateSprite(Sprite* sprite) {
    // The values are rebuilt aside and stored only when they differ, bit for bit, from those held: a still
    // sprite or layer keeps its world matrix and colour.
    const auto* spriteBase = reinterpret_cast<const unsigned char*>(sprite) + offsetof(Sprite, UserData);
    float t;
    if (sprite->InstanceCount == 0) {
        if (TakeBase(spriteBase, &sprite->Current)) MarkSpriteLook(sprite);
    } else {
        SpriteValues now;
        memcpy(&now, spriteBase, sizeof now);
        for (uint32_t i = 0; i < sprite->InstanceCount; ++i) {
            const AnimationInstance& instance = sprite->Instances[i];
            if (!InstanceTime(instance, &t)) continue;
            Animation* animation = GetAnimation(instance.AnimationID);
            if (!animation) continue;
            ApplyChannels(animation, t, &now.Transformation, now.Diffuse, now.Specular, nullptr);
        }
        if (!SameBytes<sizeof now>(&now, &sprite->Current)) {
            sprite->Current = now;
            MarkSpriteLook(sprite);
        }
    }
    for (uint32_t l = 0; l < sprite->LayerCount; ++l) {
        Layer& layer = sprite->Layers[l];
        if (layer.InstanceCount == 0) {
            if (TakeBase(&layer, &layer.Current)) ForgetLayerLook(&layer);
            continue;
        }
        LayerValues values;
        values.Sort = layer.Sort;
        values.ImageID = layer.ImageID;
        values.Transformation = layer.Transformation;
        memcpy(values.Diffuse, layer.Diffuse, sizeof values.Diffuse);
        memcpy(values.Specular, layer.Specular, sizeof values.Specular);
        for (uint32_t i = 0; i < layer.InstanceCount; ++i) {
            const AnimationInstance& instance = layer.Instances[i];
            if (!InstanceTime(instance, &t)) continue;
            Animation* animation = GetAnimation(instance.AnimationID);
            if (!animation) continue;
            ApplyChannels(animation, t, &values.Transformation, values.Diffuse, values.Specular, &values);
        }
        if (!SameBytes<sizeof values>(&values, &layer.Current)) {
            layer.Current = values;
            ForgetLayerLook(&layer);
        }
    }
    return 0;
}

int AnimateSprites() {
    if (!SpriteRegistry.Ready) return 0;
    int result = 0;
    for (uint32_t i = 0; i < SpriteRegistry.Count; ++i) {
        Sprite* sprite = SpriteRegistry.Entries[i].Rec;
        int visible = IsSpriteRecordVisible(sprite);
        // One orphan must not freeze every later sprite: skip it and go on.
        if (visible < 0) result = -1;
        if (visible == 1) AnimateSprite(sprite);
    }
    return result;
}

namespace {

// Drops the list's finished instances and lowers *endsFrom to the end of each running one kept.
int DropFinished(InstanceList list, double* endsFrom) {
    for (uint32_t i = 0; i < *list.count;) {
        const AnimationInstance& instance = (*list.items)[i];
        if (instance.PauseTime == 0 && instance.EndTime < FrameTime) {
            if (RemoveAnimationInstanceAt(list.items, list.count, i) != 0) return -1;
        } else {
            if (instance.PauseTime == 0 && instance.EndTime < *endsFrom) *endsFrom = instance.EndTime;
            ++i;
        }
    }
    return 0;
}

} // namespace

int DropFinishedSpriteAnimations() {
    if (!SpriteRegistry.Ready || FrameTime <= RunningEndsFrom) return 0;
    double endsFrom = INFINITY;
    for (uint32_t i = 0; i < SpriteRegistry.Count; ++i) {
        Sprite* sprite = SpriteRegistry.Entries[i].Rec;
        if (sprite->InstanceCount != 0 && DropFinished(ListOf(sprite), &endsFrom) != 0) return -1;
        for (uint32_t l = 0; l < sprite->LayerCount; ++l)
            if (sprite->Layers[l].InstanceCount != 0 &&
                DropFinished(ListOf(&sprite->Layers[l]), &endsFrom) != 0)
                return -1;
    }
    RunningEndsFrom = endsFrom;
    return 0;
}
