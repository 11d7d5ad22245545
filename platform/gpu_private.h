// Inside the GL device: the records behind the device's handles and the helpers its files share.
#pragma once

#include "platform/gpu.h"
#include "platform/gpu_shader.h"

#include <SDL2/SDL.h>
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

constexpr uint32_t GpuRenderStateCount = 256;
constexpr uint32_t GpuSamplerRows = 20;
constexpr uint32_t GpuSamplerTypeCount = 14;
constexpr uint32_t GpuFixedStages = 8; // samplers 0-7 feed the fixed-function stages

struct GpuObject {
    uint32_t Refs;
    int StartedVideo;
};

struct GpuTexture {
    GpuDevice* Device; // null once the device is gone
    uint32_t Refs;     // external references
    uint32_t Binds;    // samplers holding it
    uint32_t Width, Height, Levels, Format, Pool, Usage;
    GLuint Gl;
    uint8_t* Locked[16];
    GpuTexture* Next;
};

struct GpuVertexBuffer {
    GpuDevice* Device;
    uint32_t Refs;
    uint32_t Binds;
    uint32_t Length, Usage, Fvf, Pool;
    uint8_t* Data;
    GLuint Gl;
    uint32_t LockOffset, LockSize;
    int IsLocked;
    int Orphan; // the next upload starts a new store (a discarding lock was made)
    uint32_t DirtyLo, DirtyHi;
    uint32_t StoreBytes; // the size of the GL store, from the start of the buffer
    GpuVertexBuffer* Next;
};

struct GpuProgram {
    GpuShaderKey Key;
    GLuint Id;
    GLint Scale, TFactor, Constants, AlphaRef, PointSize;
};

struct GpuDevice {
    SDL_Window* Window;
    SDL_GLContext Context;
    bool Gl;
    GpuPresentParameters Params;
    uint32_t Width, Height;
    GLuint Fbo, ColorBuffer, Vao;                      // ColorBuffer: the back buffer's texture
    GLuint PresentProgram, PresentSampler, PresentVao; // made by the first present
    GLuint Samplers[GpuFixedStages];
    uint32_t RenderStates[GpuRenderStateCount];
    uint32_t StageStates[GpuShaderStageCount][GpuStageTypeCount];
    uint32_t SamplerStates[GpuSamplerRows][GpuSamplerTypeCount];
    GpuTexture* Textures[GpuSamplerRows];
    GpuVertexBuffer* Stream;
    uint32_t StreamOffset, StreamStride;
    uint32_t Fvf;
    GpuMaterial Material;
    GpuRect Scissor;
    int InScene;
    int32_t Cooperative;
    GpuCallCounts Counts;
    uint32_t FailCall;
    uint32_t FailAfter;
    GpuTexture* TextureList;
    GpuVertexBuffer* BufferList;
    // What the GL side holds; set when a draw or clear needs it.
    bool RenderDirty, ProgramDirty, AttribsDirty;
    uint32_t SamplerDirty, TextureDirty;
    GpuVertexBuffer* AttribBuffer;
    // Every program made so far, found by its key; Current indexes it (-1 for none). Programs are only ever
    // added, so a steady frame finds its programs without allocating.
    std::vector<GpuProgram> Programs;
    int Current;
    // Pacing of the presents: the least nanoseconds between two (0: none), and the clock's reading when the
    // last one was let go, 0 before the first.
    int64_t PresentPeriod;
    int64_t LastPresent;
};

// Makes the device's context current unless it is (another GL user in the process may have taken it).
void GpuMakeCurrent(GpuDevice* device);
// Counts the call; false when an injected failure takes it.
bool GpuEnter(GpuDevice* device, GpuCall call);
// Frees the texture once neither an external reference nor a binding holds it.
void GpuFreeTextureIfUnused(GpuTexture* texture);
// The program of the two sources, linked from the binary kept for them when the driver takes it, else
// compiled and linked (and its binary kept, with a cache file set). 0 when the GL refuses the sources.
GLuint GpuLinkProgram(const std::string& vs, const std::string& fs);
