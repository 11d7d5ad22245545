// Test-only: the render device on a hidden window with the texture and pass registries enabled, and small
// image files written by the tests themselves.
#pragma once

#include "engine/render/device.h"
#include "engine/render/pass.h"
#include "engine/render/texture.h"
#include "platform/system.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The encoders' writer: appends to the std::vector<uint8_t> it is given.
inline void AppendEncoded(void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// 0xAARRGGBB pixels, rows top first, into PNG bytes.
inline std::vector<uint8_t> EncodePng(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        rgba[4 * i] = uint8_t(argb[i] >> 16);
        rgba[4 * i + 1] = uint8_t(argb[i] >> 8);
        rgba[4 * i + 2] = uint8_t(argb[i]);
        rgba[4 * i + 3] = uint8_t(argb[i] >> 24);
    }
    std::vector<uint8_t> out;
    stbi_write_png_to_func(AppendEncoded, &out, int(w), int(h), 4, rgba.data(), int(w) * 4);
    return out;
}

// RGB pixels (alpha is dropped: the format has none) into JPEG bytes at the best quality.
inline std::vector<uint8_t> EncodeJpeg(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        rgb[3 * i] = uint8_t(argb[i] >> 16);
        rgb[3 * i + 1] = uint8_t(argb[i] >> 8);
        rgb[3 * i + 2] = uint8_t(argb[i]);
    }
    std::vector<uint8_t> out;
    stbi_write_jpg_to_func(AppendEncoded, &out, int(w), int(h), 3, rgb.data(), 100);
    return out;
}

inline bool WritePng(const char* path, uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> bytes = EncodePng(w, h, argb);
    return WriteFileAtomic(path, bytes.data(), bytes.size()) == 0;
}

// A hidden window and the main view with the device on it; null when either cannot be made.
inline SDL_Window* OpenTestView(uint32_t width, uint32_t height, ResourceId* view = nullptr) {
    SDL_Window* window = CreateHeadlessGpuWindow(width, height);
    if (!window) return nullptr;
    DeviceDescription d{};
    d.Window = window;
    d.Flags = DeviceCreate;
    int64_t id = CreateRenderDevice("Main Window View", &d);
    if (id < 0) {
        DestroyHeadlessGpuWindow(window);
        return nullptr;
    }
    if (view) *view = ResourceId(id);
    return window;
}

struct RenderFixture : ::testing::Test {
    SDL_Window* Window = nullptr;
    ResourceId View = NoId;
    uint32_t Width = 64, Height = 64;

    void SetUp() override {
        Window = OpenTestView(Width, Height, &View);
        ASSERT_TRUE(Window);
        ASSERT_EQ(EnableTextures(), 0);
        ASSERT_EQ(EnablePasses(), 0);
    }

    void TearDown() override {
        DestroyAllPasses();
        DestroyAllTextures();
        DestroyAllRenderDevices();
        DestroyHeadlessGpuWindow(Window);
        FlushBatchHook = nullptr;
    }

    uint64_t Calls(GpuCall call) { return GpuCallsOf(Direct3DDevice, call); }
};
