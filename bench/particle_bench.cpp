// One frame of particle work: 20 shown emitters of about 500 live particles each (500 born a second, each
// living one second, under an over-life fade and growth, wind and gravity), updated and written into their
// destination Images as copies of a six-vertex source.
#include "engine/anim/animation.h"
#include "engine/core/base.h"
#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "engine/timer/clock.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

constexpr uint32_t EmiterCount = 20;
constexpr double Frame = 1.0 / 60;

// Moves the clock by hand, one sixtieth of a second a call, so the simulated step doesn't depend
// on how long the work takes. The old time is kept first; the other way round both would be equal
// and the step zero.
void NextFrame() {
    PrevFrameTime = FrameTime;
    FrameTime += Frame;
}

// Makes an Image of count white vertices, all at the origin. A count of 0 gives null Vertices, as
// for the destinations below, which start empty.
ResourceId MakeImage(const std::string& name, int32_t count) {
    std::vector<Vertex> quad(size_t(count), Vertex{0, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0});
    Image t;
    InitImageTemplate(&t);
    t.Name = const_cast<char*>(name.c_str());
    t.VertexCount = count;
    t.Vertices = count ? quad.data() : nullptr;
    return CreateImage(&t);
}

struct Particles {
    Particles() {
        RegistryEnable(&ImageRegistry); // no device: only the vertex work is measured
        EnableAnimations();
        EnableEmiters();
        RandomSeed = 1;
        // Both times start equal, so no time has passed until the first NextFrame.
        PrevFrameTime = FrameTime = 1000;

        ResourceId dot = MakeImage("dot", 6);
        CurveKey fade[2] = {{{0, 1}, {}, {}, 1}, {{1, 0}, {}, {}, 1}};
        CurveKey grow[3] = {{{0, 0.5f}, {}, {}, 2}, {{0.5f, 2}, {}, {}, 1}, {{1, 1}, {}, {}, 1}};
        // The fade's two keys, 1 at birth down to 0 at the end of life, serve both alpha and spin.
        Curve overLife[3] = {{ChannelParticleAlpha, 2, fade}, {ChannelSize, 3, grow}, {ChannelSpin, 2, fade}};
        Animation a;
        InitAnimationTemplate(&a);
        a.Name = const_cast<char*>("over life");
        a.CurveCount = 3;
        a.Curves = overLife;
        ResourceId life = CreateAnimation(&a);

        for (uint32_t i = 0; i < EmiterCount; ++i) {
            std::string name = "emiter " + std::to_string(i);
            Emiter e;
            InitEmiterTemplate(&e);
            e.Name = name.data();
            e.Flags = EmiterRunning | EmiterShown;
            e.SourceImageID = dot;
            // The emiters share one source but each has a destination of its own.
            e.DestinationImageID = MakeImage("trail " + std::to_string(i), 0);
            e.OverLifeAnimID = life;
            e.EmitRange = 6.28f;
            e.Wind = {20, 0, 0, 0};
            e.Gravity = {0, 50, 0, 0};
            e.PositionX = {float(i) * 50, 10};
            e.PositionY = {384, 10};
            // 500 born a second times a life of 1 second levels off near 500 live, about 10,000
            // over the 20 emiters.
            e.Number = {500, 0};
            e.Life = {1, 0};
            e.Size = {4, 2};
            e.Velocity = {80, 40};
            e.AngVelocity = {0.5f, 0};
            e.Weight = {1, 0.5f};
            e.Spin = {1, 1};
            e.RandomVelocity = {10, 5};
            e.RandomTime = {0.2f, 0.2f};
            e.Red = e.Green = e.Blue = e.Alpha = {1, 0};
            StartEmiter(CreateEmiter(&e));
        }
        // A second and a bit: births and deaths are in balance.
        for (int f = 0; f < 80; ++f) {
            // 80 frames are 1.33 seconds, past the one-second life; under 60 the count would still
            // be climbing when timing starts.
            NextFrame();
            UpdateEmiters();
        }
    }
    // Google Benchmark may call the function several times, and emiters left behind would be
    // updated and counted again by the next run.
    ~Particles() {
        DestroyAllEmiters();
        DestroyAllAnimations();
        RegistryDestroyAll(&ImageRegistry);
    }
    // Sums over the whole registry, not just the emiters made here.
    static uint32_t Live() {
        uint32_t live = 0;
        for (uint32_t i = 0; i < EmiterRegistry.Count; ++i)
            live += EmiterRegistry.Entries[i].Rec->ParticleCount;
        return live;
    }
};

void UpdateAndWrite20EmitersOf500Particles(benchmark::State& state) {
    // Built before the timed loop, so the set-up and the warm-up frames aren't measured.
    Particles particles;
    for (auto _ : state) {
        NextFrame();
        UpdateEmiters();
    }
    state.counters["particles"] = Particles::Live();
    // The count after the last frame stands for every iteration: 10,000 live over 100 iterations
    // gives 1,000,000 items.
    state.SetItemsProcessed(state.iterations() * Particles::Live());
}
BENCHMARK(UpdateAndWrite20EmitersOf500Particles)->Unit(benchmark::kMicrosecond);

} // namespace
