// Test-only: the render device on a hidden 64x64 window with every kind a frame draws made ready, a
// flat-colour blending Pass, and makers of rectangle Images and one-layer sprites.
#pragma once

#include "engine/anim/animation.h"
#include "engine/render/material.h"
#include "engine/render/render_test_fixture.h"
#include "engine/render/screen.h"
#include "engine/scene/image.h"
#include "engine/scene/render_list.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"

#include <vector>

struct SceneDrawFixture : RenderFixture {
    ResourceId FlatPass = NoId;
    ResourceId FlatMaterial = NoId;

    void SetUp() override {
        RenderFixture::SetUp();
        ASSERT_EQ(EnableImages(), 0);
        ASSERT_EQ(EnableMaterials(), 0);
        ASSERT_EQ(EnableSprites(), 0);
        ASSERT_EQ(EnableAnimations(), 0);
        FrameTime = 1000;
        ScreenTransform = {1, 1, 1, 0, 0, 0, 0, 0, 0};
        ViewportRect = {0, 0, int32_t(Width), int32_t(Height)};
        BackBufferWidth = int32_t(Width);
        BackBufferHeight = int32_t(Height);
        FlatPass = MakeFlatPass("flat");
        FlatMaterial = MakeMaterial("flat material", FlatPass);
    }
    void TearDown() override {
        DestroyAllSprites();
        DestroyAllAnimations();
        DestroyAllMaterials();
        DestroyAllImages();
        ViewportRect = {1, 1, 1024, 768};
        BackBufferWidth = 1024;
        BackBufferHeight = 768;
        RenderFixture::TearDown();
    }

    // The vertex colour as it stands, alpha-blended over what is drawn.
    static ResourceId MakeFlatPass(const char* name) {
        Pass p;
        InitPassTemplate(&p);
        p.Name = const_cast<char*>(name);
        p.Flags = PassFixedFunction;
        p.FVF = 0x2C4;
        p.TextureStageStates[0][0] = 2;           // COLOROP SELECTARG1
        p.TextureStageStates[0][1] = 0;           // COLORARG1 DIFFUSE
        p.TextureStageStates[0][3] = 2;           // ALPHAOP SELECTARG1
        p.TextureStageStates[0][4] = 0;           // ALPHAARG1 DIFFUSE
        p.RenderStates[RenderStateSlots[27]] = 1; // ALPHABLENDENABLE
        p.RenderStates[RenderStateSlots[19]] = 5; // SRCBLEND SRCALPHA
        p.RenderStates[RenderStateSlots[20]] = 6; // DESTBLEND INVSRCALPHA
        p.RenderStates[RenderStateSlots[22]] = 1; // CULLMODE NONE
        return CreatePass(&p);
    }
    static ResourceId MakeMaterial(const char* name, ResourceId pass) {
        Material m;
        InitMaterialTemplate(&m);
        m.Name = const_cast<char*>(name);
        m.Pass[0] = pass;
        return CreateMaterial(&m);
    }
    // Two triangles covering [x0, x1) x [y0, y1) in one colour.
    ResourceId MakeRect(const char* name, uint32_t argb, float x0, float y0, float x1, float y1,
                        ResourceId material = NoId) {
        std::vector<Vertex> v = {{x0, y0, 0, argb, 0, 0, 0, 0}, {x1, y0, 0, argb, 0, 0, 0, 0},
                                 {x0, y1, 0, argb, 0, 0, 0, 0}, {x1, y0, 0, argb, 0, 0, 0, 0},
                                 {x1, y1, 0, argb, 0, 0, 0, 0}, {x0, y1, 0, argb, 0, 0, 0, 0}};
        Image image;
        InitImageTemplate(&image);
        image.Name = const_cast<char*>(name);
        image.MaterialID = material == NoId ? FlatMaterial : material;
        image.VertexCount = int32_t(v.size());
        image.Vertices = v.data();
        return CreateImage(&image);
    }
    // A visible sprite with one layer per (Image, Sort), animated once.
    static ResourceId MakeLayered(const char* name, std::vector<std::pair<ResourceId, uint32_t>> layers,
                                  ResourceId parent = NoId) {
        Sprite t;
        InitSpriteTemplate(&t);
        t.Name = const_cast<char*>(name);
        t.ParentID = parent;
        std::vector<Layer> list(layers.size());
        for (size_t i = 0; i < layers.size(); ++i) {
            InitLayerTemplate(&list[i]);
            list[i].ImageID = layers[i].first;
            list[i].Sort = layers[i].second;
        }
        t.LayerCount = uint32_t(list.size());
        t.Layers = list.empty() ? nullptr : list.data();
        ResourceId id = CreateSprite(&t);
        // Drawing reads the current values, which the animation step makes from the base values.
        AnimateSprites();
        return id;
    }
    std::vector<uint32_t> Frame() {
        std::vector<uint32_t> pixels(size_t(Width) * Height);
        GpuReadBackBuffer(Direct3DDevice, pixels.data(), pixels.size());
        return pixels;
    }
    uint32_t Pixel(const std::vector<uint32_t>& frame, uint32_t x, uint32_t y) {
        return frame[y * Width + x];
    }
};

// Each channel within 2 of the expected.
inline ::testing::AssertionResult ColourNear(uint32_t actual, uint32_t expected) {
    for (int shift = 0; shift < 32; shift += 8) {
        int a = int(actual >> shift & 0xFF), e = int(expected >> shift & 0xFF);
        if (a - e > 2 || e - a > 2)
            return ::testing::AssertionFailure()
                   << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}
