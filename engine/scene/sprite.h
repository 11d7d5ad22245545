// Sprites and layers: the scene graph. A sprite has a transform, two colours and an optional parent, and
// carries layers that each show one Image; base values are set by definitions and setters, current values
// are rebuilt from them by the animation step every frame and read by drawing and hit tests. Whatever else
// writes current values tells the kept world matrices (MarkSpriteLook, ForgetLayerLook).
#pragma once

#include "engine/anim/animation.h"
#include "engine/core/matrix.h"
#include "engine/core/record_image.h"
#include "engine/core/registry.h"

#include <cstdint>
#include <vector>

constexpr uint32_t SpriteFixed = 1;   // base-value setters and ShowSprite refuse; animations still run
constexpr uint32_t SpriteVisible = 2; // the template's default
// Bits 2 to 4 of a sprite's Flags belong to gameplay.

// The current copies a sprite's animation rebuilds: 84 bytes.
struct SpriteValues {
    uint32_t UserData[4];
    struct Transformation Transformation;
    float Diffuse[4]; // r g b a
    float Specular[4];
};
// Compared bit for bit to tell a change: no padding.
static_assert(sizeof(SpriteValues) == 84);

// The current copies a layer's animation rebuilds: 76 bytes.
struct LayerValues {
    uint32_t Sort;
    ResourceId ImageID;
    struct Transformation Transformation;
    float Diffuse[4];
    float Specular[4];
};
static_assert(sizeof(LayerValues) == 76);

// Held inline in its sprite's array (160 bytes in a saved image).
struct Layer {
    uint32_t Sort;      // drawing order, compared unsigned: larger is further back
    ResourceId ImageID; // NoId for none
    struct Transformation Transformation;
    float Diffuse[4];
    float Specular[4];
    LayerValues Current;
    uint32_t InstanceCount;
    AnimationInstance* Instances; // owned
    // The world matrix and the packed diffuse last worked out from current values, each with the look clock
    // when it was (0: none); kept while the layer's current values, its sprite's and ancestors' and the
    // screen transform stay as they were, so a still layer costs no matrix products.
    Matrix4 World;
    uint64_t WorldStamp;
    uint32_t PackedDiffuse;
    uint64_t DiffuseStamp;
};

struct Sprite {
    char* Name;
    ResourceId Id;
    uint32_t Flags;
    ResourceId ParentID; // NoId for a root; change it only through SetSpriteParent, which drops the cache
    Sprite* Parent;      // the parent's record once looked up; null when not yet
    uint32_t UserData[4];
    struct Transformation Transformation;
    float Diffuse[4];
    float Specular[4];
    uint32_t LayerCount;
    Layer* Layers; // owned
    SpriteValues Current;
    uint32_t InstanceCount;
    AnimationInstance* Instances; // owned
    uint64_t LookStamp;           // the look clock when Current or the parent last changed
};

// Counts changes to sprites' current values and parents: each change takes the next tick, and a layer's kept
// matrix or colour is good while no sprite of its chain has a tick after the one it was made at.
extern uint64_t SpriteLookClock;
// The sprite's current values or parent have changed: its layers' and descendants' kept looks are stale.
void MarkSpriteLook(Sprite* sprite);
// The layer's own current values have changed: its kept matrix and colour are stale.
void ForgetLayerLook(Layer* layer);

struct SpriteKind {
    using Record = Sprite;
    static constexpr uint32_t Limit = 1000000;
    static constexpr uint32_t FindThreshold = 3;
    // Deep-copies the instances, the layers and every layer's instances; the parent cache and the kept looks
    // start empty.
    static int CopyOwned(Sprite* record, const Sprite* source);
    static int FreeOwned(Sprite* record);
};

// Gameplay and the render list walk the entries directly, in ascending id order.
extern Registry<SpriteKind> SpriteRegistry;

// 0; zero-fills, then Id -1, Flags SpriteVisible, ParentID -1, scale 1, Diffuse 1 (Specular 0).
int InitSpriteTemplate(Sprite* sprite);
// 0; zero-fills, then ImageID -1, scale 1, Diffuse 1 (Sort 0, Specular 0).
int InitLayerTemplate(Layer* layer);

ResourceId CreateSprite(const Sprite* sprite);
// Destroys the sprite and then every sprite whose parent it was, so all descendants go. The number of sprites
// left, or -1 when it does not exist.
int64_t DestroySprite(ResourceId id);
int DestroyAllSprites();
RegistryEntry<Sprite>* FindSprite(ResourceId id);
Sprite* GetSprite(ResourceId id);
int SortSprites();
int EnableSprites();

// Every operation below gives -1 when the sprite, or the layer index (compared unsigned), does not exist.

// Appends a copy of the layer (its instance list copied into a block of the new layer's own; SpriteFixed is
// not consulted). The new layer's index.
int64_t AddLayer(ResourceId sprite, const Layer* layer);
// The layer's record, or null. The pointer moves when a layer is added.
Layer* GetLayer(ResourceId sprite, uint32_t layer);
// Copy the base Transformation into out[9]. 0.
int GetSpriteTransform(ResourceId sprite, float* out);
int GetLayerTransform(ResourceId sprite, uint32_t layer, float* out);
// The base ImageID, or NoId.
ResourceId GetLayerImage(ResourceId sprite, uint32_t layer);
// 0 with the current ImageID in *out.
int GetLayerCurrentImage(ResourceId sprite, uint32_t layer, ResourceId* out);

// Base-value setters: 0, or -1 also when the sprite is SpriteFixed.
int SetSpriteColor(ResourceId sprite, const float* rgba);
int SetLayerColor(ResourceId sprite, uint32_t layer, const float* rgba);
int SetSpriteTransform(ResourceId sprite, const float* transformation);
int SetLayerTransform(ResourceId sprite, uint32_t layer, const float* transformation);
int SetLayerImage(ResourceId sprite, uint32_t layer, ResourceId image);
// show 0 hides, anything else shows.
int ShowSprite(ResourceId sprite, int show);
// Moves a sprite under another parent (NoId for a root) and drops its parent cache. 0. Not refused when
// Fixed.
int SetSpriteParent(ResourceId sprite, ResourceId parent);

// 1 when it and all its ancestors are visible, 0 when one of them is hidden, -1 when one is missing. A sprite
// that is its own ancestor counts as having a missing one.
int IsSpriteVisible(ResourceId sprite);
// The same for a record, through and filling the parent caches.
int IsSpriteRecordVisible(Sprite* sprite);
// The product of the current Diffuse of the sprite and every ancestor, per component. 0 or -1.
int ComputeSpriteColor(Sprite* sprite, float* out);
// That product times the layer's current Diffuse, packed to ARGB. 0 or -1.
int GetLayerDiffuse(Sprite* sprite, uint32_t layer, uint32_t* out);
// The sprite's own current Specular (no ancestors) times the layer's, packed to ARGB. 0 or -1.
int GetLayerSpecular(Sprite* sprite, uint32_t layer, uint32_t* out);
// Layer x Sprite x each ancestor upward x ScreenTransform, from current values, through the parent caches.
int GetLayerWorldMatrix(Sprite* sprite, uint32_t layer, Matrix4* out);
// The same matrix with each ancestor looked up by id (hit tests).
int GetLayerHitMatrix(ResourceId sprite, uint32_t layer, Matrix4* out);
// 1 when the back-buffer point (x, y) (the mouse position) lies on the layer's current Image placed by its
// hit matrix, 0 when not, -1 when the sprite, the layer, an ancestor or the Image is missing.
int HitTestLayer(ResourceId sprite, uint32_t layer, float x, float y);
// The current ImageID or Sort for the render list; 0xFFFFFFFF (-1) for a bad index.
uint32_t GetLayerDrawImage(const Sprite* sprite, uint32_t layer);
uint32_t GetLayerDrawSort(const Sprite* sprite, uint32_t layer);

// The saved image: Name offset 0, Id 4, Flags 8, ParentID 12, parent cache 16 (written 0), UserData 20,
// Transformation 36, Diffuse 72, Specular 88, layer count 104, layers offset 108, current copies 112-195,
// instance count 196, instances offset 200; then the Name, the sprite's instances (32 bytes each), the layers
// (160 bytes each), then each layer's instances in layer order.
constexpr uint32_t SpriteImageSize = 204;
// A layer: Sort 0, ImageID 4, Transformation 8, Diffuse 44, Specular 60, current copies 76-151, instance
// count 152, instances offset 156.
constexpr uint32_t LayerImageSize = 160;
// An instance: id 0, animation 4, pause 8, start 16, end 24 (the doubles need not be 8-aligned in an image).
constexpr uint32_t AnimationInstanceImageSize = 32;

int WriteSpriteImage(const Sprite* sprite, ImageWriter* image);
// The arrays a template read from an image points into, until it has been created.
struct SpriteImageParts {
    std::vector<AnimationInstance> Instances;
    std::vector<Layer> Layers;
    std::vector<std::vector<AnimationInstance>> LayerInstances;
};
// Reads an image into a template whose Name points into the image and whose arrays live in parts. -1 for a
// bad image or a Name offset of 0.
int ReadSpriteImage(ImageReader* image, Sprite* sprite, SpriteImageParts* parts);

// The Sprite of a package group (type 12), created from item 0; NoId when the registry is not ready or full,
// the group is missing, or the image is bad.
ResourceId LoadSprites(ResourceId package, ResourceId id);
// Writes the Sprite as a new group of the package. 0 or -1 (no such Sprite, no Name).
int SaveSprites(ResourceId package, ResourceId id, uint32_t itemFlags);

// r g b a to ARGB bytes: each component x 255 rounded to the nearest (ties to even), a negative one or NaN
// as 0 and one above 255 as 255, so a curve that dips below 0 never flashes opaque.
uint32_t PackColor(const float* rgba);
