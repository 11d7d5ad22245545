// Fuzz target: the record image of an Emiter as a package would hand it over. The first byte chooses: bit 0
// points the emitter at the harness's own Images and Animation, bit 1 starts it and runs three frames. An
// image that reads is created, written, read and written again to the same bytes, paused and resumed,
// written with its particles and destroyed, with no block left behind.
#include "engine/anim/animation.h"
#include "engine/core/memory.h"
#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "engine/timer/clock.h"

#include <cstdlib>
#include <vector>

namespace {

ResourceId Dot = NoId, Trail = NoId, Life = NoId;

ResourceId MakeImage(const char* name, int32_t count) {
    Image t;
    InitImageTemplate(&t);
    t.Name = const_cast<char*>(name);
    std::vector<Vertex> v(size_t(count), Vertex{1, -1, 0, 0xFFFFFFFF, 0, 0, 0, 0});
    t.VertexCount = count;
    t.Vertices = count ? v.data() : nullptr;
    return CreateImage(&t);
}

ResourceId MakeLife() {
    CurveKey keys[2] = {{{0, 1}, {}, {}, 1}, {{1, 0}, {}, {}, 1}};
    Curve curves[3] = {{ChannelParticleAlpha, 2, keys}, {ChannelSize, 2, keys}, {ChannelNumber, 2, keys}};
    Animation t;
    InitAnimationTemplate(&t);
    t.Name = const_cast<char*>("fuzz life");
    t.CurveCount = 3;
    t.Curves = curves;
    return CreateAnimation(&t);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        // No device: Images are registered, nothing is drawn.
        EnableImageRegistry();
        EnableAnimations();
        EnableEmiters();
        // A look of 96 vertices: at most 256 particles fit one batch, which keeps every input quick.
        Dot = MakeImage("fuzz dot", 96);
        Trail = MakeImage("fuzz trail", 0);
        Life = MakeLife();
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    uint32_t before = LiveBlockCount;
    ImageReader reader;
    InitImageReader(&reader, data + 1, size - 1);
    Emiter t;
    if (ReadEmiterImage(&reader, &t) == 0) {
        if (data[0] & 1) {
            t.SourceImageID = Dot;
            t.DestinationImageID = Trail;
            t.MainAnimID = t.VariationAnimID = t.OverLifeAnimID = Life;
        }
        ResourceId id = CreateEmiter(&t);
        if (id != NoId) {
            if (!ImageRoundTrips<Emiter>(GetEmiter(id), WriteEmiterImage, ReadEmiterImage)) abort();
            bool run = data[0] & 2;
            if (run) StartEmiter(id);
            PrevFrameTime = FrameTime = 1000;
            for (int frame = 0; run && frame < 3; ++frame) {
                PrevFrameTime = FrameTime;
                FrameTime += 1.0 / 64;
                UpdateEmiters();
            }
            PauseEmiter(id);
            ResumeEmiter(id);
            ImageWriter withParticles;
            WriteEmiterImage(GetEmiter(id), &withParticles);
            ShowEmiter(id, 0);
            DestroyEmiter(id);
        }
    }
    // What the emitter left in the destination goes with it.
    Image* trail = GetImage(Trail);
    trail->VertexCount = 0;
    MemFree(&trail->Vertices);
    if (LiveBlockCount != before) abort();
    return 0;
}
