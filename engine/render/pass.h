// Passes: complete device state blocks (render, texture-stage and sampler states, texture bindings, the
// vertex format and material), applied through the state cache so that only what differs is set.
#pragma once

#include "engine/core/record_image.h"
#include "engine/core/registry.h"
#include "engine/render/state_cache.h"

constexpr uint32_t PassFixedFunction = 4;

struct Pass {
    char* Name;
    ResourceId Id;
    uint32_t Flags; // PassFixedFunction; the template sets 2
    GpuMaterial DXMaterial;
    uint32_t UserData[4];
    uint32_t FVF;
    ResourceId VertexDeclarationID, VertexShaderID, PixelShaderID; // stored and saved, never applied
    uint32_t RenderStates[RenderStateSlotCount];
    uint32_t TextureStageStates[StageCount][StageStateCount];
    uint32_t SamplerStates[SamplerRowCount][SamplerStateCount];
    ResourceId Textures[PassTextureCount];
};

struct PassKind {
    using Record = Pass;
    static constexpr uint32_t Limit = 100000;
    static constexpr uint32_t FindThreshold = 3;
};

extern Registry<PassKind> PassRegistry;

// Drawn before a Pass change so the staged vertices keep the states they were staged under: the batch
// renderer sets it when it is enabled (it lives above this room). 0 or -1.
extern int (*FlushBatchHook)();

int InitPassTemplate(Pass* pass);
ResourceId CreatePass(const Pass* pass);
RegistryEntry<Pass>* FindPass(ResourceId id);
Pass* GetPass(ResourceId id);
int64_t DestroyPass(ResourceId id);
int DestroyAllPasses();
int SortPasses();
// Writes every default state to the device and the caches, CurrentPass := NoId, registry ready. 0 or -1.
int EnablePasses();
// EnablePasses when the device exists, else only the registry (tools and tests that start the engine
// without a window, where nothing is drawn). 0 or -1.
int EnablePassRegistry();
// The same as EnablePasses, after a device reset.
int ResetDeviceState();
// Moves the device to the Pass's states. 0 or -1.
int ApplyPass(ResourceId id);
// 1 when whatever a layer drawn with the Pass at a diffuse alpha of 0 puts down leaves every pixel as it was:
// its alpha is the diffuse alpha (alone, or times one other argument, by stage 0 alone) and it is blended
// on by that alpha (SRCALPHA onto INVSRCALPHA or ONE, added); else 0.
int PassShowsNothingAtZeroAlpha(const Pass* pass);

// The saved image: the 2220-byte record (Name offset 0, Id 4, Flags 8, DXMaterial 12, UserData 80, FVF 96,
// shader ids 100, render states 112, stage states 524, sampler states 1100, textures 2140), then the Name.
constexpr uint32_t PassImageSize = 2220;
int WritePassImage(const Pass* pass, ImageWriter* image);
// Reads an image into a template whose Name points into the image; -1 for a bad image or a Name offset of 0.
int ReadPassImage(ImageReader* image, Pass* pass);
// The Pass of a package group (type 16), created from item 0; NoId when the registry is not ready or full,
// the group is missing or the image is bad.
ResourceId LoadPasses(ResourceId package, ResourceId id);
// Writes the Pass as a new group of the package. 0 or -1 (no such Pass, no Name).
int SavePasses(ResourceId package, ResourceId id, uint32_t itemFlags);
