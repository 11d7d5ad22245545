// The state cache: a shadow of what the device holds (render, texture-stage and sampler states, the texture
// of each sampler, the Pass it matches), the slot tables and defaults that lay it out, and the cached setters
// that call the device only for a change.
#pragma once

#include "engine/core/base.h"
#include "platform/gpu.h"

#include <array>
#include <cstdint>

constexpr int RenderStateSlotCount = 103;
constexpr int StageCount = 8;
constexpr int StageStateCount = 18;
constexpr int SamplerRowCount = 20; // rows 0-15 samplers 0-15, rows 16-19 samplers 257-260
constexpr int SamplerStateCount = 13;
constexpr int PassTextureCount = 20;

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

// What was last written to the device. CurrentPass is the Pass whose states the device holds exactly, NoId
// for none.
extern ResourceId CurrentPass;
extern uint32_t RenderStateCache[RenderStateSlotCount];
extern uint32_t StageStateCache[StageCount][StageStateCount];
extern uint32_t SamplerStateCache[SamplerRowCount][SamplerStateCount];
// The Texture bound to each sampler row, NoId for an empty sampler.
extern ResourceId TextureCache[SamplerRowCount];

// The sampler number of a cache row (rows 16-19 are samplers 257-260), and the row of a sampler or -1.
uint32_t SamplerOfRow(int row);
int RowOfSampler(uint32_t sampler);

// Writes every default state to the device and the caches; CurrentPass := NoId. The texture rows are left
// alone. 0, or -1 at the first failing call.
int ResetStateCache();
// After a Pass record that may be CurrentPass was changed in place: the next ApplyPass applies it again.
void InvalidateCurrentPass();
// The cached setters: -1 for a state, stage or sampler number without a slot (nothing is called); no call
// when the cache holds the value; otherwise the device call, and on success the cache takes the value and
// CurrentPass := NoId.
int SetRenderStateCached(uint32_t state, uint32_t value);
int SetTextureStageStateCached(uint32_t stage, uint32_t state, uint32_t value);
int SetSamplerStateCached(uint32_t sampler, uint32_t state, uint32_t value);
// Every texture row := NoId. 0.
int ClearTextureCache();
// Whether some sampler row holds the Texture.
bool IsTextureBound(ResourceId id);
// Every sampler that holds the Texture (NoId: any Texture) is emptied on the device and in the cache, so a
// Texture made again under the same id is bound afresh. The Textures call it as they are destroyed; the
// cache knows their ids only.
void UnbindTexture(ResourceId id);
