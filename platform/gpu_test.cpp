// The GL device on real pixels: clear, texturing, filtering, addressing, blending, alpha test, specular,
// culling and scissor; its lifetimes, reset and call counts.
#include "platform/gpu.h"
#include "platform/image.h"

#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES
#include <SDL_opengl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Vertex40 {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v, su, sv;
};
static_assert(sizeof(Vertex40) == 40);

constexpr uint32_t Fvf = GpuFvfXyzRhw | GpuFvfDiffuse | GpuFvfSpecular | GpuFvfTex2;

struct Frame {
    GpuDevice* device = nullptr;
    GpuVertexBuffer* vb = nullptr;
    uint32_t width, height;

    Frame(uint32_t w = 64, uint32_t h = 64) : width(w), height(h) {
        device = CreateHeadlessGpuDevice(w, h);
        if (!device) return;
        GpuCreateVertexBuffer(device, 40 * 600, GpuUsageDynamic | GpuUsageWriteOnly, 0, GpuPoolDefault, &vb);
        GpuSetStreamSource(device, 0, vb, 0, 40);
        GpuSetFVF(device, Fvf);
    }
    ~Frame() {
        if (!device) return;
        GpuSetStreamSource(device, 0, nullptr, 0, 0);
        GpuReleaseVertexBuffer(vb);
        DestroyHeadlessGpuDevice(device);
    }

    // A quad from two clockwise triangles, with texture coordinates spanning u0..u1, v0..v1.
    void Quad(float x0, float y0, float x1, float y1, uint32_t diffuse, uint32_t specular = 0, float u0 = 0,
              float v0 = 0, float u1 = 1, float v1 = 1) {
        Vertex40 q[6] = {
            {x0, y0, 0, 1, diffuse, specular, u0, v0, 0, 0}, {x1, y0, 0, 1, diffuse, specular, u1, v0, 0, 0},
            {x0, y1, 0, 1, diffuse, specular, u0, v1, 0, 0}, {x1, y0, 0, 1, diffuse, specular, u1, v0, 0, 0},
            {x1, y1, 0, 1, diffuse, specular, u1, v1, 0, 0}, {x0, y1, 0, 1, diffuse, specular, u0, v1, 0, 0}};
        Draw(q, 6, GpuTriangleList, 2);
    }

    void Draw(const Vertex40* vertices, uint32_t count, uint32_t type, uint32_t primitives) {
        void* data = nullptr;
        ASSERT_EQ(GpuLockVertexBuffer(vb, 0, count * 40, &data, GpuLockDiscard), GpuOk);
        memcpy(data, vertices, count * 40);
        ASSERT_EQ(GpuUnlockVertexBuffer(vb), GpuOk);
        ASSERT_EQ(GpuBeginScene(device), GpuOk);
        ASSERT_EQ(GpuDrawPrimitive(device, type, 0, primitives), GpuOk);
        ASSERT_EQ(GpuEndScene(device), GpuOk);
    }

    std::vector<uint32_t> Read() {
        std::vector<uint32_t> pixels(size_t(width) * height);
        EXPECT_EQ(GpuReadBackBuffer(device, pixels.data(), pixels.size()), GpuOk);
        return pixels;
    }
    uint32_t At(int x, int y) { return Read()[size_t(y) * width + x]; }
};

// A texture with given A8R8G8B8 texels, row by row.
GpuTexture* MakeTexture(GpuDevice* device, uint32_t w, uint32_t h, const std::vector<uint32_t>& texels,
                        uint32_t format = GpuFormatA8R8G8B8, uint32_t pool = GpuPoolManaged) {
    GpuTexture* texture = nullptr;
    if (GpuCreateTexture(device, w, h, 1, 0, format, pool, &texture) != GpuOk) return nullptr;
    GpuLockedRect locked;
    GpuLockRect(texture, 0, &locked, nullptr, 0);
    for (uint32_t y = 0; y < h; ++y)
        memcpy(static_cast<uint8_t*>(locked.Bits) + y * locked.Pitch, &texels[y * w], w * 4);
    GpuUnlockRect(texture, 0);
    return texture;
}

// A 24-bit BMP of 0xRRGGBB pixels, rows top first.
std::vector<uint8_t> Bmp24(uint32_t w, uint32_t h, const std::vector<uint32_t>& rgb) {
    uint32_t row = (w * 3 + 3) & ~3u, size = 54 + row * h;
    std::vector<uint8_t> b(size);
    auto put = [&b](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, size, 4), put(10, 54, 4), put(14, 40, 4), put(18, w, 4), put(22, h, 4), put(26, 1, 2),
        put(28, 24, 2);
    put(34, row * h, 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) put(54 + (h - 1 - y) * row + x * 3, rgb[y * w + x], 3);
    return b;
}

int Channel(uint32_t argb, int shift) {
    return int((argb >> shift) & 0xFF);
}

void ExpectNear(uint32_t got, uint32_t want, int tolerance) {
    for (int shift : {0, 8, 16, 24})
        EXPECT_NEAR(Channel(got, shift), Channel(want, shift), tolerance)
            << std::hex << got << " vs " << want;
}

void SelectDiffuse(GpuDevice* device) {
    GpuSetTextureStageState(device, 0, 1, 2); // COLOROP SELECTARG1
    GpuSetTextureStageState(device, 0, 2, 0); // COLORARG1 DIFFUSE
    GpuSetTextureStageState(device, 0, 4, 2); // ALPHAOP SELECTARG1
    GpuSetTextureStageState(device, 0, 5, 0); // ALPHAARG1 DIFFUSE
}

TEST(Gpu, ClearFillsTheTargetAndHonoursTheScissorButNotTheWriteMask) {
    Frame f;
    ASSERT_TRUE(f.device);
    GpuSetRenderState(f.device, 168, 0); // COLORWRITEENABLE: nothing
    ASSERT_EQ(GpuClear(f.device, 0, nullptr, GpuClearTarget, 0xFF336699, 0, 0), GpuOk);
    EXPECT_EQ(f.At(0, 0), 0xFF336699u); // windowed back buffer: alpha reads 1
    EXPECT_EQ(f.At(63, 63), 0xFF336699u);
    GpuRect scissor{10, 20, 30, 40};
    GpuSetScissorRect(f.device, &scissor);
    GpuSetRenderState(f.device, 174, 1);
    GpuClear(f.device, 0, nullptr, GpuClearTarget, 0xFF00FF00, 0, 0);
    EXPECT_EQ(f.At(10, 20), 0xFF00FF00u);
    EXPECT_EQ(f.At(29, 39), 0xFF00FF00u);
    EXPECT_EQ(f.At(30, 20), 0xFF336699u); // right and bottom are exclusive
    EXPECT_EQ(f.At(10, 40), 0xFF336699u);
    EXPECT_EQ(f.At(9, 25), 0xFF336699u);
}

TEST(Gpu, DiffuseQuadLandsOnDirect3DPixelCentres) {
    Frame f;
    ASSERT_TRUE(f.device);
    GpuClear(f.device, 0, nullptr, GpuClearTarget, 0xFF000000, 0, 0);
    SelectDiffuse(f.device);
    f.Quad(8, 16, 24, 32, 0xFFFF8000);
    auto p = f.Read();
    EXPECT_EQ(p[20 * 64 + 12], 0xFFFF8000u);
    // Pixels 8..23 and rows 16..31 are covered: their centres lie inside [8, 24) x [16, 32).
    EXPECT_EQ(p[16 * 64 + 8], 0xFFFF8000u);
    EXPECT_EQ(p[31 * 64 + 23], 0xFFFF8000u);
    EXPECT_EQ(p[16 * 64 + 24], 0xFF000000u);
    EXPECT_EQ(p[32 * 64 + 8], 0xFF000000u);
    EXPECT_EQ(p[15 * 64 + 8], 0xFF000000u);
    EXPECT_EQ(p[16 * 64 + 7], 0xFF000000u);
}

// A discarding lock of a few vertices starts a store of only those; a later lock without discarding further
// on, and a draw from there, still finds its vertices.
TEST(Gpu, VerticesWrittenPastAShortStoreAreDrawn) {
    Frame f;
    ASSERT_TRUE(f.device);
    GpuClear(f.device, 0, nullptr, GpuClearTarget, 0xFF000000, 0, 0);
    SelectDiffuse(f.device);
    f.Quad(0, 0, 16, 16, 0xFFFF0000);
    Vertex40 q[6] = {{32, 32, 0, 1, 0xFF00FF00, 0, 0, 0, 0, 0}, {48, 32, 0, 1, 0xFF00FF00, 0, 0, 0, 0, 0},
                     {32, 48, 0, 1, 0xFF00FF00, 0, 0, 0, 0, 0}, {48, 32, 0, 1, 0xFF00FF00, 0, 0, 0, 0, 0},
                     {48, 48, 0, 1, 0xFF00FF00, 0, 0, 0, 0, 0}, {32, 48, 0, 1, 0xFF00FF00, 0, 0, 0, 0, 0}};
    void* data = nullptr;
    ASSERT_EQ(GpuLockVertexBuffer(f.vb, 300 * 40, sizeof q, &data, 0), GpuOk);
    memcpy(data, q, sizeof q);
    ASSERT_EQ(GpuUnlockVertexBuffer(f.vb), GpuOk);
    ASSERT_EQ(GpuBeginScene(f.device), GpuOk);
    ASSERT_EQ(GpuDrawPrimitive(f.device, GpuTriangleList, 0, 2), GpuOk);   // the first quad again
    ASSERT_EQ(GpuDrawPrimitive(f.device, GpuTriangleList, 300, 2), GpuOk); // the one written further on
    ASSERT_EQ(GpuEndScene(f.device), GpuOk);
    auto p = f.Read();
    EXPECT_EQ(p[8 * 64 + 8], 0xFFFF0000u);
    EXPECT_EQ(p[40 * 64 + 40], 0xFF00FF00u);
    EXPECT_EQ(p[24 * 64 + 24], 0xFF000000u);
}

TEST(Gpu, DefaultCullingDropsCounterClockwiseTriangles) {
    Frame f;
    ASSERT_TRUE(f.device);
    GpuClear(f.device, 0, nullptr, GpuClearTarget, 0xFF000000, 0, 0);
    SelectDiffuse(f.device);
    // Clockwise on the screen (top-left, top-right, bottom-left) survives the default CCW culling.
    Vertex40 cw[3] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                      {32, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                      {0, 32, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0}};
    f.Draw(cw, 3, GpuTriangleList, 1);
    EXPECT_EQ(f.At(4, 4), 0xFFFFFFFFu);
    Vertex40 ccw[3] = {{40, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                       {40, 32, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                       {63, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0}};
    f.Draw(ccw, 3, GpuTriangleList, 1);
    EXPECT_EQ(f.At(44, 4), 0xFF000000u);
    GpuSetRenderState(f.device, 22, 1); // CULLMODE none
    f.Draw(ccw, 3, GpuTriangleList, 1);
    EXPECT_EQ(f.At(44, 4), 0xFFFFFFFFu);
}

TEST(Gpu, TexturedQuadPointAndLinearFilteringWrapAndClamp) {
    Frame f;
    ASSERT_TRUE(f.device);
    // 2x2 checker: red, green / blue, white.
    GpuTexture* t = MakeTexture(f.device, 2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    ASSERT_TRUE(t);
    ASSERT_EQ(GpuSetTexture(f.device, 0, t), GpuOk);
    // Stage 0 default: MODULATE texture by the diffuse; alpha from the texture.
    GpuClear(f.device, 0, nullptr, GpuClearTarget, 0xFF000000, 0, 0);
    f.Quad(0, 0, 64, 64, 0xFFFFFFFF);
    auto p = f.Read();
    EXPECT_EQ(p[10 * 64 + 10], 0xFFFF0000u); // point filtering: exact texels
    EXPECT_EQ(p[10 * 64 + 50], 0xFF00FF00u);
    EXPECT_EQ(p[50 * 64 + 10], 0xFF0000FFu);
    EXPECT_EQ(p[50 * 64 + 50], 0xFFFFFFFFu);

    // Wrap: u, v 0..2 repeat the checker within each half.
    f.Quad(0, 0, 64, 64, 0xFFFFFFFF, 0, 0, 0, 2, 2);
    p = f.Read();
    EXPECT_EQ(p[5 * 64 + 5], 0xFFFF0000u);
    EXPECT_EQ(p[5 * 64 + 37], 0xFFFF0000u);
    EXPECT_EQ(p[5 * 64 + 21], 0xFF00FF00u);
    // Clamp: beyond 1 the edge texel repeats.
    GpuSetSamplerState(f.device, 0, 1, 3);
    GpuSetSamplerState(f.device, 0, 2, 3);
    f.Quad(0, 0, 64, 64, 0xFFFFFFFF, 0, 0, 0, 2, 2);
    p = f.Read();
    EXPECT_EQ(p[5 * 64 + 5], 0xFFFF0000u);
    EXPECT_EQ(p[5 * 64 + 37], 0xFF00FF00u);
    EXPECT_EQ(p[5 * 64 + 60], 0xFF00FF00u);
    EXPECT_EQ(p[60 * 64 + 60], 0xFFFFFFFFu);

    // Linear: the middle blends all four texels; near a corner it stays close to that texel.
    GpuSetSamplerState(f.device, 0, 5, 2);
    GpuSetSamplerState(f.device, 0, 6, 2);
    f.Quad(0, 0, 64, 64, 0xFFFFFFFF);
    p = f.Read();
    ExpectNear(p[32 * 64 + 32], 0xFF808080, 4);
    ExpectNear(p[2 * 64 + 2], 0xFFFF0000, 4);
    GpuSetTexture(f.device, 0, nullptr);
    EXPECT_EQ(GpuReleaseTexture(t), 0u);
}

TEST(Gpu, ModulateByVertexColourAndTheWhiteDefaultOfAMissingTexture) {
    Frame f;
    ASSERT_TRUE(f.device);
    GpuTexture* t = MakeTexture(f.device, 1, 1, {0xFFFFFFFF});
    GpuSetTexture(f.device, 0, t);
    f.Quad(0, 0, 64, 64, 0xFEFEFEFE);
    EXPECT_EQ(f.At(32, 32), 0xFFFEFEFEu); // 1.0 x 254/255 stays 254; the alpha is the texture's
    GpuTexture* gray = MakeTexture(f.device, 1, 1, {0x80808080});
    GpuSetTexture(f.device, 0, gray);
    GpuSetTextureStageState(f.device, 0, 4, 4); // ALPHAOP MODULATE
    f.Quad(0, 0, 64, 64, 0xFFFF8000);
    ExpectNear(f.At(32, 32), 0xFF804000, 1); // alpha 0x80 written into an X8R8G8B8 back buffer reads 1
    GpuSetTexture(f.device, 0, nullptr);
    f.Quad(0, 0, 64, 64, 0xFF00FF00);
    EXPECT_EQ(f.At(32, 32), 0xFF00FF00u);
    GpuReleaseTexture(t);
    GpuReleaseTexture(gray);
}

TEST(Gpu, AlphaBlendAlphaTestAndSaturatingSpecular) {
    Frame f;
    ASSERT_TRUE(f.device);
    SelectDiffuse(f.device);
    GpuClear(f.device, 0, nullptr, GpuClearTarget, 0xFF0000FF, 0, 0);
    GpuSetRenderState(f.device, 27, 1); // ALPHABLENDENABLE
    GpuSetRenderState(f.device, 19, 5); // SRCALPHA
    GpuSetRenderState(f.device, 20, 6); // INVSRCALPHA
    f.Quad(0, 0, 64, 64, 0x80FF0000);
    ExpectNear(f.At(32, 32), 0xFF80007F, 1);
    GpuSetRenderState(f.device, 27, 0);

    // Alpha test: GREATER than 0x80 passes, 0x80 itself does not.
    GpuClear(f.device, 0, nullptr, GpuClearTarget, 0xFF000000, 0, 0);
    GpuSetRenderState(f.device, 15, 1);
    GpuSetRenderState(f.device, 24, 0x80);
    GpuSetRenderState(f.device, 25, 5);
    f.Quad(0, 0, 32, 64, 0x80FFFFFF);
    f.Quad(32, 0, 64, 64, 0x81FFFFFF);
    EXPECT_EQ(f.At(16, 32), 0xFF000000u);
    EXPECT_EQ(f.At(48, 32), 0xFFFFFFFFu);
    GpuSetRenderState(f.device, 15, 0);

    // Specular adds after the stages, saturating, and only when enabled.
    f.Quad(0, 0, 64, 64, 0xFFC08000, 0x00808080);
    EXPECT_EQ(f.At(32, 32), 0xFFC08000u);
    GpuSetRenderState(f.device, 29, 1);
    f.Quad(0, 0, 64, 64, 0xFFC08000, 0x00808080);
    ExpectNear(f.At(32, 32), 0xFFFFFF80, 1);
}

TEST(Gpu, ScissorClipsDrawingAndStageOneMasksInScreenSpace) {
    Frame f;
    ASSERT_TRUE(f.device);
    GpuClear(f.device, 0, nullptr, GpuClearTarget, 0xFF000000, 0, 0);
    SelectDiffuse(f.device);
    GpuRect scissor{8, 8, 56, 56};
    GpuSetScissorRect(f.device, &scissor);
    GpuSetRenderState(f.device, 174, 1);
    f.Quad(0, 0, 64, 64, 0xFFFFFFFF);
    EXPECT_EQ(f.At(8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(f.At(55, 55), 0xFFFFFFFFu);
    EXPECT_EQ(f.At(7, 30), 0xFF000000u);
    EXPECT_EQ(f.At(56, 30), 0xFF000000u);
    GpuSetRenderState(f.device, 174, 0);

    // Stage 1 reads its texture through the second coordinates (su, sv over the picture): a 2x1 mask, black
    // on the left half of the screen, white on the right, whatever the first coordinates say.
    GpuTexture* mask = MakeTexture(f.device, 2, 1, {0xFF000000, 0xFFFFFFFF});
    GpuSetTexture(f.device, 1, mask);
    GpuSetTextureStageState(f.device, 1, 1, 4); // COLOROP MODULATE
    GpuSetTextureStageState(f.device, 1, 2, 2); // COLORARG1 TEXTURE
    GpuSetTextureStageState(f.device, 1, 3, 1); // COLORARG2 CURRENT
    GpuSetTextureStageState(f.device, 1, 4, 3); // ALPHAOP SELECTARG2
    Vertex40 q[6];
    const float corners[6][2] = {{0, 0}, {64, 0}, {0, 64}, {64, 0}, {64, 64}, {0, 64}};
    for (int i = 0; i < 6; ++i)
        q[i] = Vertex40{corners[i][0],      corners[i][1],     0, 1, 0xFF00FF00, 0, 0.5f, 0.5f,
                        corners[i][0] / 64, corners[i][1] / 64};
    f.Draw(q, 6, GpuTriangleList, 2);
    EXPECT_EQ(f.At(10, 32), 0xFF000000u);
    EXPECT_EQ(f.At(50, 32), 0xFF00FF00u);
    GpuSetTexture(f.device, 1, nullptr);
    GpuReleaseTexture(mask);
}

TEST(Gpu, PointAndLineListsDrawOnePixelWide) {
    Frame f;
    ASSERT_TRUE(f.device);
    GpuClear(f.device, 0, nullptr, GpuClearTarget, 0xFF000000, 0, 0);
    SelectDiffuse(f.device);
    GpuSetRenderState(f.device, 154, 0); // POINTSIZE 0 still draws one pixel
    Vertex40 points[2] = {{10, 10, 0, 1, 0xFFFF0000, 0, 0, 0, 0, 0},
                          {40, 12, 0, 1, 0xFF00FF00, 0, 0, 0, 0, 0}};
    f.Draw(points, 2, GpuPointList, 2);
    EXPECT_EQ(f.At(10, 10), 0xFFFF0000u);
    EXPECT_EQ(f.At(40, 12), 0xFF00FF00u);
    EXPECT_EQ(f.At(11, 10), 0xFF000000u);
    Vertex40 line[2] = {{0, 30, 0, 1, 0xFF0000FF, 0, 0, 0, 0, 0}, {64, 30, 0, 1, 0xFF0000FF, 0, 0, 0, 0, 0}};
    f.Draw(line, 2, GpuLineList, 1);
    EXPECT_EQ(f.At(5, 30), 0xFF0000FFu);
    EXPECT_EQ(f.At(50, 30), 0xFF0000FFu);
    EXPECT_EQ(f.At(50, 29), 0xFF000000u);
    EXPECT_EQ(f.At(50, 31), 0xFF000000u);
}

// Pass states come from content files: every value a Direct3D 9 device takes is taken, and draws the nearest
// thing this device can instead of failing the draw (a failed draw loses the layer every frame).
TEST(Gpu, EveryValueIsTakenAndDrawnAsNearAsItCan) {
    Frame f;
    ASSERT_TRUE(f.device);
    // Every stage operation on stage 0 and 1, and every argument selector with both modifiers: each makes a
    // shader that compiles, so the draw succeeds.
    GpuTexture* t = MakeTexture(f.device, 1, 1, {0xFF808080});
    GpuSetTexture(f.device, 0, t);
    GpuSetTexture(f.device, 1, t);
    GpuBeginScene(f.device);
    for (uint32_t op = 0; op <= 27; ++op)
        for (uint32_t stage = 0; stage < 2; ++stage) {
            GpuSetTextureStageState(f.device, 1, GpuTssColorOp, stage == 1 ? op : 1);
            ASSERT_EQ(GpuSetTextureStageState(f.device, stage, GpuTssColorOp, op == 1 && stage == 1 ? 4 : op),
                      GpuOk);
            ASSERT_EQ(GpuSetTextureStageState(f.device, stage, GpuTssAlphaOp, op), GpuOk);
            ASSERT_EQ(GpuSetTextureStageState(f.device, stage, GpuTssColorArg0, (op & 15) | 0x30), GpuOk);
            ASSERT_EQ(GpuSetTextureStageState(f.device, stage, GpuTssAlphaArg2, 0x40 | (op & 15)), GpuOk);
            ASSERT_EQ(GpuSetTextureStageState(f.device, stage, GpuTssResultArg, op), GpuOk);
            EXPECT_EQ(GpuDrawPrimitive(f.device, GpuTriangleList, 0, 2), GpuOk)
                << op << " on stage " << stage;
        }
    GpuEndScene(f.device);
    GpuSetTexture(f.device, 0, nullptr);
    GpuSetTexture(f.device, 1, nullptr);
    GpuReleaseTexture(t);

    // Values without a drawable meaning, each with what it draws: a full quad of 0x80FF0000 over blue.
    struct Case {
        const char* what;
        void (*set)(GpuDevice*);
        uint32_t centre;
    };
    const Case cases[] = {
        {"cull mode 0 culls nothing", [](GpuDevice* d) { GpuSetRenderState(d, GpuRsCullMode, 0); },
         0xFFFF0000},
        {"blend factors 0 draw as ONE and ZERO",
         [](GpuDevice* d) {
             GpuSetRenderState(d, GpuRsAlphaBlendEnable, 1);
             GpuSetRenderState(d, GpuRsSrcBlend, 0);
             GpuSetRenderState(d, GpuRsDestBlend, 0);
         },
         0xFFFF0000},
        {"blend operation 0 adds",
         [](GpuDevice* d) {
             GpuSetRenderState(d, GpuRsAlphaBlendEnable, 1);
             GpuSetRenderState(d, GpuRsSrcBlend, 5);
             GpuSetRenderState(d, GpuRsDestBlend, 6);
             GpuSetRenderState(d, GpuRsBlendOp, 0);
         },
         0xFF80007F},
        {"comparison 0 passes as ALWAYS",
         [](GpuDevice* d) {
             GpuSetRenderState(d, GpuRsAlphaTestEnable, 1);
             GpuSetRenderState(d, GpuRsAlphaRef, 0xFF);
             GpuSetRenderState(d, GpuRsAlphaFunc, 0);
         },
         0xFFFF0000},
        {"argument bits 0x40 are ignored (0x42 reads the texture: none bound, white)",
         [](GpuDevice* d) {
             GpuSetTextureStageState(d, 0, GpuTssColorOp, 4); // MODULATE
             GpuSetTextureStageState(d, 0, GpuTssColorArg1, 0x42);
             GpuSetTextureStageState(d, 0, GpuTssColorArg2, 0);
         },
         0xFFFF0000},
        {"bump mapping passes the diffuse on",
         [](GpuDevice* d) {
             GpuSetTextureStageState(d, 0, GpuTssColorOp, 22);
             GpuSetTextureStageState(d, 0, GpuTssAlphaOp, 23);
         },
         0xFFFF0000},
        {"filters and addressing past the last ones",
         [](GpuDevice* d) {
             GpuSetSamplerState(d, 0, GpuSampAddressU, 0);
             GpuSetSamplerState(d, 0, GpuSampMagFilter, 7);
             GpuSetSamplerState(d, 0, GpuSampMipFilter, 3);
         },
         0xFFFF0000},
        {"fog, wrap and point scale are kept and draw nothing",
         [](GpuDevice* d) {
             GpuSetRenderState(d, GpuRsFogEnable, 1);
             GpuSetRenderState(d, GpuRsWrap0, 15);
             GpuSetRenderState(d, GpuRsPointScaleEnable, 1);
         },
         0xFFFF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame g;
        ASSERT_TRUE(g.device);
        GpuClear(g.device, 0, nullptr, GpuClearTarget, 0xFF0000FF, 0, 0);
        SelectDiffuse(g.device);
        c.set(g.device);
        // Counter-clockwise, so a cull mode that culled would show.
        Vertex40 q[6] = {{0, 0, 0, 1, 0x80FF0000, 0, 0, 0, 0, 0},  {0, 64, 0, 1, 0x80FF0000, 0, 0, 0, 0, 0},
                         {64, 0, 0, 1, 0x80FF0000, 0, 0, 0, 0, 0}, {64, 0, 0, 1, 0x80FF0000, 0, 0, 0, 0, 0},
                         {0, 64, 0, 1, 0x80FF0000, 0, 0, 0, 0, 0}, {64, 64, 0, 1, 0x80FF0000, 0, 0, 0, 0, 0}};
        if (c.set != cases[0].set) GpuSetRenderState(g.device, GpuRsCullMode, 1);
        g.Draw(q, 6, GpuTriangleList, 2);
        ExpectNear(g.At(32, 32), c.centre, 1);
    }

    // Untransformed positions are clip space under identity transforms: x 0..1 is the right half.
    ASSERT_EQ(GpuSetFVF(f.device, 0x142), GpuOk);
    ASSERT_EQ(GpuSetStreamSource(f.device, 0, f.vb, 0, 24), GpuOk);
    struct Xyz {
        float x, y, z;
        uint32_t diffuse;
        float u, v;
    } clip[6] = {{0, 1, 0, 0xFF00FF00, 0, 0}, {1, 1, 0, 0xFF00FF00, 0, 0},  {0, -1, 0, 0xFF00FF00, 0, 0},
                 {1, 1, 0, 0xFF00FF00, 0, 0}, {1, -1, 0, 0xFF00FF00, 0, 0}, {0, -1, 0, 0xFF00FF00, 0, 0}};
    GpuClear(f.device, 0, nullptr, GpuClearTarget, 0xFF000000, 0, 0);
    SelectDiffuse(f.device);
    GpuSetRenderState(f.device, GpuRsCullMode, 1);
    void* data = nullptr;
    ASSERT_EQ(GpuLockVertexBuffer(f.vb, 0, sizeof clip, &data, GpuLockDiscard), GpuOk);
    memcpy(data, clip, sizeof clip);
    GpuUnlockVertexBuffer(f.vb);
    GpuBeginScene(f.device);
    EXPECT_EQ(GpuDrawPrimitive(f.device, GpuTriangleList, 0, 2), GpuOk);
    GpuEndScene(f.device);
    EXPECT_EQ(f.At(48, 10), 0xFF00FF00u);
    EXPECT_EQ(f.At(16, 10), 0xFF000000u);
    // A format with no position draws nothing and does not fail.
    ASSERT_EQ(GpuSetFVF(f.device, GpuFvfDiffuse), GpuOk);
    GpuBeginScene(f.device);
    EXPECT_EQ(GpuDrawPrimitive(f.device, GpuTriangleList, 0, 2), GpuOk);
    GpuEndScene(f.device);
}

TEST(Gpu, LinesEndOnTheirLastPixelUnlessLastPixelIsOff) {
    Frame f;
    ASSERT_TRUE(f.device);
    SelectDiffuse(f.device);
    Vertex40 lines[4] = {{2, 10, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                         {12, 10, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                         {20, 5, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                         {20, 15, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0}};
    for (uint32_t lastPixel : {1u, 0u}) {
        GpuClear(f.device, 0, nullptr, GpuClearTarget, 0xFF000000, 0, 0);
        GpuSetRenderState(f.device, GpuRsLastPixel, lastPixel);
        f.Draw(lines, 4, GpuLineList, 2);
        auto p = f.Read();
        SCOPED_TRACE(lastPixel);
        EXPECT_EQ(p[10 * 64 + 2], 0xFFFFFFFFu);
        EXPECT_EQ(p[10 * 64 + 11], 0xFFFFFFFFu);
        EXPECT_EQ(p[10 * 64 + 12], lastPixel ? 0xFFFFFFFFu : 0xFF000000u);
        EXPECT_EQ(p[15 * 64 + 20], lastPixel ? 0xFFFFFFFFu : 0xFF000000u);
        EXPECT_EQ(p[10 * 64 + 13], 0xFF000000u);
        // A strip ends once, on its last vertex.
        GpuClear(f.device, 0, nullptr, GpuClearTarget, 0xFF000000, 0, 0);
        f.Draw(lines, 3, GpuLineStrip, 2);
        p = f.Read();
        EXPECT_EQ(p[5 * 64 + 20], lastPixel ? 0xFFFFFFFFu : 0xFF000000u);
        EXPECT_EQ(p[10 * 64 + 12], 0xFFFFFFFFu); // the joint, drawn by the second line
    }
}

// Content names sizes, formats and usages for its textures: each is honoured or converted, not refused.
TEST(Gpu, LoadersScaleToTheAskedSizeAndConvertEveryColourFormat) {
    Frame f;
    ASSERT_TRUE(f.device);
    // A 2x1 BMP: blue on the left, red on the right.
    const std::vector<uint8_t> bmp = Bmp24(2, 1, {0x0000FF, 0xFF0000});
    auto load = [&](uint32_t w, uint32_t h, uint32_t format, uint32_t filter, uint32_t usage = 0) {
        GpuTexture* t = nullptr;
        GpuCreateTextureFromFileInMemoryEx(f.device, bmp.data(), bmp.size(), w, h, 1, usage, format,
                                           GpuPoolManaged, filter, GpuFilterBox, 0, nullptr, &t);
        return t;
    };
    GpuTexture* t = load(8, 2, 0, GpuFilterLinear, 0x200);
    ASSERT_TRUE(t);
    uint32_t w = 0, h = 0;
    GpuGetLevelDesc(t, 0, &w, &h);
    EXPECT_EQ(w, 8u);
    EXPECT_EQ(h, 2u);
    EXPECT_EQ(GpuGetTextureUsage(t), 0x200u);
    GpuSetTexture(f.device, 0, t);
    f.Quad(0, 0, 64, 64, 0xFFFFFFFF);
    // Texels 0 and 7 keep the file's colours; the middle ones blend linearly, 3 and 4 almost halfway.
    EXPECT_EQ(f.At(4, 32), 0xFF0000FFu);
    EXPECT_EQ(f.At(60, 32), 0xFFFF0000u);
    ExpectNear(f.At(28, 32), 0xFF60009F, 2);
    ExpectNear(f.At(36, 32), 0xFF9F0060, 2);
    GpuSetTexture(f.device, 0, nullptr);
    GpuReleaseTexture(t);
    // POINT keeps hard edges; 0 and D3DX's default words keep the file's size.
    t = load(8, 2, 0, GpuFilterPoint);
    GpuSetTexture(f.device, 0, t);
    f.Quad(0, 0, 64, 64, 0xFFFFFFFF);
    EXPECT_EQ(f.At(28, 32), 0xFF0000FFu);
    EXPECT_EQ(f.At(36, 32), 0xFFFF0000u);
    GpuSetTexture(f.device, 0, nullptr);
    GpuReleaseTexture(t);
    t = load(0xFFFFFFFF, 0xFFFFFFFE, 0, GpuFilterLinear);
    GpuGetLevelDesc(t, 0, &w, &h);
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(h, 1u);
    GpuReleaseTexture(t);

    const struct {
        uint32_t asked, kept;
    } formats[] = {{20, GpuFormatX8R8G8B8},
                   {23, GpuFormatX8R8G8B8},
                   {25, GpuFormatA8R8G8B8},
                   {26, GpuFormatA8R8G8B8},
                   {32, GpuFormatA8R8G8B8},
                   {52, GpuFormatA8L8},
                   {81, GpuFormatL8},
                   {118, GpuFormatA8},
                   {0x31545844, GpuFormatA8R8G8B8},
                   {0xFFFFFFFD, GpuFormatX8R8G8B8}};
    for (auto& c : formats) {
        t = load(0, 0, c.asked, GpuFilterLinear);
        ASSERT_TRUE(t) << c.asked;
        EXPECT_EQ(GpuGetTextureFormat(t), c.kept) << c.asked;
        GpuReleaseTexture(t);
    }
    EXPECT_EQ(load(0, 0, 80, GpuFilterLinear), nullptr); // D16: a depth format is no colour
}

// What a loader leaves in level 0, read back by a lock: the texels of each kept format, byte by byte.
TEST(Gpu, LoadedTexelsHoldTheFilesColoursInEachFormat) {
    Frame f;
    ASSERT_TRUE(f.device);
    const std::vector<uint8_t> bmp = Bmp24(2, 1, {0x0000FF, 0xFF0000}); // blue, red; no alpha
    const struct {
        uint32_t format;
        std::vector<uint8_t> texels;
    } cases[] = {
        {GpuFormatA8R8G8B8, {255, 0, 0, 255, 0, 0, 255, 255}}, // B G R A
        {GpuFormatX8R8G8B8, {255, 0, 0, 255, 0, 0, 255, 255}},
        {GpuFormatL8, {29, 77}},
        {GpuFormatA8L8, {29, 255, 77, 255}},
        {GpuFormatA8, {255, 255}},
    };
    for (auto& c : cases) {
        GpuTexture* t = nullptr;
        ASSERT_EQ(GpuCreateTextureFromFileInMemoryEx(f.device, bmp.data(), bmp.size(), 0, 0, 1, 0, c.format,
                                                     GpuPoolManaged, GpuFilterLinear, GpuFilterBox, 0,
                                                     nullptr, &t),
                  GpuOk)
            << c.format;
        GpuLockedRect locked{};
        ASSERT_EQ(GpuLockRect(t, 0, &locked, nullptr, 0), GpuOk) << c.format;
        const auto* bits = static_cast<const uint8_t*>(locked.Bits);
        EXPECT_EQ(std::vector<uint8_t>(bits, bits + c.texels.size()), c.texels) << c.format;
        GpuUnlockRect(t, 0);
        GpuReleaseTexture(t);
    }
}

TEST(Gpu, FileTexturesKeepTheirAlphaAndDdsIsRefused) {
    Frame f;
    ASSERT_TRUE(f.device);
    // A 1x1 BMP (24-bit, no alpha) and a DDS header.
    const uint8_t bmp[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40,   0,    0,    0, 1, 0,
                           0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,    0,    0,    0, 0, 0,
                           0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 0x30, 0x20, 0x10, 0};
    GpuTexture* t = nullptr;
    GpuImageInfo info{};
    ASSERT_EQ(GpuCreateTextureFromFileInMemoryEx(f.device, bmp, sizeof bmp, 0, 0, 1, 0, 0, GpuPoolManaged,
                                                 GpuFilterLinear, GpuFilterBox, 0, &info, &t),
              GpuOk);
    EXPECT_EQ(info.Width, 1u);
    EXPECT_EQ(GpuGetTextureFormat(t), GpuFormatX8R8G8B8);
    GpuSetTexture(f.device, 0, t);
    f.Quad(0, 0, 64, 64, 0xFFFFFFFF);
    EXPECT_EQ(f.At(5, 5), 0xFF102030u);
    GpuSetTexture(f.device, 0, nullptr);
    GpuReleaseTexture(t);

    const char dds[128] = "DDS |";
    GpuTexture* none = nullptr;
    EXPECT_NE(GpuCreateTextureFromFileInMemoryEx(f.device, dds, sizeof dds, 0, 0, 1, 0, 0, GpuPoolManaged, 3,
                                                 5, 0, nullptr, &none),
              GpuOk);
    EXPECT_EQ(none, nullptr);
    ImagePixels pixels;
    EXPECT_EQ(DecodeImage(bmp, 20, &pixels), -1); // truncated
    EXPECT_EQ(DecodeImage(nullptr, 0, &pixels), -1);
}

TEST(Gpu, BindingsKeepTexturesAliveWithoutCountingAsReferences) {
    Frame f;
    ASSERT_TRUE(f.device);
    GpuTexture* t = MakeTexture(f.device, 1, 1, {0xFF00FF00});
    GpuSetTexture(f.device, 0, t);
    EXPECT_EQ(GpuAddRefTexture(t), 2u);
    EXPECT_EQ(GpuReleaseTexture(t), 1u);
    EXPECT_EQ(GpuReleaseTexture(t), 0u); // released while bound: still drawn
    EXPECT_EQ(GpuLiveTextures(f.device, GpuPoolManaged), 1u);
    f.Quad(0, 0, 64, 64, 0xFFFFFFFF);
    EXPECT_EQ(f.At(5, 5), 0xFF00FF00u);
    GpuSetTexture(f.device, 0, nullptr);
    EXPECT_EQ(GpuLiveTextures(f.device, GpuPoolManaged), 0u);
}

TEST(Gpu, ResetNeedsDefaultPoolObjectsReleasedAndRestoresDefaults) {
    Frame f;
    ASSERT_TRUE(f.device);
    GpuTexture* managed = MakeTexture(f.device, 1, 1, {0xFFFFFFFF});
    GpuTexture* deflt = MakeTexture(f.device, 1, 1, {0xFFFFFFFF}, GpuFormatA8R8G8B8, GpuPoolDefault);
    GpuSetTexture(f.device, 1, deflt);
    GpuSetRenderState(f.device, 27, 1);
    GpuPresentParameters params{};
    params.BackBufferWidth = 32;
    params.BackBufferHeight = 16;
    params.Windowed = 1;
    EXPECT_EQ(GpuReset(f.device, &params), GpuErrInvalidCall); // the texture and the vertex buffer
    GpuReleaseTexture(deflt);
    GpuSetStreamSource(f.device, 0, nullptr, 0, 0);
    GpuReleaseVertexBuffer(f.vb);
    f.vb = nullptr;
    EXPECT_EQ(GpuLiveTextures(f.device, GpuPoolDefault), 1u); // bound still
    ASSERT_EQ(GpuReset(f.device, &params), GpuOk);
    EXPECT_EQ(GpuLiveTextures(f.device, GpuPoolDefault), 0u);
    EXPECT_EQ(GpuLiveVertexBuffers(f.device, GpuPoolDefault), 0u);
    EXPECT_EQ(GpuLiveTextures(f.device, GpuPoolManaged), 1u);
    uint32_t w, h, v = 7;
    GpuGetBackBufferSize(f.device, &w, &h);
    EXPECT_EQ(w, 32u);
    EXPECT_EQ(h, 16u);
    GpuGetRenderState(f.device, 27, &v);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(GpuGetFVF(f.device), 0u);
    EXPECT_EQ(GpuGetTexture(f.device, 1), nullptr);
    GpuReleaseTexture(managed);
    f.width = 32;
    f.height = 16;
    GpuCreateVertexBuffer(f.device, 40 * 600, GpuUsageDynamic | GpuUsageWriteOnly, 0, GpuPoolDefault, &f.vb);
}

// What a present put on the window, as 0xAARRGGBB, rows top first (the headless window keeps it after the
// swap).
std::vector<uint32_t> ReadWindow(uint32_t w, uint32_t h) {
    std::vector<uint32_t> pixels(size_t(w) * h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<uint32_t> top(pixels.size());
    for (uint32_t y = 0; y < h; ++y) memcpy(&top[y * w], &pixels[(h - 1 - y) * w], w * 4);
    return top;
}

// The present turns the back buffer (row 0 the top) over onto the window (row 0 the bottom), scales it
// when the sizes differ, and leaves the device's own states as they were for the next frame.
TEST(Gpu, PresentPutsTheBackBufferRightWayUpOnTheWindowAndLeavesTheStates) {
    Frame f;
    ASSERT_TRUE(f.device);
    GpuTexture* white = MakeTexture(f.device, 1, 1, {0x80FFFFFF}); // stage 0 takes its alpha from it
    GpuSetTexture(f.device, 0, white);
    GpuRect corner{0, 0, 16, 8};
    auto paint = [&] {
        ASSERT_EQ(GpuClear(f.device, 0, nullptr, GpuClearTarget, 0xFF0000FF, 0, 0), GpuOk);
        ASSERT_EQ(GpuClear(f.device, 1, &corner, GpuClearTarget, 0xFFFF0000, 0, 0), GpuOk);
        ASSERT_EQ(GpuPresent(f.device, nullptr, nullptr, nullptr, nullptr), GpuOk);
    };
    f.Quad(0, 0, 8, 8, 0xFFFFFFFF); // the texture is bound before the present
    paint();
    std::vector<uint32_t> window = ReadWindow(64, 64);
    EXPECT_EQ(window[0], 0xFFFF0000u);
    EXPECT_EQ(window[7 * 64 + 15], 0xFFFF0000u);
    EXPECT_EQ(window[8 * 64 + 15], 0xFF0000FFu);
    EXPECT_EQ(window[63 * 64 + 63], 0xFF0000FFu);

    // The next frame draws with its own texture, blending and scissor, not the present's.
    GpuSetRenderState(f.device, 27, 1); // ALPHABLENDENABLE
    GpuSetRenderState(f.device, 19, 5); // SRCALPHA
    GpuSetRenderState(f.device, 20, 6); // INVSRCALPHA
    GpuRect scissor{32, 0, 64, 64};
    GpuSetScissorRect(f.device, &scissor);
    GpuSetRenderState(f.device, 174, 1);
    f.Quad(0, 0, 64, 64, 0x8000FF00);
    ExpectNear(f.At(40, 40), 0xFF008080, 1);
    EXPECT_EQ(f.At(10, 40), 0xFF0000FFu);
    GpuSetRenderState(f.device, 174, 0);

    // A back buffer smaller than the window fills it.
    GpuSetTexture(f.device, 0, nullptr);
    GpuReleaseTexture(white);
    GpuSetStreamSource(f.device, 0, nullptr, 0, 0);
    GpuReleaseVertexBuffer(f.vb);
    f.vb = nullptr;
    GpuPresentParameters params{};
    params.BackBufferWidth = 32;
    params.BackBufferHeight = 32;
    params.Windowed = 1;
    ASSERT_EQ(GpuReset(f.device, &params), GpuOk);
    paint();
    window = ReadWindow(64, 64);
    EXPECT_EQ(window[2 * 64 + 2], 0xFFFF0000u);
    EXPECT_EQ(window[13 * 64 + 29], 0xFFFF0000u);
    EXPECT_EQ(window[20 * 64 + 29], 0xFF0000FFu);
    EXPECT_EQ(window[60 * 64 + 60], 0xFF0000FFu);
    GpuCreateVertexBuffer(f.device, 40 * 600, GpuUsageDynamic | GpuUsageWriteOnly, 0, GpuPoolDefault, &f.vb);
    GpuSetStreamSource(f.device, 0, f.vb, 0, 40);
    GpuSetFVF(f.device, Fvf);
    SelectDiffuse(f.device);
    f.width = f.height = 32;
    f.Quad(0, 0, 16, 16, 0xFF00FF00); // drawn to the back buffer's own size again
    EXPECT_EQ(f.At(8, 8), 0xFF00FF00u);
    EXPECT_EQ(f.At(24, 24), 0xFF0000FFu);
}

TEST(Gpu, RefusalsCountedCallsAndDrawingNeedsAScene) {
    Frame f;
    ASSERT_TRUE(f.device);
    GpuResetCallCounts(f.device);
    // Numbers that name no state are refused; values are not (see EveryValueIsTakenAndDrawnAsNearAsItCan).
    EXPECT_EQ(GpuSetRenderState(f.device, 3, 0), GpuErrInvalidCall);
    EXPECT_EQ(GpuSetRenderState(f.device, 256, 0), GpuErrInvalidCall);
    EXPECT_EQ(GpuSetTextureStageState(f.device, 8, 1, 4), GpuErrInvalidCall);
    EXPECT_EQ(GpuSetTextureStageState(f.device, 0, 12, 0), GpuErrInvalidCall);
    EXPECT_EQ(GpuSetSamplerState(f.device, 16, 1, 1), GpuErrInvalidCall);
    EXPECT_EQ(GpuSetSamplerState(f.device, 257, 1, 3), GpuOk);
    EXPECT_EQ(GpuCallsOf(f.device, GpuCallSetRenderState), 2u);
    EXPECT_EQ(GpuCallsOf(f.device, GpuCallSetSamplerState), 2u);
    EXPECT_EQ(GpuDrawPrimitive(f.device, GpuTriangleList, 0, 1), GpuErrInvalidCall); // no scene
    GpuBeginScene(f.device);
    EXPECT_EQ(GpuDrawPrimitive(f.device, GpuTriangleList, 0, 201), GpuErrInvalidCall); // past the buffer
    // A format whose vertex is wider than the stream's stride would read past the buffer's end.
    ASSERT_EQ(GpuSetFVF(f.device, GpuFvfXyzRhw | GpuFvfDiffuse | GpuFvfSpecular | 0x800), GpuOk); // 88 bytes
    EXPECT_EQ(GpuDrawPrimitive(f.device, GpuTriangleList, 0, 200), GpuErrInvalidCall);
    GpuSetFVF(f.device, 0);
    EXPECT_EQ(GpuDrawPrimitive(f.device, GpuTriangleList, 0, 1), GpuErrInvalidCall); // no FVF
    EXPECT_EQ(GpuBeginScene(f.device), GpuErrInvalidCall);
    GpuEndScene(f.device);
    GpuInjectFailure(f.device, GpuCallSetRenderState, 1);
    EXPECT_EQ(GpuSetRenderState(f.device, 27, 1), GpuOk);
    EXPECT_EQ(GpuSetRenderState(f.device, 27, 0), GpuErrInvalidCall);
    uint32_t v;
    GpuGetRenderState(f.device, 27, &v);
    EXPECT_EQ(v, 1u);
    GpuSetCooperativeLevel(f.device, GpuErrDeviceLost);
    EXPECT_EQ(GpuTestCooperativeLevel(f.device), GpuErrDeviceLost);
    EXPECT_EQ(GpuPresent(f.device, nullptr, nullptr, nullptr, nullptr), GpuErrDeviceLost);
    GpuSetCooperativeLevel(f.device, GpuOk);
    EXPECT_EQ(GpuPresent(f.device, nullptr, nullptr, nullptr, nullptr), GpuOk);
}

int64_t FakeNow = 0;
int64_t SwapEnd =
    0; // when set, the swap of the next present returns then (the present reads the clock before it)
std::vector<int64_t> Slept;
int64_t FakeClock() {
    int64_t now = FakeNow;
    if (SwapEnd) FakeNow = SwapEnd, SwapEnd = 0;
    return now;
}
void FakeSleep(int64_t nanoseconds) {
    Slept.push_back(nanoseconds);
    FakeNow += nanoseconds;
}

// The fake clock for the devices made while it lives, with the pacing on: the harness's switch that turns it
// off is lifted meanwhile.
struct PacedOnFakeClock {
    bool Switched = getenv("QUENDRIL_PRESENT_IMMEDIATE") != nullptr;
    PacedOnFakeClock() {
        unsetenv("QUENDRIL_PRESENT_IMMEDIATE");
        GpuHooks.Clock = FakeClock;
        GpuHooks.Sleep = FakeSleep;
    }
    ~PacedOnFakeClock() {
        GpuHooks = GpuTestHooks{};
        if (Switched) setenv("QUENDRIL_PRESENT_IMMEDIATE", "1", 1);
    }
};

// The swap of the offscreen driver returns at once, as software rendering does: only the device's own wait
// keeps interval one to the display's rate.
TEST(Gpu, IntervalOnePresentsWaitOutTheRefreshPeriodAndImmediateOnesNever) {
    PacedOnFakeClock paced;
    Frame f(16, 16);
    ASSERT_TRUE(f.device);
    const int64_t period = 1000000000 / 60; // the offscreen display gives no rate
    EXPECT_EQ(GpuGetPresentPeriod(f.device), period);
    auto present = [&](int64_t after) {
        FakeNow += after;
        Slept.clear();
        EXPECT_EQ(GpuPresent(f.device, nullptr, nullptr, nullptr, nullptr), GpuOk);
        return Slept.empty() ? int64_t(0) : Slept[0];
    };
    FakeNow = 5000000000;
    EXPECT_EQ(present(0), 0);                      // the first present has nothing to wait for
    EXPECT_EQ(present(4000000), period - 4000000); // 4 ms after the last: the rest of the period
    EXPECT_EQ(present(0), period);                 // at once after the last wait: a whole period
    EXPECT_EQ(present(period + 3000000), 0);       // late: nothing
    EXPECT_EQ(present(period), 0);                 // exactly on time: nothing

    // DEFAULT waits as ONE does; IMMEDIATE never waits; TWO waits two refreshes.
    const struct {
        uint32_t interval;
        int64_t wait;
    } intervals[] = {{GpuPresentIntervalDefault, period},
                     {GpuPresentIntervalImmediate, 0},
                     {2, int64_t(2) * 1000000000 / 60}};
    for (auto& c : intervals) {
        GpuSetStreamSource(f.device, 0, nullptr, 0, 0);
        GpuReleaseVertexBuffer(f.vb);
        f.vb = nullptr;
        GpuPresentParameters params{};
        params.BackBufferWidth = params.BackBufferHeight = 16;
        params.Windowed = 1;
        params.PresentationInterval = c.interval;
        ASSERT_EQ(GpuReset(f.device, &params), GpuOk);
        GpuCreateVertexBuffer(f.device, 40 * 600, GpuUsageDynamic | GpuUsageWriteOnly, 0, GpuPoolDefault,
                              &f.vb);
        present(0);
        EXPECT_EQ(present(0), c.wait) << c.interval;
        EXPECT_EQ(present(1000), c.wait ? c.wait - 1000 : 0) << c.interval;
    }
    setenv("QUENDRIL_PRESENT_IMMEDIATE", "1", 1);
    Frame immediate(16, 16);
    ASSERT_TRUE(immediate.device);
    EXPECT_EQ(GpuGetPresentPeriod(immediate.device), 0);
    unsetenv("QUENDRIL_PRESENT_IMMEDIATE");
}

// A swap that waits for the display returns on its refreshes; a present that came late once (here the first,
// 4 ms after a refresh) leaves the loop that far behind them, and sleeping it out every frame would keep it
// there. The lag melts instead, and no frame misses its refresh meanwhile.
TEST(Gpu, BehindASwapThatWaitsForTheDisplayALagMeltsAway) {
    PacedOnFakeClock paced;
    Frame f(16, 16);
    ASSERT_TRUE(f.device);
    const int64_t period = GpuGetPresentPeriod(f.device);
    FakeNow = 600 * period + 4000000;
    ASSERT_EQ(GpuPresent(f.device, nullptr, nullptr, nullptr, nullptr), GpuOk);
    std::vector<int64_t> sleeps;
    int64_t refresh = 601 * period;
    for (int frame = 0; frame < 40; ++frame, refresh += period) {
        FakeNow += 3000000; // the frame's work
        ASSERT_LT(FakeNow, refresh) << "frame " << frame << " missed its refresh";
        SwapEnd = refresh;
        Slept.clear();
        ASSERT_EQ(GpuPresent(f.device, nullptr, nullptr, nullptr, nullptr), GpuOk);
        sleeps.push_back(Slept.empty() ? 0 : Slept[0]);
    }
    EXPECT_GT(sleeps[0], 3000000);
    for (size_t i = 1; i < sleeps.size(); ++i) EXPECT_LE(sleeps[i], sleeps[i - 1]) << i;
    for (size_t i = 20; i < sleeps.size(); ++i) EXPECT_EQ(sleeps[i], 0) << i;
}

TEST(Gpu, DeviceWithoutAWindowKeepsStatesAndObjects) {
    GpuObject* object = GpuCreate(GpuSdkVersion);
    ASSERT_TRUE(object);
    GpuPresentParameters params{};
    params.BackBufferWidth = 16;
    params.BackBufferHeight = 16;
    params.Windowed = 1;
    GpuDevice* device = nullptr;
    ASSERT_EQ(
        GpuCreateDevice(object, 0, GpuDeviceTypeHal, nullptr, GpuSoftwareVertexProcessing, &params, &device),
        GpuOk);
    GpuTexture* t = nullptr;
    EXPECT_EQ(GpuCreateTexture(device, 4, 4, 1, 0, GpuFormatA8R8G8B8, GpuPoolDefault, &t), GpuOk);
    EXPECT_EQ(GpuSetTexture(device, 0, t), GpuOk);
    EXPECT_EQ(GpuSetRenderState(device, 27, 1), GpuOk);
    uint32_t pixel;
    EXPECT_NE(GpuReadBackBuffer(device, &pixel, 1), GpuOk);
    GpuReleaseDevice(device);
    EXPECT_EQ(GpuReleaseTexture(t), 0u); // the shell outlives the device safely
    GpuReleaseObject(object);

    GpuCaps shortCaps{1023, 1024, 8, 8, 0xFFFFF, GpuRasterCapsScissorTest};
    GpuHooks.Caps = &shortCaps;
    object = GpuCreate(GpuSdkVersion);
    GpuCaps caps;
    EXPECT_EQ(GpuGetDeviceCaps(object, 0, GpuDeviceTypeHal, &caps), GpuOk);
    EXPECT_EQ(caps.MaxTextureWidth, 1023u);
    GpuHooks = GpuTestHooks{};
    GpuReleaseObject(object);
    EXPECT_EQ(GpuCreate(31), nullptr);
}

} // namespace
