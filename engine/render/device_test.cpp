// The render-device registry: refusals, the capability check, client sizes and the device's lifetime.
#include "engine/render/device.h"

#include "engine/core/memory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the registry against a headless 48 by 32 window, using GpuHooks to fake poor capabilities
// or a failed device creation. The fixture builds descriptions and clears the global registry
// after each test, so every test starts without views or a device. Refusals are judged by the
// return code together with what is left over: the view count, the live memory blocks and the two
// device pointers.
struct DeviceRegistry : ::testing::Test {
    SDL_Window* Window = nullptr;
    void SetUp() override {
        Window = CreateHeadlessGpuWindow(48, 32);
        ASSERT_TRUE(Window);
    }
    // Views go first, while the window they present into still exists. The hooks are reset so that
    // faked capabilities do not leak into the next test.
    void TearDown() override {
        DestroyAllRenderDevices();
        GpuHooks = GpuTestHooks{};
        DestroyHeadlessGpuWindow(Window);
    }
    // The default 640 by 480 differs from the window's 48 by 32, so a test can tell which of the
    // two sizes was used.
    DeviceDescription Describe(uint32_t flags, uint32_t w = 640, uint32_t h = 480) {
        DeviceDescription d{};
        d.Width = w;
        d.Height = h;
        d.Format = (flags & DeviceFullScreen) ? GpuFormatA8R8G8B8 : 0;
        d.Window = Window;
        d.Flags = flags;
        return d;
    }
};

TEST_F(DeviceRegistry, RefusalsLeaveNothingBehind) {
    DeviceDescription plain = Describe(0);
    ASSERT_GE(CreateRenderDevice("first", &plain), 0);
    // Taken after the first view exists, so its own memory is part of the baseline and any growth
    // below is a leak.
    uint32_t blocks = LiveBlockCount;
    DeviceDescription noWindow = Describe(0);
    noWindow.Window = nullptr;
    const struct {
        const char* name;
        const DeviceDescription* description;
    } cases[] = {
        {nullptr, &plain}, {"", &plain}, {"first", &plain}, {"other", &noWindow}, {"other", nullptr}};
    for (auto& c : cases) {
        EXPECT_EQ(CreateRenderDevice(c.name, c.description), -1) << (c.name ? c.name : "(null)");
        EXPECT_EQ(RenderDeviceRegistry.Count, 1u);
        EXPECT_EQ(LiveBlockCount, blocks);
    }
    // Starts at 1 because "first" already holds a place: 99 more views make exactly 100, and the
    // next one must be refused.
    for (uint32_t i = 1; i < RenderDeviceLimit; ++i)
        ASSERT_GE(CreateRenderDevice(("view " + std::to_string(i)).c_str(), &plain), 0);
    EXPECT_EQ(CreateRenderDevice("one too many", &plain), -1);
    EXPECT_EQ(RenderDeviceRegistry.Count, RenderDeviceLimit);
    EXPECT_EQ(Direct3DObject, nullptr); // no view asked for the device
}

TEST_F(DeviceRegistry, CapabilityShortfallsFailWithMinusTwo) {
    // Each copy of this set spoils one value, so a failure points at one check. The width of 1023
    // and the 2 blend stages are each just one below the minimum.
    const GpuCaps good{8192, 8192, 8, 8, 0xFFFFF, GpuRasterCapsScissorTest};
    GpuCaps narrow = good, low = good, noScissor = good, fewStages = good;
    narrow.MaxTextureWidth = 1023;
    low.MaxTextureHeight = 512;
    noScissor.RasterCaps = 0;
    fewStages.MaxTextureBlendStages = 2;
    uint32_t blocks = LiveBlockCount;
    for (const GpuCaps* caps : {&narrow, &low, &noScissor, &fewStages}) {
        GpuHooks.Caps = caps;
        DeviceDescription d = Describe(DeviceCreate);
        // The same name is used in every round and again for the final success. A row left by a
        // failed attempt would turn the result into -1 as a duplicate.
        EXPECT_EQ(CreateRenderDevice("Main Window View", &d), -2);
        EXPECT_EQ(RenderDeviceRegistry.Count, 0u);
        EXPECT_EQ(Direct3DObject, nullptr);
        EXPECT_EQ(Direct3DDevice, nullptr);
        EXPECT_EQ(LiveBlockCount, blocks);
    }
    GpuHooks = GpuTestHooks{};
    // With the capabilities acceptable again, this reaches the last step, where the GPU object
    // already exists and has to be released.
    GpuHooks.FailCreateDevice = 1;
    DeviceDescription d = Describe(DeviceCreate);
    EXPECT_EQ(CreateRenderDevice("Main Window View", &d), -2);
    GpuHooks = GpuTestHooks{};
    EXPECT_GE(CreateRenderDevice("Main Window View", &d), 0);
    EXPECT_EQ(BehaviorFlags, GpuSoftwareVertexProcessing);
}

TEST_F(DeviceRegistry, WindowedTakesTheClientSizeFullScreenKeepsItsOwn) {
    DeviceDescription windowed = Describe(DeviceCreate, 640, 480);
    int64_t main = CreateRenderDevice("Main Window View", &windowed);
    ASSERT_GE(main, 0);
    DeviceDescription full = Describe(DeviceFullScreen, 800, 600);
    int64_t other = CreateRenderDevice("full", &full);
    ASSERT_GE(other, 0);
    // Looked up only after the second view was added, since adding one may move the records.
    RenderDevice* view = FindRenderDevice(ResourceId(main));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Description.Width, 48u);
    EXPECT_EQ(view->Description.Height, 32u);
    GpuPresentParameters p;
    ASSERT_EQ(GetPresentParameters(ResourceId(other), &p), 0);
    EXPECT_EQ(p.BackBufferWidth, 800u);
    EXPECT_EQ(p.Windowed, 0);
    EXPECT_EQ(p.BackBufferFormat, GpuFormatA8R8G8B8);
    EXPECT_EQ(p.PresentationInterval, 1u);
    uint32_t w, h;
    // The full-screen view did not ask for a device, so the back buffer keeps the first view's
    // size and not 800 by 600.
    GpuGetBackBufferSize(Direct3DDevice, &w, &h);
    EXPECT_EQ(w, 48u);
    // A second view cannot make a second device over the first.
    DeviceDescription again = Describe(DeviceCreate);
    // The name is new and the window valid, so only the existing device can cause this refusal.
    EXPECT_EQ(CreateRenderDevice("second device", &again), -1);
}

TEST_F(DeviceRegistry, FindAndDestroy) {
    EXPECT_EQ(FindRenderDevice(NoId), nullptr);
    EXPECT_EQ(FindRenderDevice(123), nullptr);
    DeviceDescription withDevice = Describe(DeviceCreate), plain = Describe(0);
    int64_t main = CreateRenderDevice("Main Window View", &withDevice);
    int64_t a = CreateRenderDevice("a", &plain);
    ASSERT_GE(main, 0);
    ASSERT_GE(a, 0);
    EXPECT_EQ(FindRenderDevice(NoId), nullptr);
    // The result is the number of views left, here the main one, so the device must survive.
    EXPECT_EQ(DestroyRenderDevice(ResourceId(a)), 1);
    EXPECT_NE(Direct3DDevice, nullptr); // another view only shifts the records
    EXPECT_EQ(FindRenderDevice(ResourceId(main))->ViewId, ResourceId(main));
    EXPECT_EQ(DestroyRenderDevice(ResourceId(a)), -1);
    EXPECT_EQ(DestroyRenderDevice(ResourceId(main)), 0);
    EXPECT_EQ(Direct3DDevice, nullptr);
    EXPECT_EQ(Direct3DObject, nullptr);
}

} // namespace
