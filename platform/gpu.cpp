// The Direct3D-9-like device over OpenGL 3.3: states are kept by their Direct3D numbers and turned into GL
// state and a generated shader pair only when something is drawn or cleared.
#include "platform/gpu.h"

#include "platform/image.h"

#include <SDL2/SDL.h>
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

GpuTestHooks GpuHooks = {};

namespace {

constexpr uint32_t RenderStateCount = 256;
constexpr uint32_t StageCount = 8;
constexpr uint32_t StageTypeCount = 33;
constexpr uint32_t SamplerRows = 20;
constexpr uint32_t SamplerTypeCount = 14;
constexpr uint32_t FixedStages = 8; // samplers 0-7 feed the fixed-function stages

// Render-state numbers the device acts on.
enum : uint32_t {
    RsFillMode = 8,
    RsShadeMode = 9,
    RsAlphaTestEnable = 15,
    RsSrcBlend = 19,
    RsDestBlend = 20,
    RsCullMode = 22,
    RsZFunc = 23,
    RsAlphaRef = 24,
    RsAlphaFunc = 25,
    RsAlphaBlendEnable = 27,
    RsSpecularEnable = 29,
    RsStencilFunc = 56,
    RsTextureFactor = 60,
    RsPointSize = 154,
    RsPointSizeMin = 155,
    RsPointSizeMax = 166,
    RsColorWriteEnable = 168,
    RsBlendOp = 171,
    RsScissorTestEnable = 174,
    RsCcwStencilFunc = 189,
    RsBlendFactor = 193,
    RsSeparateAlphaBlendEnable = 206,
    RsSrcBlendAlpha = 207,
    RsDestBlendAlpha = 208,
    RsBlendOpAlpha = 209,
};

enum : uint32_t {
    TssColorOp = 1,
    TssColorArg1 = 2,
    TssColorArg2 = 3,
    TssAlphaOp = 4,
    TssAlphaArg1 = 5,
    TssAlphaArg2 = 6,
    TssTexCoordIndex = 11,
    TssTextureTransformFlags = 24,
    TssColorArg0 = 26,
    TssAlphaArg0 = 27,
    TssResultArg = 28,
    TssConstant = 32,
};

enum : uint32_t {
    SampAddressU = 1,
    SampAddressV = 2,
    SampAddressW = 3,
    SampBorderColor = 4,
    SampMagFilter = 5,
    SampMinFilter = 6,
    SampMipFilter = 7,
    SampMipMapLodBias = 8,
    SampMaxMipLevel = 9,
    SampMaxAnisotropy = 10,
};

// Every D3DRENDERSTATETYPE member, as ranges of values.
constexpr uint32_t RenderStateRanges[][2] = {
    {7, 9},     {14, 16},   {19, 20},   {22, 29},   {34, 38},   {48, 48},   {52, 60},   {128, 137},
    {139, 143}, {145, 148}, {151, 152}, {154, 163}, {165, 168}, {170, 176}, {178, 195}, {198, 209}};

bool IsRenderState(uint32_t state) {
    for (auto& range : RenderStateRanges)
        if (state >= range[0] && state <= range[1]) return true;
    return false;
}

bool IsStageType(uint32_t type) {
    return (type >= 1 && type <= 11) || (type >= 22 && type <= 24) || (type >= 26 && type <= 28) ||
           type == 32;
}

int SamplerRow(uint32_t sampler) {
    if (sampler < 16) return int(sampler);
    if (sampler >= GpuVertexSampler0 && sampler < GpuVertexSampler0 + 4)
        return int(sampler - GpuVertexSampler0 + 16);
    return -1;
}

float FloatOf(uint32_t word) {
    float value;
    memcpy(&value, &word, 4);
    return value;
}

uint32_t WordOf(float value) {
    uint32_t word;
    memcpy(&word, &value, 4);
    return word;
}

void ColorOf(uint32_t argb, float out[4]) {
    out[0] = float((argb >> 16) & 0xFF) / 255.0f;
    out[1] = float((argb >> 8) & 0xFF) / 255.0f;
    out[2] = float(argb & 0xFF) / 255.0f;
    out[3] = float(argb >> 24) / 255.0f;
}

struct Program {
    GLuint Id;
    GLint Scale, TFactor, Constants, AlphaRef, PointSize;
};

} // namespace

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
    GpuVertexBuffer* Next;
};

struct GpuDevice {
    SDL_Window* Window;
    SDL_GLContext Context;
    bool Gl;
    GpuPresentParameters Params;
    uint32_t Width, Height;
    GLuint Fbo, ColorBuffer, Vao;
    GLuint Samplers[FixedStages];
    uint32_t RenderStates[RenderStateCount];
    uint32_t StageStates[StageCount][StageTypeCount];
    uint32_t SamplerStates[SamplerRows][SamplerTypeCount];
    GpuTexture* Textures[SamplerRows];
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
    std::unordered_map<std::string, Program> Programs;
    Program* Current;
};

namespace {

GpuDevice* CurrentContext = nullptr;

// Other GL users in the process (SDL's own renderer) may have made their context current meanwhile.
void MakeCurrent(GpuDevice* device) {
    if (device->Gl && (CurrentContext != device || SDL_GL_GetCurrentContext() != device->Context)) {
        SDL_GL_MakeCurrent(device->Window, device->Context);
        CurrentContext = device;
    }
}

// Counts the call; false when an injected failure takes it.
bool Enter(GpuDevice* device, GpuCall call) {
    device->Counts.Calls[call] += 1;
    device->Counts.Total += 1;
    if (device->FailCall == call) {
        if (device->FailAfter == 0) {
            device->FailCall = GpuCallCount;
            return false;
        }
        device->FailAfter -= 1;
    }
    return true;
}

void SetDefaultStates(GpuDevice* device) {
    uint32_t* rs = device->RenderStates;
    memset(rs, 0, sizeof device->RenderStates);
    rs[7] = 1;  // ZENABLE (no depth buffer: ignored)
    rs[8] = 3;  // FILLMODE solid
    rs[9] = 2;  // SHADEMODE Gouraud
    rs[14] = 1; // ZWRITEENABLE
    rs[16] = 1; // LASTPIXEL
    rs[RsSrcBlend] = 2;
    rs[RsDestBlend] = 1;
    rs[RsCullMode] = 3;
    rs[RsZFunc] = 4;
    rs[RsAlphaFunc] = 8;
    rs[37] = WordOf(1.0f); // FOGEND
    rs[38] = WordOf(1.0f); // FOGDENSITY
    rs[53] = rs[54] = rs[55] = 1;
    rs[RsStencilFunc] = 8;
    rs[58] = rs[59] = 0xFFFFFFFF;
    rs[RsTextureFactor] = 0xFFFFFFFF;
    rs[136] = rs[137] = 1; // CLIPPING, LIGHTING
    rs[141] = rs[142] = 1; // COLORVERTEX, LOCALVIEWER
    rs[145] = 1;
    rs[146] = 2;
    rs[RsPointSize] = WordOf(1.0f);
    rs[RsPointSizeMin] = WordOf(1.0f);
    rs[158] = WordOf(1.0f);
    rs[161] = 1;
    rs[162] = 0xFFFFFFFF;
    rs[RsPointSizeMax] = WordOf(64.0f);
    rs[RsColorWriteEnable] = 15;
    rs[RsBlendOp] = 1;
    rs[172] = 3;
    rs[173] = 1;
    rs[178] = rs[179] = WordOf(1.0f);
    rs[182] = WordOf(1.0f);
    rs[186] = rs[187] = rs[188] = 1;
    rs[RsCcwStencilFunc] = 8;
    rs[190] = rs[191] = rs[192] = 15;
    rs[RsBlendFactor] = 0xFFFFFFFF;
    rs[RsSrcBlendAlpha] = 2;
    rs[RsDestBlendAlpha] = 1;
    rs[RsBlendOpAlpha] = 1;

    memset(device->StageStates, 0, sizeof device->StageStates);
    for (uint32_t s = 0; s < StageCount; ++s) {
        uint32_t* st = device->StageStates[s];
        st[TssColorOp] = s == 0 ? 4 : 1;
        st[TssAlphaOp] = s == 0 ? 2 : 1;
        st[TssColorArg1] = st[TssAlphaArg1] = 2;
        st[TssColorArg2] = st[TssAlphaArg2] = 1;
        st[TssTexCoordIndex] = s;
        st[TssColorArg0] = st[TssAlphaArg0] = st[TssResultArg] = 1;
    }
    memset(device->SamplerStates, 0, sizeof device->SamplerStates);
    for (auto& row : device->SamplerStates) {
        row[SampAddressU] = row[SampAddressV] = row[SampAddressW] = 1;
        row[SampMagFilter] = row[SampMinFilter] = 1;
        row[SampMaxAnisotropy] = 1;
    }
    device->Fvf = 0;
    device->Material = GpuMaterial{};
    device->Scissor = GpuRect{0, 0, int32_t(device->Width), int32_t(device->Height)};
    device->RenderDirty = device->ProgramDirty = device->AttribsDirty = true;
    device->SamplerDirty = device->TextureDirty = 0xFF;
}

// ---- Objects and their lifetimes -------------------------------------------------------------------------

void FreeTextureIfUnused(GpuTexture* texture) {
    if (texture->Refs != 0 || texture->Binds != 0) return;
    GpuDevice* device = texture->Device;
    if (device) {
        if (device->Gl && texture->Gl) {
            MakeCurrent(device);
            glDeleteTextures(1, &texture->Gl);
        }
        for (GpuTexture** link = &device->TextureList; *link; link = &(*link)->Next)
            if (*link == texture) {
                *link = texture->Next;
                break;
            }
    }
    for (uint8_t*& bits : texture->Locked) free(bits);
    delete texture;
}

void FreeBufferIfUnused(GpuVertexBuffer* buffer) {
    if (buffer->Refs != 0 || buffer->Binds != 0) return;
    GpuDevice* device = buffer->Device;
    if (device) {
        if (device->Gl && buffer->Gl) {
            MakeCurrent(device);
            glDeleteBuffers(1, &buffer->Gl);
        }
        if (device->AttribBuffer == buffer) device->AttribBuffer = nullptr;
        for (GpuVertexBuffer** link = &device->BufferList; *link; link = &(*link)->Next)
            if (*link == buffer) {
                *link = buffer->Next;
                break;
            }
    }
    free(buffer->Data);
    delete buffer;
}

void BindTexture(GpuDevice* device, int row, GpuTexture* texture) {
    GpuTexture* old = device->Textures[row];
    if (old == texture) return;
    if (texture) texture->Binds += 1;
    device->Textures[row] = texture;
    if (row < int(FixedStages)) {
        device->TextureDirty |= 1u << row;
        device->ProgramDirty = true; // a stage with and without a texture reads differently
    }
    if (old) {
        old->Binds -= 1;
        FreeTextureIfUnused(old);
    }
}

void BindStream(GpuDevice* device, GpuVertexBuffer* buffer) {
    GpuVertexBuffer* old = device->Stream;
    if (old == buffer) return;
    if (buffer) buffer->Binds += 1;
    device->Stream = buffer;
    device->AttribsDirty = true;
    if (old) {
        old->Binds -= 1;
        FreeBufferIfUnused(old);
    }
}

// ---- GL back buffer ------------------------------------------------------------------------------------

bool MakeBackBuffer(GpuDevice* device) {
    if (!device->Gl) return true;
    MakeCurrent(device);
    if (!device->Fbo) glGenFramebuffers(1, &device->Fbo);
    if (device->ColorBuffer) glDeleteRenderbuffers(1, &device->ColorBuffer);
    glGenRenderbuffers(1, &device->ColorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, device->ColorBuffer);
    // Always four channels (the rasteriser's fast paths want them); an X8R8G8B8 back buffer keeps alpha 1
    // by never writing it after the clear.
    GLenum format = GL_RGBA8;
    glRenderbufferStorage(GL_RENDERBUFFER, format, GLsizei(device->Width), GLsizei(device->Height));
    glBindFramebuffer(GL_FRAMEBUFFER, device->Fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, device->ColorBuffer);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glViewport(0, 0, GLsizei(device->Width), GLsizei(device->Height));
    if (complete) {
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    device->RenderDirty = true;
    return complete;
}

// ---- Shaders generated from the stage states --------------------------------------------------------------

struct FvfLayout {
    bool Valid;
    bool Diffuse, Specular;
    uint32_t DiffuseOffset, SpecularOffset;
    uint32_t TexCount;
    uint32_t TexOffset[8], TexSize[8];
    uint32_t Size; // bytes of one vertex
};

FvfLayout DecodeFvf(uint32_t fvf) {
    FvfLayout layout{};
    if ((fvf & 0x400E) != GpuFvfXyzRhw || (fvf & 0x30)) return layout;
    uint32_t offset = 16;
    if (fvf & GpuFvfDiffuse) {
        layout.Diffuse = true;
        layout.DiffuseOffset = offset;
        offset += 4;
    }
    if (fvf & GpuFvfSpecular) {
        layout.Specular = true;
        layout.SpecularOffset = offset;
        offset += 4;
    }
    layout.TexCount = (fvf >> 8) & 0xF;
    if (layout.TexCount > 8) return layout;
    static const uint32_t sizes[4] = {2, 3, 4, 1};
    for (uint32_t i = 0; i < layout.TexCount; ++i) {
        layout.TexOffset[i] = offset;
        layout.TexSize[i] = sizes[(fvf >> (16 + 2 * i)) & 3];
        offset += 4 * layout.TexSize[i];
    }
    layout.Size = offset;
    layout.Valid = true;
    return layout;
}

bool StageUsesTexture(const uint32_t* st) {
    const uint32_t args[] = {st[TssColorArg0], st[TssColorArg1], st[TssColorArg2],
                             st[TssAlphaArg0], st[TssAlphaArg1], st[TssAlphaArg2]};
    for (uint32_t a : args)
        if ((a & 0xF) == 2) return true;
    uint32_t op = st[TssColorOp];
    return op == 13 || op == 15 || st[TssAlphaOp] == 13 || st[TssAlphaOp] == 15;
}

uint32_t ActiveStages(const GpuDevice* device) {
    uint32_t n = 0;
    while (n < StageCount && device->StageStates[n][TssColorOp] != 1) ++n;
    return n;
}

std::string ProgramKey(const GpuDevice* device, const FvfLayout& layout) {
    std::string key;
    auto put = [&key](uint32_t word) { key.append(reinterpret_cast<const char*>(&word), 4); };
    const uint32_t* rs = device->RenderStates;
    put(layout.Diffuse | layout.Specular << 1 | layout.TexCount << 2 | (rs[RsShadeMode] == 1) << 8 |
        (rs[RsSpecularEnable] != 0) << 9);
    put(rs[RsAlphaTestEnable] ? rs[RsAlphaFunc] : 8);
    uint32_t stages = ActiveStages(device);
    put(stages);
    for (uint32_t s = 0; s < stages; ++s) {
        const uint32_t* st = device->StageStates[s];
        const uint32_t words[] = {st[TssColorOp],   st[TssColorArg0],
                                  st[TssColorArg1], st[TssColorArg2],
                                  st[TssAlphaOp],   st[TssAlphaArg0],
                                  st[TssAlphaArg1], st[TssAlphaArg2],
                                  st[TssResultArg], st[TssTexCoordIndex] & 0xFFFF};
        for (uint32_t w : words) put(w);
        put(device->Textures[s] && StageUsesTexture(st) ? 1 : 0);
    }
    return key;
}

std::string ArgExpr(uint32_t arg, uint32_t stage) {
    std::string value;
    switch (arg & 0xF) {
    case 0:
        value = "vDiffuse";
        break;
    case 1:
        value = stage == 0 ? "vDiffuse" : "cur";
        break;
    case 2:
        value = "t" + std::to_string(stage);
        break;
    case 3:
        value = "uTFactor";
        break;
    case 4:
        value = "vSpecular";
        break;
    case 5:
        value = "temp";
        break;
    default:
        value = "uConst[" + std::to_string(stage) + "]";
        break;
    }
    if (arg & 0x20) value = "vec4((" + value + ").a)";
    if (arg & 0x10) value = "(vec4(1.0) - " + value + ")";
    return value;
}

// The expression of one stage operation over the components sel (".rgb" or ".a").
std::string OpExpr(uint32_t op, const std::string& a0, const std::string& a1, const std::string& a2,
                   const std::string& sel, const std::string& texture, bool color) {
    std::string x1 = "(" + a1 + ")" + sel, x2 = "(" + a2 + ")" + sel, x0 = "(" + a0 + ")" + sel;
    switch (op) {
    case 2:
        return x1;
    case 3:
        return x2;
    case 5:
        return "2.0 * " + x1 + " * " + x2;
    case 6:
        return "4.0 * " + x1 + " * " + x2;
    case 7:
        return x1 + " + " + x2;
    case 8:
        return x1 + " + " + x2 + " - 0.5";
    case 9:
        return "2.0 * (" + x1 + " + " + x2 + " - 0.5)";
    case 10:
        return x1 + " - " + x2;
    case 11:
        return x1 + " + " + x2 + " - " + x1 + " * " + x2;
    case 12:
        return "mix(" + x2 + ", " + x1 + ", vDiffuse.a)";
    case 13:
        return "mix(" + x2 + ", " + x1 + ", " + texture + ".a)";
    case 14:
        return "mix(" + x2 + ", " + x1 + ", uTFactor.a)";
    case 15:
        return x1 + " + " + x2 + " * (1.0 - " + texture + ".a)";
    case 16:
        return "mix(" + x2 + ", " + x1 + ", cur.a)";
    case 17:
        return x1;
    case 18:
        if (color) return x1 + " + (" + a1 + ").a * " + x2;
        break;
    case 19:
        if (color) return x1 + " * " + x2 + " + (" + a1 + ").a";
        break;
    case 20:
        if (color) return "(1.0 - (" + a1 + ").a) * " + x2 + " + " + x1;
        break;
    case 21:
        if (color) return "(1.0 - " + x1 + ") * " + x2 + " + (" + a1 + ").a";
        break;
    case 24: {
        std::string dot = "clamp(4.0 * dot((" + a1 + ").rgb - 0.5, (" + a2 + ").rgb - 0.5), 0.0, 1.0)";
        return color ? "vec3(" + dot + ")" : dot;
    }
    case 25:
        return x0 + " + " + x1 + " * " + x2;
    case 26:
        return "mix(" + x2 + ", " + x1 + ", " + x0 + ")";
    }
    return x1 + " * " + x2; // 4 MODULATE, and the alpha of the colour-only ops
}

// Every argument lies in [0, 1], so selections, products and blends between two arguments need no clamp;
// leaving it out keeps the common shaders as plain as the rasteriser's fast paths want them.
std::string Saturated(uint32_t op, const std::string& expression) {
    switch (op) {
    case 2:
    case 3:
    case 4:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:
    case 26:
        return expression;
    }
    return "clamp(" + expression + ", 0.0, 1.0)";
}

GLuint CompileShader(GLenum kind, const std::string& source) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        fprintf(stderr, "gpu: shader does not compile: %s\n%s\n", log, text);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

Program BuildProgram(const GpuDevice* device, const FvfLayout& layout) {
    const uint32_t* rs = device->RenderStates;
    bool flat = rs[RsShadeMode] == 1;
    std::string varying = flat ? "flat " : "";
    std::string vs = "#version 330 core\n"
                     "layout(location = 0) in vec4 aPosition;\n"
                     "layout(location = 1) in vec4 aDiffuse;\n"
                     "layout(location = 2) in vec4 aSpecular;\n";
    for (uint32_t i = 0; i < layout.TexCount; ++i)
        vs += "layout(location = " + std::to_string(3 + i) + ") in vec4 aTex" + std::to_string(i) + ";\n";
    vs += "uniform vec2 uScale;\nuniform float uPointSize;\n";
    vs += varying + "out vec4 vDiffuse;\n" + varying + "out vec4 vSpecular;\n";
    for (uint32_t i = 0; i < layout.TexCount; ++i) vs += "out vec4 vTex" + std::to_string(i) + ";\n";
    // Direct3D's pixel centres lie on integer coordinates, GL's half a pixel further on; row 0 is the top.
    vs += "void main() {\n"
          "    float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;\n"
          "    vec2 p = (aPosition.xy + 0.5) * uScale - 1.0;\n"
          "    gl_Position = vec4(p * w, 0.0, w);\n"
          "    gl_PointSize = uPointSize;\n"
          "    vDiffuse = aDiffuse;\n    vSpecular = aSpecular;\n";
    for (uint32_t i = 0; i < layout.TexCount; ++i)
        vs += "    vTex" + std::to_string(i) + " = aTex" + std::to_string(i) + ";\n";
    vs += "}\n";

    std::string fs = "#version 330 core\n";
    fs += varying + "in vec4 vDiffuse;\n" + varying + "in vec4 vSpecular;\n";
    for (uint32_t i = 0; i < layout.TexCount; ++i) fs += "in vec4 vTex" + std::to_string(i) + ";\n";
    fs += "uniform vec4 uTFactor;\nuniform vec4 uConst[8];\nuniform float uAlphaRef;\n";
    uint32_t stages = ActiveStages(device);
    for (uint32_t s = 0; s < stages; ++s) fs += "uniform sampler2D uTex" + std::to_string(s) + ";\n";
    fs += "out vec4 fragColor;\nvoid main() {\n    vec4 cur = vDiffuse;\n    vec4 temp = vec4(0.0);\n";
    for (uint32_t s = 0; s < stages; ++s) {
        const uint32_t* st = device->StageStates[s];
        std::string n = std::to_string(s), t = "t" + n;
        uint32_t index = st[TssTexCoordIndex] & 0xFFFF;
        std::string coord = index < layout.TexCount ? "vTex" + std::to_string(index) + ".xy" : "vec2(0.0)";
        if (device->Textures[s] && StageUsesTexture(st))
            fs += "    vec4 " + t + " = texture(uTex" + n + ", " + coord + ");\n";
        else
            fs += "    vec4 " + t + " = vec4(1.0);\n";
        std::string c0 = ArgExpr(st[TssColorArg0], s), c1 = ArgExpr(st[TssColorArg1], s),
                    c2 = ArgExpr(st[TssColorArg2], s);
        std::string a0 = ArgExpr(st[TssAlphaArg0], s), a1 = ArgExpr(st[TssAlphaArg1], s),
                    a2 = ArgExpr(st[TssAlphaArg2], s);
        uint32_t colorOp = st[TssColorOp], alphaOp = st[TssAlphaOp];
        fs += "    vec3 c" + n + " = " + Saturated(colorOp, OpExpr(colorOp, c0, c1, c2, ".rgb", t, true)) +
              ";\n";
        std::string alpha;
        if (colorOp == 24)
            alpha = "c" + n + ".r";
        else if (alphaOp == 1)
            alpha = s == 0 ? "vDiffuse.a" : "cur.a";
        else
            alpha = Saturated(alphaOp, OpExpr(alphaOp, a0, a1, a2, ".a", t, false));
        fs += "    float a" + n + " = " + alpha + ";\n";
        fs += std::string("    ") + ((st[TssResultArg] & 0xF) == 5 ? "temp" : "cur") + " = vec4(c" + n +
              ", a" + n + ");\n";
    }
    if (rs[RsSpecularEnable]) fs += "    cur.rgb = min(cur.rgb + vSpecular.rgb, vec3(1.0));\n";
    uint32_t func = rs[RsAlphaTestEnable] ? rs[RsAlphaFunc] : 8;
    static const char* compare[] = {"", "false", "<", "==", "<=", ">", "!=", ">="};
    if (func == 1)
        fs += "    discard;\n";
    else if (func >= 2 && func <= 7)
        fs +=
            std::string("    if (!(floor(cur.a * 255.0 + 0.5) ") + compare[func] + " uAlphaRef)) discard;\n";
    fs += "    fragColor = cur;\n}\n";

    Program program{};
    GLuint v = CompileShader(GL_VERTEX_SHADER, vs), f = CompileShader(GL_FRAGMENT_SHADER, fs);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return program;
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, v);
    glAttachShader(id, f);
    glLinkProgram(id);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(id);
        return program;
    }
    program.Id = id;
    program.Scale = glGetUniformLocation(id, "uScale");
    program.TFactor = glGetUniformLocation(id, "uTFactor");
    program.Constants = glGetUniformLocation(id, "uConst");
    program.AlphaRef = glGetUniformLocation(id, "uAlphaRef");
    program.PointSize = glGetUniformLocation(id, "uPointSize");
    glUseProgram(id);
    for (uint32_t s = 0; s < stages; ++s)
        glUniform1i(glGetUniformLocation(id, ("uTex" + std::to_string(s)).c_str()), GLint(s));
    return program;
}

// ---- Fixed-function state to GL
// ----------------------------------------------------------------------------

GLenum BlendFactor(uint32_t blend) {
    switch (blend) {
    case 1:
        return GL_ZERO;
    case 2:
        return GL_ONE;
    case 3:
        return GL_SRC_COLOR;
    case 4:
        return GL_ONE_MINUS_SRC_COLOR;
    case 5:
        return GL_SRC_ALPHA;
    case 6:
        return GL_ONE_MINUS_SRC_ALPHA;
    case 7:
        return GL_DST_ALPHA;
    case 8:
        return GL_ONE_MINUS_DST_ALPHA;
    case 9:
        return GL_DST_COLOR;
    case 10:
        return GL_ONE_MINUS_DST_COLOR;
    case 11:
        return GL_SRC_ALPHA_SATURATE;
    case 14:
        return GL_CONSTANT_COLOR;
    case 15:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    }
    return GL_ONE;
}

GLenum BlendEquation(uint32_t op) {
    switch (op) {
    case 2:
        return GL_FUNC_SUBTRACT;
    case 3:
        return GL_FUNC_REVERSE_SUBTRACT;
    case 4:
        return GL_MIN;
    case 5:
        return GL_MAX;
    }
    return GL_FUNC_ADD;
}

// BOTHSRCALPHA (12) and BOTHINVSRCALPHA (13) set both factors from the source one.
void BlendPair(uint32_t src, uint32_t dst, GLenum* s, GLenum* d) {
    if (src == 12) {
        *s = GL_SRC_ALPHA;
        *d = GL_ONE_MINUS_SRC_ALPHA;
    } else if (src == 13) {
        *s = GL_ONE_MINUS_SRC_ALPHA;
        *d = GL_SRC_ALPHA;
    } else {
        *s = BlendFactor(src);
        *d = BlendFactor(dst);
    }
}

void ApplyRenderStates(GpuDevice* device) {
    const uint32_t* rs = device->RenderStates;
    if (rs[RsAlphaBlendEnable]) {
        glEnable(GL_BLEND);
        GLenum s, d, sa, da;
        BlendPair(rs[RsSrcBlend], rs[RsDestBlend], &s, &d);
        GLenum eq = BlendEquation(rs[RsBlendOp]), eqa = eq;
        if (rs[RsSeparateAlphaBlendEnable]) {
            BlendPair(rs[RsSrcBlendAlpha], rs[RsDestBlendAlpha], &sa, &da);
            eqa = BlendEquation(rs[RsBlendOpAlpha]);
        } else {
            sa = s;
            da = d;
        }
        glBlendFuncSeparate(s, d, sa, da);
        glBlendEquationSeparate(eq, eqa);
        float factor[4];
        ColorOf(rs[RsBlendFactor], factor);
        glBlendColor(factor[0], factor[1], factor[2], factor[3]);
    } else {
        glDisable(GL_BLEND);
    }
    // Row 0 is the top, so a turn that is clockwise on the screen is counter-clockwise to GL.
    switch (rs[RsCullMode]) {
    case 2:
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(GL_FRONT);
        break;
    case 3:
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
        break;
    default:
        glDisable(GL_CULL_FACE);
        break;
    }
    if (rs[RsScissorTestEnable])
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
    const GpuRect& r = device->Scissor;
    glScissor(r.left, r.top, r.right > r.left ? r.right - r.left : 0,
              r.bottom > r.top ? r.bottom - r.top : 0);
    uint32_t mask = rs[RsColorWriteEnable];
    bool alpha = (mask & 8) != 0 && device->Params.BackBufferFormat == GpuFormatA8R8G8B8;
    glColorMask(mask & 1, (mask & 2) != 0, (mask & 4) != 0, alpha);
    glPolygonMode(GL_FRONT_AND_BACK, rs[RsFillMode] == 1   ? GL_POINT
                                     : rs[RsFillMode] == 2 ? GL_LINE
                                                           : GL_FILL);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
}

GLint AddressMode(uint32_t mode) {
    switch (mode) {
    case 2:
        return GL_MIRRORED_REPEAT;
    case 3:
        return GL_CLAMP_TO_EDGE;
    case 4:
        return GL_CLAMP_TO_BORDER;
    case 5:
        return GL_MIRROR_CLAMP_TO_EDGE;
    }
    return GL_REPEAT;
}

void ApplySampler(GpuDevice* device, uint32_t unit) {
    const uint32_t* ss = device->SamplerStates[unit];
    GLuint sampler = device->Samplers[unit];
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressMode(ss[SampAddressU]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressMode(ss[SampAddressV]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, AddressMode(ss[SampAddressW]));
    float border[4];
    ColorOf(ss[SampBorderColor], border);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    bool magLinear = ss[SampMagFilter] >= 2, minLinear = ss[SampMinFilter] >= 2;
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    GLint min;
    switch (ss[SampMipFilter]) {
    case 1:
        min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        break;
    case 2:
        min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        break;
    default:
        min = minLinear ? GL_LINEAR : GL_NEAREST;
        break;
    }
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, min);
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, FloatOf(ss[SampMipMapLodBias]));
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, float(ss[SampMaxMipLevel]));
    float anisotropy = ss[SampMinFilter] == 3 || ss[SampMagFilter] == 3 ? float(ss[SampMaxAnisotropy]) : 1.0f;
    if (anisotropy < 1.0f) anisotropy = 1.0f;
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
}

void UploadBuffer(GpuVertexBuffer* buffer) {
    if (!buffer->Gl) glGenBuffers(1, &buffer->Gl);
    glBindBuffer(GL_ARRAY_BUFFER, buffer->Gl);
    if (buffer->Orphan) {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(buffer->Length), nullptr, GL_STREAM_DRAW);
        buffer->Orphan = 0;
    }
    if (buffer->DirtyHi > buffer->DirtyLo)
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(buffer->DirtyLo),
                        GLsizeiptr(buffer->DirtyHi - buffer->DirtyLo), buffer->Data + buffer->DirtyLo);
    buffer->DirtyLo = buffer->DirtyHi = 0;
}

void ApplyAttribs(GpuDevice* device, const FvfLayout& layout) {
    GpuVertexBuffer* buffer = device->Stream;
    glBindBuffer(GL_ARRAY_BUFFER, buffer->Gl);
    GLsizei stride = GLsizei(device->StreamStride);
    auto at = [device](uint32_t offset) {
        return reinterpret_cast<const void*>(uintptr_t(device->StreamOffset + offset));
    };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, at(0));
    if (layout.Diffuse) {
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(layout.DiffuseOffset));
    } else {
        glDisableVertexAttribArray(1);
        glVertexAttrib4f(1, 1, 1, 1, 1);
    }
    if (layout.Specular) {
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(layout.SpecularOffset));
    } else {
        glDisableVertexAttribArray(2);
        glVertexAttrib4f(2, 0, 0, 0, 0);
    }
    for (uint32_t i = 0; i < 8; ++i) {
        if (i < layout.TexCount) {
            glEnableVertexAttribArray(3 + i);
            glVertexAttribPointer(3 + i, GLint(layout.TexSize[i]), GL_FLOAT, GL_FALSE, stride,
                                  at(layout.TexOffset[i]));
        } else {
            glDisableVertexAttribArray(3 + i);
        }
    }
    device->AttribBuffer = buffer;
    device->AttribsDirty = false;
}

// Brings the GL side up to the device's states for a draw. false when the program cannot be made.
bool PrepareDraw(GpuDevice* device, const FvfLayout& layout) {
    MakeCurrent(device);
    glBindFramebuffer(GL_FRAMEBUFFER, device->Fbo);
    glBindVertexArray(device->Vao);
    if (device->RenderDirty) {
        ApplyRenderStates(device);
        device->RenderDirty = false;
    }
    if (device->ProgramDirty || !device->Current) {
        std::string key = ProgramKey(device, layout);
        auto found = device->Programs.find(key);
        if (found == device->Programs.end())
            found = device->Programs.emplace(key, BuildProgram(device, layout)).first;
        device->Current = &found->second;
        device->ProgramDirty = false;
    }
    Program* program = device->Current;
    if (!program->Id) return false;
    glUseProgram(program->Id);
    const uint32_t* rs = device->RenderStates;
    glUniform2f(program->Scale, 2.0f / float(device->Width), 2.0f / float(device->Height));
    float color[4];
    ColorOf(rs[RsTextureFactor], color);
    glUniform4fv(program->TFactor, 1, color);
    float constants[8][4];
    for (uint32_t s = 0; s < StageCount; ++s) ColorOf(device->StageStates[s][TssConstant], constants[s]);
    glUniform4fv(program->Constants, 8, &constants[0][0]);
    glUniform1f(program->AlphaRef, float(rs[RsAlphaRef] & 0xFF));
    float size = FloatOf(rs[RsPointSize]);
    if (!(size >= 1.0f)) size = 1.0f;
    if (size > 256.0f) size = 256.0f;
    glUniform1f(program->PointSize, size);
    for (uint32_t unit = 0; unit < FixedStages; ++unit) {
        uint32_t bit = 1u << unit;
        if (device->SamplerDirty & bit) ApplySampler(device, unit);
        if (device->TextureDirty & bit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            GpuTexture* texture = device->Textures[unit];
            glBindTexture(GL_TEXTURE_2D, texture ? texture->Gl : 0);
        }
    }
    device->SamplerDirty = device->TextureDirty = 0;
    GpuVertexBuffer* buffer = device->Stream;
    if (buffer->DirtyHi > buffer->DirtyLo || buffer->Orphan || !buffer->Gl) {
        UploadBuffer(buffer);
        device->AttribsDirty = true; // a new store: the pointers are set again
    }
    if (device->AttribsDirty || device->AttribBuffer != buffer) ApplyAttribs(device, layout);
    return true;
}

uint32_t VertexCount(uint32_t type, uint32_t primitives) {
    switch (type) {
    case GpuPointList:
        return primitives;
    case GpuLineList:
        return primitives * 2;
    case GpuLineStrip:
        return primitives + 1;
    case GpuTriangleList:
        return primitives * 3;
    case GpuTriangleStrip:
    case GpuTriangleFan:
        return primitives + 2;
    }
    return 0;
}

GLenum PrimitiveMode(uint32_t type) {
    switch (type) {
    case GpuPointList:
        return GL_POINTS;
    case GpuLineList:
        return GL_LINES;
    case GpuLineStrip:
        return GL_LINE_STRIP;
    case GpuTriangleStrip:
        return GL_TRIANGLE_STRIP;
    case GpuTriangleFan:
        return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

uint32_t FullMipCount(uint32_t width, uint32_t height) {
    uint32_t levels = 1, side = width > height ? width : height;
    while (side > 1) {
        side >>= 1;
        ++levels;
    }
    return levels;
}

uint32_t BytesPerTexel(uint32_t format) {
    switch (format) {
    case GpuFormatA8:
    case GpuFormatL8:
        return 1;
    case GpuFormatA8L8:
        return 2;
    }
    return 4;
}

void LevelSize(const GpuTexture* texture, uint32_t level, uint32_t* width, uint32_t* height) {
    uint32_t w = texture->Width >> level, h = texture->Height >> level;
    *width = w ? w : 1;
    *height = h ? h : 1;
}

void GlFormat(uint32_t format, GLenum* internal, GLenum* layout) {
    switch (format) {
    case GpuFormatA8:
    case GpuFormatL8:
        *internal = GL_R8;
        *layout = GL_RED;
        return;
    case GpuFormatA8L8:
        *internal = GL_RG8;
        *layout = GL_RG;
        return;
    }
    *internal = GL_RGBA8;
    *layout = GL_BGRA;
}

} // namespace

// ---- Call counts and hooks --------------------------------------------------------------------------------

const GpuCallCounts* GpuGetCallCounts(const GpuDevice* device) {
    return &device->Counts;
}
uint64_t GpuCallsOf(const GpuDevice* device, GpuCall call) {
    return call < GpuCallCount ? device->Counts.Calls[call] : 0;
}
void GpuResetCallCounts(GpuDevice* device) {
    device->Counts = GpuCallCounts{};
}

void GpuInjectFailure(GpuDevice* device, GpuCall call, uint32_t after) {
    device->FailCall = call;
    device->FailAfter = after;
}

void GpuSetCooperativeLevel(GpuDevice* device, int32_t status) {
    device->Cooperative = status;
}

uint32_t GpuLiveTextures(const GpuDevice* device, uint32_t pool) {
    uint32_t n = 0;
    for (GpuTexture* t = device->TextureList; t; t = t->Next) n += t->Pool == pool;
    return n;
}

uint32_t GpuLiveVertexBuffers(const GpuDevice* device, uint32_t pool) {
    uint32_t n = 0;
    for (GpuVertexBuffer* b = device->BufferList; b; b = b->Next) n += b->Pool == pool;
    return n;
}

int32_t GpuReadBackBuffer(GpuDevice* device, uint32_t* pixels, size_t count) {
    if (!device->Gl || count < size_t(device->Width) * device->Height) return GpuErrInvalidCall;
    MakeCurrent(device);
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, device->Fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // BGRA bytes are the little-endian words 0xAARRGGBB; the back buffer's row 0 is the top row.
    glReadPixels(0, 0, GLsizei(device->Width), GLsizei(device->Height), GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    return glGetError() == GL_NO_ERROR ? GpuOk : GpuErrInvalidCall;
}

int32_t GpuReadBackPixel(GpuDevice* device, uint32_t x, uint32_t y, uint32_t* argb) {
    if (!device->Gl || x >= device->Width || y >= device->Height) return GpuErrInvalidCall;
    MakeCurrent(device);
    glBindFramebuffer(GL_FRAMEBUFFER, device->Fbo);
    glReadPixels(GLint(x), GLint(y), 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, argb);
    return GpuOk;
}

void GpuGetBackBufferSize(const GpuDevice* device, uint32_t* width, uint32_t* height) {
    *width = device->Width;
    *height = device->Height;
}

int32_t GpuGetRenderState(const GpuDevice* device, uint32_t state, uint32_t* value) {
    if (!IsRenderState(state)) return GpuErrInvalidCall;
    *value = device->RenderStates[state];
    return GpuOk;
}

int32_t GpuGetTextureStageState(const GpuDevice* device, uint32_t stage, uint32_t type, uint32_t* value) {
    if (stage >= StageCount || !IsStageType(type)) return GpuErrInvalidCall;
    *value = device->StageStates[stage][type];
    return GpuOk;
}

int32_t GpuGetSamplerState(const GpuDevice* device, uint32_t sampler, uint32_t type, uint32_t* value) {
    int row = SamplerRow(sampler);
    if (row < 0 || type < 1 || type > 13) return GpuErrInvalidCall;
    *value = device->SamplerStates[row][type];
    return GpuOk;
}

uint32_t GpuGetFVF(const GpuDevice* device) {
    return device->Fvf;
}

GpuTexture* GpuGetTexture(const GpuDevice* device, uint32_t sampler) {
    int row = SamplerRow(sampler);
    return row < 0 ? nullptr : device->Textures[row];
}

SDL_Window* CreateHeadlessGpuWindow(uint32_t width, uint32_t height) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    return SDL_CreateWindow("Quendril", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, int(width),
                            int(height), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

void DestroyHeadlessGpuWindow(SDL_Window* window) {
    if (window) SDL_DestroyWindow(window);
}

namespace {
struct HeadlessDevice {
    GpuDevice* Device;
    GpuObject* Object;
    SDL_Window* Window;
};
HeadlessDevice Headless[8];
} // namespace

GpuDevice* CreateHeadlessGpuDevice(uint32_t width, uint32_t height) {
    HeadlessDevice* slot = nullptr;
    for (auto& h : Headless)
        if (!h.Device) {
            slot = &h;
            break;
        }
    if (!slot) return nullptr;
    SDL_Window* window = CreateHeadlessGpuWindow(width, height);
    if (!window) return nullptr;
    GpuObject* object = GpuCreate(GpuSdkVersion);
    GpuPresentParameters params{};
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferCount = 1;
    params.SwapEffect = 1;
    params.DeviceWindow = window;
    params.Windowed = 1;
    params.PresentationInterval = 1;
    GpuDevice* device = nullptr;
    if (!object || GpuCreateDevice(object, 0, GpuDeviceTypeHal, window, GpuSoftwareVertexProcessing, &params,
                                   &device) != GpuOk) {
        if (object) GpuReleaseObject(object);
        SDL_DestroyWindow(window);
        return nullptr;
    }
    *slot = HeadlessDevice{device, object, window};
    return device;
}

void DestroyHeadlessGpuDevice(GpuDevice* device) {
    for (auto& h : Headless)
        if (h.Device == device && device) {
            GpuReleaseDevice(h.Device);
            GpuReleaseObject(h.Object);
            SDL_DestroyWindow(h.Window);
            h = HeadlessDevice{};
        }
}

// ---- The object
// ---------------------------------------------------------------------------------------------

GpuObject* GpuCreate(uint32_t sdkVersion) {
    if (sdkVersion != GpuSdkVersion || GpuHooks.FailCreateObject) return nullptr;
    int started = 0;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
        started = 1;
    }
    return new GpuObject{1, started};
}

uint32_t GpuReleaseObject(GpuObject* object) {
    if (!object || object->Refs == 0) return 0;
    if (--object->Refs != 0) return object->Refs;
    if (object->StartedVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    delete object;
    return 0;
}

int32_t GpuGetDeviceCaps(GpuObject* object, uint32_t adapter, uint32_t deviceType, GpuCaps* caps) {
    if (!object || !caps || adapter != 0 || deviceType != GpuDeviceTypeHal || GpuHooks.FailGetDeviceCaps)
        return GpuErrInvalidCall;
    if (GpuHooks.Caps) {
        *caps = *GpuHooks.Caps;
        return GpuOk;
    }
    *caps = GpuCaps{8192, 8192, 8, 8, 0xFFFFF, GpuRasterCapsScissorTest};
    return GpuOk;
}

int GpuGetWindowClientSize(SDL_Window* window, uint32_t* width, uint32_t* height) {
    if (!window) return -1;
    int w = 0, h = 0;
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)
        SDL_GL_GetDrawableSize(window, &w, &h);
    else
        SDL_GetWindowSize(window, &w, &h);
    if (w < 0 || h < 0) return -1;
    *width = uint32_t(w);
    *height = uint32_t(h);
    return 0;
}

namespace {

// Takes the back-buffer size from the parameters, or from the window when windowed and zero; at least 1x1.
void ChooseBackBufferSize(GpuDevice* device, GpuPresentParameters* params) {
    uint32_t w = params->BackBufferWidth, h = params->BackBufferHeight;
    if ((w == 0 || h == 0) && params->Windowed && device->Window) {
        uint32_t cw = 0, ch = 0;
        GpuGetWindowClientSize(device->Window, &cw, &ch);
        if (w == 0) w = cw;
        if (h == 0) h = ch;
    }
    device->Width = w ? w : 1;
    device->Height = h ? h : 1;
}

bool ValidParameters(const GpuPresentParameters* params) {
    uint32_t format = params->BackBufferFormat;
    if (format != GpuFormatUnknown && format != GpuFormatA8R8G8B8 && format != GpuFormatX8R8G8B8)
        return false;
    if (!params->Windowed && format == GpuFormatUnknown) return false;
    return params->BackBufferWidth <= 16384 && params->BackBufferHeight <= 16384;
}

} // namespace

int32_t GpuCreateDevice(GpuObject* object, uint32_t adapter, uint32_t deviceType, SDL_Window* focusWindow,
                        uint32_t behaviorFlags, GpuPresentParameters* parameters, GpuDevice** out) {
    (void)behaviorFlags;
    if (!out) return GpuErrInvalidCall;
    *out = nullptr;
    if (!object || !parameters || adapter != 0 || deviceType != GpuDeviceTypeHal) return GpuErrInvalidCall;
    if (GpuHooks.FailCreateDevice) return GpuErrNotAvailable;
    if (!ValidParameters(parameters)) return GpuErrInvalidCall;
    auto* device = new GpuDevice{};
    device->Window = parameters->DeviceWindow ? parameters->DeviceWindow : focusWindow;
    device->Params = *parameters;
    device->FailCall = GpuCallCount;
    ChooseBackBufferSize(device, parameters);
    if (device->Window) {
        if (!(SDL_GetWindowFlags(device->Window) & SDL_WINDOW_OPENGL)) {
            delete device;
            return GpuErrNotAvailable;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        device->Context = SDL_GL_CreateContext(device->Window);
        if (!device->Context) {
            SDL_GL_ResetAttributes();
            device->Context = SDL_GL_CreateContext(device->Window);
        }
        if (!device->Context) {
            delete device;
            return GpuErrNotAvailable;
        }
        device->Gl = true;
        CurrentContext = nullptr;
        MakeCurrent(device);
        SDL_GL_SetSwapInterval(parameters->PresentationInterval ? 1 : 0);
        glGenVertexArrays(1, &device->Vao);
        glGenSamplers(FixedStages, device->Samplers);
        for (uint32_t unit = 0; unit < FixedStages; ++unit) glBindSampler(unit, device->Samplers[unit]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glEnable(GL_PROGRAM_POINT_SIZE);
        if (!MakeBackBuffer(device)) {
            GpuReleaseDevice(device);
            return GpuErrNotAvailable;
        }
    }
    SetDefaultStates(device);
    *out = device;
    return GpuOk;
}

// ---- The device -------------------------------------------------------------------------------------------

uint32_t GpuReleaseDevice(GpuDevice* device) {
    if (!device) return 0;
    for (int row = 0; row < int(SamplerRows); ++row) BindTexture(device, row, nullptr);
    BindStream(device, nullptr);
    if (device->Gl) MakeCurrent(device);
    // Objects the engine still holds outlive the device as empty shells, so their Release stays safe.
    while (GpuTexture* texture = device->TextureList) {
        device->TextureList = texture->Next;
        if (device->Gl && texture->Gl) glDeleteTextures(1, &texture->Gl);
        texture->Gl = 0;
        texture->Device = nullptr;
    }
    while (GpuVertexBuffer* buffer = device->BufferList) {
        device->BufferList = buffer->Next;
        if (device->Gl && buffer->Gl) glDeleteBuffers(1, &buffer->Gl);
        buffer->Gl = 0;
        buffer->Device = nullptr;
    }
    if (device->Gl) {
        for (auto& entry : device->Programs)
            if (entry.second.Id) glDeleteProgram(entry.second.Id);
        glDeleteSamplers(FixedStages, device->Samplers);
        glDeleteVertexArrays(1, &device->Vao);
        glDeleteRenderbuffers(1, &device->ColorBuffer);
        glDeleteFramebuffers(1, &device->Fbo);
        SDL_GL_MakeCurrent(device->Window, nullptr);
        SDL_GL_DeleteContext(device->Context);
        CurrentContext = nullptr;
    }
    delete device;
    return 0;
}

int32_t GpuTestCooperativeLevel(GpuDevice* device) {
    if (!Enter(device, GpuCallTestCooperativeLevel)) return GpuErrDeviceLost;
    return device->Cooperative;
}

int32_t GpuReset(GpuDevice* device, GpuPresentParameters* parameters) {
    if (!Enter(device, GpuCallReset) || !parameters || !ValidParameters(parameters) || device->InScene)
        return GpuErrInvalidCall;
    // Default-pool objects must all have been released by their owners first.
    for (GpuTexture* t = device->TextureList; t; t = t->Next)
        if (t->Pool == GpuPoolDefault && t->Refs != 0) return GpuErrInvalidCall;
    for (GpuVertexBuffer* b = device->BufferList; b; b = b->Next)
        if (b->Pool == GpuPoolDefault && b->Refs != 0) return GpuErrInvalidCall;
    for (int row = 0; row < int(SamplerRows); ++row) BindTexture(device, row, nullptr);
    BindStream(device, nullptr);
    device->StreamOffset = device->StreamStride = 0;
    if (parameters->DeviceWindow) device->Window = parameters->DeviceWindow;
    device->Params = *parameters;
    device->Params.DeviceWindow = device->Window;
    ChooseBackBufferSize(device, parameters);
    if (!MakeBackBuffer(device)) return GpuErrNotAvailable;
    if (device->Gl) SDL_GL_SetSwapInterval(parameters->PresentationInterval ? 1 : 0);
    SetDefaultStates(device);
    device->Cooperative = GpuOk;
    return GpuOk;
}

int32_t GpuPresent(GpuDevice* device, const GpuRect* source, const GpuRect* dest, SDL_Window* window,
                   const void* dirtyRegion) {
    (void)source, (void)dest, (void)dirtyRegion;
    if (!Enter(device, GpuCallPresent) || device->InScene) return GpuErrInvalidCall;
    if (device->Cooperative != GpuOk) return GpuErrDeviceLost;
    if (!device->Gl) return GpuOk;
    SDL_Window* target = window ? window : device->Window;
    MakeCurrent(device);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(target, &w, &h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, device->Fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The back buffer's row 0 is the top; the window's is the bottom.
    glBlitFramebuffer(0, 0, GLint(device->Width), GLint(device->Height), 0, h, w, 0, GL_COLOR_BUFFER_BIT,
                      (uint32_t(w) == device->Width && uint32_t(h) == device->Height) ? GL_NEAREST
                                                                                      : GL_LINEAR);
    SDL_GL_SwapWindow(target);
    glBindFramebuffer(GL_FRAMEBUFFER, device->Fbo);
    device->RenderDirty = true;
    return GpuOk;
}

int32_t GpuBeginScene(GpuDevice* device) {
    if (!Enter(device, GpuCallBeginScene) || device->InScene) return GpuErrInvalidCall;
    device->InScene = 1;
    return GpuOk;
}

int32_t GpuEndScene(GpuDevice* device) {
    if (!Enter(device, GpuCallEndScene) || !device->InScene) return GpuErrInvalidCall;
    device->InScene = 0;
    if (device->Gl) {
        MakeCurrent(device);
        glFlush();
    }
    return GpuOk;
}

int32_t GpuClear(GpuDevice* device, uint32_t count, const GpuRect* rects, uint32_t flags, uint32_t color,
                 float z, uint32_t stencil) {
    (void)z, (void)stencil;
    if (!Enter(device, GpuCallClear) || (count && !rects)) return GpuErrInvalidCall;
    if (!(flags & GpuClearTarget) || !device->Gl) return GpuOk;
    MakeCurrent(device);
    glBindFramebuffer(GL_FRAMEBUFFER, device->Fbo);
    float c[4];
    ColorOf(color, c);
    glClearColor(c[0], c[1], c[2], device->Params.BackBufferFormat == GpuFormatA8R8G8B8 ? c[3] : 1.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The target area: the scissor rectangle when the test is on, else the whole buffer; each given
    // rectangle is cut to it.
    GpuRect area{0, 0, int32_t(device->Width), int32_t(device->Height)};
    if (device->RenderStates[RsScissorTestEnable]) {
        const GpuRect& s = device->Scissor;
        area = GpuRect{std::max(area.left, s.left), std::max(area.top, s.top), std::min(area.right, s.right),
                       std::min(area.bottom, s.bottom)};
    }
    glEnable(GL_SCISSOR_TEST);
    uint32_t n = count ? count : 1;
    for (uint32_t i = 0; i < n; ++i) {
        GpuRect r = area;
        if (count) {
            r.left = std::max(r.left, rects[i].left);
            r.top = std::max(r.top, rects[i].top);
            r.right = std::min(r.right, rects[i].right);
            r.bottom = std::min(r.bottom, rects[i].bottom);
        }
        if (r.right <= r.left || r.bottom <= r.top) continue;
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    device->RenderDirty = true;
    return GpuOk;
}

int32_t GpuSetRenderState(GpuDevice* device, uint32_t state, uint32_t value) {
    if (!Enter(device, GpuCallSetRenderState) || !IsRenderState(state)) return GpuErrInvalidCall;
    bool valid = true;
    switch (state) {
    case RsSrcBlend:
    case RsDestBlend:
    case RsSrcBlendAlpha:
    case RsDestBlendAlpha:
        valid = value >= 1 && value <= 15;
        break;
    case RsBlendOp:
    case RsBlendOpAlpha:
        valid = value >= 1 && value <= 5;
        break;
    case RsCullMode:
    case RsFillMode:
    case RsShadeMode:
        valid = value >= 1 && value <= 3;
        break;
    case RsAlphaFunc:
    case RsZFunc:
    case RsStencilFunc:
    case RsCcwStencilFunc:
        valid = value >= 1 && value <= 8;
        break;
    }
    if (!valid) return GpuErrInvalidCall;
    device->RenderStates[state] = value;
    device->RenderDirty = true;
    if (state == RsAlphaTestEnable || state == RsAlphaFunc || state == RsSpecularEnable ||
        state == RsShadeMode)
        device->ProgramDirty = true;
    return GpuOk;
}

int32_t GpuSetTextureStageState(GpuDevice* device, uint32_t stage, uint32_t type, uint32_t value) {
    if (!Enter(device, GpuCallSetTextureStageState) || stage >= StageCount || !IsStageType(type))
        return GpuErrInvalidCall;
    switch (type) {
    case TssColorOp:
    case TssAlphaOp:
        // The bump-mapping operations are not offered.
        if (value < 1 || value > 26 || value == 22 || value == 23) return GpuErrInvalidCall;
        break;
    case TssColorArg0:
    case TssColorArg1:
    case TssColorArg2:
    case TssAlphaArg0:
    case TssAlphaArg1:
    case TssAlphaArg2:
        if ((value & 0xF) > 6 || (value & ~0x3Fu)) return GpuErrInvalidCall;
        break;
    case TssResultArg:
        if (value != 1 && value != 5) return GpuErrInvalidCall;
        break;
    }
    device->StageStates[stage][type] = value;
    if (type != TssConstant) device->ProgramDirty = true;
    return GpuOk;
}

int32_t GpuSetSamplerState(GpuDevice* device, uint32_t sampler, uint32_t type, uint32_t value) {
    int row = SamplerRow(sampler);
    if (!Enter(device, GpuCallSetSamplerState) || row < 0 || type < 1 || type > 13) return GpuErrInvalidCall;
    switch (type) {
    case SampAddressU:
    case SampAddressV:
    case SampAddressW:
        if (value < 1 || value > 5) return GpuErrInvalidCall;
        break;
    case SampMagFilter:
    case SampMinFilter:
        if (value > 7) return GpuErrInvalidCall;
        break;
    case SampMipFilter:
        if (value > 3) return GpuErrInvalidCall;
        break;
    }
    device->SamplerStates[row][type] = value;
    if (row < int(FixedStages)) device->SamplerDirty |= 1u << row;
    return GpuOk;
}

int32_t GpuSetTexture(GpuDevice* device, uint32_t sampler, GpuTexture* texture) {
    int row = SamplerRow(sampler);
    if (!Enter(device, GpuCallSetTexture) || row < 0) return GpuErrInvalidCall;
    if (texture &&
        (texture->Device != device || texture->Pool == GpuPoolSystemMem || texture->Pool == GpuPoolScratch))
        return GpuErrInvalidCall;
    BindTexture(device, row, texture);
    return GpuOk;
}

int32_t GpuSetFVF(GpuDevice* device, uint32_t fvf) {
    if (!Enter(device, GpuCallSetFVF)) return GpuErrInvalidCall;
    if (fvf != 0 && !DecodeFvf(fvf).Valid) return GpuErrInvalidCall;
    if (device->Fvf != fvf) device->ProgramDirty = device->AttribsDirty = true;
    device->Fvf = fvf;
    return GpuOk;
}

int32_t GpuSetMaterial(GpuDevice* device, const GpuMaterial* material) {
    if (!Enter(device, GpuCallSetMaterial) || !material) return GpuErrInvalidCall;
    device->Material = *material;
    return GpuOk;
}

int32_t GpuSetStreamSource(GpuDevice* device, uint32_t stream, GpuVertexBuffer* buffer, uint32_t offset,
                           uint32_t stride) {
    if (!Enter(device, GpuCallSetStreamSource) || stream != 0) return GpuErrInvalidCall;
    if (buffer && (buffer->Device != device || offset >= buffer->Length || stride == 0 || stride > 255))
        return GpuErrInvalidCall;
    BindStream(device, buffer);
    device->StreamOffset = buffer ? offset : 0;
    device->StreamStride = buffer ? stride : 0;
    device->AttribsDirty = true;
    return GpuOk;
}

int32_t GpuSetScissorRect(GpuDevice* device, const GpuRect* rect) {
    if (!Enter(device, GpuCallSetScissorRect) || !rect) return GpuErrInvalidCall;
    device->Scissor = *rect;
    device->RenderDirty = true;
    return GpuOk;
}

int32_t GpuDrawPrimitive(GpuDevice* device, uint32_t type, uint32_t startVertex, uint32_t primitiveCount) {
    if (!Enter(device, GpuCallDrawPrimitive) || !device->InScene) return GpuErrInvalidCall;
    uint32_t vertices = VertexCount(type, primitiveCount);
    if (vertices == 0 || device->Fvf == 0 || !device->Stream || device->Stream->IsLocked)
        return GpuErrInvalidCall;
    GpuVertexBuffer* buffer = device->Stream;
    uint64_t end = uint64_t(device->StreamOffset) + (uint64_t(startVertex) + vertices) * device->StreamStride;
    if (end > buffer->Length) return GpuErrInvalidCall;
    FvfLayout layout = DecodeFvf(device->Fvf);
    // The attributes of each vertex are read within its stride, so none reaches past the buffer.
    if (!layout.Valid || layout.Size > device->StreamStride) return GpuErrInvalidCall;
    if (!device->Gl) return GpuOk;
    if (!PrepareDraw(device, layout)) return GpuErrInvalidCall;
    glDrawArrays(PrimitiveMode(type), GLint(startVertex), GLsizei(vertices));
    return GpuOk;
}

// ---- Textures
// ------------------------------------------------------------------------------------------------

int32_t GpuCreateTexture(GpuDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                         uint32_t format, uint32_t pool, GpuTexture** out) {
    if (!out) return GpuErrInvalidCall;
    *out = nullptr;
    if (!Enter(device, GpuCallCreateTexture)) return GpuErrInvalidCall;
    if (width == 0 || height == 0 || width > 8192 || height > 8192 || usage != 0 || pool > GpuPoolScratch)
        return GpuErrInvalidCall;
    if (format != GpuFormatA8R8G8B8 && format != GpuFormatX8R8G8B8 && format != GpuFormatA8 &&
        format != GpuFormatL8 && format != GpuFormatA8L8)
        return GpuErrInvalidCall;
    uint32_t full = FullMipCount(width, height);
    if (levels == 0 || levels > full) levels = full;
    auto* texture = new GpuTexture{};
    *texture =
        GpuTexture{device, 1, 0, width, height, levels, format, pool, usage, 0, {}, device->TextureList};
    if (device->Gl && pool != GpuPoolSystemMem && pool != GpuPoolScratch) {
        MakeCurrent(device);
        while (glGetError() != GL_NO_ERROR) {
        }
        glGenTextures(1, &texture->Gl);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture->Gl);
        GLenum internal, layout;
        GlFormat(format, &internal, &layout);
        for (uint32_t level = 0; level < levels; ++level) {
            uint32_t w, h;
            LevelSize(texture, level, &w, &h);
            glTexImage2D(GL_TEXTURE_2D, GLint(level), GLint(internal), GLsizei(w), GLsizei(h), 0, layout,
                         GL_UNSIGNED_BYTE, nullptr);
        }
        // Without this a one-level texture sampled with a mip filter would be incomplete and read black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
        GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
        if (format == GpuFormatX8R8G8B8) swizzle[3] = GL_ONE;
        if (format == GpuFormatA8) swizzle[0] = swizzle[1] = swizzle[2] = GL_ZERO, swizzle[3] = GL_RED;
        if (format == GpuFormatL8) swizzle[1] = swizzle[2] = GL_RED, swizzle[3] = GL_ONE;
        if (format == GpuFormatA8L8) swizzle[1] = swizzle[2] = GL_RED, swizzle[3] = GL_GREEN;
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        device->TextureDirty |= 1; // unit 0 was used for the upload
        if (glGetError() != GL_NO_ERROR) {
            glDeleteTextures(1, &texture->Gl);
            delete texture;
            return GpuErrOutOfVideoMemory;
        }
    }
    device->TextureList = texture;
    *out = texture;
    return GpuOk;
}

uint32_t GpuAddRefTexture(GpuTexture* texture) {
    return texture ? ++texture->Refs : 0;
}

uint32_t GpuReleaseTexture(GpuTexture* texture) {
    if (!texture || texture->Refs == 0) return 0;
    uint32_t left = --texture->Refs;
    FreeTextureIfUnused(texture);
    return left;
}

int32_t GpuLockRect(GpuTexture* texture, uint32_t level, GpuLockedRect* locked, const GpuRect* rect,
                    uint32_t flags) {
    (void)flags;
    if (!texture || !locked || level >= texture->Levels || level >= 16 || texture->Locked[level] || rect)
        return GpuErrInvalidCall;
    uint32_t w, h;
    LevelSize(texture, level, &w, &h);
    uint32_t pitch = w * BytesPerTexel(texture->Format);
    auto* bits = static_cast<uint8_t*>(calloc(size_t(pitch) * h, 1));
    if (!bits) return GpuErrOutOfVideoMemory;
    if (texture->Device && texture->Device->Gl && texture->Gl) {
        MakeCurrent(texture->Device);
        GLenum internal, layout;
        GlFormat(texture->Format, &internal, &layout);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture->Gl);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, GLint(level), layout, GL_UNSIGNED_BYTE, bits);
        texture->Device->TextureDirty |= 1;
    }
    texture->Locked[level] = bits;
    locked->Pitch = int32_t(pitch);
    locked->Bits = bits;
    return GpuOk;
}

int32_t GpuUnlockRect(GpuTexture* texture, uint32_t level) {
    if (!texture || level >= 16 || !texture->Locked[level]) return GpuErrInvalidCall;
    if (texture->Device && texture->Device->Gl && texture->Gl) {
        MakeCurrent(texture->Device);
        uint32_t w, h;
        LevelSize(texture, level, &w, &h);
        GLenum internal, layout;
        GlFormat(texture->Format, &internal, &layout);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture->Gl);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(w), GLsizei(h), layout, GL_UNSIGNED_BYTE,
                        texture->Locked[level]);
        texture->Device->TextureDirty |= 1;
    }
    free(texture->Locked[level]);
    texture->Locked[level] = nullptr;
    return GpuOk;
}

int32_t GpuGetLevelDesc(const GpuTexture* texture, uint32_t level, uint32_t* width, uint32_t* height) {
    if (!texture || level >= texture->Levels) return GpuErrInvalidCall;
    LevelSize(texture, level, width, height);
    return GpuOk;
}

uint32_t GpuGetLevelCount(const GpuTexture* texture) {
    return texture ? texture->Levels : 0;
}
uint32_t GpuGetTextureFormat(const GpuTexture* texture) {
    return texture ? texture->Format : 0;
}
uint32_t GpuGetTexturePool(const GpuTexture* texture) {
    return texture ? texture->Pool : 0;
}

namespace {

// Converts RGBA pixels into the texel layout of a level of the format.
void StoreTexels(const ImagePixels& image, uint32_t format, uint8_t* bits) {
    size_t n = size_t(image.Width) * image.Height;
    const uint8_t* p = image.Rgba;
    for (size_t i = 0; i < n; ++i, p += 4) {
        switch (format) {
        case GpuFormatA8:
            bits[i] = p[3];
            break;
        case GpuFormatL8:
            bits[i] = uint8_t((p[0] * 77 + p[1] * 150 + p[2] * 29 + 128) >> 8);
            break;
        case GpuFormatA8L8:
            bits[2 * i] = uint8_t((p[0] * 77 + p[1] * 150 + p[2] * 29 + 128) >> 8);
            bits[2 * i + 1] = p[3];
            break;
        default:
            bits[4 * i] = p[2];
            bits[4 * i + 1] = p[1];
            bits[4 * i + 2] = p[0];
            bits[4 * i + 3] = p[3];
            break;
        }
    }
}

int32_t TextureFromPixels(GpuDevice* device, const ImagePixels& image, uint32_t mipLevels, uint32_t usage,
                          uint32_t format, uint32_t pool, uint32_t filter, uint32_t mipFilter,
                          GpuImageInfo* info, GpuTexture** out) {
    (void)filter;
    if (format == GpuFormatUnknown) format = image.HasAlpha ? GpuFormatA8R8G8B8 : GpuFormatX8R8G8B8;
    // D3DX_DEFAULT (0xFFFFFFFF) and 0 both make the full chain.
    if (mipLevels == 0xFFFFFFFF) mipLevels = 0;
    if (mipFilter == 0xFFFFFFFF) mipFilter = GpuFilterBox;
    GpuTexture* texture = nullptr;
    int32_t result =
        GpuCreateTexture(device, image.Width, image.Height, mipLevels, usage, format, pool, &texture);
    if (result != GpuOk) return result;
    GpuLockedRect locked;
    if ((result = GpuLockRect(texture, 0, &locked, nullptr, 0)) != GpuOk) {
        GpuReleaseTexture(texture);
        return result;
    }
    StoreTexels(image, format, static_cast<uint8_t*>(locked.Bits));
    GpuUnlockRect(texture, 0);
    if (texture->Levels > 1 && device->Gl && texture->Gl) {
        MakeCurrent(device);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture->Gl);
        glGenerateMipmap(GL_TEXTURE_2D);
        device->TextureDirty |= 1;
    }
    if (info) *info = GpuImageInfo{image.Width, image.Height, 1, texture->Levels, format};
    *out = texture;
    return GpuOk;
}

} // namespace

int32_t GpuCreateTextureFromFileInMemoryEx(GpuDevice* device, const void* bytes, size_t count, uint32_t width,
                                           uint32_t height, uint32_t mipLevels, uint32_t usage,
                                           uint32_t format, uint32_t pool, uint32_t filter,
                                           uint32_t mipFilter, uint32_t colorKey, GpuImageInfo* info,
                                           GpuTexture** out) {
    (void)width, (void)height, (void)colorKey;
    if (!out) return GpuErrInvalidCall;
    *out = nullptr;
    if (!device) return GpuErrInvalidCall;
    ImagePixels image;
    if (DecodeImage(bytes, count, &image) != 0) return GpuErrInvalidCall;
    int32_t result =
        TextureFromPixels(device, image, mipLevels, usage, format, pool, filter, mipFilter, info, out);
    FreeImagePixels(&image);
    return result;
}

int32_t GpuCreateTextureFromFileEx(GpuDevice* device, const char* path, uint32_t width, uint32_t height,
                                   uint32_t mipLevels, uint32_t usage, uint32_t format, uint32_t pool,
                                   uint32_t filter, uint32_t mipFilter, uint32_t colorKey, GpuImageInfo* info,
                                   GpuTexture** out) {
    (void)width, (void)height, (void)colorKey;
    if (!out) return GpuErrInvalidCall;
    *out = nullptr;
    if (!device) return GpuErrInvalidCall;
    ImagePixels image;
    if (DecodeImageFile(path, &image) != 0) return GpuErrInvalidCall;
    int32_t result =
        TextureFromPixels(device, image, mipLevels, usage, format, pool, filter, mipFilter, info, out);
    FreeImagePixels(&image);
    return result;
}

// ---- Vertex buffers
// -------------------------------------------------------------------------------------------

int32_t GpuCreateVertexBuffer(GpuDevice* device, uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                              GpuVertexBuffer** out) {
    if (!out) return GpuErrInvalidCall;
    *out = nullptr;
    if (!Enter(device, GpuCallCreateVertexBuffer) || length == 0 || length > (64u << 20) ||
        pool > GpuPoolScratch)
        return GpuErrInvalidCall;
    (void)fvf;
    auto* data = static_cast<uint8_t*>(calloc(length, 1));
    if (!data) return GpuErrOutOfVideoMemory;
    auto* buffer = new GpuVertexBuffer{};
    buffer->Device = device;
    buffer->Refs = 1;
    buffer->Length = length;
    buffer->Usage = usage;
    buffer->Fvf = fvf;
    buffer->Pool = pool;
    buffer->Data = data;
    buffer->Orphan = 1;
    buffer->Next = device->BufferList;
    device->BufferList = buffer;
    *out = buffer;
    return GpuOk;
}

uint32_t GpuReleaseVertexBuffer(GpuVertexBuffer* buffer) {
    if (!buffer || buffer->Refs == 0) return 0;
    uint32_t left = --buffer->Refs;
    FreeBufferIfUnused(buffer);
    return left;
}

int32_t GpuLockVertexBuffer(GpuVertexBuffer* buffer, uint32_t offset, uint32_t size, void** data,
                            uint32_t flags) {
    if (!buffer || !data) return GpuErrInvalidCall;
    if (buffer->Device && !Enter(buffer->Device, GpuCallLockVertexBuffer)) return GpuErrInvalidCall;
    if (buffer->IsLocked || offset > buffer->Length) return GpuErrInvalidCall;
    if (size == 0) size = buffer->Length - offset;
    if (size > buffer->Length - offset) return GpuErrInvalidCall;
    if (flags & GpuLockDiscard) buffer->Orphan = 1;
    buffer->IsLocked = 1;
    buffer->LockOffset = offset;
    buffer->LockSize = size;
    *data = buffer->Data + offset;
    return GpuOk;
}

int32_t GpuUnlockVertexBuffer(GpuVertexBuffer* buffer) {
    if (!buffer) return GpuErrInvalidCall;
    if (buffer->Device && !Enter(buffer->Device, GpuCallUnlockVertexBuffer)) return GpuErrInvalidCall;
    if (!buffer->IsLocked) return GpuErrInvalidCall;
    buffer->IsLocked = 0;
    uint32_t lo = buffer->LockOffset, hi = buffer->LockOffset + buffer->LockSize;
    if (buffer->DirtyHi <= buffer->DirtyLo) {
        buffer->DirtyLo = lo;
        buffer->DirtyHi = hi;
    } else {
        if (lo < buffer->DirtyLo) buffer->DirtyLo = lo;
        if (hi > buffer->DirtyHi) buffer->DirtyHi = hi;
    }
    return GpuOk;
}
