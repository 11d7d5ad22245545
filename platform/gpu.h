// The Direct3D-9-like device the engine draws through, over OpenGL: states by their Direct3D numbers,
// textures, one kind of vertex buffer, draw, clear, present and reset, with call counts for the tests.
//
// What the device is and is not:
// - It draws pre-transformed vertices (D3DFVF_XYZRHW) with the fixed-function texture stages, alpha test,
//   specular add, blending, culling, scissor and colour mask; there is no depth or stencil buffer, so z is
//   carried and ignored. Pixel centres lie on integer coordinates, as on Direct3D 9. Other positions are
//   taken as clip space under identity transforms, unlit.
// - Every value Direct3D 9 takes for a render, stage or sampler state is taken and kept; what the GL cannot
//   do (bump mapping, fog, wrap states, point scale) draws the nearest thing it can, and a value without a
//   meaning draws as the state's default.
// - Frames are drawn into an offscreen back buffer whose row 0 is the top row; Present copies it into the
//   window and leaves it as it was, so the next frame may be drawn over this one. GpuReadBackBuffer reads it
//   back for tests.
// - A texture or buffer keeps an external reference count: Release returns what is left, and the engine
//   treats a non-zero result as "references remain". A binding (SetTexture, SetStreamSource) keeps the
//   object alive without showing in that count.
// - Reset fails while any default-pool texture or vertex buffer still holds an external reference; after it
//   every state is at its Direct3D default, nothing is bound and the FVF is 0.
// - A device created without a window draws nothing (no GL at all) but keeps every state, count and object:
//   it serves tools and call-level tests that need no pixels.
// - A present with interval one keeps its promise on its own: where the swap returns before the display's
//   next refresh (software rendering, a virtual display), the present sleeps out the rest of the refresh
//   period on the system clock, so frames never come faster than the display refreshes.
// - The window given to the device must be made with SDL_WINDOW_OPENGL; the device makes and owns its GL
//   context. Everything runs on the thread that created the device.
// - A texture argument with no texture bound reads opaque white, so MODULATE passes the diffuse through.
#pragma once

#include <cstddef>
#include <cstdint>

struct SDL_Window;

// ---- Results --------------------------------------------------------------------------------------------

constexpr int32_t GpuOk = 0;
constexpr int32_t GpuErrInvalidCall = int32_t(0x8876086Cu);
constexpr int32_t GpuErrNotAvailable = int32_t(0x8876086Au);
constexpr int32_t GpuErrDeviceLost = int32_t(0x88760868u);
constexpr int32_t GpuErrDeviceNotReset = int32_t(0x88760869u);
constexpr int32_t GpuErrOutOfVideoMemory = int32_t(0x8876017Cu);

// ---- Numbers as Direct3D 9 defines them ----------------------------------------------------------------

constexpr uint32_t GpuSdkVersion = 32;
constexpr uint32_t GpuDeviceTypeHal = 1;
constexpr uint32_t GpuSoftwareVertexProcessing = 0x20;

constexpr uint32_t GpuFormatUnknown = 0;
constexpr uint32_t GpuFormatA8R8G8B8 = 21;
constexpr uint32_t GpuFormatX8R8G8B8 = 22;
constexpr uint32_t GpuFormatA8 = 28;
constexpr uint32_t GpuFormatL8 = 50;
constexpr uint32_t GpuFormatA8L8 = 51;

constexpr uint32_t GpuPoolDefault = 0;
constexpr uint32_t GpuPoolManaged = 1;
constexpr uint32_t GpuPoolSystemMem = 2;
constexpr uint32_t GpuPoolScratch = 3;

constexpr uint32_t GpuUsageWriteOnly = 0x8;
constexpr uint32_t GpuUsageDynamic = 0x200;
constexpr uint32_t GpuLockNoOverwrite = 0x1000;
constexpr uint32_t GpuLockDiscard = 0x2000;

constexpr uint32_t GpuPointList = 1;
constexpr uint32_t GpuLineList = 2;
constexpr uint32_t GpuLineStrip = 3;
constexpr uint32_t GpuTriangleList = 4;
constexpr uint32_t GpuTriangleStrip = 5;
constexpr uint32_t GpuTriangleFan = 6;

// PresentationInterval: DEFAULT and ONE wait for the display's refresh, IMMEDIATE never waits.
constexpr uint32_t GpuPresentIntervalDefault = 0;
constexpr uint32_t GpuPresentIntervalOne = 1;
constexpr uint32_t GpuPresentIntervalImmediate = 0x80000000;

constexpr uint32_t GpuClearTarget = 1;
constexpr uint32_t GpuRasterCapsScissorTest = 0x1000;

constexpr uint32_t GpuFvfXyzRhw = 0x004;
constexpr uint32_t GpuFvfDiffuse = 0x040;
constexpr uint32_t GpuFvfSpecular = 0x080;
constexpr uint32_t GpuFvfTex2 = 0x200;

// Render states (D3DRENDERSTATETYPE): every one the device holds.
enum : uint32_t {
    GpuRsZEnable = 7,
    GpuRsFillMode = 8,
    GpuRsShadeMode = 9,
    GpuRsZWriteEnable = 14,
    GpuRsAlphaTestEnable = 15,
    GpuRsLastPixel = 16,
    GpuRsSrcBlend = 19,
    GpuRsDestBlend = 20,
    GpuRsCullMode = 22,
    GpuRsZFunc = 23,
    GpuRsAlphaRef = 24,
    GpuRsAlphaFunc = 25,
    GpuRsDitherEnable = 26,
    GpuRsAlphaBlendEnable = 27,
    GpuRsFogEnable = 28,
    GpuRsSpecularEnable = 29,
    GpuRsFogColor = 34,
    GpuRsFogTableMode = 35,
    GpuRsFogStart = 36,
    GpuRsFogEnd = 37,
    GpuRsFogDensity = 38,
    GpuRsRangeFogEnable = 48,
    GpuRsStencilEnable = 52,
    GpuRsStencilFail = 53,
    GpuRsStencilZFail = 54,
    GpuRsStencilPass = 55,
    GpuRsStencilFunc = 56,
    GpuRsStencilRef = 57,
    GpuRsStencilMask = 58,
    GpuRsStencilWriteMask = 59,
    GpuRsTextureFactor = 60,
    GpuRsWrap0 = 128,
    GpuRsWrap1 = 129,
    GpuRsWrap2 = 130,
    GpuRsWrap3 = 131,
    GpuRsWrap4 = 132,
    GpuRsWrap5 = 133,
    GpuRsWrap6 = 134,
    GpuRsWrap7 = 135,
    GpuRsClipping = 136,
    GpuRsLighting = 137,
    GpuRsAmbient = 139,
    GpuRsFogVertexMode = 140,
    GpuRsColorVertex = 141,
    GpuRsLocalViewer = 142,
    GpuRsNormalizeNormals = 143,
    GpuRsDiffuseMaterialSource = 145,
    GpuRsSpecularMaterialSource = 146,
    GpuRsAmbientMaterialSource = 147,
    GpuRsEmissiveMaterialSource = 148,
    GpuRsVertexBlend = 151,
    GpuRsClipPlaneEnable = 152,
    GpuRsPointSize = 154,
    GpuRsPointSizeMin = 155,
    GpuRsPointSpriteEnable = 156,
    GpuRsPointScaleEnable = 157,
    GpuRsPointScaleA = 158,
    GpuRsPointScaleB = 159,
    GpuRsPointScaleC = 160,
    GpuRsMultiSampleAntiAlias = 161,
    GpuRsMultiSampleMask = 162,
    GpuRsPatchEdgeStyle = 163,
    GpuRsDebugMonitorToken = 165,
    GpuRsPointSizeMax = 166,
    GpuRsIndexedVertexBlendEnable = 167,
    GpuRsColorWriteEnable = 168,
    GpuRsTweenFactor = 170,
    GpuRsBlendOp = 171,
    GpuRsPositionDegree = 172,
    GpuRsNormalDegree = 173,
    GpuRsScissorTestEnable = 174,
    GpuRsSlopeScaleDepthBias = 175,
    GpuRsAntiAliasedLineEnable = 176,
    GpuRsMinTessellationLevel = 178,
    GpuRsMaxTessellationLevel = 179,
    GpuRsAdaptiveTessX = 180,
    GpuRsAdaptiveTessY = 181,
    GpuRsAdaptiveTessZ = 182,
    GpuRsAdaptiveTessW = 183,
    GpuRsEnableAdaptiveTessellation = 184,
    GpuRsTwoSidedStencilMode = 185,
    GpuRsCcwStencilFail = 186,
    GpuRsCcwStencilZFail = 187,
    GpuRsCcwStencilPass = 188,
    GpuRsCcwStencilFunc = 189,
    GpuRsColorWriteEnable1 = 190,
    GpuRsColorWriteEnable2 = 191,
    GpuRsColorWriteEnable3 = 192,
    GpuRsBlendFactor = 193,
    GpuRsSrgbWriteEnable = 194,
    GpuRsDepthBias = 195,
    GpuRsWrap8 = 198,
    GpuRsWrap9 = 199,
    GpuRsWrap10 = 200,
    GpuRsWrap11 = 201,
    GpuRsWrap12 = 202,
    GpuRsWrap13 = 203,
    GpuRsWrap14 = 204,
    GpuRsWrap15 = 205,
    GpuRsSeparateAlphaBlendEnable = 206,
    GpuRsSrcBlendAlpha = 207,
    GpuRsDestBlendAlpha = 208,
    GpuRsBlendOpAlpha = 209,
};

// Texture-stage states (D3DTEXTURESTAGESTATETYPE).
enum : uint32_t {
    GpuTssColorOp = 1,
    GpuTssColorArg1 = 2,
    GpuTssColorArg2 = 3,
    GpuTssAlphaOp = 4,
    GpuTssAlphaArg1 = 5,
    GpuTssAlphaArg2 = 6,
    GpuTssBumpEnvMat00 = 7,
    GpuTssBumpEnvMat01 = 8,
    GpuTssBumpEnvMat10 = 9,
    GpuTssBumpEnvMat11 = 10,
    GpuTssTexCoordIndex = 11,
    GpuTssBumpEnvLScale = 22,
    GpuTssBumpEnvLOffset = 23,
    GpuTssTextureTransformFlags = 24,
    GpuTssColorArg0 = 26,
    GpuTssAlphaArg0 = 27,
    GpuTssResultArg = 28,
    GpuTssConstant = 32,
};

// Sampler states (D3DSAMPLERSTATETYPE), 1 to 13.
enum : uint32_t {
    GpuSampAddressU = 1,
    GpuSampAddressV = 2,
    GpuSampAddressW = 3,
    GpuSampBorderColor = 4,
    GpuSampMagFilter = 5,
    GpuSampMinFilter = 6,
    GpuSampMipFilter = 7,
    GpuSampMipMapLodBias = 8,
    GpuSampMaxMipLevel = 9,
    GpuSampMaxAnisotropy = 10,
    GpuSampSrgbTexture = 11,
    GpuSampElementIndex = 12,
    GpuSampDMapOffset = 13,
};

// Sampler numbers 257-260 are Direct3D's vertex-texture samplers: stored, never sampled.
constexpr uint32_t GpuVertexSampler0 = 257;

// The D3DX filter words the texture loaders accept (the engine passes LINEAR and BOX).
constexpr uint32_t GpuFilterNone = 1;
constexpr uint32_t GpuFilterPoint = 2;
constexpr uint32_t GpuFilterLinear = 3;
constexpr uint32_t GpuFilterBox = 5;

// ---- Records --------------------------------------------------------------------------------------------

struct GpuCaps {
    uint32_t MaxTextureWidth;
    uint32_t MaxTextureHeight;
    uint32_t MaxTextureBlendStages;
    uint32_t MaxSimultaneousTextures;
    uint32_t MaxPrimitiveCount;
    uint32_t RasterCaps;
};

struct GpuPresentParameters {
    uint32_t BackBufferWidth;
    uint32_t BackBufferHeight;
    uint32_t BackBufferFormat; // 0 (windowed: X8R8G8B8, destination alpha reads 1) or 21
    uint32_t BackBufferCount;
    uint32_t MultiSampleType;
    uint32_t MultiSampleQuality;
    uint32_t SwapEffect; // 1 DISCARD
    SDL_Window* DeviceWindow;
    int32_t Windowed;
    int32_t EnableAutoDepthStencil;
    uint32_t AutoDepthStencilFormat;
    uint32_t Flags;
    uint32_t FullScreenRefreshRateInHz;
    uint32_t PresentationInterval;
};

struct GpuColorValue {
    float r, g, b, a;
};

// A D3DMATERIAL9: stored by SetMaterial; pre-transformed vertices are not lit.
struct GpuMaterial {
    GpuColorValue Diffuse, Ambient, Specular, Emissive;
    float Power;
};
static_assert(sizeof(GpuMaterial) == 68);

// Right and bottom are exclusive; top-left origin.
struct GpuRect {
    int32_t left, top, right, bottom;
};

struct GpuLockedRect {
    int32_t Pitch;
    void* Bits;
};

// What the D3DX-like texture loaders report about the file.
struct GpuImageInfo {
    uint32_t Width, Height, Depth, MipLevels, Format;
};

struct GpuObject;
struct GpuDevice;
struct GpuTexture;
struct GpuVertexBuffer;

// ---- Call counts and test hooks -------------------------------------------------------------------------

enum GpuCall : uint32_t {
    GpuCallSetRenderState,
    GpuCallSetTextureStageState,
    GpuCallSetSamplerState,
    GpuCallSetTexture,
    GpuCallSetFVF,
    GpuCallSetMaterial,
    GpuCallSetStreamSource,
    GpuCallSetScissorRect,
    GpuCallClear,
    GpuCallBeginScene,
    GpuCallEndScene,
    GpuCallPresent,
    GpuCallReset,
    GpuCallTestCooperativeLevel,
    GpuCallDrawPrimitive,
    GpuCallCreateTexture,
    GpuCallCreateVertexBuffer,
    GpuCallLockVertexBuffer,
    GpuCallUnlockVertexBuffer,
    GpuCallCount
};

// Calls received by a device, by kind, counted whether they succeed or fail.
struct GpuCallCounts {
    uint64_t Calls[GpuCallCount];
    uint64_t Total;
};

// Process-wide hooks read when the object and the device are made: tests inject short caps or failures.
struct GpuTestHooks {
    const GpuCaps* Caps; // when set, GpuGetDeviceCaps reports these
    int32_t FailCreateObject;
    int32_t FailGetDeviceCaps;
    int32_t FailCreateDevice;
    // The clock and the sleep a paced present uses, read at every present: monotonic nanoseconds, and a wait
    // of that many. Null: the system's.
    int64_t (*Clock)();
    void (*Sleep)(int64_t nanoseconds);
};
extern GpuTestHooks GpuHooks;

const GpuCallCounts* GpuGetCallCounts(const GpuDevice* device);
uint64_t GpuCallsOf(const GpuDevice* device, GpuCall call);
void GpuResetCallCounts(GpuDevice* device);
// The call of that kind fails (GpuErrInvalidCall, nothing changed) after `after` more successful calls of the
// kind; GpuCallCount clears the injection.
void GpuInjectFailure(GpuDevice* device, GpuCall call, uint32_t after);
// TestCooperativeLevel reports status (GpuOk, GpuErrDeviceLost, GpuErrDeviceNotReset); a Reset that succeeds
// clears it back to GpuOk.
void GpuSetCooperativeLevel(GpuDevice* device, int32_t status);
// Live objects of the device in a pool: textures and vertex buffers still alive (referenced or bound).
uint32_t GpuLiveTextures(const GpuDevice* device, uint32_t pool);
uint32_t GpuLiveVertexBuffers(const GpuDevice* device, uint32_t pool);
// The back buffer as A8R8G8B8 words (0xAARRGGBB), top row first, width x height words. GpuOk or an error
// (a device without a window has no pixels).
int32_t GpuReadBackBuffer(GpuDevice* device, uint32_t* pixels, size_t count);
// One pixel of the back buffer (x from the left, y from the top); waits for the drawing before it.
int32_t GpuReadBackPixel(GpuDevice* device, uint32_t x, uint32_t y, uint32_t* argb);
// The back-buffer size in use.
void GpuGetBackBufferSize(const GpuDevice* device, uint32_t* width, uint32_t* height);
// The least time between two presents, in nanoseconds: the presentation interval's number of display
// refreshes (the display mode's rate, 60 Hz when it gives none); 0 for an immediate present, or for every
// device while the environment has QUENDRIL_PRESENT_IMMEDIATE (the test harness's switch).
int64_t GpuGetPresentPeriod(const GpuDevice* device);
// The value last set for a state (for tests); GpuErrInvalidCall for a number the device does not hold.
int32_t GpuGetRenderState(const GpuDevice* device, uint32_t state, uint32_t* value);
int32_t GpuGetTextureStageState(const GpuDevice* device, uint32_t stage, uint32_t type, uint32_t* value);
int32_t GpuGetSamplerState(const GpuDevice* device, uint32_t sampler, uint32_t type, uint32_t* value);
uint32_t GpuGetFVF(const GpuDevice* device);
GpuTexture* GpuGetTexture(const GpuDevice* device, uint32_t sampler);

// A hidden OpenGL window for headless runs and tests (SDL video is started when needed), or null.
SDL_Window* CreateHeadlessGpuWindow(uint32_t width, uint32_t height);
void DestroyHeadlessGpuWindow(SDL_Window* window);
// Object and device on a new hidden window of that size in one step, for tests; null on failure. Free with
// DestroyHeadlessGpuDevice, which releases the device, the object and the window.
GpuDevice* CreateHeadlessGpuDevice(uint32_t width, uint32_t height);
void DestroyHeadlessGpuDevice(GpuDevice* device);

// ---- The object (Direct3DCreate9) -----------------------------------------------------------------------

// The file the linked programs are kept in between runs, as the driver's binaries (null or "": none, which is
// how it starts). Set it before the first draw; a file that is damaged or another driver's is ignored and
// written anew.
void GpuSetProgramCacheFile(const char* path);

// Null when the SDK version is not 32 or the video system cannot start.
GpuObject* GpuCreate(uint32_t sdkVersion);
// References left (0: gone).
uint32_t GpuReleaseObject(GpuObject* object);
int32_t GpuGetDeviceCaps(GpuObject* object, uint32_t adapter, uint32_t deviceType, GpuCaps* caps);
// The device presents into the parameters' window, or the focus window when that is null; with neither it
// is a device without pixels. A zero back-buffer size in windowed mode takes the window's drawable size.
int32_t GpuCreateDevice(GpuObject* object, uint32_t adapter, uint32_t deviceType, SDL_Window* focusWindow,
                        uint32_t behaviorFlags, GpuPresentParameters* parameters, GpuDevice** device);
// The client (drawable) size of a window, the stand-in for GetWindowInfo's client rectangle. 0 or -1.
int GpuGetWindowClientSize(SDL_Window* window, uint32_t* width, uint32_t* height);

// ---- The device (IDirect3DDevice9) ----------------------------------------------------------------------

uint32_t GpuReleaseDevice(GpuDevice* device);
int32_t GpuTestCooperativeLevel(GpuDevice* device);
int32_t GpuReset(GpuDevice* device, GpuPresentParameters* parameters);
int32_t GpuPresent(GpuDevice* device, const GpuRect* source, const GpuRect* dest, SDL_Window* window,
                   const void* dirtyRegion);
int32_t GpuBeginScene(GpuDevice* device);
int32_t GpuEndScene(GpuDevice* device);
// Only GpuClearTarget is honoured (z and stencil are ignored: there are none). The colour-write mask does
// not apply; the scissor does when enabled. rects may be null with count 0 for the whole target.
int32_t GpuClear(GpuDevice* device, uint32_t count, const GpuRect* rects, uint32_t flags, uint32_t color,
                 float z, uint32_t stencil);
int32_t GpuSetRenderState(GpuDevice* device, uint32_t state, uint32_t value);
int32_t GpuSetTextureStageState(GpuDevice* device, uint32_t stage, uint32_t type, uint32_t value);
int32_t GpuSetSamplerState(GpuDevice* device, uint32_t sampler, uint32_t type, uint32_t value);
int32_t GpuSetTexture(GpuDevice* device, uint32_t sampler, GpuTexture* texture);
int32_t GpuSetFVF(GpuDevice* device, uint32_t fvf);
int32_t GpuSetMaterial(GpuDevice* device, const GpuMaterial* material);
int32_t GpuSetStreamSource(GpuDevice* device, uint32_t stream, GpuVertexBuffer* buffer, uint32_t offset,
                           uint32_t stride);
int32_t GpuSetScissorRect(GpuDevice* device, const GpuRect* rect);
int32_t GpuDrawPrimitive(GpuDevice* device, uint32_t type, uint32_t startVertex, uint32_t primitiveCount);

// ---- Textures -------------------------------------------------------------------------------------------

// Formats 21, 22, 28, 50, 51; any usage, kept; levels 0 make the full chain.
int32_t GpuCreateTexture(GpuDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                         uint32_t format, uint32_t pool, GpuTexture** texture);
uint32_t GpuAddRefTexture(GpuTexture* texture);
// External references left.
uint32_t GpuReleaseTexture(GpuTexture* texture);
int32_t GpuLockRect(GpuTexture* texture, uint32_t level, GpuLockedRect* locked, const GpuRect* rect,
                    uint32_t flags);
int32_t GpuUnlockRect(GpuTexture* texture, uint32_t level);
// Size of a level, the level count, format and pool.
int32_t GpuGetLevelDesc(const GpuTexture* texture, uint32_t level, uint32_t* width, uint32_t* height);
uint32_t GpuGetLevelCount(const GpuTexture* texture);
uint32_t GpuGetTextureFormat(const GpuTexture* texture);
uint32_t GpuGetTexturePool(const GpuTexture* texture);
uint32_t GpuGetTextureUsage(const GpuTexture* texture);

// The D3DX texture loaders: a texture from an image file or its bytes. Width and height 0 (or D3DX's default
// and from-file words) take the file's size, kept as it is, not rounded to a power of two; other sizes
// resample the image to that size, linearly unless the filter is NONE or POINT. Format 0 is A8R8G8B8 for
// files with alpha, else X8R8G8B8; every other colour format becomes the nearest the device keeps (alpha
// formats A8R8G8B8, the others X8R8G8B8, and A1, L16, A4L4 as A8, L8, A8L8); depth and stencil formats are
// refused. MipLevels 0 makes the full chain. DDS files are refused. info may be null.
int32_t GpuCreateTextureFromFileEx(GpuDevice* device, const char* path, uint32_t width, uint32_t height,
                                   uint32_t mipLevels, uint32_t usage, uint32_t format, uint32_t pool,
                                   uint32_t filter, uint32_t mipFilter, uint32_t colorKey, GpuImageInfo* info,
                                   GpuTexture** texture);
int32_t GpuCreateTextureFromFileInMemoryEx(GpuDevice* device, const void* bytes, size_t count, uint32_t width,
                                           uint32_t height, uint32_t mipLevels, uint32_t usage,
                                           uint32_t format, uint32_t pool, uint32_t filter,
                                           uint32_t mipFilter, uint32_t colorKey, GpuImageInfo* info,
                                           GpuTexture** texture);

// ---- Vertex buffers -------------------------------------------------------------------------------------

int32_t GpuCreateVertexBuffer(GpuDevice* device, uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                              GpuVertexBuffer** buffer);
uint32_t GpuReleaseVertexBuffer(GpuVertexBuffer* buffer);
// size 0 locks to the end of the buffer.
int32_t GpuLockVertexBuffer(GpuVertexBuffer* buffer, uint32_t offset, uint32_t size, void** data,
                            uint32_t flags);
int32_t GpuUnlockVertexBuffer(GpuVertexBuffer* buffer);
