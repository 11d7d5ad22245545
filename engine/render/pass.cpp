// The Pass kind, the slot tables and defaults of the device states, and the state cache.
#include "engine/render/pass.h"

#include "engine/package/package.h"
#include "engine/render/device.h"
#include "engine/render/texture.h"

#include <cstring>

Registry<PassKind> PassRegistry;
ResourceId CurrentPass = NoId;
uint32_t RenderStateCache[RenderStateSlotCount];
uint32_t StageStateCache[StageCount][StageStateCount];
uint32_t SamplerStateCache[SamplerRowCount][SamplerStateCount];
int (*FlushBatchHook)() = nullptr;

namespace {
template <size_t N> constexpr SlotTable InverseOf(const std::array<uint32_t, N>& ids) {
    SlotTable slots{};
    for (auto& s : slots) s = -1;
    for (size_t i = 0; i < N; ++i) slots[ids[i]] = int32_t(i);
    return slots;
}
} // namespace

// Every render state from ZENABLE (7) to BLENDOPALPHA (209), ascending.
const std::array<uint32_t, RenderStateSlotCount> RenderStateIds = {GpuRsZEnable,
                                                                   GpuRsFillMode,
                                                                   GpuRsShadeMode,
                                                                   GpuRsZWriteEnable,
                                                                   GpuRsAlphaTestEnable,
                                                                   GpuRsLastPixel,
                                                                   GpuRsSrcBlend,
                                                                   GpuRsDestBlend,
                                                                   GpuRsCullMode,
                                                                   GpuRsZFunc,
                                                                   GpuRsAlphaRef,
                                                                   GpuRsAlphaFunc,
                                                                   GpuRsDitherEnable,
                                                                   GpuRsAlphaBlendEnable,
                                                                   GpuRsFogEnable,
                                                                   GpuRsSpecularEnable,
                                                                   GpuRsFogColor,
                                                                   GpuRsFogTableMode,
                                                                   GpuRsFogStart,
                                                                   GpuRsFogEnd,
                                                                   GpuRsFogDensity,
                                                                   GpuRsRangeFogEnable,
                                                                   GpuRsStencilEnable,
                                                                   GpuRsStencilFail,
                                                                   GpuRsStencilZFail,
                                                                   GpuRsStencilPass,
                                                                   GpuRsStencilFunc,
                                                                   GpuRsStencilRef,
                                                                   GpuRsStencilMask,
                                                                   GpuRsStencilWriteMask,
                                                                   GpuRsTextureFactor,
                                                                   GpuRsWrap0,
                                                                   GpuRsWrap0 + 1,
                                                                   GpuRsWrap0 + 2,
                                                                   GpuRsWrap0 + 3,
                                                                   GpuRsWrap0 + 4,
                                                                   GpuRsWrap0 + 5,
                                                                   GpuRsWrap0 + 6,
                                                                   GpuRsWrap0 + 7,
                                                                   GpuRsClipping,
                                                                   GpuRsLighting,
                                                                   GpuRsAmbient,
                                                                   GpuRsFogVertexMode,
                                                                   GpuRsColorVertex,
                                                                   GpuRsLocalViewer,
                                                                   GpuRsNormalizeNormals,
                                                                   GpuRsDiffuseMaterialSource,
                                                                   GpuRsSpecularMaterialSource,
                                                                   GpuRsAmbientMaterialSource,
                                                                   GpuRsEmissiveMaterialSource,
                                                                   GpuRsVertexBlend,
                                                                   GpuRsClipPlaneEnable,
                                                                   GpuRsPointSize,
                                                                   GpuRsPointSizeMin,
                                                                   GpuRsPointSpriteEnable,
                                                                   GpuRsPointScaleEnable,
                                                                   GpuRsPointScaleA,
                                                                   GpuRsPointScaleB,
                                                                   GpuRsPointScaleC,
                                                                   GpuRsMultiSampleAntiAlias,
                                                                   GpuRsMultiSampleMask,
                                                                   GpuRsPatchEdgeStyle,
                                                                   GpuRsDebugMonitorToken,
                                                                   GpuRsPointSizeMax,
                                                                   GpuRsIndexedVertexBlendEnable,
                                                                   GpuRsColorWriteEnable,
                                                                   GpuRsTweenFactor,
                                                                   GpuRsBlendOp,
                                                                   GpuRsPositionDegree,
                                                                   GpuRsNormalDegree,
                                                                   GpuRsScissorTestEnable,
                                                                   GpuRsSlopeScaleDepthBias,
                                                                   GpuRsAntiAliasedLineEnable,
                                                                   GpuRsMinTessellationLevel,
                                                                   GpuRsMaxTessellationLevel,
                                                                   GpuRsAdaptiveTessX,
                                                                   GpuRsAdaptiveTessY,
                                                                   GpuRsAdaptiveTessZ,
                                                                   GpuRsAdaptiveTessW,
                                                                   GpuRsEnableAdaptiveTessellation,
                                                                   GpuRsTwoSidedStencilMode,
                                                                   GpuRsCcwStencilFail,
                                                                   GpuRsCcwStencilZFail,
                                                                   GpuRsCcwStencilPass,
                                                                   GpuRsCcwStencilFunc,
                                                                   GpuRsColorWriteEnable1,
                                                                   GpuRsColorWriteEnable2,
                                                                   GpuRsColorWriteEnable3,
                                                                   GpuRsBlendFactor,
                                                                   GpuRsSrgbWriteEnable,
                                                                   GpuRsDepthBias,
                                                                   GpuRsWrap8,
                                                                   GpuRsWrap8 + 1,
                                                                   GpuRsWrap8 + 2,
                                                                   GpuRsWrap8 + 3,
                                                                   GpuRsWrap8 + 4,
                                                                   GpuRsWrap8 + 5,
                                                                   GpuRsWrap8 + 6,
                                                                   GpuRsWrap8 + 7,
                                                                   GpuRsSeparateAlphaBlendEnable,
                                                                   GpuRsSrcBlendAlpha,
                                                                   GpuRsDestBlendAlpha,
                                                                   GpuRsBlendOpAlpha};
const SlotTable RenderStateSlots = InverseOf(RenderStateIds);
const std::array<uint32_t, StageStateCount> StageStateIds = {
    GpuTssColorOp,        GpuTssColorArg1,
    GpuTssColorArg2,      GpuTssAlphaOp,
    GpuTssAlphaArg1,      GpuTssAlphaArg2,
    GpuTssBumpEnvMat00,   GpuTssBumpEnvMat01,
    GpuTssBumpEnvMat10,   GpuTssBumpEnvMat11,
    GpuTssTexCoordIndex,  GpuTssBumpEnvLScale,
    GpuTssBumpEnvLOffset, GpuTssTextureTransformFlags,
    GpuTssColorArg0,      GpuTssAlphaArg0,
    GpuTssResultArg,      GpuTssConstant};
const SlotTable StageStateSlots = InverseOf(StageStateIds);
const std::array<uint32_t, SamplerStateCount> SamplerStateIds = {
    GpuSampAddressU,    GpuSampAddressV,     GpuSampAddressW,      GpuSampBorderColor, GpuSampMagFilter,
    GpuSampMinFilter,   GpuSampMipFilter,    GpuSampMipMapLodBias, GpuSampMaxMipLevel, GpuSampMaxAnisotropy,
    GpuSampSrgbTexture, GpuSampElementIndex, GpuSampDMapOffset};
const SlotTable SamplerStateSlots = InverseOf(SamplerStateIds);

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

uint32_t SamplerOfRow(int row) {
    return row < 16 ? uint32_t(row) : uint32_t(row) + 241;
}

int RowOfSampler(uint32_t sampler) {
    if (sampler < 16) return int(sampler);
    if (sampler >= 257 && sampler <= 260) return int(sampler - 241);
    return -1;
}

int InitPassTemplate(Pass* pass) {
    *pass = Pass{};
    pass->Id = NoId;
    pass->Flags = 2;
    pass->VertexDeclarationID = pass->VertexShaderID = pass->PixelShaderID = NoId;
    for (ResourceId& texture : pass->Textures) texture = NoId;
    memcpy(pass->RenderStates, DefaultRenderStates, sizeof pass->RenderStates);
    memcpy(pass->TextureStageStates, DefaultStageStates, sizeof pass->TextureStageStates);
    memcpy(pass->SamplerStates, DefaultSamplerStates, sizeof pass->SamplerStates);
    return 0;
}

ResourceId CreatePass(const Pass* pass) {
    return RegistryCreate(&PassRegistry, pass);
}
RegistryEntry<Pass>* FindPass(ResourceId id) {
    return RegistryFind(&PassRegistry, id);
}
Pass* GetPass(ResourceId id) {
    return RegistryGet(&PassRegistry, id);
}
int SortPasses() {
    return RegistrySort(&PassRegistry);
}

int64_t DestroyPass(ResourceId id) {
    // A Pass made again under the same id must be applied afresh.
    if (id == CurrentPass) CurrentPass = NoId;
    return RegistryDestroy(&PassRegistry, id);
}

int DestroyAllPasses() {
    CurrentPass = NoId;
    return RegistryDestroyAll(&PassRegistry);
}

void InvalidateCurrentPass() {
    CurrentPass = NoId;
}

int SetRenderStateCached(uint32_t state, uint32_t value) {
    if (state >= 256 || RenderStateSlots[state] < 0) return -1;
    uint32_t& cached = RenderStateCache[RenderStateSlots[state]];
    if (cached == value) return 0;
    if (!Direct3DDevice || GpuSetRenderState(Direct3DDevice, state, value) != GpuOk) return -1;
    cached = value;
    CurrentPass = NoId;
    return 0;
}

int SetTextureStageStateCached(uint32_t stage, uint32_t state, uint32_t value) {
    if (stage >= uint32_t(StageCount) || state >= 256 || StageStateSlots[state] < 0) return -1;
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
    uint32_t& cached = SamplerStateCache[row][SamplerStateSlots[state]];
    if (cached == value) return 0;
    if (!Direct3DDevice || GpuSetSamplerState(Direct3DDevice, sampler, state, value) != GpuOk) return -1;
    cached = value;
    CurrentPass = NoId;
    return 0;
}

int ApplyPass(ResourceId id) {
    if (id == CurrentPass) return 0;
    if (FlushBatchHook && FlushBatchHook() != 0) return -1;
    Pass* pass = GetPass(id);
    if (!pass || !Direct3DDevice) return -1;
    if (pass->Flags & PassFixedFunction) {
        if (GpuSetFVF(Direct3DDevice, pass->FVF) != GpuOk) return -1;
        SetRenderStateCached(GpuRsDiffuseMaterialSource, 1); // the vertex colour
        if (GpuSetMaterial(Direct3DDevice, &pass->DXMaterial) != GpuOk) return -1;
        for (int stage = 0; stage < StageCount; ++stage)
            for (int i = 0; i < StageStateCount; ++i)
                if (pass->TextureStageStates[stage][i] != StageStateCache[stage][i] &&
                    SetTextureStageStateCached(uint32_t(stage), StageStateIds[i],
                                               pass->TextureStageStates[stage][i]) != 0)
                    return -1;
    }
    for (int slot = 0; slot < RenderStateSlotCount; ++slot)
        if (pass->RenderStates[slot] != RenderStateCache[slot] &&
            SetRenderStateCached(RenderStateIds[slot], pass->RenderStates[slot]) != 0)
            return -1;
    for (int row = 0; row < SamplerRowCount; ++row)
        for (int i = 0; i < SamplerStateCount; ++i)
            if (pass->SamplerStates[row][i] != SamplerStateCache[row][i] &&
                SetSamplerStateCached(SamplerOfRow(row), SamplerStateIds[i], pass->SamplerStates[row][i]) !=
                    0)
                return -1;
    for (int row = 0; row < PassTextureCount; ++row)
        if (SetTextureCached(pass->Textures[row], SamplerOfRow(row)) != 0) return -1;
    CurrentPass = id;
    return 0;
}

int EnablePasses() {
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
    PassRegistry.LastHit.store(nullptr, std::memory_order_relaxed);
    CurrentPass = NoId;
    PassRegistry.Ready = 1;
    return 0;
}

int ResetDeviceState() {
    return EnablePasses();
}

int EnablePassRegistry() {
    return Direct3DDevice ? EnablePasses() : RegistryEnable(&PassRegistry);
}

int WritePassImage(const Pass* pass, ImageWriter* image) {
    if (InitImageWriter(image, PassImageSize) != 0) return -1;
    PutImageU32(image, 4, pass->Id);
    PutImageU32(image, 8, pass->Flags);
    const float* material = &pass->DXMaterial.Diffuse.r;
    for (int i = 0; i < 17; ++i) PutImageF32(image, 12 + 4 * i, material[i]);
    for (int i = 0; i < 4; ++i) PutImageU32(image, 80 + 4 * i, pass->UserData[i]);
    PutImageU32(image, 96, pass->FVF);
    PutImageU32(image, 100, pass->VertexDeclarationID);
    PutImageU32(image, 104, pass->VertexShaderID);
    PutImageU32(image, 108, pass->PixelShaderID);
    for (int i = 0; i < RenderStateSlotCount; ++i) PutImageU32(image, 112 + 4 * i, pass->RenderStates[i]);
    const uint32_t* stages = &pass->TextureStageStates[0][0];
    for (int i = 0; i < StageCount * StageStateCount; ++i) PutImageU32(image, 524 + 4 * i, stages[i]);
    const uint32_t* samplers = &pass->SamplerStates[0][0];
    for (int i = 0; i < SamplerRowCount * SamplerStateCount; ++i)
        PutImageU32(image, 1100 + 4 * i, samplers[i]);
    for (int i = 0; i < PassTextureCount; ++i) PutImageU32(image, 2140 + 4 * i, pass->Textures[i]);
    AppendImageCStr(image, 0, pass->Name);
    return image->Failed ? -1 : 0;
}

int ReadPassImage(ImageReader* image, Pass* pass) {
    *pass = Pass{};
    if (!ImageHas(image, PassImageSize)) return -1;
    pass->Name = const_cast<char*>(ImageCStr(image, ImageU32(image, 0)));
    pass->Id = ImageU32(image, 4);
    pass->Flags = ImageU32(image, 8);
    float* material = &pass->DXMaterial.Diffuse.r;
    for (int i = 0; i < 17; ++i) material[i] = ImageF32(image, 12 + 4 * i);
    for (int i = 0; i < 4; ++i) pass->UserData[i] = ImageU32(image, 80 + 4 * i);
    pass->FVF = ImageU32(image, 96);
    pass->VertexDeclarationID = ImageU32(image, 100);
    pass->VertexShaderID = ImageU32(image, 104);
    pass->PixelShaderID = ImageU32(image, 108);
    for (int i = 0; i < RenderStateSlotCount; ++i) pass->RenderStates[i] = ImageU32(image, 112 + 4 * i);
    uint32_t* stages = &pass->TextureStageStates[0][0];
    for (int i = 0; i < StageCount * StageStateCount; ++i) stages[i] = ImageU32(image, 524 + 4 * i);
    uint32_t* samplers = &pass->SamplerStates[0][0];
    for (int i = 0; i < SamplerRowCount * SamplerStateCount; ++i) samplers[i] = ImageU32(image, 1100 + 4 * i);
    for (int i = 0; i < PassTextureCount; ++i) pass->Textures[i] = ImageU32(image, 2140 + 4 * i);
    return image->Failed || !pass->Name ? -1 : 0;
}

ResourceId LoadPasses(ResourceId package, ResourceId id) {
    return LoadRecordGroup(&PassRegistry, package, id, PassType, ReadPassImage, CreatePass);
}

int SavePasses(ResourceId package, ResourceId id, uint32_t itemFlags) {
    return SaveRecordGroup(&PassRegistry, package, id, PassType, itemFlags, WritePassImage);
}
