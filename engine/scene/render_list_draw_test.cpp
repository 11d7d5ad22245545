// The frame drawing on the device: what is listed and what is left out, empty and lost frames, the order of
// painting on real pixels, the clear, and hit tests of placed layers.
#include "engine/scene/render_list.h"

#include "engine/render/texture.h"

#include "engine/scene/scene_draw_fixture.h"
#include "engine/scene/sprite_animation.h"

#include <cmath>
#include <string>

namespace {

using SceneDraw = SceneDrawFixture;

TEST_F(SceneDraw, EmptyLostAndMissingViews) {
    GpuResetCallCounts(Direct3DDevice);
    EXPECT_EQ(DrawScene(View), 0);
    ResourceId image = MakeRect("red", 0xFFFF0000, 0, 0, 64, 64);
    MakeLayered("s", {{image, 0}});
    GpuSetCooperativeLevel(Direct3DDevice, GpuErrDeviceLost);
    EXPECT_EQ(DrawScene(View), 0);
    GpuSetCooperativeLevel(Direct3DDevice, GpuOk);
    EXPECT_EQ(Calls(GpuCallBeginScene), 0u);
    EXPECT_EQ(DrawScene(HashName("no view")), -1);
    EXPECT_EQ(DrawScene(View), 0);
    EXPECT_EQ(Calls(GpuCallBeginScene), 1u);
    EXPECT_EQ(Calls(GpuCallEndScene), 1u);
    EXPECT_EQ(Calls(GpuCallDrawPrimitive), 1u);
}

TEST_F(SceneDraw, WhatTheListLeavesOut) {
    ResourceId image = MakeRect("red", 0xFFFF0000, 0, 0, 8, 8);
    ResourceId noPassMaterial = MakeMaterial("no pass", NoId);
    ResourceId noPass = MakeRect("no pass image", 0xFFFF0000, 0, 0, 8, 8, noPassMaterial);
    ResourceId noMaterial = MakeRect("no material image", 0xFFFF0000, 0, 0, 8, 8, HashName("nothing"));
    ResourceId drawn = MakeLayered(
        "drawn",
        {{image, 0xFFFFFFFF}, {image, 3}, {NoId, 3}, {HashName("gone"), 3}, {noPass, 3}, {noMaterial, 3}});
    ResourceId hidden = MakeLayered("hidden parent", {{image, 1}});
    ResourceId child = MakeLayered("child", {{image, 1}}, hidden);
    ResourceId orphan = MakeLayered("orphan", {{image, 2}}, HashName("nobody"));
    MakeLayered("no layers", {});
    ASSERT_EQ(ShowSprite(hidden, 0), 0);
    AnimateSprite(GetSprite(orphan)); // the animation pass skips it; give it current values all the same
    ASSERT_EQ(BuildRenderList(), 0);
    // Only layer 1 of "drawn", and the orphan (listed, then skipped when drawn).
    ASSERT_EQ(RenderEntries.Count, 2u);
    bool sawDrawn = false, sawOrphan = false;
    for (uint32_t i = 0; i < RenderEntries.Count; ++i) {
        const RenderEntry& e = RenderEntries.Entries[i];
        if (e.Sprite->Id == drawn) sawDrawn = e.Layer == 1 && e.Sort == 3 && e.Pass == FlatPass;
        if (e.Sprite->Id == orphan) sawOrphan = true;
        EXPECT_NE(e.Sprite->Id, child);
    }
    EXPECT_TRUE(sawDrawn);
    EXPECT_TRUE(sawOrphan);
    GpuResetCallCounts(Direct3DDevice);
    EXPECT_EQ(DrawScene(View), 0);
    EXPECT_EQ(Calls(GpuCallDrawPrimitive), 1u);
}

// An entry whose Pass cannot be applied is skipped; the next one still draws.
TEST_F(SceneDraw, AnEntryThatCannotBeDrawnDoesNotStopTheNext) {
    ResourceId lostPassMaterial = MakeMaterial("lost pass", HashName("no such pass"));
    ResourceId broken = MakeRect("broken", 0xFFFF0000, 0, 0, 64, 64, lostPassMaterial);
    ResourceId good = MakeRect("good", 0xFF00FF00, 0, 0, 64, 64);
    MakeLayered("s", {{broken, 9}, {good, 1}});
    ClearTarget(GpuClearTarget, 0xFF000000, 0, 0);
    ASSERT_EQ(DrawScene(View), 0);
    EXPECT_TRUE(ColourNear(Pixel(Frame(), 32, 32), 0xFF00FF00));
}

// Three overlapping rectangles: the larger Sort (unsigned) is painted first, further back.
TEST_F(SceneDraw, PaintsBackToFrontBySort) {
    ResourceId red = MakeRect("red", 0xFFFF0000, 8, 8, 40, 40);
    ResourceId green = MakeRect("green", 0xFF00FF00, 24, 24, 56, 56);
    ResourceId blue = MakeRect("blue", 0xFF0000FF, 0, 24, 64, 34);
    MakeLayered("front", {{red, 5}});
    MakeLayered("middle", {{green, 0x7FFFFFFF}});
    MakeLayered("back", {{blue, 0xFFFFFFFE}});
    ClearTarget(GpuClearTarget, 0xFF000000, 0, 0);
    ASSERT_EQ(DrawScene(View), 0);
    std::vector<uint32_t> f = Frame();
    EXPECT_TRUE(ColourNear(Pixel(f, 30, 30), 0xFFFF0000)); // all three: red on top
    EXPECT_TRUE(ColourNear(Pixel(f, 45, 30), 0xFF00FF00)); // green over blue
    EXPECT_TRUE(ColourNear(Pixel(f, 4, 30), 0xFF0000FF));
    EXPECT_TRUE(ColourNear(Pixel(f, 4, 4), 0xFF000000));
}

// Two layers of one Sort come out of the sort swapped, so layer 0 is painted last, on top of layer 1.
TEST_F(SceneDraw, EqualSortsPaintInTheOrderTheSortGives) {
    ResourceId white = MakeRect("white", 0xFFFFFFFF, 0, 0, 40, 64);
    ResourceId grey = MakeRect("grey", 0xFF808080, 20, 0, 64, 64);
    MakeLayered("equal", {{white, 7}, {grey, 7}});
    ClearTarget(GpuClearTarget, 0xFF000000, 0, 0);
    ASSERT_EQ(DrawScene(View), 0);
    std::vector<uint32_t> f = Frame();
    EXPECT_TRUE(ColourNear(Pixel(f, 30, 32), 0xFFFFFFFF));
    EXPECT_TRUE(ColourNear(Pixel(f, 50, 32), 0xFF808080));
}

// A layer faded by an Animation halfway through blends half over the black clear.
TEST_F(SceneDraw, AnimatedFadeBlendsHalfway) {
    ResourceId white = MakeRect("white", 0xFFFFFFFF, 0, 0, 64, 64);
    ResourceId s = MakeLayered("s", {{white, 0}});
    CurveKey keys[2] = {{{0, 1}, {}, {}, 1}, {{2, 0}, {}, {}, 1}};
    Curve curve{ChannelDiffuseAlpha, 2, keys};
    Animation fade;
    InitAnimationTemplate(&fade);
    fade.Name = const_cast<char*>("fade");
    fade.Length = 2;
    fade.CurveCount = 1;
    fade.Curves = &curve;
    ResourceId anim = CreateAnimation(&fade);
    ASSERT_NE(PlaySpriteAnimation(s, anim, -1, 0), 0xFFFFFFFFu);
    AnimateSprites();
    ClearTarget(GpuClearTarget, 0xFF000000, 0, 0);
    ASSERT_EQ(DrawScene(View), 0);
    uint32_t p = Pixel(Frame(), 32, 32);
    EXPECT_TRUE(ColourNear(p | 0xFF000000, 0xFF808080)) << std::hex << p;
}

// A layer at a diffuse alpha of 0 whose Pass blends by that alpha leaves the frame as it was, so it is not
// sent; one whose Pass takes its alpha from elsewhere, or blends otherwise, still is.
TEST_F(SceneDraw, ALayerFadedToNothingIsNotSent) {
    struct Case {
        const char* name;
        uint32_t destBlend, alphaOp, alphaArg1, stage1ColorOp;
        int showsNothing;
    } cases[] = {
        {"over", 6, 2, 0, 1, 1},          // SRCALPHA, INVSRCALPHA; alpha := diffuse
        {"added", 2, 2, 0, 1, 1},         // SRCALPHA, ONE
        {"modulated", 6, 4, 2, 1, 1},     // alpha := texture x diffuse
        {"by the factor", 6, 2, 3, 1, 0}, // alpha := TFACTOR
        {"onto zero", 1, 2, 0, 1, 0},     // SRCALPHA, ZERO: the target is darkened
        {"second stage", 6, 2, 0, 4, 0},  // a second stage could change the alpha
    };
    ResourceId red = MakeRect("red", 0xFFFF0000, 0, 0, 64, 64);
    MakeLayered("under", {{red, 10}});
    ClearTarget(GpuClearTarget, 0xFF000000, 0, 0);
    ASSERT_EQ(DrawScene(View), 0);
    const std::vector<uint32_t> alone = Frame();
    for (const Case& c : cases) {
        Pass p = *GetPass(FlatPass);
        p.Name = const_cast<char*>(c.name);
        p.RenderStates[RenderStateSlots[20]] = c.destBlend;
        p.TextureStageStates[0][3] = c.alphaOp;
        p.TextureStageStates[0][4] = c.alphaArg1;
        p.TextureStageStates[0][5] = 0; // ALPHAARG2 DIFFUSE
        p.TextureStageStates[1][0] = c.stage1ColorOp;
        ResourceId pass = CreatePass(&p);
        EXPECT_EQ(PassShowsNothingAtZeroAlpha(GetPass(pass)), c.showsNothing) << c.name;
        std::string material = std::string(c.name) + " material", image = std::string(c.name) + " image";
        ResourceId rect =
            MakeRect(image.c_str(), 0xFF00FF00, 16, 16, 48, 48, MakeMaterial(material.c_str(), pass));
        ResourceId over = MakeLayered(c.name, {{rect, 5}});
        GetSprite(over)->Diffuse[3] = 0;
        AnimateSprites();
        ClearTarget(GpuClearTarget, 0xFF000000, 0, 0);
        GpuResetCallCounts(Direct3DDevice);
        ASSERT_EQ(DrawScene(View), 0);
        EXPECT_EQ(Calls(GpuCallDrawPrimitive), c.showsNothing ? 1u : 2u) << c.name;
        if (c.showsNothing) {
            EXPECT_TRUE(Frame() == alone) << c.name;
        }
        ASSERT_GE(DestroySprite(over), 0);
    }
}

// A picture filtered linearly whose every pixel samples a texel's centre is drawn as its texels; one placed
// half a pixel over, or at twice its size, in the same frame and Pass, still blends neighbouring texels; and
// the Pass's own filters are what the device holds after the frame.
TEST_F(SceneDraw, APictureOnWholePixelsShowsItsTexelsAndTheOthersStayFiltered) {
    ASSERT_TRUE(WritePng("render_list_stripes.png", 4, 4,
                         {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000,
                          0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF,
                          0xFF000000, 0xFFFFFFFF}));
    Texture t;
    InitTextureTemplate(&t);
    t.Name = const_cast<char*>("stripes");
    t.FileName = const_cast<char*>("render_list_stripes.png");
    t.Pool = GpuPoolManaged;
    ResourceId texture = CreateTexture(&t);
    ASSERT_NE(texture, NoId);
    Pass p = *GetPass(FlatPass);
    p.Name = const_cast<char*>("stripes pass");
    p.TextureStageStates[0][0] = 2; // COLOROP SELECTARG1
    p.TextureStageStates[0][1] = 2; // COLORARG1 TEXTURE
    p.SamplerStates[RowOfSampler(0)][SamplerStateSlots[GpuSampMagFilter]] = 2;
    p.SamplerStates[RowOfSampler(0)][SamplerStateSlots[GpuSampMinFilter]] = 2;
    p.Textures[0] = texture;
    ResourceId material = MakeMaterial("stripes material", CreatePass(&p));
    // Four texels across `size` pixels from x; the coordinates moved on by half a texel, as the content
    // writes them for a picture at scale 1.
    auto picture = [&](const char* name, float x, float y, float size) {
        float u0 = 0.125f, u1 = 1.125f;
        std::vector<Vertex> v = {{x, y, 0, 0xFFFFFFFF, 0, u0, u0, 0},
                                 {x + size, y, 0, 0xFFFFFFFF, 0, u1, u0, 0},
                                 {x, y + size, 0, 0xFFFFFFFF, 0, u0, u1, 0},
                                 {x + size, y, 0, 0xFFFFFFFF, 0, u1, u0, 0},
                                 {x + size, y + size, 0, 0xFFFFFFFF, 0, u1, u1, 0},
                                 {x, y + size, 0, 0xFFFFFFFF, 0, u0, u1, 0}};
        Image image;
        InitImageTemplate(&image);
        image.Name = const_cast<char*>(name);
        image.MaterialID = material;
        image.VertexCount = int32_t(v.size());
        image.Vertices = v.data();
        return CreateImage(&image);
    };
    MakeLayered("pictures", {{picture("whole", 8, 8, 4), 3},
                             {picture("half over", 20.5f, 8, 4), 2},
                             {picture("twice", 32, 8, 8), 1}});
    ClearTarget(GpuClearTarget, 0xFF202020, 0, 0);
    ASSERT_EQ(DrawScene(View), 0);
    const std::vector<uint32_t> f = Frame();
    for (uint32_t x = 0; x < 4; ++x)
        EXPECT_EQ(Pixel(f, 8 + x, 9), x % 2 ? 0xFFFEFEFEu : 0xFF000000u)
            << x; // white at the layer's alpha of 254
    // Between texels the filter takes half of each.
    EXPECT_TRUE(ColourNear(Pixel(f, 22, 9), 0xFF808080)) << std::hex << Pixel(f, 22, 9);
    bool blended = false;
    for (uint32_t x = 33; x < 39; ++x)
        blended |= (Pixel(f, x, 10) & 0xFF) > 8 && (Pixel(f, x, 10) & 0xFF) < 247;
    EXPECT_TRUE(blended);
    uint32_t mag = 0, min = 0;
    ASSERT_EQ(GpuGetSamplerState(Direct3DDevice, 0, GpuSampMagFilter, &mag), GpuOk);
    ASSERT_EQ(GpuGetSamplerState(Direct3DDevice, 0, GpuSampMinFilter, &min), GpuOk);
    EXPECT_EQ(mag, 2u);
    EXPECT_EQ(min, 2u);
}

TEST_F(SceneDraw, ClearTurnsTheScissorOffFirst) {
    ASSERT_EQ(SetRenderStateCached(174, 1), 0);
    GpuRect small{0, 0, 8, 8};
    GpuSetScissorRect(Direct3DDevice, &small);
    ASSERT_EQ(ClearTarget(GpuClearTarget, 0xFF336699, 0, 0), 0);
    uint32_t value = 1;
    GpuGetRenderState(Direct3DDevice, 174, &value);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(ColourNear(Pixel(Frame(), 40, 40), 0xFF336699));
    EXPECT_EQ(PresentFrame(View), 0);
}

TEST_F(SceneDraw, TheListGrowsPastItsReserve) {
    ResourceId image = MakeRect("red", 0xFFFF0000, 0, 0, 1, 1);
    std::vector<std::pair<ResourceId, uint32_t>> layers(RenderListReserve + 1, {image, 1});
    MakeLayered("many", layers);
    ASSERT_EQ(BuildRenderList(), 0);
    EXPECT_EQ(RenderEntries.Count, RenderListReserve + 1);
    EXPECT_GE(RenderEntries.Capacity, RenderListReserve + 1);
}

// A 20x20 square turned a quarter of a half turn and scaled by 2 becomes a diamond reaching 28.3 pixels from
// its centre along the axes: a point 25 along x is on it, one 18 along both axes (inside the unturned
// square) is not.
TEST_F(SceneDraw, HitTestOfATurnedScaledLayer) {
    ResourceId square = MakeRect("square", 0xFFFFFFFF, -10, -10, 10, 10);
    ResourceId s = MakeLayered("s", {{square, 0}});
    float t[9] = {2, 2, 1, 0, 0, float(M_PI / 4), 32, 32, 0};
    ASSERT_EQ(SetSpriteTransform(s, t), 0);
    AnimateSprites();
    EXPECT_EQ(HitTestLayer(s, 0, 32, 32), 1);
    EXPECT_EQ(HitTestLayer(s, 0, 57, 32), 1);
    EXPECT_EQ(HitTestLayer(s, 0, 32, 7), 1);
    EXPECT_EQ(HitTestLayer(s, 0, 50, 50), 0);
    EXPECT_EQ(HitTestLayer(s, 0, 62, 32), 0);
    EXPECT_EQ(HitTestLayer(s, 1, 32, 32), -1);
    EXPECT_EQ(HitTestLayer(HashName("nobody"), 0, 32, 32), -1);
    ASSERT_EQ(SetLayerImage(s, 0, HashName("gone")), 0);
    AnimateSprites();
    EXPECT_EQ(HitTestLayer(s, 0, 32, 32), -1);
}

} // namespace
