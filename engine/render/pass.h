// Passes: complete device state blocks (render, texture-stage and sampler states, texture bindings, the
// vertex format and material), and the state cache that moves the device from one Pass to the next by
// setting only what differs.
#pragma once

#include "engine/core/record_image.h"
#include "engine/core/registry.h"
#include "platform/gpu.h"

#include <array>

constexpr uint32_t PassType = 16;
constexpr uint32_t PassFixedFunction = 4;

constexpr int RenderStateSlotCount = 103;
constexpr int StageCount = 8;
constexpr int StageStateCount = 18;
constexpr int SamplerRowCount = 20; // rows 0-15 samplers 0-15, rows 16-19 samplers 257-260
constexpr int SamplerStateCount = 13;
constexpr int PassTextureCount = 20;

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

// Slot tables: state number to slot (-1 for a state no Pass holds) and slot to state number.
using SlotTable = std::array<int32_t, 256>;
extern const std::array<uint32_t, RenderStateSlotCount> RenderStateIds;
extern const SlotTable RenderStateSlots;
extern const std::array<uint32_t, StageStateCount> StageStateIds;
extern const SlotTable StageStateSlots;
extern const std::array<uint32_t, SamplerStateCount> SamplerStateIds;
extern const SlotTable SamplerStateSlots;
// The defaults, laid out like a Pass's arrays.
extern const uint32_t DefaultRenderStates[RenderStateSlotCount];
extern const uint32_t DefaultStageStates[StageCount][StageStateCount];
extern const uint32_t DefaultSamplerStates[SamplerRowCount][SamplerStateCount];

// The state cache: what was last written to the device. CurrentPass is the Pass whose states the device
// holds exactly, NoId for none.
extern ResourceId CurrentPass;
extern uint32_t RenderStateCache[RenderStateSlotCount];
extern uint32_t StageStateCache[StageCount][StageStateCount];
extern uint32_t SamplerStateCache[SamplerRowCount][SamplerStateCount];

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
// After a Pass record that may be CurrentPass was changed in place: the next ApplyPass applies it again.
void InvalidateCurrentPass();
// The cached setters: -1 for a state, stage or sampler number without a slot (nothing is called); no call
// when the cache holds the value; otherwise the device call, and on success the cache takes the value and
// CurrentPass := NoId.
int SetRenderStateCached(uint32_t state, uint32_t value);
int SetTextureStageStateCached(uint32_t stage, uint32_t state, uint32_t value);
int SetSamplerStateCached(uint32_t sampler, uint32_t state, uint32_t value);
// The sampler number of a cache row (rows 16-19 are samplers 257-260), and the row of a sampler or -1.
uint32_t SamplerOfRow(int row);
int RowOfSampler(uint32_t sampler);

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
