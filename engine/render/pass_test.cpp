// The state cache on the device's call counts, and the saved Pass image.
#include "engine/render/pass.h"

#include "engine/render/render_test_fixture.h"

#include <cstring>

namespace {

// Runs the state cache and ApplyPass against the fixture's device and judges them mainly by how
// many device calls were counted, reading the device or the cache arrays back where a value
// matters. The passes come from one template plus a small edit, so two of them differ only in what
// their edits name. Counts add up until GpuResetCallCounts, so the place of a reset decides which
// calls an expectation covers. The last case sets no device state: it checks word offsets, a
// byte-identical round trip and the refusal of damaged images.
int Flushes = 0;
// Goes into FlushBatchHook. The counter is a global that outlives a test, so a case that reads it
// zeroes it first; the fixture's TearDown takes the hook out again.
int CountFlush() {
    ++Flushes;
    return 0;
}

struct PassCache : RenderFixture {
    // The edit runs last, so it can replace the flags and vertex format set here, as the shader
    // pass does with 0x144. It is a plain function pointer, so the lambdas passed in cannot
    // capture.
    ResourceId MakePass(const char* name, uint32_t flags, void (*edit)(Pass*) = nullptr) {
        Pass p;
        InitPassTemplate(&p);
        p.Name = const_cast<char*>(name);
        p.Flags = flags;
        p.FVF = 0x2C4;
        if (edit) edit(&p);
        return CreatePass(&p);
    }
};

TEST_F(PassCache, EnableWritesEveryDefaultOnce) {
    // SetUp has already enabled the passes once. The full counts after this reset show that
    // enabling again writes every word without comparing it to the cache: 103 render states, 20
    // rows of 13 sampler states, 8 stages of 18 stage states.
    GpuResetCallCounts(Direct3DDevice);
    ASSERT_EQ(EnablePasses(), 0);
    EXPECT_EQ(Calls(GpuCallSetRenderState), 103u);
    EXPECT_EQ(Calls(GpuCallSetSamplerState), 260u);
    EXPECT_EQ(Calls(GpuCallSetTextureStageState), 144u);
    EXPECT_EQ(CurrentPass, NoId);
    // The slot tables are each other's inverse, and the odd defaults are kept as data.
    for (int slot = 0; slot < RenderStateSlotCount; ++slot)
        EXPECT_EQ(RenderStateSlots[RenderStateIds[slot]], slot);
    // State 3 lies inside the 256-entry table but has no slot, so it keeps the -1 fill.
    EXPECT_EQ(RenderStateSlots[3], -1);
    // The word is the integer 64, not the float: 64.0f would be 0x42800000.
    EXPECT_EQ(DefaultRenderStates[RenderStateSlots[GpuRsPointSizeMax]], 0x40u);
    EXPECT_EQ(DefaultRenderStates[RenderStateSlots[GpuRsPointSize]], 0u);
    EXPECT_EQ(DefaultRenderStates[RenderStateSlots[GpuRsColorWriteEnable]], 15u);
    EXPECT_EQ(DefaultRenderStates[RenderStateSlots[GpuRsBlendFactor]], 0xffffffffu);
    EXPECT_EQ(DefaultRenderStates[RenderStateSlots[GpuRsSrcBlendAlpha]], 2u);
    EXPECT_EQ(DefaultStageStates[3][StageStateSlots[GpuTssTexCoordIndex]], 3u);
}

TEST_F(PassCache, TheSamePassTwiceCallsNothingAndDoesNotFlush) {
    FlushBatchHook = CountFlush;
    ResourceId blend = MakePass("blend", PassFixedFunction, [](Pass* p) {
        p->RenderStates[RenderStateSlots[GpuRsAlphaBlendEnable]] = 1;
        p->RenderStates[RenderStateSlots[GpuRsSrcBlend]] = 5;
    });
    ResourceId other = MakePass("blend and test", PassFixedFunction, [](Pass* p) {
        p->RenderStates[RenderStateSlots[GpuRsAlphaBlendEnable]] = 1;
        p->RenderStates[RenderStateSlots[GpuRsSrcBlend]] = 5;
        p->RenderStates[RenderStateSlots[GpuRsAlphaTestEnable]] = 1;
    });
    // Zeroed after both passes are made, so only flushes caused by ApplyPass are counted: one for
    // the first application, none for the repeat.
    Flushes = 0;
    ASSERT_EQ(ApplyPass(blend), 0);
    EXPECT_EQ(CurrentPass, blend);
    // Reset between the two applications, so the zero total below belongs to the repeat alone. It
    // is not reset again, and the single render state call further down is therefore the one made
    // for the other pass.
    GpuResetCallCounts(Direct3DDevice);
    ASSERT_EQ(ApplyPass(blend), 0);
    EXPECT_EQ(GpuGetCallCounts(Direct3DDevice)->Total, 0u);
    EXPECT_EQ(Flushes, 1);
    // One state apart: the staged vertices are drawn first, then exactly that state is set.
    ASSERT_EQ(ApplyPass(other), 0);
    EXPECT_EQ(Flushes, 2);
    EXPECT_EQ(Calls(GpuCallSetRenderState), 1u);
    EXPECT_EQ(Calls(GpuCallSetTextureStageState), 0u);
    EXPECT_EQ(Calls(GpuCallSetSamplerState), 0u);
    EXPECT_EQ(Calls(GpuCallSetTexture), 0u);
    uint32_t value;
    // Asks the device and not the cache, since a cache that changed without a device call would
    // still look right.
    GpuGetRenderState(Direct3DDevice, GpuRsAlphaTestEnable, &value);
    EXPECT_EQ(value, 1u);
}

// Stage states other than the defaults: a second Pass that shares them sets none again, one that differs in
// one sets that one, and the cached setter then finds it in place.
TEST_F(PassCache, StageStatesReachTheDeviceOnlyWhenTheyChange) {
    // Three words differ from the defaults: stage 0 COLOROP goes from 4 to 2, its COLORARG1 from 2
    // to 0, and stage 1 COLOROP from 1 to 4. That gives the three calls expected below.
    ResourceId first = MakePass("select diffuse", PassFixedFunction, [](Pass* p) {
        p->TextureStageStates[0][StageStateSlots[GpuTssColorOp]] = 2;
        p->TextureStageStates[0][StageStateSlots[GpuTssColorArg1]] = 0;
        p->TextureStageStates[1][StageStateSlots[GpuTssColorOp]] = 4;
    });
    ResourceId blended = MakePass("select diffuse, blended", PassFixedFunction, [](Pass* p) {
        p->TextureStageStates[0][StageStateSlots[GpuTssColorOp]] = 2;
        p->TextureStageStates[0][StageStateSlots[GpuTssColorArg1]] = 0;
        p->TextureStageStates[1][StageStateSlots[GpuTssColorOp]] = 4;
        p->RenderStates[RenderStateSlots[GpuRsAlphaBlendEnable]] = 1;
    });
    // Leaves stage 0 COLOROP at the template's 4 while the passes before it set 2. Everything else
    // in the stages agrees, so applying it takes exactly one call.
    ResourceId modulate = MakePass("modulate diffuse", PassFixedFunction, [](Pass* p) {
        p->TextureStageStates[0][StageStateSlots[GpuTssColorArg1]] = 0;
        p->TextureStageStates[1][StageStateSlots[GpuTssColorOp]] = 4;
    });
    GpuResetCallCounts(Direct3DDevice);
    ASSERT_EQ(ApplyPass(first), 0);
    EXPECT_EQ(Calls(GpuCallSetTextureStageState), 3u);
    EXPECT_EQ(StageStateCache[0][StageStateSlots[GpuTssColorOp]], 2u);
    GpuResetCallCounts(Direct3DDevice);
    ASSERT_EQ(ApplyPass(blended), 0);
    EXPECT_EQ(Calls(GpuCallSetTextureStageState), 0u);
    ASSERT_EQ(ApplyPass(modulate), 0);
    EXPECT_EQ(Calls(GpuCallSetTextureStageState), 1u);
    uint32_t op = 0;
    GpuGetTextureStageState(Direct3DDevice, 0, GpuTssColorOp, &op);
    EXPECT_EQ(op, 4u);
    EXPECT_EQ(CurrentPass, modulate);
    // Stage 1 COLOROP is already 4, so nothing is called and the pass stays current. The later set
    // to 1 does reach the device, which then no longer matches the pass, so CurrentPass is given
    // up.
    EXPECT_EQ(SetTextureStageStateCached(1, GpuTssColorOp, 4), 0);
    EXPECT_EQ(Calls(GpuCallSetTextureStageState), 1u);
    EXPECT_EQ(CurrentPass, modulate);
    EXPECT_EQ(SetTextureStageStateCached(1, GpuTssColorOp, 1), 0);
    EXPECT_EQ(Calls(GpuCallSetTextureStageState), 2u);
    EXPECT_EQ(CurrentPass, NoId);
}

TEST_F(PassCache, AShaderPassKeepsTheFormatMaterialAndStages) {
    ResourceId fixed = MakePass("fixed", PassFixedFunction, [](Pass* p) {
        p->TextureStageStates[0][StageStateSlots[GpuTssColorOp]] = 2; // SELECTARG1
        p->DXMaterial.Power = 3;
    });
    // The format and the stage operation differ from what the fixed pass leaves on the device, so
    // a shader pass that applied them would show up in the counts. Only its render state may go
    // through.
    ResourceId shader = MakePass("shader", 2, [](Pass* p) {
        p->FVF = 0x144;
        p->TextureStageStates[0][StageStateSlots[GpuTssColorOp]] = 7;
        p->RenderStates[RenderStateSlots[GpuRsAlphaBlendEnable]] = 1;
    });
    ASSERT_EQ(ApplyPass(fixed), 0);
    GpuResetCallCounts(Direct3DDevice);
    ASSERT_EQ(ApplyPass(shader), 0);
    EXPECT_EQ(Calls(GpuCallSetFVF), 0u);
    EXPECT_EQ(Calls(GpuCallSetMaterial), 0u);
    EXPECT_EQ(Calls(GpuCallSetTextureStageState), 0u);
    EXPECT_EQ(Calls(GpuCallSetRenderState), 1u);
    EXPECT_EQ(GpuGetFVF(Direct3DDevice), 0x2C4u);
    uint32_t op;
    GpuGetTextureStageState(Direct3DDevice, 0, GpuTssColorOp, &op);
    EXPECT_EQ(op, 2u);
}

TEST_F(PassCache, RefusedNumbersCallNothing) {
    GpuResetCallCounts(Direct3DDevice);
    // 3 is a number without a slot, 256 is past the table. Both kinds have to be refused before
    // the device is reached.
    EXPECT_EQ(SetRenderStateCached(3, 1), -1);
    EXPECT_EQ(SetRenderStateCached(256, 1), -1);
    EXPECT_EQ(SetTextureStageStateCached(8, 1, 2), -1);
    EXPECT_EQ(SetTextureStageStateCached(0, 12, 2), -1);
    // Samplers 16 to 256 form the gap between the two valid ranges, and these two lines try both
    // of its ends.
    EXPECT_EQ(SetSamplerStateCached(16, 1, 3), -1);
    EXPECT_EQ(SetSamplerStateCached(256, 1, 3), -1);
    EXPECT_EQ(SetSamplerStateCached(0, 14, 3), -1);
    EXPECT_EQ(GpuGetCallCounts(Direct3DDevice)->Total, 0u);
    // An unchanged value calls nothing; sampler 257 is row 16.
    EXPECT_EQ(SetRenderStateCached(GpuRsAlphaBlendEnable, 0), 0);
    EXPECT_EQ(GpuGetCallCounts(Direct3DDevice)->Total, 0u);
    // 42 is just a marker: it shows whether a setter cleared CurrentPass without any pass having
    // to be applied.
    CurrentPass = 42;
    EXPECT_EQ(SetSamplerStateCached(257, GpuSampAddressU, 3), 0);
    EXPECT_EQ(SamplerStateCache[16][0], 3u);
    EXPECT_EQ(CurrentPass, NoId);
    EXPECT_EQ(Calls(GpuCallSetSamplerState), 1u);
}

TEST_F(PassCache, DeviceFailuresAndMissingTexturesFailThePass) {
    CurrentPass = 42;
    GpuInjectFailure(Direct3DDevice, GpuCallSetRenderState, 0);
    EXPECT_EQ(SetRenderStateCached(GpuRsAlphaBlendEnable, 1), -1);
    // The cache takes a value only after the device accepted it, so after the failure it still
    // holds 0 and a retry would call the device again.
    EXPECT_EQ(RenderStateCache[RenderStateSlots[GpuRsAlphaBlendEnable]], 0u);
    EXPECT_EQ(CurrentPass, 42u);
    ResourceId missing =
        MakePass("missing texture", PassFixedFunction, [](Pass* p) { p->Textures[0] = 1234; });
    EXPECT_EQ(ApplyPass(missing), -1);
    // A pass that failed halfway must not become current, or applying it again would be skipped as
    // already in place.
    EXPECT_NE(CurrentPass, missing);
    EXPECT_EQ(ApplyPass(999), -1);
}

TEST_F(PassCache, SavedImageKeepsEveryWordAtItsOffset) {
    Pass p;
    InitPassTemplate(&p);
    p.Name = const_cast<char*>("glow pass");
    p.Id = HashName(p.Name);
    p.Flags = PassFixedFunction;
    p.FVF = 0x2C4;
    p.DXMaterial.Power = 2.5f;
    p.RenderStates[13] = 1;
    p.TextureStageStates[1][0] = 4;
    p.SamplerStates[16][0] = 3;
    p.Textures[19] = 0xABCD;
    ImageWriter w;
    ASSERT_EQ(WritePassImage(&p, &w), 0);
    // The fixed record takes 2220 bytes. The name's 9 characters and its NUL make 10, padded to
    // 12.
    ASSERT_EQ(w.Length, 2220u + 12u);
    auto word = [&w](uint32_t offset) {
        uint32_t v;
        memcpy(&v, w.Bytes + offset, 4);
        return v;
    };
    EXPECT_EQ(word(0), 2220u);
    EXPECT_EQ(memcmp(w.Bytes + 2220, "glow pass\0\0", 12), 0);
    EXPECT_EQ(word(96), 0x2C4u);
    // The arrays follow one another: 112 + 103 * 4 = 524 for the stage states, 524 + 144 * 4 =
    // 1100 for the sampler states, 1100 + 260 * 4 = 2140 for the textures, and 2140 + 20 * 4 =
    // 2220 ends the record.
    EXPECT_EQ(word(112 + 13 * 4), 1u);
    EXPECT_EQ(word(524 + 18 * 4), 4u);
    EXPECT_EQ(word(1100 + 16 * 13 * 4), 3u);
    EXPECT_EQ(word(2140 + 19 * 4), 0xABCDu);
    EXPECT_EQ(word(100), NoId);

    ImageReader r;
    InitImageReader(&r, w.Bytes, w.Length);
    Pass back;
    ASSERT_EQ(ReadPassImage(&r, &back), 0);
    ImageWriter again;
    // Writing the read pass again and comparing bytes covers every saved word without naming each
    // field.
    ASSERT_EQ(WritePassImage(&back, &again), 0);
    ASSERT_EQ(again.Length, w.Length);
    EXPECT_EQ(memcmp(again.Bytes, w.Bytes, w.Length), 0);

    // Truncated, a Name offset past the end, a Name without its NUL, no Name.
    std::vector<uint8_t> bad(w.Bytes, w.Bytes + w.Length);
    const struct {
        uint32_t length, nameOffset;
    } cases[] = {{2219, 2220}, {2232, 4000}, {2228, 2220}, {2232, 0}};
    for (auto& c : cases) {
        std::vector<uint8_t> image(bad.begin(), bad.begin() + c.length);
        // The word at offset 0 holds where the name starts.
        memcpy(image.data(), &c.nameOffset, 4);
        // 2228 leaves 8 bytes after the record, and these 8 characters fill them, so no NUL is
        // found before the end.
        if (c.length == 2228) memcpy(image.data() + 2220, "glowpass", 8);
        InitImageReader(&r, image.data(), image.size());
        EXPECT_EQ(ReadPassImage(&r, &back), -1) << c.length << " " << c.nameOffset;
    }
}

} // namespace
