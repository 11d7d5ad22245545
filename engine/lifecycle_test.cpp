// The engine clock and lifecycle on a fake counter.
#include "engine/lifecycle.h"
#include "engine/render/device.h"
#include "engine/scene/emiter.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"

#include <gtest/gtest.h>

namespace {

int64_t FakeCounter = 0;
int64_t ReadFake() {
    return FakeCounter;
}

class LifecycleTest : public ::testing::Test {
  protected:
    SDL_Window* Window = nullptr;
    void SetUp() override {
        // The Image and Pass registries need the device when the engine starts.
        Window = CreateHeadlessGpuWindow(64, 64);
        ASSERT_TRUE(Window);
        DeviceDescription d{};
        d.Window = Window;
        d.Flags = DeviceCreate;
        ASSERT_GE(CreateRenderDevice("Main Window View", &d), 0);
        // Starts high: a clock that reads 0 would look like "not paused" to timers.
        FakeCounter = 1000 * 1000;
        SetTimeSource(ReadFake, 1000);
    }
    void TearDown() override {
        EXPECT_EQ(ShutdownEngine(), 0);
        SlowFactor = 0;
        SetTimeSource(nullptr);
        DestroyAllRenderDevices();
        DestroyHeadlessGpuWindow(Window);
    }
};

TEST_F(LifecycleTest, ClockRunsAtRealSpeed) {
    ASSERT_EQ(InitEngine(), 0);
    EXPECT_DOUBLE_EQ(FrameTime, 1000.0);
    EXPECT_DOUBLE_EQ(PrevFrameTime, 1000.0);
    FakeCounter += 2000;
    BeginFrame();
    EXPECT_DOUBLE_EQ(FrameTime, 1002.0);
    EXPECT_DOUBLE_EQ(PrevFrameTime, 1000.0);
}

TEST_F(LifecycleTest, SlowFactorHalvesTheClock) {
    SlowFactor = 2;
    ASSERT_EQ(InitEngine(), 0);
    double start = FrameTime;
    FakeCounter += 2000; // two real seconds
    BeginFrame();
    EXPECT_DOUBLE_EQ(FrameTime - start, 1.0);
}

int32_t Count(uint32_t) {
    static int calls;
    return ++calls;
}

TEST_F(LifecycleTest, BeginFrameFiresDueTimers) {
    ASSERT_EQ(InitEngine(), 0);
    AddTimer(Count, 0.5f);
    FakeCounter += 400;
    BeginFrame();
    EXPECT_EQ(TimerRegistry.Count, 1u);
    FakeCounter += 200;
    BeginFrame();
    EXPECT_EQ(TimerRegistry.Count, 0u);
}

// Particles run on the game clock: at half speed, two real seconds spawn one second's particles.
TEST_F(LifecycleTest, UpdateFrameRunsTheEmittersOnTheGameClock) {
    SlowFactor = 2;
    ASSERT_EQ(InitEngine(), 0);
    Emiter t;
    InitEmiterTemplate(&t);
    t.Name = const_cast<char*>("clocked");
    t.Number = {10, 0};
    t.Life = {100, 0};
    ResourceId id = CreateEmiter(&t);
    ASSERT_EQ(StartEmiter(id), 0);
    FakeCounter += 2000;
    BeginFrame();
    UpdateFrame();
    EXPECT_EQ(GetEmiter(id)->ParticleCount, 10u);
}

} // namespace
