// Frame time of 5000 textured, alpha-blended 64x64 quads: through the engine's batch renderer and our
// device, against the same quads drawn by SDL's own 2D renderer (SDL_RenderCopy, batched), in the same run
// and on the same GL driver. Each frame is cleared, drawn, waited for (one pixel read back) and presented.
#include "engine/render/device.h"
#include "engine/render/pass.h"
#include "engine/render/texture.h"
#include "engine/scene/image.h"
#include "engine/timer/clock.h"
#include "platform/system.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int QuadCount = 5000;
constexpr int Side = 64;
constexpr int Width = 1024, Height = 768;

double OursSecondsPerFrame = 0, SdlSecondsPerFrame = 0;

// The figures of the last (longest) runs, printed once when the program ends.
struct Summary {
    ~Summary() {
        if (OursSecondsPerFrame > 0 && SdlSecondsPerFrame > 0)
            printf(
                "5000 textured alpha-blended 64x64 quads: ours %.2f ms/frame, SDL_RenderCopy %.2f ms/frame, "
                "ours/SDL %.3f\n",
                OursSecondsPerFrame * 1000, SdlSecondsPerFrame * 1000,
                OursSecondsPerFrame / SdlSecondsPerFrame);
    }
} PrintSummary;

// A soft-edged disc: every texel has its own alpha, so blending does real work.
std::vector<uint32_t> QuadTexels() {
    std::vector<uint32_t> texels(Side * Side);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            int dx = x - Side / 2, dy = y - Side / 2;
            int d = dx * dx + dy * dy;
            uint32_t a =
                d >= (Side / 2) * (Side / 2) ? 0 : 255 - uint32_t(d * 255 / ((Side / 2) * (Side / 2)));
            texels[y * Side + x] = a << 24 | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x80;
        }
    return texels;
}

void QuadPosition(int i, float* x, float* y) {
    *x = float((i * 37) % (Width - Side));
    *y = float((i * 53) % (Height - Side));
}

void OurBatch(benchmark::State& state) {
    SDL_Window* window = CreateHeadlessGpuWindow(Width, Height);
    DeviceDescription d{};
    d.Window = window;
    d.Flags = DeviceCreate;
    if (!window || CreateRenderDevice("Main Window View", &d) < 0 || EnableTextures() != 0 ||
        EnablePasses() != 0 || EnableImages() != 0) {
        state.SkipWithError("no device");
        return;
    }
    // The texture is made through the device from its texels, then handed to a Texture record.
    GpuTexture* gpuTexture = nullptr;
    GpuCreateTexture(Direct3DDevice, Side, Side, 1, 0, GpuFormatA8R8G8B8, GpuPoolManaged, &gpuTexture);
    GpuLockedRect locked;
    GpuLockRect(gpuTexture, 0, &locked, nullptr, 0);
    std::vector<uint32_t> texels = QuadTexels();
    memcpy(locked.Bits, texels.data(), texels.size() * 4);
    GpuUnlockRect(gpuTexture, 0);
    Texture t;
    InitTextureTemplate(&t);
    t.Name = const_cast<char*>("bench texture");
    t.Flags = 1 | TextureLazy;
    t.Pool = GpuPoolManaged;
    ResourceId texture = CreateTexture(&t);
    GetTexture(texture)->DeviceTexture = gpuTexture;

    Pass p;
    InitPassTemplate(&p);
    p.Name = const_cast<char*>("bench pass");
    p.Flags = PassFixedFunction;
    p.FVF = 0x2C4;
    p.Textures[0] = texture;
    p.RenderStates[RenderStateSlots[27]] = 1; // ALPHABLENDENABLE
    p.RenderStates[RenderStateSlots[19]] = 5; // SRCALPHA
    p.RenderStates[RenderStateSlots[20]] = 6; // INVSRCALPHA
    p.RenderStates[RenderStateSlots[22]] = 1; // no culling
    ResourceId pass = CreatePass(&p);

    Vertex quad[6] = {{0, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0},       {Side, 0, 0, 0xFFFFFFFF, 0, 1, 0, 0},
                      {0, Side, 0, 0xFFFFFFFF, 0, 0, 1, 0},    {Side, 0, 0, 0xFFFFFFFF, 0, 1, 0, 0},
                      {Side, Side, 0, 0xFFFFFFFF, 0, 1, 1, 0}, {0, Side, 0, 0xFFFFFFFF, 0, 0, 1, 0}};
    Image image;
    InitImageTemplate(&image);
    image.Name = const_cast<char*>("bench quad");
    image.VertexCount = 6;
    image.Vertices = quad;
    std::vector<Matrix4> worlds(QuadCount);
    for (int i = 0; i < QuadCount; ++i) {
        float x, y;
        QuadPosition(i, &x, &y);
        MatrixTranslation(&worlds[i], x, y, 0);
    }

    uint64_t frames = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        GpuClear(Direct3DDevice, 0, nullptr, GpuClearTarget, 0xFF202020, 0, 0);
        GpuBeginScene(Direct3DDevice);
        GpuSetStreamSource(Direct3DDevice, 0, RenderBatch.VertexBuffer, 0, BatchStride);
        InvalidateCurrentPass();
        ApplyPass(pass);
        for (int i = 0; i < QuadCount; ++i) PushImage(&image, &worlds[i], 0xFFFFFFFF, 0);
        FlushBatch();
        GpuEndScene(Direct3DDevice);
        uint32_t pixel;
        GpuReadBackPixel(Direct3DDevice, 0, 0, &pixel);
        GpuPresent(Direct3DDevice, nullptr, nullptr, nullptr, nullptr);
        ++frames;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    OursSecondsPerFrame = frames ? seconds / double(frames) : 0;
    state.counters["ms_per_frame"] = OursSecondsPerFrame * 1000;
    state.counters["draws_per_frame"] =
        double(GpuCallsOf(Direct3DDevice, GpuCallDrawPrimitive)) / double(frames ? frames : 1);

    GpuSetStreamSource(Direct3DDevice, 0, nullptr, 0, 0);
    DestroyAllImages();
    DestroyAllPasses();
    DestroyAllTextures();
    DestroyAllRenderDevices();
    DestroyHeadlessGpuWindow(window);
}

void SdlRenderCopy(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Window* window = CreateHeadlessGpuWindow(Width, Height);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) {
        state.SkipWithError("no SDL renderer");
        if (window) SDL_DestroyWindow(window);
        return;
    }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, Side, Side);
    std::vector<uint32_t> texels = QuadTexels();
    SDL_UpdateTexture(texture, nullptr, texels.data(), Side * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    std::vector<SDL_Rect> rects(QuadCount);
    for (int i = 0; i < QuadCount; ++i) {
        float x, y;
        QuadPosition(i, &x, &y);
        rects[i] = SDL_Rect{int(x), int(y), Side, Side};
    }
    uint64_t frames = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 0x20, 0x20, 0x20, 0xFF);
        SDL_RenderClear(renderer);
        for (const SDL_Rect& r : rects) SDL_RenderCopy(renderer, texture, nullptr, &r);
        uint32_t pixel;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        SDL_RenderPresent(renderer);
        ++frames;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double sdl = frames ? seconds / double(frames) : 0;
    state.counters["ms_per_frame"] = sdl * 1000;
    SdlSecondsPerFrame = sdl;
    if (OursSecondsPerFrame > 0 && sdl > 0) state.counters["ours_over_sdl"] = OursSecondsPerFrame / sdl;
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

} // namespace

BENCHMARK(OurBatch)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(SdlRenderCopy)->Unit(benchmark::kMillisecond)->MinTime(2.0);
