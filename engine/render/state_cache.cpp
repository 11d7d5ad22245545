// The state cache: what was last written to the device (render, texture-stage and sampler states and the
// texture of each sampler), the slot tables and defaults that lay it out, and the cached setters that call
// the device only for a change.
#include "engine/render/state_cache.h"

#include "engine/render/device.h"

// Keeps a copy of the state words last written to the device, so that setting a value already in
// place costs no call. Sparse state numbers are turned into dense slots, and the caches and
// default tables share that slot order. The three setters take the same path: find the slot,
// compare, call the device, and only on success store the value and give up CurrentPass.
// ResetStateCache has to run before the comparisons mean anything, as it brings device and caches
// to the same defaults. Texture bindings are kept by row beside this and are emptied by their own
// functions.
ResourceId CurrentPass = NoId;
// Starts as zeros, which say nothing about the device: before ResetStateCache, setting a state to
// 0 would count as already done and be skipped.
uint32_t RenderStateCache[RenderStateSlotCount];
uint32_t StageStateCache[StageCount][StageStateCount];
uint32_t SamplerStateCache[SamplerRowCount][SamplerStateCount];
ResourceId TextureCache[SamplerRowCount] = {NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId,
                                            NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId, NoId};

namespace {
// Fills the table with -1 and then writes each id's position over it. ZENABLE is number 7 and
// comes first in its list, so slots[7] becomes 0 while slots[3] stays -1. The ids index the table
// unchecked, so each must be below 256, and an id listed twice would keep its last position.
template <size_t N> constexpr SlotTable InverseOf(const std::array<uint32_t, N>& ids) {
    SlotTable slots{};
    for (auto& s : slots) s = -1;
    for (size_t i = 0; i < N; ++i) slots[ids[i]] = int32_t(i);
    return slots;
}
} // namespace

// clang-format off
// Every render state from ZENABLE (7) to BLENDOPALPHA (209), ascending.
const std::array<uint32_t, RenderStateSlotCount> RenderStateIds = {
    GpuRsZEnable, GpuRsFillMode, GpuRsShadeMode, GpuRsZWriteEnable, GpuRsAlphaTestEnable, GpuRsLastPixel,
    GpuRsSrcBlend, GpuRsDestBlend, GpuRsCullMode, GpuRsZFunc, GpuRsAlphaRef, GpuRsAlphaFunc,
    GpuRsDitherEnable, GpuRsAlphaBlendEnable, GpuRsFogEnable, GpuRsSpecularEnable, GpuRsFogColor,
    GpuRsFogTableMode, GpuRsFogStart, GpuRsFogEnd, GpuRsFogDensity, GpuRsRangeFogEnable, GpuRsStencilEnable,
    GpuRsStencilFail, GpuRsStencilZFail, GpuRsStencilPass, GpuRsStencilFunc, GpuRsStencilRef,
    GpuRsStencilMask, GpuRsStencilWriteMask, GpuRsTextureFactor, GpuRsWrap0, GpuRsWrap1, GpuRsWrap2,
    GpuRsWrap3, GpuRsWrap4, GpuRsWrap5, GpuRsWrap6, GpuRsWrap7, GpuRsClipping, GpuRsLighting, GpuRsAmbient,
    GpuRsFogVertexMode, GpuRsColorVertex, GpuRsLocalViewer, GpuRsNormalizeNormals,
    GpuRsDiffuseMaterialSource, GpuRsSpecularMaterialSource, GpuRsAmbientMaterialSource,
    GpuRsEmissiveMaterialSource, GpuRsVertexBlend, GpuRsClipPlaneEnable, GpuRsPointSize, GpuRsPointSizeMin,
    GpuRsPointSpriteEnable, GpuRsPointScaleEnable, GpuRsPointScaleA, GpuRsPointScaleB, GpuRsPointScaleC,
    GpuRsMultiSampleAntiAlias, GpuRsMultiSampleMask, GpuRsPatchEdgeStyle, GpuRsDebugMonitorToken,
    GpuRsPointSizeMax, GpuRsIndexedVertexBlendEnable, GpuRsColorWriteEnable, GpuRsTweenFactor, GpuRsBlendOp,
    GpuRsPositionDegree, GpuRsNormalDegree, GpuRsScissorTestEnable, GpuRsSlopeScaleDepthBias,
    GpuRsAntiAliasedLineEnable, GpuRsMinTessellationLevel, GpuRsMaxTessellationLevel, GpuRsAdaptiveTessX,
    GpuRsAdaptiveTessY, GpuRsAdaptiveTessZ, GpuRsAdaptiveTessW, GpuRsEnableAdaptiveTessellation,
    GpuRsTwoSidedStencilMode, GpuRsCcwStencilFail, GpuRsCcwStencilZFail, GpuRsCcwStencilPass,
    GpuRsCcwStencilFunc, GpuRsColorWriteEnable1, GpuRsColorWriteEnable2, GpuRsColorWriteEnable3,
    GpuRsBlendFactor, GpuRsSrgbWriteEnable, GpuRsDepthBias, GpuRsWrap8, GpuRsWrap9, GpuRsWrap10,
    GpuRsWrap11, GpuRsWrap12, GpuRsWrap13, GpuRsWrap14, GpuRsWrap15, GpuRsSeparateAlphaBlendEnable,
    GpuRsSrcBlendAlpha, GpuRsDestBlendAlpha, GpuRsBlendOpAlpha};
// Has to stay below the list it is built from, because objects in one file are initialised in
// order of definition. Initialisers of globals in other files should not rely on it being ready.
const SlotTable RenderStateSlots = InverseOf(RenderStateIds);
// The order is the layout of a stage's row in the cache and in the defaults. TEXCOORDINDEX, for
// example, is slot 10, the column where STAGE puts its index argument. Moving an id here means
// moving its column there.
const std::array<uint32_t, StageStateCount> StageStateIds = {
    GpuTssColorOp, GpuTssColorArg1, GpuTssColorArg2, GpuTssAlphaOp, GpuTssAlphaArg1, GpuTssAlphaArg2,
    GpuTssBumpEnvMat00, GpuTssBumpEnvMat01, GpuTssBumpEnvMat10, GpuTssBumpEnvMat11, GpuTssTexCoordIndex,
    GpuTssBumpEnvLScale, GpuTssBumpEnvLOffset, GpuTssTextureTransformFlags, GpuTssColorArg0,
    GpuTssAlphaArg0, GpuTssResultArg, GpuTssConstant};
const SlotTable StageStateSlots = InverseOf(StageStateIds);
// The ROW macro follows this order: its fifth and sixth words are the magnification and
// minification filters, its seventh the mipmap filter.
const std::array<uint32_t, SamplerStateCount> SamplerStateIds = {
    GpuSampAddressU, GpuSampAddressV, GpuSampAddressW, GpuSampBorderColor, GpuSampMagFilter,
    GpuSampMinFilter, GpuSampMipFilter, GpuSampMipMapLodBias, GpuSampMaxMipLevel, GpuSampMaxAnisotropy,
    GpuSampSrgbTexture, GpuSampElementIndex, GpuSampDMapOffset};
const SlotTable SamplerStateSlots = InverseOf(SamplerStateIds);
// clang-format on

// Some defaults are deliberately not the device's own: POINTSIZE 0, the integer word 64 for POINTSIZE_MAX,
// ZENABLE 1 with no depth buffer.
const uint32_t DefaultRenderStates[RenderStateSlotCount] = {
    1,          3,          2,          1,  0,          1,          2,          1, 3,          4,
    0,          8,          0,          0,  0,          0,          0,          0, 0,          0x3f800000,
    0x3f800000, 0,          0,          1,  1,          1,          8,          0, 0xffffffff, 0xffffffff,
    0xffffffff, 0,          0,          0,  0,          0,          0,          0, 0, // WRAP0-7
    1,          1,          0,          0,  1,          1,          0,          1, 2,          0,
    0,             // CLIPPING .. EMISSIVEMATERIALSOURCE
    0,          0, // VERTEXBLEND, clip plane enable
    0,          0x3f800000, 0,          0,  0x3f800000, 0,          0,          1, 0xffffffff, 0,
    0,          0x00000040, 0,          15, 0,          1,          3,          1, 0,          0,
    0,          0x3f800000, 0x3f800000, 0,  0,          0x3f800000, 0,          0, 0,          1,
    1,          1,          8,          15, 15,         15,         0xffffffff, 0, 0,          0,
    0,          0,          0,          0,  0,          0,          0, // WRAP8-15
    0,          2,          1,          1};

// Stage 0 modulates the texture by the diffuse and takes the texture's alpha; stages 1-7 are off.
#define STAGE(colorOp, alphaOp, index)                                                                       \
    { colorOp, 2, 1, alphaOp, 2, 1, 0, 0, 0, 0, index, 0, 0, 0, 1, 1, 1, 0 }
// Each stage reads the texture coordinate set of its own number, so the rows differ in that column
// even where the stage is off.
const uint32_t DefaultStageStates[StageCount][StageStateCount] = {
    STAGE(4, 2, 0), STAGE(1, 1, 1), STAGE(1, 1, 2), STAGE(1, 1, 3),
    STAGE(1, 1, 4), STAGE(1, 1, 5), STAGE(1, 1, 6), STAGE(1, 1, 7)};
#undef STAGE
// Wrap addressing, point filtering, no mipmapping.
#define ROW                                                                                                  \
    { 1, 1, 1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0 }
const uint32_t DefaultSamplerStates[SamplerRowCount][SamplerStateCount] = {
    ROW, ROW, ROW, ROW, ROW, ROW, ROW, ROW, ROW, ROW, ROW, ROW, ROW, ROW, ROW, ROW, ROW, ROW, ROW, ROW};
#undef ROW

// Rows 16 to 19 give 257 to 260, as 16 + 241 = 257. The row is not checked, so callers stay within
// 0 to 19.
uint32_t SamplerOfRow(int row) {
    return row < 16 ? uint32_t(row) : uint32_t(row) + 241;
}

// Undoes SamplerOfRow and does check its input: 258 gives row 17, while 16, 256 and 261 give -1. A
// negative number converted to unsigned is huge and ends in the same refusal.
int RowOfSampler(uint32_t sampler) {
    if (sampler < 16) return int(sampler);
    if (sampler >= 257 && sampler <= 260) return int(sampler - 241);
    return -1;
}

// Drops only the claim that a whole pass is in place. The cached words still describe the device,
// so they go on saving calls when the pass is applied again.
void InvalidateCurrentPass() {
    CurrentPass = NoId;
}

int SetRenderStateCached(uint32_t state, uint32_t value) {
    // The range test must come first, because the table has 256 entries and its index operator
    // checks nothing.
    if (state >= 256 || RenderStateSlots[state] < 0) return -1;
    uint32_t& cached = RenderStateCache[RenderStateSlots[state]];
    // A hit is answered before the device is looked at, so an unchanged value succeeds even
    // without a device.
    if (cached == value) return 0;
    if (!Direct3DDevice || GpuSetRenderState(Direct3DDevice, state, value) != GpuOk) return -1;
    // Stored only after the device took it. Were it stored earlier, a failed call would leave the
    // cache claiming the new value, and the next try would be skipped.
    cached = value;
    // With one word changed the device may no longer match the current pass. Keeping the id would
    // let a later ApplyPass of that pass return without restoring the word.
    CurrentPass = NoId;
    return 0;
}

int SetTextureStageStateCached(uint32_t stage, uint32_t state, uint32_t value) {
    if (stage >= uint32_t(StageCount) || state >= 256 || StageStateSlots[state] < 0) return -1;
    // The same state has a separate word for each stage: COLOROP 4 is in place on stage 0 after a
    // reset, while on stage 1 it still needs a call.
    uint32_t& cached = StageStateCache[stage][StageStateSlots[state]];
    if (cached == value) return 0;
    if (!Direct3DDevice || GpuSetTextureStageState(Direct3DDevice, stage, state, value) != GpuOk) return -1;
    cached = value;
    CurrentPass = NoId;
    return 0;
}

int SetSamplerStateCached(uint32_t sampler, uint32_t state, uint32_t value) {
    int row = RowOfSampler(sampler);
    if (row < 0 || state >= 256 || SamplerStateSlots[state] < 0) return -1;
    // The cache is indexed by row, but the device call below takes the caller's sampler number:
    // sampler 257 is stored in row 16 and set as 257.
    uint32_t& cached = SamplerStateCache[row][SamplerStateSlots[state]];
    if (cached == value) return 0;
    if (!Direct3DDevice || GpuSetSamplerState(Direct3DDevice, sampler, state, value) != GpuOk) return -1;
    cached = value;
    CurrentPass = NoId;
    return 0;
}

// Writes without comparing, since the caches may not match the device yet. A full run makes 103 +
// 260 + 144 = 507 calls.
int ResetStateCache() {
    if (!Direct3DDevice) return -1;
    for (int slot = 0; slot < RenderStateSlotCount; ++slot) {
        RenderStateCache[slot] = DefaultRenderStates[slot];
        if (GpuSetRenderState(Direct3DDevice, RenderStateIds[slot], DefaultRenderStates[slot]) != GpuOk)
            return -1;
    }
    for (int row = 0; row < SamplerRowCount; ++row)
        for (int i = 0; i < SamplerStateCount; ++i) {
            SamplerStateCache[row][i] = DefaultSamplerStates[row][i];
            if (GpuSetSamplerState(Direct3DDevice, SamplerOfRow(row), SamplerStateIds[i],
                                   DefaultSamplerStates[row][i]) != GpuOk)
                return -1;
        }
    for (int stage = 0; stage < StageCount; ++stage)
        for (int i = 0; i < StageStateCount; ++i) {
            StageStateCache[stage][i] = DefaultStageStates[stage][i];
            if (GpuSetTextureStageState(Direct3DDevice, uint32_t(stage), StageStateIds[i],
                                        DefaultStageStates[stage][i]) != GpuOk)
                return -1;
        }
    CurrentPass = NoId;
    return 0;
}

// Forgets the bindings without telling the device, so it suits a start where nothing is bound.
// UnbindTexture is the one that also empties the samplers.
int ClearTextureCache() {
    for (ResourceId& row : TextureCache) row = NoId;
    return 0;
}

// Asked with NoId, it tells whether some sampler is empty.
bool IsTextureBound(ResourceId id) {
    for (ResourceId row : TextureCache)
        if (row == id) return true;
    return false;
}

// A texture made again under this id (a package loaded again) must not find the old one bound: every sampler
// that holds the id (NoId: any texture) lets it go.
void UnbindTexture(ResourceId id) {
    for (int row = 0; row < 20; ++row)
        if (TextureCache[row] != NoId && (id == NoId || TextureCache[row] == id)) {
            // The device is told before the row is cleared, and without a device the row is
            // cleared all the same. The call's result is not used, so the row ends empty either
            // way.
            if (Direct3DDevice) GpuSetTexture(Direct3DDevice, SamplerOfRow(row), nullptr);
            TextureCache[row] = NoId;
            // Without this, applying the current pass again would be skipped as unchanged and the
            // emptied sampler would not get its texture back.
            InvalidateCurrentPass();
        }
}
