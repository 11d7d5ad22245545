// A run with drawing off steps the same game as one with drawing on: after the same steps on the stepped
// clock the screens, the timers, every sprite's and layer's animated values and every emitter's particles
// are the same, only nothing was drawn.
#include "menu_flow_fixture.h"

#include "engine/core/base.h"
#include "engine/render/device.h"
#include "engine/scene/emiter.h"
#include "engine/timer/timer.h"
#include "platform/gpu.h"

#include <cstdio>
#include <cstring>

namespace menu_flow {
namespace {

// The game's state as lines that name what they hold, so a difference says where it lies.
using State = std::vector<std::string>;

template <typename T> void AddBytes(std::string* line, const T& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    char hex[3];
    for (size_t i = 0; i < sizeof value; ++i) {
        snprintf(hex, sizeof hex, "%02x", bytes[i]);
        *line += hex;
    }
}

std::string Named(const char* what, uint32_t id) {
    char name[48];
    snprintf(name, sizeof name, "%s %08x ", what, id);
    return name;
}

// Timer ids and the frame clock run on from the tests before, so both are taken from where the run began.
State GameState(uint32_t firstTimerId, double startTime) {
    State state;
    std::string line = "screens ";
    AddBytes(&line, AppScreen);
    AddBytes(&line, MenuInputState);
    AddBytes(&line, FrameTime - startTime);
    AddBytes(&line, RandomSeed); // the particles' draws
    state.push_back(line);

    line = "timers added ";
    AddBytes(&line, NextTimerId - firstTimerId);
    AddBytes(&line, TimerRegistry.Count);
    state.push_back(line);
    for (uint32_t i = 0; i < TimerRegistry.Count; ++i) {
        const Timer* timer = TimerRegistry.Entries[i].Rec;
        line = Named("timer", timer->Id - firstTimerId);
        AddBytes(&line, timer->Flags);
        AddBytes(&line, timer->FireTime - startTime);
        AddBytes(&line, timer->Callback);
        state.push_back(line);
    }

    for (uint32_t i = 0; i < SpriteRegistry.Count; ++i) {
        const Sprite* sprite = SpriteRegistry.Entries[i].Rec;
        line = Named("sprite", sprite->Id);
        AddBytes(&line, sprite->Flags);
        AddBytes(&line, sprite->Current);
        AddBytes(&line, sprite->InstanceCount);
        for (uint32_t k = 0; k < sprite->InstanceCount; ++k)
            AddBytes(&line, sprite->Instances[k].AnimationID);
        for (uint32_t l = 0; l < sprite->LayerCount; ++l) {
            const Layer& layer = sprite->Layers[l];
            AddBytes(&line, layer.Current);
            AddBytes(&line, layer.InstanceCount);
        }
        state.push_back(line);
    }

    for (uint32_t i = 0; i < EmiterRegistry.Count; ++i) {
        const Emiter* emiter = EmiterRegistry.Entries[i].Rec;
        line = Named("emiter", emiter->Id);
        AddBytes(&line, emiter->Flags);
        AddBytes(&line, emiter->ParticleCount);
        AddBytes(&line, emiter->SpawnCarry);
        for (uint32_t p = 0; p < emiter->ParticleCount; ++p) {
            const Particle& particle = emiter->Particles[p];
            AddBytes(&line, particle.x);
            AddBytes(&line, particle.y);
            AddBytes(&line, particle.Size);
            AddBytes(&line, particle.Color);
            AddBytes(&line, particle.Birth - startTime);
        }
        state.push_back(line);
    }
    return state;
}

struct DrawingOff : MenuFlow {
    DrawingOff() { FromBoot = false; }
    void TearDown() override {
        MenuFlow::TearDown();
        SetFrameDrawing(1);
    }

    // From the menu's entry: the first profile, back to the main panel, the options and back; the state at
    // the end, and how many frames the device presented meanwhile.
    State Play(int32_t drawing, uint64_t* presents) {
        SetFrameDrawing(drawing);
        uint32_t firstTimerId = NextTimerId;
        double startTime = FrameTime;
        uint64_t presentsBefore = GpuCallsOf(Direct3DDevice, GpuCallPresent);
        WaitForMenu();
        CreateFirstProfile(u"Ann");
        Click(ContentId::GameTypeBackButton);
        Settle();
        Click(ContentId::OptionsButton);
        Settle();
        Click(ContentId::OptionsBackButton);
        StepFor(2.0);
        *presents = GpuCallsOf(Direct3DDevice, GpuCallPresent) - presentsBefore;
        return GameState(firstTimerId, startTime);
    }
};

TEST_F(DrawingOff, StepsTheSameTimersAnimationsAndEmittersAsDrawingOn) {
    // Each run starts at the same tick, so the program seeds its random numbers the same.
    const int64_t start = Ticks;
    uint64_t drawnPresents = 0, headlessPresents = 0;
    State drawn = Play(1, &drawnPresents);
    EXPECT_EQ(AppScreen, ScreenMainMenu);
    EXPECT_EQ(VisiblePanels(), std::vector<ResourceId>{ContentId::MainPanel});

    TearDown();
    Ticks = start;
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    State headless = Play(0, &headlessPresents);

    EXPECT_GT(drawnPresents, 300u);
    EXPECT_EQ(headlessPresents, 0u);
    ASSERT_EQ(drawn.size(), headless.size());
    size_t differing = 0;
    for (size_t i = 0; i < drawn.size(); ++i)
        if (drawn[i] != headless[i] && ++differing <= 5)
            ADD_FAILURE() << "drawn:    " << drawn[i] << "\nheadless: " << headless[i];
    EXPECT_EQ(differing, 0u);
    // Something moved: particles are alive and animations run.
    size_t particles = 0;
    for (uint32_t i = 0; i < EmiterRegistry.Count; ++i)
        particles += EmiterRegistry.Entries[i].Rec->ParticleCount;
    EXPECT_GT(particles, 0u);
}

} // namespace
} // namespace menu_flow
