// The Sprite kind on the registry: layers, base-value setters, visibility, colours and world matrices.
#include "engine/scene/sprite.h"

#include "engine/render/screen.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite_animation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

Registry<SpriteKind> SpriteRegistry;
uint64_t SpriteLookClock = 0;

void MarkSpriteLook(Sprite* sprite) {
    sprite->LookStamp = ++SpriteLookClock;
}

void ForgetLayerLook(Layer* layer) {
    layer->WorldStamp = layer->DiffuseStamp = 0;
}

namespace {

int CopyInstances(AnimationInstance** slot, const AnimationInstance* source, uint32_t count) {
    *slot = nullptr;
    if (count != 0 && !source) return -1;
    return CopyBlock(slot, source, size_t(count) * sizeof(AnimationInstance));
}

// Instances that arrive with a record or a layer may end at any time: the drop of finished ones is told.
void NoteInstanceEnds(const AnimationInstance* instances, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) NoteSpriteInstanceEnd(instances[i].EndTime);
}

Layer* LayerOf(Sprite* sprite, uint32_t layer) {
    if (!sprite || layer >= sprite->LayerCount) return nullptr;
    return &sprite->Layers[layer];
}

// A chain of distinct ancestors is shorter than the registry; a walk longer than that has met a cycle.
uint32_t AncestorLimit() {
    return SpriteRegistry.Count;
}

// The parent's record through the cache, which is filled only by a successful look-up.
Sprite* CachedParent(Sprite* sprite) {
    if (!sprite->Parent) sprite->Parent = GetSprite(sprite->ParentID);
    return sprite->Parent;
}

// The sprite and its ancestors, the sprite first, into chain. 0, or -1 when an ancestor is missing or the
// sprite is its own ancestor.
int CollectAncestors(Sprite* sprite, bool cached, std::vector<Sprite*>* chain) {
    chain->clear();
    uint32_t limit = AncestorLimit();
    for (;;) {
        chain->push_back(sprite);
        if (sprite->ParentID == NoId) return 0;
        if (chain->size() > limit) return -1;
        sprite = cached ? CachedParent(sprite) : GetSprite(sprite->ParentID);
        if (!sprite) return -1;
    }
}

std::vector<Sprite*>& ScratchChain() {
    static std::vector<Sprite*> chain;
    return chain;
}

// The newest tick among the chain's sprites.
uint64_t NewestLook(const std::vector<Sprite*>& chain) {
    uint64_t newest = 0;
    for (const Sprite* node : chain) newest = node->LookStamp > newest ? node->LookStamp : newest;
    return newest;
}

// The tick of the last change of ScreenTransform that a matrix was asked under; it is a plain global that the
// window's resize writes, so it is compared rather than told.
uint64_t ScreenLook() {
    static Transformation seen{};
    static uint64_t stamp = 0;
    if (memcmp(&seen, &ScreenTransform, sizeof seen) != 0) {
        seen = ScreenTransform;
        stamp = ++SpriteLookClock;
    }
    return stamp;
}

int LayerMatrix(Sprite* sprite, uint32_t layer, bool cached, Matrix4* out) {
    Layer* entry = LayerOf(sprite, layer);
    if (!entry) return -1;
    std::vector<Sprite*>& chain = ScratchChain();
    if (CollectAncestors(sprite, cached, &chain) != 0) return -1;
    uint64_t newest = std::max(ScreenLook(), NewestLook(chain));
    // The products are made in the same order every time, so the kept matrix is the one they would give.
    if (entry->WorldStamp != 0 && newest <= entry->WorldStamp) {
        *out = entry->World;
        return 0;
    }
    Matrix4 m, step;
    ComposeMatrix(&entry->Current.Transformation, &m);
    for (Sprite* node : chain) {
        ComposeMatrix(&node->Current.Transformation, &step);
        MatrixMultiply(&m, &m, &step);
    }
    ComposeMatrix(&ScreenTransform, &step);
    MatrixMultiply(out, &m, &step);
    entry->World = *out;
    entry->WorldStamp = SpriteLookClock;
    return 0;
}

} // namespace

int SpriteKind::CopyOwned(Sprite* record, const Sprite* source) {
    record->Parent = nullptr;
    record->Instances = nullptr;
    record->Layers = nullptr;
    MarkSpriteLook(record);
    if (CopyInstances(&record->Instances, source->Instances, source->InstanceCount) != 0) return -1;
    if (source->LayerCount != 0 && !source->Layers) return -1;
    if (CopyBlock(&record->Layers, source->Layers, size_t(source->LayerCount) * sizeof(Layer)) != 0)
        return -1;
    for (uint32_t i = 0; i < record->LayerCount; ++i) {
        record->Layers[i].Instances = nullptr;
        ForgetLayerLook(&record->Layers[i]);
    }
    for (uint32_t i = 0; i < record->LayerCount; ++i) {
        const Layer& from = source->Layers[i];
        if (CopyInstances(&record->Layers[i].Instances, from.Instances, from.InstanceCount) != 0) return -1;
    }
    NoteInstanceEnds(record->Instances, record->InstanceCount);
    for (uint32_t i = 0; i < record->LayerCount; ++i)
        NoteInstanceEnds(record->Layers[i].Instances, record->Layers[i].InstanceCount);
    return 0;
}

int SpriteKind::FreeOwned(Sprite* record) {
    if (record->Layers)
        for (uint32_t i = 0; i < record->LayerCount; ++i) MemFree(&record->Layers[i].Instances);
    MemFree(&record->Instances);
    MemFree(&record->Layers);
    return 0;
}

int InitSpriteTemplate(Sprite* sprite) {
    memset(sprite, 0, sizeof *sprite);
    sprite->Id = NoId;
    sprite->Flags = SpriteVisible;
    sprite->ParentID = NoId;
    sprite->Transformation.ScaleX = sprite->Transformation.ScaleY = sprite->Transformation.ScaleZ = 1;
    for (float& c : sprite->Diffuse) c = 1;
    return 0;
}

int InitLayerTemplate(Layer* layer) {
    memset(layer, 0, sizeof *layer);
    layer->ImageID = NoId;
    layer->Transformation.ScaleX = layer->Transformation.ScaleY = layer->Transformation.ScaleZ = 1;
    for (float& c : layer->Diffuse) c = 1;
    return 0;
}

ResourceId CreateSprite(const Sprite* sprite) {
    return RegistryCreate(&SpriteRegistry, sprite);
}
RegistryEntry<Sprite>* FindSprite(ResourceId id) {
    return RegistryFind(&SpriteRegistry, id);
}
Sprite* GetSprite(ResourceId id) {
    return RegistryGet(&SpriteRegistry, id);
}
int SortSprites() {
    return RegistrySort(&SpriteRegistry);
}
int EnableSprites() {
    return RegistryEnable(&SpriteRegistry);
}

int64_t DestroySprite(ResourceId id) {
    if (RegistryDestroy(&SpriteRegistry, id) < 0) return -1;
    // Children may lie anywhere in the table, and each destroy moves the later entries down: look again from
    // the start after each one. A cycle ends because the sprite is already gone.
    for (uint32_t i = 0; i < SpriteRegistry.Count;) {
        if (SpriteRegistry.Entries[i].Rec->ParentID == id) {
            DestroySprite(SpriteRegistry.Entries[i].Key);
            i = 0;
        } else {
            ++i;
        }
    }
    return SpriteRegistry.Count;
}

int DestroyAllSprites() {
    while (SpriteRegistry.Count != 0)
        if (DestroySprite(SpriteRegistry.Entries[0].Key) < 0) return -1;
    SpriteRegistry.Ready = 0;
    return 0;
}

int64_t AddLayer(ResourceId id, const Layer* layer) {
    Sprite* sprite = GetSprite(id);
    if (!sprite || !layer) return -1;
    // Taken before the array grows: the layer given may be one of this sprite's own.
    Layer added = *layer;
    ForgetLayerLook(&added);
    // The new layer owns a copy of the instances, so two layers never free one block.
    if (CopyInstances(&added.Instances, layer->Instances, layer->InstanceCount) != 0) return -1;
    if (!MemAlloc(&sprite->Layers, (size_t(sprite->LayerCount) + 1) * sizeof(Layer))) {
        MemFree(&added.Instances);
        return -1;
    }
    sprite->Layers[sprite->LayerCount] = added;
    NoteInstanceEnds(added.Instances, added.InstanceCount);
    return sprite->LayerCount++;
}

Layer* GetLayer(ResourceId sprite, uint32_t layer) {
    return LayerOf(GetSprite(sprite), layer);
}

int GetSpriteTransform(ResourceId id, float* out) {
    Sprite* sprite = GetSprite(id);
    if (!sprite) return -1;
    memcpy(out, &sprite->Transformation, sizeof(Transformation));
    return 0;
}

int GetLayerTransform(ResourceId sprite, uint32_t layer, float* out) {
    Layer* entry = GetLayer(sprite, layer);
    if (!entry) return -1;
    memcpy(out, &entry->Transformation, sizeof(Transformation));
    return 0;
}

ResourceId GetLayerImage(ResourceId sprite, uint32_t layer) {
    Layer* entry = GetLayer(sprite, layer);
    return entry ? entry->ImageID : NoId;
}

int GetLayerCurrentImage(ResourceId sprite, uint32_t layer, ResourceId* out) {
    Layer* entry = GetLayer(sprite, layer);
    if (!entry) return -1;
    *out = entry->Current.ImageID;
    return 0;
}

namespace {

Sprite* UnfixedSprite(ResourceId id) {
    Sprite* sprite = GetSprite(id);
    return sprite && !(sprite->Flags & SpriteFixed) ? sprite : nullptr;
}

Layer* UnfixedLayer(ResourceId id, uint32_t layer) {
    return LayerOf(UnfixedSprite(id), layer);
}

} // namespace

int SetSpriteColor(ResourceId id, const float* rgba) {
    Sprite* sprite = UnfixedSprite(id);
    if (!sprite) return -1;
    memcpy(sprite->Diffuse, rgba, sizeof sprite->Diffuse);
    return 0;
}

int SetLayerColor(ResourceId id, uint32_t layer, const float* rgba) {
    Layer* entry = UnfixedLayer(id, layer);
    if (!entry) return -1;
    memcpy(entry->Diffuse, rgba, sizeof entry->Diffuse);
    return 0;
}

int SetSpriteTransform(ResourceId id, const float* transformation) {
    Sprite* sprite = UnfixedSprite(id);
    if (!sprite) return -1;
    memcpy(&sprite->Transformation, transformation, sizeof(Transformation));
    return 0;
}

int SetLayerTransform(ResourceId id, uint32_t layer, const float* transformation) {
    Layer* entry = UnfixedLayer(id, layer);
    if (!entry) return -1;
    memcpy(&entry->Transformation, transformation, sizeof(Transformation));
    return 0;
}

int SetLayerImage(ResourceId id, uint32_t layer, ResourceId image) {
    Layer* entry = UnfixedLayer(id, layer);
    if (!entry) return -1;
    entry->ImageID = image;
    return 0;
}

int ShowSprite(ResourceId id, int show) {
    Sprite* sprite = UnfixedSprite(id);
    if (!sprite) return -1;
    if (show)
        sprite->Flags |= SpriteVisible;
    else
        sprite->Flags &= ~SpriteVisible;
    return 0;
}

int SetSpriteParent(ResourceId id, ResourceId parent) {
    Sprite* sprite = GetSprite(id);
    if (!sprite) return -1;
    sprite->ParentID = parent;
    sprite->Parent = nullptr;
    MarkSpriteLook(sprite);
    return 0;
}

namespace {

// A hidden sprite answers 0 before its missing or cyclic ancestors are looked at, as with a plain walk.
int VisibleWalk(Sprite* sprite, bool cached) {
    uint32_t limit = AncestorLimit();
    for (uint32_t steps = 0;; ++steps) {
        if (!(sprite->Flags & SpriteVisible)) return 0;
        if (sprite->ParentID == NoId) return 1;
        if (steps >= limit) return -1;
        sprite = cached ? CachedParent(sprite) : GetSprite(sprite->ParentID);
        if (!sprite) return -1;
    }
}

} // namespace

int IsSpriteVisible(ResourceId id) {
    Sprite* sprite = GetSprite(id);
    return sprite ? VisibleWalk(sprite, false) : -1;
}

int IsSpriteRecordVisible(Sprite* sprite) {
    return sprite ? VisibleWalk(sprite, true) : -1;
}

int ComputeSpriteColor(Sprite* sprite, float* out) {
    if (!sprite) return -1;
    std::vector<Sprite*>& chain = ScratchChain();
    if (CollectAncestors(sprite, true, &chain) != 0) return -1;
    // Multiplied from the root down, as the parent's colour times the child's.
    float c[4];
    memcpy(c, chain.back()->Current.Diffuse, sizeof c);
    for (size_t i = chain.size() - 1; i-- > 0;)
        for (int k = 0; k < 4; ++k) c[k] *= chain[i]->Current.Diffuse[k];
    memcpy(out, c, sizeof c);
    return 0;
}

uint32_t PackColor(const float* rgba) {
    auto byte = [](float value) -> uint32_t {
        float scaled = value * 255.0f;
        if (!(scaled > 0.0f)) return 0; // negative and NaN
        if (scaled >= 255.0f) return 255;
        // Adding 2^23 leaves a sum whose last place is 1, so the addition rounds to a whole number as
        // nearbyint does in the current rounding mode, and taking 2^23 away again is exact: the same byte
        // without a call for each of the four (every particle's colour, every frame).
        return uint32_t((scaled + 8388608.0f) - 8388608.0f);
    };
    return byte(rgba[3]) << 24 | byte(rgba[0]) << 16 | byte(rgba[1]) << 8 | byte(rgba[2]);
}

int GetLayerDiffuse(Sprite* sprite, uint32_t layer, uint32_t* out) {
    Layer* entry = LayerOf(sprite, layer);
    if (!entry || CollectAncestors(sprite, true, &ScratchChain()) != 0) return -1;
    if (entry->DiffuseStamp != 0 && NewestLook(ScratchChain()) <= entry->DiffuseStamp) {
        *out = entry->PackedDiffuse;
        return 0;
    }
    float c[4];
    if (ComputeSpriteColor(sprite, c) != 0) return -1;
    for (int k = 0; k < 4; ++k) c[k] *= entry->Current.Diffuse[k];
    *out = entry->PackedDiffuse = PackColor(c);
    entry->DiffuseStamp = SpriteLookClock;
    return 0;
}

int GetLayerSpecular(Sprite* sprite, uint32_t layer, uint32_t* out) {
    Layer* entry = LayerOf(sprite, layer);
    if (!entry) return -1;
    float c[4];
    for (int k = 0; k < 4; ++k) c[k] = sprite->Current.Specular[k] * entry->Current.Specular[k];
    *out = PackColor(c);
    return 0;
}

int GetLayerWorldMatrix(Sprite* sprite, uint32_t layer, Matrix4* out) {
    return LayerMatrix(sprite, layer, true, out);
}

int GetLayerHitMatrix(ResourceId id, uint32_t layer, Matrix4* out) {
    return LayerMatrix(GetSprite(id), layer, false, out);
}

int HitTestLayer(ResourceId id, uint32_t layer, float x, float y) {
    Matrix4 hit;
    if (GetLayerHitMatrix(id, layer, &hit) != 0) return -1;
    return HitTestImage(GetSprite(id)->Layers[layer].Current.ImageID, x, y, &hit);
}

uint32_t GetLayerDrawImage(const Sprite* sprite, uint32_t layer) {
    return layer < sprite->LayerCount ? sprite->Layers[layer].Current.ImageID : 0xFFFFFFFFu;
}

uint32_t GetLayerDrawSort(const Sprite* sprite, uint32_t layer) {
    return layer < sprite->LayerCount ? sprite->Layers[layer].Current.Sort : 0xFFFFFFFFu;
}
