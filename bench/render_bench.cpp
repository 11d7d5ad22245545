// Frame time of 5000 textured, alpha-blended 64x64 quads: through the engine's batch renderer and our
// device, against the same quads drawn by SDL's own 2D renderer (SDL_RenderCopy, batched), in the same run
// and on the same GL driver, frames alternating. Each frame is cleared, drawn, waited for (one pixel read
// back) and presented.
#include "engine/render/device.h"
#include "engine/render/pass.h"
#include "engine/render/texture.h"
#include "engine/scene/image.h"
#include "engine/timer/clock.h"
#include "platform/system.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Draws the same quads with two renderers and compares their median frame times. SetUpOurs and
// SetUpSdl each make a window and take their texels from QuadTexels and their places from
// QuadPosition, so both scenes match. Interleaved then times OursFrame and SdlFrame in turn,
// reports the medians as counters and leaves them in two globals for the line printed at exit. A
// set-up has to succeed before its frame function runs, and both teardowns follow on either way
// out.
constexpr int QuadCount = 5000;
// A failed set-up returns before these are written; while either is still zero, the summary prints
// nothing.
double LastOursMs = 0, LastSdlMs = 0;

// The medians of the last (longest) run, printed once when the program ends.
struct Summary {
    ~Summary() {
        if (LastOursMs > 0 && LastSdlMs > 0)
            printf("5000 textured alpha-blended 64x64 quads, median frame: ours %.2f ms, SDL_RenderCopy %.2f "
                   "ms, "
                   "ours/SDL %.3f\n",
                   LastOursMs, LastSdlMs, LastOursMs / LastSdlMs);
    }
} PrintSummary;
constexpr int Side = 64;
constexpr int Width = 1024, Height = 768;

// A soft-edged disc: every texel has its own alpha, so blending does real work.
std::vector<uint32_t> QuadTexels() {
    std::vector<uint32_t> texels(Side * Side);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            int dx = x - Side / 2, dy = y - Side / 2;
            int d = dx * dx + dy * dy;
            // Alpha falls with the squared distance from the centre: d = 0 gives 255, d = 512
            // gives 255 - 127 = 128. From d = 1024 on it is set to 0, since the subtraction would
            // wrap below zero for larger distances in the corners.
            uint32_t a =
                d >= (Side / 2) * (Side / 2) ? 0 : 255 - uint32_t(d * 255 / ((Side / 2) * (Side / 2)));
            // Packed as ARGB, the format both textures are created with. x * 4 and y * 4 reach at
            // most 252, so neither spills into the next channel.
            texels[y * Side + x] = a << 24 | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x80;
        }
    return texels;
}

// Scatters the quads by a fixed rule, so both renderers get equal places and overlaps. The
// remainders keep x below 960 and y below 704, so a whole quad fits in the window: i = 100 gives
// 3700 % 960 = 820 and 5300 % 704 = 372.
void QuadPosition(int i, float* x, float* y) {
    *x = float((i * 37) % (Width - Side));
    *y = float((i * 53) % (Height - Side));
}

struct Ours {
    SDL_Window* Window = nullptr;
    ResourceId Pass = NoId;
    Image Quad{};
    // Quad.Vertices points into this array, so an Ours must stay at its address once it is set up.
    Vertex Vertices[6];
    // One translation per quad, worked out in the set-up so that the timed frame does not pay for
    // it.
    std::vector<Matrix4> Worlds;
};

// The checks stop at the first failure and leave what was already made to TearDownOurs. The device
// comes first because the textures, passes and images are set up on top of it.
bool SetUpOurs(Ours* o) {
    o->Window = CreateHeadlessGpuWindow(Width, Height);
    DeviceDescription d{};
    d.Window = o->Window;
    d.Flags = DeviceCreate;
    if (!o->Window || CreateRenderDevice("Main Window View", &d) < 0 || EnableTextures() != 0 ||
        EnablePasses() != 0 || EnableImages() != 0)
        return false;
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
    // RenderStates is indexed through RenderStateSlots, not by the state's own number. The two
    // blend factors give source * alpha + target * (1 - alpha), the same colour sum as
    // SDL_BLENDMODE_BLEND.
    p.RenderStates[RenderStateSlots[GpuRsAlphaBlendEnable]] = 1;
    p.RenderStates[RenderStateSlots[GpuRsSrcBlend]] = 5;  // SRCALPHA
    p.RenderStates[RenderStateSlots[GpuRsDestBlend]] = 6; // INVSRCALPHA
    p.RenderStates[RenderStateSlots[GpuRsCullMode]] = 1;  // none
    o->Pass = CreatePass(&p);

    // Two triangles sharing the diagonal from (1, 0) to (0, 1). Each corner serves twice: times
    // Side as the position, and unscaled as the texture coordinate.
    const float corners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 6; ++i)
        o->Vertices[i] = Vertex{corners[i][0] * Side, corners[i][1] * Side, 0, 0xFFFFFFFF, 0,
                                corners[i][0],        corners[i][1],        0};
    InitImageTemplate(&o->Quad);
    o->Quad.Name = const_cast<char*>("bench quad");
    o->Quad.VertexCount = 6;
    o->Quad.Vertices = o->Vertices;
    o->Worlds.resize(QuadCount);
    for (int i = 0; i < QuadCount; ++i) {
        float x, y;
        QuadPosition(i, &x, &y);
        MatrixTranslation(&o->Worlds[i], x, y, 0);
    }
    return true;
}

void OursFrame(Ours* o) {
    GpuClear(Direct3DDevice, 0, nullptr, GpuClearTarget, 0xFF202020, 0, 0);
    GpuBeginScene(Direct3DDevice);
    GpuSetStreamSource(Direct3DDevice, 0, RenderBatch.VertexBuffer, 0, BatchStride);
    InvalidateCurrentPass();
    ApplyPass(o->Pass);
    for (int i = 0; i < QuadCount; ++i) PushImage(&o->Quad, &o->Worlds[i], 0xFFFFFFFF, 0);
    // Quads still waiting in the batch have to be drawn before the scene is ended.
    FlushBatch();
    GpuEndScene(Direct3DDevice);
    uint32_t pixel;
    // The read-back makes the processor wait for the drawing; without it the clock could stop
    // while the work was merely queued.
    GpuReadBackPixel(Direct3DDevice, 0, 0, &pixel);
    GpuPresent(Direct3DDevice, nullptr, nullptr, nullptr, nullptr);
}

// Also runs after a failed set-up, hence the test for a device. The vertex buffer is unbound and
// the resources go before the device, and the window they were shown in goes last.
void TearDownOurs(Ours* o) {
    if (Direct3DDevice) GpuSetStreamSource(Direct3DDevice, 0, nullptr, 0, 0);
    DestroyAllImages();
    DestroyAllPasses();
    DestroyAllTextures();
    DestroyAllRenderDevices();
    DestroyHeadlessGpuWindow(o->Window);
}

struct Sdl {
    SDL_Window* Window = nullptr;
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Texture = nullptr;
    std::vector<SDL_Rect> Rects;
};

bool SetUpSdl(Sdl* s) {
    // Both hints must be set before the renderer is created, which is when SDL reads them. Naming
    // a driver turns batching off by default, so it is asked for explicitly.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    s->Window = CreateHeadlessGpuWindow(Width, Height);
    s->Renderer = s->Window ? SDL_CreateRenderer(s->Window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!s->Renderer) return false;
    s->Texture =
        SDL_CreateTexture(s->Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, Side, Side);
    std::vector<uint32_t> texels = QuadTexels();
    SDL_UpdateTexture(s->Texture, nullptr, texels.data(), Side * 4);
    SDL_SetTextureBlendMode(s->Texture, SDL_BLENDMODE_BLEND);
    s->Rects.resize(QuadCount);
    for (int i = 0; i < QuadCount; ++i) {
        float x, y;
        QuadPosition(i, &x, &y);
        // The cast loses nothing: QuadPosition returns whole numbers.
        s->Rects[i] = SDL_Rect{int(x), int(y), Side, Side};
    }
    return true;
}

void SdlFrame(Sdl* s) {
    // The same grey as the 0xFF202020 that OursFrame clears to.
    SDL_SetRenderDrawColor(s->Renderer, 0x20, 0x20, 0x20, 0xFF);
    SDL_RenderClear(s->Renderer);
    for (const SDL_Rect& r : s->Rects) SDL_RenderCopy(s->Renderer, s->Texture, nullptr, &r);
    uint32_t pixel;
    SDL_Rect one{0, 0, 1, 1};
    // Reading a pixel makes SDL send its queued copies and wait for them, matching the read-back
    // in OursFrame. The pitch of 4 is one pixel's bytes.
    SDL_RenderReadPixels(s->Renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    SDL_RenderPresent(s->Renderer);
}

// Any member may still be null after a failed set-up. The texture goes first because destroying a
// renderer also frees its textures.
void TearDownSdl(Sdl* s) {
    if (s->Texture) SDL_DestroyTexture(s->Texture);
    if (s->Renderer) SDL_DestroyRenderer(s->Renderer);
    if (s->Window) SDL_DestroyWindow(s->Window);
}

// Sorts its own copy, so the caller's list keeps its order. An even count gives the upper middle
// value: {1, 2, 3, 4} gives 3. An empty list gives 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Frames of the two alternate, so a machine whose load changes during the run weighs on both alike; each
// iteration is one frame of each.
void Interleaved(benchmark::State& state) {
    Ours ours;
    Sdl sdl;
    if (!SetUpOurs(&ours) || !SetUpSdl(&sdl)) {
        state.SkipWithError("no device or no SDL renderer");
        TearDownSdl(&sdl);
        TearDownOurs(&ours);
        return;
    }
    std::vector<double> oursTimes, sdlTimes;
    // Starts the count after the set-up, so draws_per_frame covers just the frames of the loop.
    GpuResetCallCounts(Direct3DDevice);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        OursFrame(&ours);
        // t1 ends one interval and starts the other; storing the times falls outside both.
        auto t1 = std::chrono::steady_clock::now();
        SdlFrame(&sdl);
        auto t2 = std::chrono::steady_clock::now();
        oursTimes.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        sdlTimes.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    double oursMs = Median(oursTimes), sdlMs = Median(sdlTimes);
    state.counters["ours_ms"] = oursMs;
    state.counters["sdl_ms"] = sdlMs;
    state.counters["ours_over_sdl"] = sdlMs > 0 ? oursMs / sdlMs : 0;
    state.counters["draws_per_frame"] = double(GpuCallsOf(Direct3DDevice, GpuCallDrawPrimitive)) /
                                        double(oursTimes.empty() ? 1 : oursTimes.size());
    LastOursMs = oursMs;
    LastSdlMs = sdlMs;
    TearDownSdl(&sdl);
    TearDownOurs(&ours);
}

} // namespace

// The library repeats the function with more iterations until a run lasts 4 seconds, with a full
// set-up each time. At 4 ms for a pair of frames that is about 1000 pairs.
BENCHMARK(Interleaved)->Unit(benchmark::kMillisecond)->MinTime(4.0);
