// The Pass kind and ApplyPass, which moves the device to a Pass through the state cache.
#include "engine/render/pass.h"

#include "engine/package/package.h"
#include "engine/render/device.h"
#include "engine/render/texture.h"

#include <cstring>

// Holds complete device state blocks in a registry and moves the device from one to another.
// ApplyPass flushes staged vertices, compares the Pass with the state caches, sends only the
// differences and records the result in CurrentPass, which lets a repeated call return at once.
// Anything that invalidates that shortcut, such as destroying the Pass or resetting the device
// state, has to clear CurrentPass. The image functions save and restore the same blocks at fixed
// offsets.
Registry<PassKind> PassRegistry;
int (*FlushBatchHook)() = nullptr;

int InitPassTemplate(Pass* pass) {
    *pass = Pass{};
    pass->Id = NoId;
    pass->Flags = 2;
    pass->VertexDeclarationID = pass->VertexShaderID = pass->PixelShaderID = NoId;
    for (ResourceId& texture : pass->Textures) texture = NoId;
    // Starting from the full set of defaults means that a Pass which changes a few states also
    // puts the others back, whatever Pass was applied before it.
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
    // The cleared id forces the next ApplyPass to do its full comparison, even for a Pass made
    // again under an old id.
    CurrentPass = NoId;
    return RegistryDestroyAll(&PassRegistry);
}

int ApplyPass(ResourceId id) {
    if (id == CurrentPass) return 0;
    // Must come before any state change, because the staged vertices belong to the old Pass. It
    // also runs before the lookup, so an unknown id still flushes. Without a batch renderer the
    // hook is null and is skipped.
    if (FlushBatchHook && FlushBatchHook() != 0) return -1;
    Pass* pass = GetPass(id);
    if (!pass || !Direct3DDevice) return -1;
    // Without this flag the vertex format, the material and the texture-stage states are left as
    // the previous Pass set them.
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
    // The comparison with the cache avoids a call for each state that already has its value; two
    // Passes that differ in one state cost one call here.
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
    // Every row is sent, empty ones included, so a texture bound by the previous Pass does not
    // linger.
    for (int row = 0; row < PassTextureCount; ++row)
        if (SetTextureCached(pass->Textures[row], SamplerOfRow(row)) != 0) return -1;
    // Set only after every step has succeeded, so a Pass that failed part way is not taken for
    // applied when it is asked for again.
    CurrentPass = id;
    return 0;
}

// Works from the stored record alone and touches no device state. It recognises a few known
// combinations, so 0 means only that invisibility was not shown. A Pass without the fixed-function
// flag gets 0 because its stage states are not applied.
int PassShowsNothingAtZeroAlpha(const Pass* pass) {
    if (!pass || !(pass->Flags & PassFixedFunction)) return 0;
    // The slot tables turn a device state number into its position in the Pass's compact arrays.
    auto rs = [&](uint32_t state) { return pass->RenderStates[RenderStateSlots[state]]; };
    auto ts = [&](uint32_t state) { return pass->TextureStageStates[0][StageStateSlots[state]]; };
    constexpr uint32_t Disable = 1, SelectArg1 = 2, SelectArg2 = 3, Modulate = 4; // texture operations
    constexpr uint32_t ArgDiffuse = 0, ArgCurrent = 1;                            // (stage 0: the same)
    constexpr uint32_t One = 2, SrcAlpha = 5, InvSrcAlpha = 6, BothSrcAlpha = 12, Add = 1;
    // An exact match, so an argument carrying a modifier bit, such as complement, is rejected:
    // inverted, an alpha of 0 would become 1.
    auto diffuse = [](uint32_t arg) { return arg == ArgDiffuse || arg == ArgCurrent; };
    // With a source alpha of 0 the sum is source times 0 plus destination times 1, since both ONE
    // and INVSRCALPHA give 1. BothSrcAlpha implies the inverse factor for the destination, so that
    // state is not checked. Separate alpha blending is excluded because it could treat the alpha
    // channel differently.
    bool blendsByAlpha = rs(GpuRsAlphaBlendEnable) && rs(GpuRsBlendOp) == Add &&
                         !rs(GpuRsSeparateAlphaBlendEnable) &&
                         ((rs(GpuRsSrcBlend) == SrcAlpha &&
                           (rs(GpuRsDestBlend) == One || rs(GpuRsDestBlend) == InvSrcAlpha)) ||
                          rs(GpuRsSrcBlend) == BothSrcAlpha);
    uint32_t op = ts(GpuTssAlphaOp);
    // For a product one diffuse argument is enough, as 0 times anything is 0. For a selection the
    // chosen argument itself must be the diffuse one.
    bool alphaIsDiffuse =
        (op == Modulate && (diffuse(ts(GpuTssAlphaArg1)) || diffuse(ts(GpuTssAlphaArg2)))) ||
        (op == SelectArg1 && diffuse(ts(GpuTssAlphaArg1))) ||
        (op == SelectArg2 && diffuse(ts(GpuTssAlphaArg2)));
    // Stage 0 must be running and must write to the current result, and stage 1 must be off, or a
    // later stage could replace the zero alpha.
    bool stageZeroAlone = ts(GpuTssColorOp) != Disable && ts(GpuTssResultArg) == ArgCurrent &&
                          pass->TextureStageStates[1][StageStateSlots[GpuTssColorOp]] == Disable;
    return blendsByAlpha && alphaIsDiffuse && stageZeroAlone ? 1 : 0;
}

int EnablePasses() {
    // Comes first so that the registry is not made ready while the device and caches may disagree.
    if (ResetStateCache() != 0) return -1;
    return RegistryEnable(&PassRegistry);
}

int ResetDeviceState() {
    return EnablePasses();
}

int EnablePassRegistry() {
    // The state reset writes to the device, so without one only the registry is prepared.
    return Direct3DDevice ? EnablePasses() : RegistryEnable(&PassRegistry);
}

int WritePassImage(const Pass* pass, ImageWriter* image) {
    if (InitImageWriter(image, PassImageSize) != 0) return -1;
    PutImageU32(image, 4, pass->Id);
    PutImageU32(image, 8, pass->Flags);
    // Reads the material as 17 consecutive floats, which relies on its members lying in order
    // without padding. From offset 12 they end at 80, where UserData begins.
    const float* material = &pass->DXMaterial.Diffuse.r;
    for (int i = 0; i < 17; ++i) PutImageF32(image, 12 + 4 * i, material[i]);
    for (int i = 0; i < 4; ++i) PutImageU32(image, 80 + 4 * i, pass->UserData[i]);
    PutImageU32(image, 96, pass->FVF);
    PutImageU32(image, 100, pass->VertexDeclarationID);
    PutImageU32(image, 104, pass->VertexShaderID);
    PutImageU32(image, 108, pass->PixelShaderID);
    // Each block must end where the next begins: 103 states from 112 reach 524, 144 stage values
    // reach 1100, 260 sampler values reach 2140 and 20 textures reach 2220. A changed count moves
    // every later offset and makes saved images unreadable.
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
    // The whole fixed record must be present before any field is read; a short image leaves the
    // Pass cleared, without a name.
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
    // The two-dimensional arrays are filled row by row through a flat pointer, in the order the
    // writer used.
    uint32_t* stages = &pass->TextureStageStates[0][0];
    for (int i = 0; i < StageCount * StageStateCount; ++i) stages[i] = ImageU32(image, 524 + 4 * i);
    uint32_t* samplers = &pass->SamplerStates[0][0];
    for (int i = 0; i < SamplerRowCount * SamplerStateCount; ++i) samplers[i] = ImageU32(image, 1100 + 4 * i);
    for (int i = 0; i < PassTextureCount; ++i) pass->Textures[i] = ImageU32(image, 2140 + 4 * i);
    return image->Failed || !pass->Name ? -1 : 0;
}

ResourceId LoadPasses(ResourceId package, ResourceId id) {
    // The name still points into the image when CreatePass receives the record.
    return LoadRecordGroup(&PassRegistry, package, id, PassType, ReadPassImage, CreatePass);
}

int SavePasses(ResourceId package, ResourceId id, uint32_t itemFlags) {
    return SaveRecordGroup(&PassRegistry, package, id, PassType, itemFlags, WritePassImage);
}
