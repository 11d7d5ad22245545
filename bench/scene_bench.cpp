// One frame's scene work for 5000 drawn layers, each with one running animation: AnimateSprites, then
// BuildRenderList, then SortRenderList; and each step on its own.
#include "engine/anim/animation.h"
#include "engine/core/base.h"
#include "engine/render/material.h"
#include "engine/scene/image.h"
#include "engine/scene/render_list.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// Builds a fixed animated scene and times the steps that turn it into a sorted render list. Each
// benchmark makes its own Scene, which fills the engine's global registries and empties them again
// when it goes, so two must not exist at once. NextFrame moves the shared FrameTime,
// AnimateSprites works from it, and BuildRenderList leaves its result in the global RenderEntries
// for SortRenderList to order.
constexpr uint32_t LayerCount = 5000;

// 1000 sprites of five layers under one root; every layer plays a move-and-fade Animation, and the Sorts
// repeat so the sort meets many equal values.
struct Scene {
    // The order follows the ids: the image needs the material's, the layers need the image's, and
    // playing needs the animation's. The registries are enabled before anything is created in
    // them.
    Scene() {
        EnableSprites();
        EnableAnimations();
        EnableMaterials();
        RegistryEnable(&ImageRegistry); // no device: the batch renderer is not drawn into here
        // Sets the clock back, so every benchmark starts its animations at the same time whatever
        // ran before it.
        FrameTime = 1000;

        Material material;
        InitMaterialTemplate(&material);
        material.Name = const_cast<char*>("material");
        // Just the hash of a name: no pass is created, as nothing is drawn.
        material.Pass[0] = HashName("pass");
        ResourceId materialId = CreateMaterial(&material);
        std::vector<Vertex> quad(6, Vertex{0, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0});
        Image image;
        InitImageTemplate(&image);
        image.Name = const_cast<char*>("image");
        image.MaterialID = materialId;
        image.VertexCount = 6;
        image.Vertices = quad.data();
        ResourceId imageId = CreateImage(&image);

        // Keys pair a time with a value. The offset goes from 0 to 100 over 4 seconds, on both
        // axes because both curves share these keys; the alpha goes from 1 to 0 at 2 seconds and
        // back to 1 at 4, the animation's length.
        CurveKey move[2] = {{{0, 0}, {}, {}, 1}, {{4, 100}, {}, {}, 1}};
        CurveKey fade[3] = {{{0, 1}, {}, {}, 1}, {{2, 0}, {}, {}, 2}, {{4, 1}, {}, {}, 1}};
        Curve curves[3] = {
            {ChannelOffsetX, 2, move}, {ChannelOffsetY, 2, move}, {ChannelDiffuseAlpha, 3, fade}};
        Animation animation;
        InitAnimationTemplate(&animation);
        animation.Name = const_cast<char*>("move and fade");
        animation.Length = 4;
        animation.CurveCount = 3;
        animation.Curves = curves;
        ResourceId animationId = CreateAnimation(&animation);

        Sprite root;
        InitSpriteTemplate(&root);
        root.Name = const_cast<char*>("root");
        ResourceId rootId = CreateSprite(&root);
        for (uint32_t i = 0; i < LayerCount / 5; ++i) {
            std::string name = "sprite " + std::to_string(i);
            Layer layers[5];
            for (uint32_t l = 0; l < 5; ++l) {
                InitLayerTemplate(&layers[l]);
                layers[l].ImageID = imageId;
                // The product wraps at 32 bits, which leaves the remainder by 64 intact, so layer
                // n gets n * 49 % 64: 0, 49, 34, 19, 4 for the first sprite. All 64 values occur,
                // each about 78 times in 5000 layers.
                layers[l].Sort = (i * 5 + l) * 2654435761u % 64;
            }
            Sprite s;
            InitSpriteTemplate(&s);
            s.Name = name.data();
            s.ParentID = rootId;
            s.LayerCount = 5;
            s.Layers = layers;
            ResourceId id = CreateSprite(&s);
            for (uint32_t l = 0; l < 5; ++l) PlayLayerAnimation(id, l, animationId, -float(l) * 0.1f, 1e6f);
        }
        // Gives the layers animated values once, for the benchmarks that build or sort without
        // animating.
        AnimateSprites();
    }
    // Users go before what they refer to: sprites before animations and images, images before
    // materials.
    ~Scene() {
        DestroyAllSprites();
        DestroyAllAnimations();
        RegistryDestroyAll(&ImageRegistry);
        DestroyAllMaterials();
    }
};

// Steps a sixtieth of a second, so the 4-second animation spans 240 frames and successive calls
// meet different curve values.
void NextFrame() {
    FrameTime += 1.0 / 60;
}

void SceneFrameFor5000Layers(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        NextFrame();
        AnimateSprites();
        BuildRenderList();
        SortRenderList();
        benchmark::DoNotOptimize(RenderEntries.Entries);
    }
    // Taken from the built list rather than from LayerCount, so it shows how many layers really
    // reached it.
    state.counters["layers"] = RenderEntries.Count;
    state.SetItemsProcessed(state.iterations() * RenderEntries.Count);
}
BENCHMARK(SceneFrameFor5000Layers)->Unit(benchmark::kMicrosecond);

void AnimateSpritesFor5000Layers(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        NextFrame();
        AnimateSprites();
    }
}
BENCHMARK(AnimateSpritesFor5000Layers)->Unit(benchmark::kMicrosecond);

void BuildRenderListFor5000Layers(benchmark::State& state) {
    Scene scene;
    // The clock stands still here, so each build works on the same sprite state.
    for (auto _ : state) BuildRenderList();
    state.counters["layers"] = RenderEntries.Count;
}
BENCHMARK(BuildRenderListFor5000Layers)->Unit(benchmark::kMicrosecond);

// The sort starts from the order the build gives every frame.
void SortRenderListFor5000Layers(benchmark::State& state) {
    Scene scene;
    BuildRenderList();
    std::vector<RenderEntry> built(RenderEntries.Entries, RenderEntries.Entries + RenderEntries.Count);
    for (auto _ : state) {
        state.PauseTiming();
        // The sort works in place; without this copy, later iterations would be handed a list
        // already in order. The copying is kept out of the timing.
        std::copy(built.begin(), built.end(), RenderEntries.Entries);
        state.ResumeTiming();
        SortRenderList();
    }
}
BENCHMARK(SortRenderListFor5000Layers)->Unit(benchmark::kMicrosecond);

} // namespace
