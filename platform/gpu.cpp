// The Direct3D-9-like device over OpenGL 3.3: states are kept by their Direct3D numbers and turned into GL
// state and a generated shader pair only when something is drawn or cleared.
#include "platform/gpu_private.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

// Setters store numbers in arrays on the device and raise dirty flags; a draw turns what is
// flagged into GL state, finds or builds the program for those states, uploads changed vertex
// bytes and then issues the GL draw. Rendering goes into an offscreen colour texture whose row 0
// is the top, and a present draws that texture onto the window, swaps, and paces itself by the
// clock. Vertex buffers and textures carry two counts, references held by callers and binds held
// by the device, and a vertex buffer is freed when both are zero. Draws need an open scene, while
// a present or a reset needs a closed one. GpuEnter counts the device calls and can make a chosen
// one fail.
GpuTestHooks GpuHooks = {};

namespace {

// Every D3DRENDERSTATETYPE member, as ranges of values.
constexpr uint32_t RenderStateRanges[][2] = {
    {7, 9},     {14, 16},   {19, 20},   {22, 29},   {34, 38},   {48, 48},   {52, 60},   {128, 137},
    {139, 143}, {145, 148}, {151, 152}, {154, 163}, {165, 168}, {170, 176}, {178, 195}, {198, 209}};

// Looks the number up in the inclusive ranges, so the gaps are refused: 8 lies in 7 to 9 and
// passes, 10 does not. Callers index RenderStates right after this test, so that array must reach
// at least 209, the highest number accepted.
bool IsRenderState(uint32_t state) {
    for (auto& range : RenderStateRanges)
        if (state >= range[0] && state <= range[1]) return true;
    return false;
}

// Guards the index into a row of StageStates in the same way; the highest number it lets through
// is 32.
bool IsStageType(uint32_t type) {
    return (type >= 1 && type <= 11) || (type >= 22 && type <= 24) || (type >= 26 && type <= 28) ||
           type == 32;
}

// Packs two separate number ranges into one run of rows: 0 to 15 stay as they are and the four
// samplers from GpuVertexSampler0 follow as 16 to 19, so GpuVertexSampler0 + 2 gives row 18. The
// answer is -1 for any other number, and callers must test for it before indexing.
int SamplerRow(uint32_t sampler) {
    if (sampler < 16) return int(sampler);
    if (sampler >= GpuVertexSampler0 && sampler < GpuVertexSampler0 + 4)
        return int(sampler - GpuVertexSampler0 + 16);
    return -1;
}

// Copies the bits and does not convert the number: 0x3F800000 gives 1.0. A pointer cast would
// break the language's aliasing rules, memcpy does not.
float FloatOf(uint32_t word) {
    float value;
    memcpy(&value, &word, 4);
    return value;
}

// The inverse of FloatOf, used to keep float-valued states in the arrays of words: 1.0f becomes
// 0x3F800000.
uint32_t WordOf(float value) {
    uint32_t word;
    memcpy(&word, &value, 4);
    return word;
}

// Splits 0xAARRGGBB into red, green, blue, alpha from 0 to 1: 0x80FF0000 gives 1, 0, 0 and about
// 0.502.
void ColorOf(uint32_t argb, float out[4]) {
    out[0] = float((argb >> 16) & 0xFF) / 255.0f;
    out[1] = float((argb >> 8) & 0xFF) / 255.0f;
    out[2] = float(argb & 0xFF) / 255.0f;
    out[3] = float(argb >> 24) / 255.0f;
}
} // namespace

namespace {
// The device GpuMakeCurrent last switched to. It is set back to null when a context is created or
// deleted, because a later device may be allocated at the address of a deleted one and would then
// pass for current.
GpuDevice* CurrentContext = nullptr;
} // namespace

// Other GL users in the process (SDL's own renderer) may have made their context current meanwhile.
void GpuMakeCurrent(GpuDevice* device) {
    // A device made without a window has Gl false and no context to switch to.
    if (device->Gl && (CurrentContext != device || SDL_GL_GetCurrentContext() != device->Context)) {
        SDL_GL_MakeCurrent(device->Window, device->Context);
        CurrentContext = device;
    }
}

// FailCall names the kind of call that is to fail, and GpuCallCount, which is no real call, means
// that none is. With FailAfter at 2, two calls of that kind pass and the third returns false.
bool GpuEnter(GpuDevice* device, GpuCall call) {
    // Counting comes before the decision to fail, and callers test GpuEnter ahead of their
    // arguments in the same condition, so refused calls are counted too.
    device->Counts.Calls[call] += 1;
    device->Counts.Total += 1;
    if (device->FailCall == call) {
        if (device->FailAfter == 0) {
            // A failure is used up once: it is disarmed here, so the next call of the same kind
            // goes through.
            device->FailCall = GpuCallCount;
            return false;
        }
        device->FailAfter -= 1;
    }
    return true;
}

namespace {

// Direct3D's own defaults, which a new or reset device holds.
void SetDefaultStates(GpuDevice* device) {
    uint32_t* rs = device->RenderStates;
    // States not named below start at zero, which leaves blending, the alpha test and the scissor
    // test off.
    memset(rs, 0, sizeof device->RenderStates);
    rs[GpuRsZEnable] = 1; // no depth buffer: ignored
    rs[GpuRsFillMode] = 3;
    rs[GpuRsShadeMode] = 2;
    rs[GpuRsZWriteEnable] = 1;
    rs[GpuRsLastPixel] = 1;
    rs[GpuRsSrcBlend] = 2;
    rs[GpuRsDestBlend] = 1;
    rs[GpuRsCullMode] = 3;
    rs[GpuRsZFunc] = 4;
    rs[GpuRsAlphaFunc] = 8;
    // Float-valued states hold the bits of a float. A plain integer 1 here would read back through
    // FloatOf as a number next to zero.
    rs[GpuRsFogEnd] = WordOf(1.0f);
    rs[GpuRsFogDensity] = WordOf(1.0f);
    rs[GpuRsStencilFail] = rs[GpuRsStencilZFail] = rs[GpuRsStencilPass] = 1;
    rs[GpuRsStencilFunc] = 8;
    rs[GpuRsStencilMask] = rs[GpuRsStencilWriteMask] = 0xFFFFFFFF;
    rs[GpuRsTextureFactor] = 0xFFFFFFFF;
    rs[GpuRsClipping] = rs[GpuRsLighting] = 1;
    rs[GpuRsColorVertex] = rs[GpuRsLocalViewer] = 1;
    rs[GpuRsDiffuseMaterialSource] = 1;
    rs[GpuRsSpecularMaterialSource] = 2;
    rs[GpuRsPointSize] = WordOf(1.0f);
    rs[GpuRsPointSizeMin] = WordOf(1.0f);
    rs[GpuRsPointScaleA] = WordOf(1.0f);
    rs[GpuRsMultiSampleAntiAlias] = 1;
    rs[GpuRsMultiSampleMask] = 0xFFFFFFFF;
    rs[GpuRsPointSizeMax] = WordOf(64.0f);
    rs[GpuRsColorWriteEnable] = 15;
    rs[GpuRsBlendOp] = 1;
    rs[GpuRsPositionDegree] = 3;
    rs[GpuRsNormalDegree] = 1;
    rs[GpuRsMinTessellationLevel] = rs[GpuRsMaxTessellationLevel] = WordOf(1.0f);
    rs[GpuRsAdaptiveTessZ] = WordOf(1.0f);
    rs[GpuRsCcwStencilFail] = rs[GpuRsCcwStencilZFail] = rs[GpuRsCcwStencilPass] = 1;
    rs[GpuRsCcwStencilFunc] = 8;
    rs[GpuRsColorWriteEnable1] = rs[GpuRsColorWriteEnable2] = rs[GpuRsColorWriteEnable3] = 15;
    rs[GpuRsBlendFactor] = 0xFFFFFFFF;
    rs[GpuRsSrcBlendAlpha] = 2;
    rs[GpuRsDestBlendAlpha] = 1;
    rs[GpuRsBlendOpAlpha] = 1;

    memset(device->StageStates, 0, sizeof device->StageStates);
    for (uint32_t s = 0; s < GpuShaderStageCount; ++s) {
        uint32_t* st = device->StageStates[s];
        // Stage 0 alone starts switched on: colour operation 4 is MODULATE and alpha operation 2
        // is SELECTARG1, while 1 is DISABLE for the stages after it.
        st[GpuTssColorOp] = s == 0 ? 4 : 1;
        st[GpuTssAlphaOp] = s == 0 ? 2 : 1;
        // Argument 2 is the texture and 1 the result of the stage before, so stage 0 starts as
        // texture times the incoming colour.
        st[GpuTssColorArg1] = st[GpuTssAlphaArg1] = 2;
        st[GpuTssColorArg2] = st[GpuTssAlphaArg2] = 1;
        // Each stage starts out reading the texture coordinate set of its own number.
        st[GpuTssTexCoordIndex] = s;
        st[GpuTssColorArg0] = st[GpuTssAlphaArg0] = st[GpuTssResultArg] = 1;
    }
    memset(device->SamplerStates, 0, sizeof device->SamplerStates);
    for (auto& row : device->SamplerStates) {
        // Address mode 1 is WRAP and filter 1 is POINT; the mip filter stays at zero, which
        // ApplySampler takes as no mipmaps.
        row[GpuSampAddressU] = row[GpuSampAddressV] = row[GpuSampAddressW] = 1;
        row[GpuSampMagFilter] = row[GpuSampMinFilter] = 1;
        row[GpuSampMaxAnisotropy] = 1;
    }
    device->Fvf = 0;
    device->Material = GpuMaterial{};
    // Width and Height must have been chosen before this runs, which is why creation and reset
    // both call ChooseBackBufferSize first.
    device->Scissor = GpuRect{0, 0, int32_t(device->Width), int32_t(device->Height)};
    // The arrays were overwritten without going through the setters, so the flags those would
    // raise are raised here by hand. 0xFF marks units 0 to 7.
    device->RenderDirty = device->ProgramDirty = device->AttribsDirty = true;
    device->SamplerDirty = device->TextureDirty = 0xFF;
}

// ---- Objects and their lifetimes -------------------------------------------------------------------------

void FreeBufferIfUnused(GpuVertexBuffer* buffer) {
    // A buffer its owner has released stays alive while it is still the device's stream; the
    // unbind then calls this again and frees it. Device is null once the device is gone, and then
    // only the memory is left to free.
    if (buffer->Refs != 0 || buffer->Binds != 0) return;
    GpuDevice* device = buffer->Device;
    if (device) {
        if (device->Gl && buffer->Gl) {
            GpuMakeCurrent(device);
            glDeleteBuffers(1, &buffer->Gl);
        }
        // A later buffer may be allocated at this address, and a stale match would let PrepareDraw
        // skip setting the attribute pointers.
        if (device->AttribBuffer == buffer) device->AttribBuffer = nullptr;
        // The walk keeps the address of the pointer that leads to each buffer, so the head of the
        // list and a middle entry are unlinked by the same assignment.
        for (GpuVertexBuffer** link = &device->BufferList; *link; link = &(*link)->Next)
            if (*link == buffer) {
                *link = buffer->Next;
                break;
            }
    }
    free(buffer->Data);
    delete buffer;
}

// Puts a texture, or null, into a sampler row and moves the bind counts with it. Binding what is
// already there returns early and raises no flags.
void BindTexture(GpuDevice* device, int row, GpuTexture* texture) {
    GpuTexture* old = device->Textures[row];
    if (old == texture) return;
    if (texture) texture->Binds += 1;
    device->Textures[row] = texture;
    // Rows from GpuFixedStages up are stored and can be read back, but have no dirty bit and no GL
    // unit here.
    if (row < int(GpuFixedStages)) {
        device->TextureDirty |= 1u << row;
        device->ProgramDirty = true; // a stage with and without a texture reads differently
    }
    if (old) {
        // The row already points at the new texture, so the device keeps no pointer to the old one
        // if the call below deletes it.
        old->Binds -= 1;
        GpuFreeTextureIfUnused(old);
    }
}

// Does for the vertex stream what BindTexture does for a row. It leaves StreamOffset and
// StreamStride alone; both callers set them right afterwards.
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
    // Without GL the size alone matters and the caller has already stored it, so this counts as
    // success.
    if (!device->Gl) return true;
    GpuMakeCurrent(device);
    if (!device->Fbo) glGenFramebuffers(1, &device->Fbo);
    // A texture rather than a renderbuffer: the present draws it onto the window.
    if (device->ColorBuffer) glDeleteTextures(1, &device->ColorBuffer);
    // The colour texture is made anew on each call, as a reset may change its size, while the
    // framebuffer object is kept.
    glGenTextures(1, &device->ColorBuffer);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, device->ColorBuffer);
    // The bind above displaced whatever unit 0 held, so the next draw has to bind its texture
    // there again.
    device->TextureDirty |= 1;
    // Always four channels (the rasteriser's fast paths want them); an X8R8G8B8 back buffer keeps alpha 1
    // by never writing it after the clear.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(device->Width), GLsizei(device->Height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    // Tells GL that the texture has a single level, so it counts as complete even under a
    // mipmapping filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, device->Fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, device->ColorBuffer, 0);
    // An incomplete framebuffer makes this return false, which creation and reset both report as
    // GpuErrNotAvailable.
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glViewport(0, 0, GLsizei(device->Width), GLsizei(device->Height));
    if (complete) {
        // The scissor box and the colour mask limit glClear too, so both are lifted first;
        // RenderDirty makes the next draw set them again.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // A texture made without data has undefined contents, so it starts as opaque black.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    device->RenderDirty = true;
    return complete;
}

// ---- Programs ---------------------------------------------------------------------------------------------

// The program of a key, its uniforms found and its samplers set; Id 0 when the GL refuses it.
GpuProgram BuildProgram(const GpuShaderKey& key) {
    GpuProgram program{};
    program.Key = key;
    GLuint id = GpuLinkProgram(GpuVertexShaderSource(key), GpuFragmentShaderSource(key));
    // The key goes back along with Id 0, so PrepareDraw caches the refusal and does not compile
    // the same shaders again at each draw.
    if (!id) return program;
    program.Id = id;
    // A uniform the shader does not use has location -1, which the glUniform calls ignore, so
    // draws set them all without asking.
    program.Scale = glGetUniformLocation(id, "uScale");
    program.TFactor = glGetUniformLocation(id, "uTFactor");
    program.Constants = glGetUniformLocation(id, "uConst");
    program.AlphaRef = glGetUniformLocation(id, "uAlphaRef");
    program.PointSize = glGetUniformLocation(id, "uPointSize");
    // glUniform1i acts on the program in use. Stage s reads texture unit s for the program's whole
    // life, so this is done once here and not per draw.
    glUseProgram(id);
    for (uint32_t s = 0; s < key.StageCount; ++s)
        glUniform1i(glGetUniformLocation(id, ("uTex" + std::to_string(s)).c_str()), GLint(s));
    return program;
}

// ---- The present ------------------------------------------------------------------------------------------

// The back buffer's row 0 is the top and the window's the bottom, so the present turns it over on its way to
// the window: one triangle that covers the window, sampling the back buffer upside down. GL's own turned-over
// blit would do the same, but on the software rasteriser its first use costs some 30 ms more than this one
// small program, at every start.
const char* const PresentVertexSource = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
    vUv = vec2(corner.x * 0.5 + 0.5, 0.5 - corner.y * 0.5);
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";
// The turning over is already in vUv. uBack is never set and so keeps GL's initial value 0, which
// is the unit the back buffer is bound to.
const char* const PresentFragmentSource = R"(#version 330 core
uniform sampler2D uBack;
in vec2 vUv;
out vec4 oColor;
void main() { oColor = texture(uBack, vUv); }
)";

GLuint BuildPresentProgram() {
    return GpuLinkProgram(PresentVertexSource, PresentFragmentSource);
}

// Draws the back buffer onto the window's w x h drawable, scaled with a linear filter when the sizes differ.
// The states it changes are marked for the next draw to set again. false when the GL refuses the program.
bool DrawBackBufferToWindow(GpuDevice* device, int w, int h) {
    // The program, vertex array and sampler are made at the first present and kept until the
    // device is released. If linking fails nothing else is made, and the next present tries again.
    if (!device->PresentProgram) {
        device->PresentProgram = BuildPresentProgram();
        if (!device->PresentProgram) return false;
        glGenVertexArrays(1, &device->PresentVao); // the triangle's corners come from the vertex index
        glGenSamplers(1, &device->PresentSampler);
        // With GL's default of repeating, a linear filter would mix the opposite edge into the
        // window's border pixels.
        glSamplerParameteri(device->PresentSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(device->PresentSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // At equal sizes each window pixel falls on one texel, so NEAREST copies it exactly. An
    // 800x600 back buffer on a 1600x1200 drawable takes LINEAR.
    GLint filter = uint32_t(w) == device->Width && uint32_t(h) == device->Height ? GL_NEAREST : GL_LINEAR;
    glSamplerParameteri(device->PresentSampler, GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(device->PresentSampler, GL_TEXTURE_MAG_FILTER, filter);
    // Framebuffer 0 is the window's own.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    // A draw may have left any of these on, and they would cut, blend, cull or outline the
    // covering triangle.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(device->PresentProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, device->ColorBuffer);
    // A sampler object overrides the texture's own filter and wrap settings for as long as it is
    // bound to the unit.
    glBindSampler(0, device->PresentSampler);
    glBindVertexArray(device->PresentVao);
    // Vertices 0, 1 and 2 come out at (-1,-1), (3,-1) and (-1,3), a triangle that contains the
    // whole window square. At (-1,-1), the window's bottom left, vUv is (0,1), which is the back
    // buffer's last row.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Samplers are bound to their units once, at creation, and draws do not bind them again, so
    // unit 0 must get its own back here.
    glBindSampler(0, device->Samplers[0]);
    // Draws do not set the viewport either; left at the window's size, it would scale all later
    // rendering.
    glViewport(0, 0, GLsizei(device->Width), GLsizei(device->Height));
    device->TextureDirty |= 1;
    device->RenderDirty = true;
    return true;
}

// ---- Fixed-function state to GL ---------------------------------------------------------------------------

// A factor Direct3D does not define draws as the state's default: ONE for a source, ZERO for a destination.
GLenum BlendFactor(uint32_t blend, GLenum unknown) {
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
    // 12 and 13 have no case because BlendPair handles them as a source; as a destination they end
    // up as the default.
    case 14:
        return GL_CONSTANT_COLOR;
    case 15:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    case 16: // SRCCOLOR2 and INVSRCCOLOR2 need a second output colour, which the stages do not make
        return GL_SRC_COLOR;
    case 17:
        return GL_ONE_MINUS_SRC_COLOR;
    }
    return unknown;
}

// 2 takes the destination from the source and 3 the source from the destination; 1, which is ADD,
// and undefined numbers add.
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
        *s = BlendFactor(src, GL_ONE);
        *d = BlendFactor(dst, GL_ZERO);
    }
}

// Sends the whole group of states whenever any of them changed. GL keeps what it was last told, so
// each switch is set either way, on or off.
void ApplyRenderStates(GpuDevice* device) {
    const uint32_t* rs = device->RenderStates;
    if (rs[GpuRsAlphaBlendEnable]) {
        glEnable(GL_BLEND);
        GLenum s, d, sa, da;
        BlendPair(rs[GpuRsSrcBlend], rs[GpuRsDestBlend], &s, &d);
        GLenum eq = BlendEquation(rs[GpuRsBlendOp]), eqa = eq;
        if (rs[GpuRsSeparateAlphaBlendEnable]) {
            BlendPair(rs[GpuRsSrcBlendAlpha], rs[GpuRsDestBlendAlpha], &sa, &da);
            eqa = BlendEquation(rs[GpuRsBlendOpAlpha]);
        } else {
            // Without separate alpha blending, the alpha channel follows the colour's factors and
            // equation.
            sa = s;
            da = d;
        }
        glBlendFuncSeparate(s, d, sa, da);
        glBlendEquationSeparate(eq, eqa);
        float factor[4];
        // This constant colour is what factors 14 and 15 refer to.
        ColorOf(rs[GpuRsBlendFactor], factor);
        glBlendColor(factor[0], factor[1], factor[2], factor[3]);
    } else {
        glDisable(GL_BLEND);
    }
    // Row 0 is the top, so a turn that is clockwise on the screen is counter-clockwise to GL.
    switch (rs[GpuRsCullMode]) {
    // Value 2 culls clockwise faces. Those are counter-clockwise to GL and so its front faces
    // under GL_CCW, hence GL_FRONT here and GL_BACK for value 3.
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
    if (rs[GpuRsScissorTestEnable])
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
    const GpuRect& r = device->Scissor;
    // The top goes in as GL's y without turning, since row 0 is the top. An inverted rectangle,
    // such as left 10 and right 5, gets width 0, because glScissor refuses negative sizes.
    glScissor(r.left, r.top, r.right > r.left ? r.right - r.left : 0,
              r.bottom > r.top ? r.bottom - r.top : 0);
    uint32_t mask = rs[GpuRsColorWriteEnable];
    // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha. Any format other than A8R8G8B8
    // keeps its alpha unwritten, whatever bit 8 says.
    bool alpha = (mask & 8) != 0 && device->Params.BackBufferFormat == GpuFormatA8R8G8B8;
    glColorMask(mask & 1, (mask & 2) != 0, (mask & 4) != 0, alpha);
    glPolygonMode(GL_FRONT_AND_BACK, rs[GpuRsFillMode] == 1   ? GL_POINT
                                     : rs[GpuRsFillMode] == 2 ? GL_LINE
                                                              : GL_FILL);
    // Direct3D takes a flat-shaded primitive's colour from its first vertex, while GL by default
    // takes the last.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
}

// Mode 1, which is WRAP, and undefined numbers both repeat.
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

// Writes into the unit's sampler object and not into the texture, so one texture can sit in two
// stages with different filters. Sampler objects are addressed by name, so no unit has to be made
// active.
void ApplySampler(GpuDevice* device, uint32_t unit) {
    const uint32_t* ss = device->SamplerStates[unit];
    GLuint sampler = device->Samplers[unit];
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressMode(ss[GpuSampAddressU]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressMode(ss[GpuSampAddressV]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, AddressMode(ss[GpuSampAddressW]));
    float border[4];
    ColorOf(ss[GpuSampBorderColor], border);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    bool magLinear = ss[GpuSampMagFilter] >= 2, minLinear = ss[GpuSampMinFilter] >= 2;
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    GLint min;
    // Filters past LINEAR (anisotropic, the pyramidal and Gaussian quads) filter linearly.
    switch (ss[GpuSampMipFilter]) {
    // GL has one setting for Direct3D's separate min and mip filters: min filter 2 with mip filter
    // 1 becomes GL_LINEAR_MIPMAP_NEAREST, and mip filter 0 stays on the base level.
    case 0:
        min = minLinear ? GL_LINEAR : GL_NEAREST;
        break;
    case 1:
        min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        break;
    default:
        min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        break;
    }
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, min);
    // The bias is stored as the bits of a float, whereas the mip level on the next line is a plain
    // integer.
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, FloatOf(ss[GpuSampMipMapLodBias]));
    // MAXMIPLEVEL names the most detailed level allowed, which is GL's lowest LOD: with mipmapping
    // on, a value of 2 keeps levels 0 and 1 from being used.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, float(ss[GpuSampMaxMipLevel]));
    float anisotropy =
        ss[GpuSampMinFilter] == 3 || ss[GpuSampMagFilter] == 3 ? float(ss[GpuSampMaxAnisotropy]) : 1.0f;
    // GL refuses an anisotropy below 1, so a stored 0 becomes 1; a stored 32 becomes 16.
    anisotropy = std::clamp(anisotropy, 1.0f, 16.0f);
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
}

// Brings the GL store up to the buffer's bytes, at least its first `needed` bytes. A discarding lock starts a
// store only as long as what is written and drawn from the start: one of the whole length at every flush
// was a megabyte allocated, and cleared by the software rasteriser, for each draw of a frame. A draw or a
// write past the store's end makes it the whole buffer.
void UploadBuffer(GpuVertexBuffer* buffer, uint32_t needed) {
    // A new GL name has no storage yet, and StoreBytes at 0 says so to the tests below.
    if (!buffer->Gl) {
        glGenBuffers(1, &buffer->Gl);
        buffer->StoreBytes = 0;
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer->Gl);
    // The first byte past what the GL store must hold. With bytes 0 to 400 dirty and a draw that
    // ends at 640, it is 640.
    uint32_t reach = std::max(buffer->DirtyHi > buffer->DirtyLo ? buffer->DirtyHi : 0, needed);
    if (buffer->Orphan) {
        // Specifying the data afresh lets the driver leave the old store to draws still reading
        // it, so nothing waits. The copy starts at byte 0 and comes from Data, which has all the
        // bytes, so those outside the dirty range are right as well.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(reach), reach ? buffer->Data : nullptr, GL_STREAM_DRAW);
        buffer->StoreBytes = reach;
        buffer->Orphan = 0;
    } else if (reach > buffer->StoreBytes) {
        // With a store of 400 bytes and a draw to 640 in a buffer of 4096, all 4096 are sent, and
        // later writes then fit the branch below.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(buffer->Length), buffer->Data, GL_STREAM_DRAW);
        buffer->StoreBytes = buffer->Length;
    } else if (buffer->DirtyHi > buffer->DirtyLo) {
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(buffer->DirtyLo),
                        GLsizeiptr(buffer->DirtyHi - buffer->DirtyLo), buffer->Data + buffer->DirtyLo);
    }
    // By now the store matches Data up to StoreBytes on every path, so nothing is left to send.
    buffer->DirtyLo = buffer->DirtyHi = 0;
}

// Describes the vertex to GL: attribute 0 is the position, 1 the diffuse and 2 the specular
// colour, and 3 to 10 the texture coordinates. Each pointer call captures the buffer bound at that
// moment, so the bind must come first.
void ApplyAttribs(GpuDevice* device, const GpuFvfLayout& layout) {
    GpuVertexBuffer* buffer = device->Stream;
    glBindBuffer(GL_ARRAY_BUFFER, buffer->Gl);
    GLsizei stride = GLsizei(device->StreamStride);
    // With a buffer bound, GL takes a byte offset in the form of a pointer. A stream offset of 64
    // and a diffuse colour 16 bytes into the vertex give 80; the start vertex is left to
    // glDrawArrays.
    auto at = [device](uint32_t offset) {
        return reinterpret_cast<const void*>(uintptr_t(device->StreamOffset + offset));
    };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, GLint(layout.PositionFloats), GL_FLOAT, GL_FALSE, stride, at(0));
    if (layout.Diffuse) {
        glEnableVertexAttribArray(1);
        // A colour word 0xAARRGGBB lies in memory as blue, green, red, alpha. GL_BGRA puts the
        // channels in order and GL_TRUE scales them to 0 to 1.
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(layout.DiffuseOffset));
    } else {
        glDisableVertexAttribArray(1);
        // A vertex without a diffuse colour counts as opaque white, so multiplying by it changes
        // nothing.
        glVertexAttrib4f(1, 1, 1, 1, 1);
    }
    if (layout.Specular) {
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(layout.SpecularOffset));
    } else {
        glDisableVertexAttribArray(2);
        // A missing specular colour is zero, so adding it changes nothing.
        glVertexAttrib4f(2, 0, 0, 0, 0);
    }
    for (uint32_t i = 0; i < 8; ++i) {
        if (i < layout.TexCount) {
            glEnableVertexAttribArray(3 + i);
            glVertexAttribPointer(3 + i, GLint(layout.TexSize[i]), GL_FLOAT, GL_FALSE, stride,
                                  at(layout.TexOffset[i]));
        } else {
            // Left enabled, an array from an earlier layout would still be fetched through its old
            // pointer.
            glDisableVertexAttribArray(3 + i);
        }
    }
    device->AttribBuffer = buffer;
    device->AttribsDirty = false;
}

// Brings the GL side up to the device's states for a draw. false when the program cannot be made.
bool PrepareDraw(GpuDevice* device, const GpuFvfLayout& layout, uint32_t end) {
    // The order matters: the context and the vertex array come first because everything below acts
    // on them, and the buffer is uploaded before the attributes are pointed at it. `end` is the
    // offset just past the last byte the draw reads.
    GpuMakeCurrent(device);
    glBindFramebuffer(GL_FRAMEBUFFER, device->Fbo);
    glBindVertexArray(device->Vao);
    if (device->RenderDirty) {
        ApplyRenderStates(device);
        device->RenderDirty = false;
    }
    if (device->ProgramDirty || device->Current < 0) {
        uint32_t bound = 0;
        // One bit for each unit that has a texture: textures in units 0 and 2 give 5.
        for (uint32_t unit = 0; unit < GpuFixedStages; ++unit)
            bound |= uint32_t(device->Textures[unit] != nullptr) << unit;
        GpuShaderKey key = GpuMakeShaderKey(device->RenderStates, device->StageStates, bound, layout);
        device->Current = -1;
        // The list is searched from the start and keeps its programs until the device is released.
        // Current is an index and not a pointer, because adding a program may move the vector's
        // elements.
        for (size_t i = 0; i < device->Programs.size(); ++i)
            if (device->Programs[i].Key == key) {
                device->Current = int(i);
                break;
            }
        if (device->Current < 0) {
            device->Programs.push_back(BuildProgram(key));
            device->Current = int(device->Programs.size() - 1);
        }
        device->ProgramDirty = false;
    }
    GpuProgram* program = &device->Programs[size_t(device->Current)];
    if (!program->Id) return false;
    glUseProgram(program->Id);
    const uint32_t* rs = device->RenderStates;
    // Uniform values belong to a program, and nothing tracks which program has seen which value,
    // so they are sent for each draw. Pixels are scaled to clip space, which is 2 units across: a
    // width of 800 gives 0.0025 per pixel.
    glUniform2f(program->Scale, 2.0f / float(device->Width), 2.0f / float(device->Height));
    float color[4];
    ColorOf(rs[GpuRsTextureFactor], color);
    glUniform4fv(program->TFactor, 1, color);
    // The array and the count sent below are both fixed at 8, so GpuShaderStageCount has to agree
    // with them.
    float constants[8][4];
    for (uint32_t s = 0; s < GpuShaderStageCount; ++s)
        ColorOf(device->StageStates[s][GpuTssConstant], constants[s]);
    glUniform4fv(program->Constants, 8, &constants[0][0]);
    // Only the low byte counts, and it is sent on the scale of 0 to 255 and not as a fraction:
    // 0x180 arrives as 128.
    glUniform1f(program->AlphaRef, float(rs[GpuRsAlphaRef] & 0xFF));
    float size = FloatOf(rs[GpuRsPointSize]);
    // Written as a negated test so that a NaN, which fails every comparison, becomes 1 as well.
    // Sizes end up between 1 and 256.
    if (!(size >= 1.0f)) size = 1.0f;
    if (size > 256.0f) size = 256.0f;
    glUniform1f(program->PointSize, size);
    for (uint32_t unit = 0; unit < GpuFixedStages; ++unit) {
        // Units whose bit is clear keep what GL already has. An empty unit gets texture 0, so the
        // texture of an earlier draw does not stay bound.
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
    // The last test catches a draw that wrote nothing new but reaches past a store that was made
    // short after a discard.
    if (buffer->DirtyHi > buffer->DirtyLo || buffer->Orphan || !buffer->Gl || end > buffer->StoreBytes) {
        UploadBuffer(buffer, end);
        device->AttribsDirty = true; // a new store: the pointers are set again
    }
    if (device->AttribsDirty || device->AttribBuffer != buffer) ApplyAttribs(device, layout);
    return true;
}

// Ten triangles take 30 vertices as a list and 12 as a strip or a fan. An unknown type gives 0,
// which GpuDrawPrimitive refuses.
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

// What falls through is GpuTriangleList, since VertexCount has already turned unknown types away.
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
} // namespace

// ---- Call counts and hooks --------------------------------------------------------------------------------

const GpuCallCounts* GpuGetCallCounts(const GpuDevice* device) {
    return &device->Counts;
}
uint64_t GpuCallsOf(const GpuDevice* device, GpuCall call) {
    // GpuCallCount and anything above it lie outside the array and count as zero calls.
    return call < GpuCallCount ? device->Counts.Calls[call] : 0;
}
void GpuResetCallCounts(GpuDevice* device) {
    // A failure armed by GpuInjectFailure stays armed.
    device->Counts = GpuCallCounts{};
}

// Holds one failure at a time, so a second call replaces the first. An `after` of 0 fails the very
// next call of that kind, and passing GpuCallCount as the kind disarms it.
void GpuInjectFailure(GpuDevice* device, GpuCall call, uint32_t after) {
    device->FailCall = call;
    device->FailAfter = after;
}

// Any status but GpuOk makes GpuPresent answer GpuErrDeviceLost until a reset succeeds; draws and
// setters do not look at it.
void GpuSetCooperativeLevel(GpuDevice* device, int32_t status) {
    device->Cooperative = status;
}

uint32_t GpuLiveTextures(const GpuDevice* device, uint32_t pool) {
    uint32_t n = 0;
    for (GpuTexture* t = device->TextureList; t; t = t->Next) n += t->Pool == pool;
    return n;
}

// The list also holds buffers that were released but are still bound as the stream, so those are
// counted too.
uint32_t GpuLiveVertexBuffers(const GpuDevice* device, uint32_t pool) {
    uint32_t n = 0;
    for (GpuVertexBuffer* b = device->BufferList; b; b = b->Next) n += b->Pool == pool;
    return n;
}

// `count` is in pixels and not bytes: a 640x480 back buffer needs room for 307200.
int32_t GpuReadBackBuffer(GpuDevice* device, uint32_t* pixels, size_t count) {
    if (!device->Gl || count < size_t(device->Width) * device->Height) return GpuErrInvalidCall;
    GpuMakeCurrent(device);
    // Empties GL's record of earlier errors, so the check after the read speaks for this read
    // alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, device->Fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // BGRA bytes are the little-endian words 0xAARRGGBB; the back buffer's row 0 is the top row.
    glReadPixels(0, 0, GLsizei(device->Width), GLsizei(device->Height), GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    return glGetError() == GL_NO_ERROR ? GpuOk : GpuErrInvalidCall;
}

// y counts from the top, like the back buffer's rows. Pixels outside are refused here because
// glReadPixels would return undefined values for them.
int32_t GpuReadBackPixel(GpuDevice* device, uint32_t x, uint32_t y, uint32_t* argb) {
    if (!device->Gl || x >= device->Width || y >= device->Height) return GpuErrInvalidCall;
    GpuMakeCurrent(device);
    glBindFramebuffer(GL_FRAMEBUFFER, device->Fbo);
    glReadPixels(GLint(x), GLint(y), 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, argb);
    return GpuOk;
}

int64_t GpuGetPresentPeriod(const GpuDevice* device) {
    return device->PresentPeriod;
}

void GpuGetBackBufferSize(const GpuDevice* device, uint32_t* width, uint32_t* height) {
    *width = device->Width;
    *height = device->Height;
}

// Gives back the number as it was set, even where GL draws it as something else. A refused state
// leaves *value untouched.
int32_t GpuGetRenderState(const GpuDevice* device, uint32_t state, uint32_t* value) {
    if (!IsRenderState(state)) return GpuErrInvalidCall;
    *value = device->RenderStates[state];
    return GpuOk;
}

int32_t GpuGetTextureStageState(const GpuDevice* device, uint32_t stage, uint32_t type, uint32_t* value) {
    if (stage >= GpuShaderStageCount || !IsStageType(type)) return GpuErrInvalidCall;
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
    // The pointer comes without a reference added to it. Null stands both for an empty row and for
    // a sampler number that does not exist.
    return row < 0 ? nullptr : device->Textures[row];
}

// The window is hidden but still has the OpenGL flag, without which GpuCreateDevice refuses it.
// Video is started here if need be, so the GpuCreate that follows finds it running and does not
// take on stopping it.
SDL_Window* CreateHeadlessGpuWindow(uint32_t width, uint32_t height) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    return SDL_CreateWindow("Quendril", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, int(width),
                            int(height), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

void DestroyHeadlessGpuWindow(SDL_Window* window) {
    if (window) SDL_DestroyWindow(window);
}

namespace {
// The three things that have to be taken down together. A null Device marks the slot as free.
struct HeadlessDevice {
    GpuDevice* Device;
    GpuObject* Object;
    SDL_Window* Window;
};
// Static storage starts zeroed, so all eight slots begin free; a ninth device at the same time is
// refused.
HeadlessDevice Headless[8];
} // namespace

GpuDevice* CreateHeadlessGpuDevice(uint32_t width, uint32_t height) {
    HeadlessDevice* slot = nullptr;
    for (auto& h : Headless)
        if (!h.Device) {
            slot = &h;
            break;
        }
    // The slot is looked for before anything is created, so a full table leaves nothing to clean
    // up.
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
        // A failed GpuCreateDevice has already cleaned up after itself, so the object and the
        // window are what remains.
        if (object) GpuReleaseObject(object);
        SDL_DestroyWindow(window);
        return nullptr;
    }
    *slot = HeadlessDevice{device, object, window};
    return device;
}

void DestroyHeadlessGpuDevice(GpuDevice* device) {
    // A device that is not in the table is ignored, and the test for null keeps a null argument
    // from matching the free slots.
    for (auto& h : Headless)
        if (h.Device == device && device) {
            // The device goes first because its context belongs to the window, which is destroyed
            // last.
            GpuReleaseDevice(h.Device);
            GpuReleaseObject(h.Object);
            SDL_DestroyWindow(h.Window);
            h = HeadlessDevice{};
        }
}

// ---- The object -------------------------------------------------------------------------------------------

GpuObject* GpuCreate(uint32_t sdkVersion) {
    // `started` records whether this object switched SDL's video on, so that its release switches
    // off only what it started itself.
    if (sdkVersion != GpuSdkVersion || GpuHooks.FailCreateObject) return nullptr;
    int started = 0;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
        started = 1;
    }
    return new GpuObject{1, started};
}

// Returns the references left, and at zero deletes the object.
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
    // Caps set in the hooks replace the built-in ones as a whole.
    if (GpuHooks.Caps) {
        *caps = *GpuHooks.Caps;
        return GpuOk;
    }
    *caps = GpuCaps{8192, 8192, 8, 8, 0xFFFFF, GpuRasterCapsScissorTest};
    return GpuOk;
}

// For a GL window the size is in drawable pixels, which on a high-density display can exceed the
// window's own size. On -1 the outputs are left as they were.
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
    // Each zero side is filled in on its own: a windowed 0x600 takes its width from the window and
    // keeps 600. A window that reports 0, or no window at all, ends as 1. The parameters are not
    // written back, so the device's Width and Height are what counts.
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

// An unknown format is accepted only when windowed. A size of 0 passes, since ChooseBackBufferSize
// fills it in afterwards.
bool ValidParameters(const GpuPresentParameters* params) {
    uint32_t format = params->BackBufferFormat;
    if (format != GpuFormatUnknown && format != GpuFormatA8R8G8B8 && format != GpuFormatX8R8G8B8)
        return false;
    if (!params->Windowed && format == GpuFormatUnknown) return false;
    return params->BackBufferWidth <= 16384 && params->BackBufferHeight <= 16384;
}

// The refreshes a present waits for: DEFAULT and ONE one, TWO, THREE and FOUR (2, 4, 8) that many,
// IMMEDIATE none.
uint32_t RefreshesOf(uint32_t interval) {
    switch (interval) {
    case GpuPresentIntervalImmediate:
        return 0;
    case 2:
        return 2;
    case 4:
        return 3;
    case 8:
        return 4;
    }
    return 1;
}

// The display's refresh period from its mode, and with it the present's; the swap interval follows, so a
// driver that can wait for the display does.
void ChoosePresentPeriod(GpuDevice* device) {
    // Needs the device's context current, because the swap interval set at the end applies to the
    // current one.
    uint32_t refreshes = RefreshesOf(device->Params.PresentationInterval);
    // When this variable is set, whatever its value, it overrides the interval asked for and turns
    // the waiting off.
    if (getenv("QUENDRIL_PRESENT_IMMEDIATE")) refreshes = 0;
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(device->Window);
    int rate = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    // An unknown display, a failed query and a mode that reports no rate all count as 60 Hz.
    if (rate <= 0) rate = 60;
    // In nanoseconds: one refresh at 60 Hz is 16666666 and two are 33333333. Zero refreshes give
    // period 0, which turns PacePresent off.
    device->PresentPeriod = int64_t(refreshes) * 1000000000 / rate;
    // Zero means that no present has happened yet, so the first one is not delayed.
    device->LastPresent = 0;
    // The driver is asked for one refresh at most; longer intervals are made up by PacePresent.
    SDL_GL_SetSwapInterval(refreshes ? 1 : 0);
}

// The monotonic clock does not jump when the system's time of day is set, which would upset the
// pacing.
int64_t SystemClock() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void SystemSleep(int64_t nanoseconds) {
    timespec wait{time_t(nanoseconds / 1000000000), long(nanoseconds % 1000000000)};
    // A signal can cut the sleep short; the time left is then written back into `wait` and the
    // loop sleeps that. clock_nanosleep returns the error itself and does not set errno.
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &wait, &wait) == EINTR) {
    }
}

int64_t PresentClock() {
    return GpuHooks.Clock ? GpuHooks.Clock() : SystemClock();
}

// After a swap: a present that came sooner than a period after the last one sleeps the rest, whether or not
// the driver waited for the display. The next period counts from when this one was due, not from when the
// sleep ended, so oversleeping does not slow the rate.
//
// Where the swap waits for the display, its return lies on the display's refreshes and a wait here would
// only keep the loop a fixed lag behind them, frame after frame (a lag any late frame leaves); timing alone
// cannot tell such a swap from one that returned at once after work of the same length. So the next period
// counts from a little before this one was due, an eighth of the swap's own time and at most 1/64 of the
// period: behind a waiting swap a lag melts within a few frames, and where the swap did not wait the rate
// rises by at most 1/64 (61 frames a second at 60 Hz), by next to nothing for a swap that returns at once.
void PacePresent(GpuDevice* device, int64_t swapStart) {
    const int64_t period = device->PresentPeriod;
    if (period <= 0) return;
    int64_t now = PresentClock();
    int64_t since = now - device->LastPresent;
    // A present that comes later than a period is not held back, and the next one counts from it.
    // The test for a negative value covers a clock that went backwards.
    if (device->LastPresent != 0 && since >= 0 && since < period) {
        int64_t due = device->LastPresent + period;
        (GpuHooks.Sleep ? GpuHooks.Sleep : SystemSleep)(due - now);
        // `now` is still the time before the sleep, so this is how long the swap itself took.
        int64_t swapped = now - swapStart;
        now = PresentClock();
        // With a period of 16 ms, a last present at 100, a swap begun at 102 and back at 110, due
        // is 116 and the sleep 6 ms. The swap took 8, so due drops by the smaller of 1 and 0.25,
        // and the next period counts from 115.75.
        due -= std::min(swapped / 8, period / 64);
        // After oversleeping by a whole period or more the real time is kept; counting from the
        // old due time would send the next presents out in a rush.
        if (now - due < period) now = due;
    }
    device->LastPresent = now;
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
    // The window in the parameters wins over the focus window. With neither, the device has no GL:
    // it keeps states and answers calls, but draws nothing.
    device->Window = parameters->DeviceWindow ? parameters->DeviceWindow : focusWindow;
    device->Params = *parameters;
    // Zero could name a real call, so the value that means no failure has to be set explicitly.
    device->FailCall = GpuCallCount;
    device->Current = -1;
    ChooseBackBufferSize(device, parameters);
    if (device->Window) {
        // SDL makes a GL context only for a window created with this flag, and it cannot be added
        // afterwards.
        if (!(SDL_GetWindowFlags(device->Window) & SDL_WINDOW_OPENGL)) {
            delete device;
            return GpuErrNotAvailable;
        }
        // SDL reads these when the context is created, so they must come first. Nothing here uses
        // depth or stencil.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        device->Context = SDL_GL_CreateContext(device->Window);
        if (!device->Context) {
            // A second try with SDL's default attributes, for a driver that refuses the exact
            // request.
            SDL_GL_ResetAttributes();
            device->Context = SDL_GL_CreateContext(device->Window);
        }
        if (!device->Context) {
            delete device;
            return GpuErrNotAvailable;
        }
        device->Gl = true;
        CurrentContext = nullptr;
        GpuMakeCurrent(device);
        ChoosePresentPeriod(device);
        glGenVertexArrays(1, &device->Vao);
        glGenSamplers(GpuFixedStages, device->Samplers);
        // Sampler i is bound to unit i for the device's life; later changes go into the sampler
        // objects themselves.
        for (uint32_t unit = 0; unit < GpuFixedStages; ++unit) glBindSampler(unit, device->Samplers[unit]);
        // Lets texture uploads take rows of any byte length, without padding to four.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Without this GL ignores the point size the vertex shader writes.
        glEnable(GL_PROGRAM_POINT_SIZE);
        if (!MakeBackBuffer(device)) {
            // From here on there are GL objects and a context to free, so the full release is
            // used; the earlier exits only had the struct.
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
    // There is no reference count on the device: one call destroys it.
    if (!device) return 0;
    // Unbinding comes first, while the context and the lists still exist, so objects kept alive by
    // a bind alone can be freed in the normal way.
    for (int row = 0; row < int(GpuSamplerRows); ++row) BindTexture(device, row, nullptr);
    BindStream(device, nullptr);
    if (device->Gl) GpuMakeCurrent(device);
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
        // A null Device tells FreeBufferIfUnused that there is no list or GL name left, and
        // GpuLockVertexBuffer that there is no call to count.
        buffer->Device = nullptr;
    }
    if (device->Gl) {
        for (GpuProgram& program : device->Programs)
            if (program.Id) glDeleteProgram(program.Id);
        glDeleteSamplers(GpuFixedStages, device->Samplers);
        glDeleteVertexArrays(1, &device->Vao);
        if (device->PresentProgram) glDeleteProgram(device->PresentProgram);
        // If nothing was ever presented these names are 0, which GL's delete calls ignore.
        glDeleteSamplers(1, &device->PresentSampler);
        glDeleteVertexArrays(1, &device->PresentVao);
        glDeleteTextures(1, &device->ColorBuffer);
        glDeleteFramebuffers(1, &device->Fbo);
        // The context is taken off the thread before it is deleted.
        SDL_GL_MakeCurrent(device->Window, nullptr);
        SDL_GL_DeleteContext(device->Context);
        CurrentContext = nullptr;
    }
    delete device;
    return 0;
}

int32_t GpuTestCooperativeLevel(GpuDevice* device) {
    // An injected failure here looks to the caller like a lost device.
    if (!GpuEnter(device, GpuCallTestCooperativeLevel)) return GpuErrDeviceLost;
    return device->Cooperative;
}

int32_t GpuReset(GpuDevice* device, GpuPresentParameters* parameters) {
    // All checks come before the first change, so a reset refused here leaves the device as it
    // was.
    if (!GpuEnter(device, GpuCallReset) || !parameters || !ValidParameters(parameters) || device->InScene)
        return GpuErrInvalidCall;
    // Default-pool objects must all have been released by their owners first.
    for (GpuTexture* t = device->TextureList; t; t = t->Next)
        if (t->Pool == GpuPoolDefault && t->Refs != 0) return GpuErrInvalidCall;
    for (GpuVertexBuffer* b = device->BufferList; b; b = b->Next)
        if (b->Pool == GpuPoolDefault && b->Refs != 0) return GpuErrInvalidCall;
    // This also frees default-pool buffers that a bind alone kept alive, which the checks above
    // let through because their Refs is 0.
    for (int row = 0; row < int(GpuSamplerRows); ++row) BindTexture(device, row, nullptr);
    BindStream(device, nullptr);
    device->StreamOffset = device->StreamStride = 0;
    // Parameters without a window keep the present one, and the stored copy is then given the
    // window in use.
    if (parameters->DeviceWindow) device->Window = parameters->DeviceWindow;
    device->Params = *parameters;
    device->Params.DeviceWindow = device->Window;
    ChooseBackBufferSize(device, parameters);
    if (!MakeBackBuffer(device)) return GpuErrNotAvailable;
    if (device->Gl) ChoosePresentPeriod(device);
    SetDefaultStates(device);
    // A successful reset is what ends a lost state set through GpuSetCooperativeLevel.
    device->Cooperative = GpuOk;
    return GpuOk;
}

int32_t GpuPresent(GpuDevice* device, const GpuRect* source, const GpuRect* dest, SDL_Window* window,
                   const void* dirtyRegion) {
    (void)source, (void)dest, (void)dirtyRegion;
    if (!GpuEnter(device, GpuCallPresent) || device->InScene) return GpuErrInvalidCall;
    if (device->Cooperative != GpuOk) return GpuErrDeviceLost;
    if (!device->Gl) return GpuOk;
    SDL_Window* target = window ? window : device->Window;
    GpuMakeCurrent(device);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(target, &w, &h);
    if (!DrawBackBufferToWindow(device, w, h)) return GpuErrNotAvailable;
    // Read just before the swap so PacePresent can tell how long the swap took. Without pacing the
    // clock is not read.
    int64_t swapStart = device->PresentPeriod > 0 ? PresentClock() : 0;
    SDL_GL_SwapWindow(target);
    glBindFramebuffer(GL_FRAMEBUFFER, device->Fbo);
    device->RenderDirty = true;
    PacePresent(device, swapStart);
    return GpuOk;
}

int32_t GpuBeginScene(GpuDevice* device) {
    // Scenes do not nest: a second begin before the end is refused.
    if (!GpuEnter(device, GpuCallBeginScene) || device->InScene) return GpuErrInvalidCall;
    device->InScene = 1;
    return GpuOk;
}

int32_t GpuEndScene(GpuDevice* device) {
    if (!GpuEnter(device, GpuCallEndScene) || !device->InScene) return GpuErrInvalidCall;
    device->InScene = 0;
    if (device->Gl) {
        GpuMakeCurrent(device);
        // Hands the queued commands to the driver without waiting for them to finish.
        glFlush();
    }
    return GpuOk;
}

int32_t GpuClear(GpuDevice* device, uint32_t count, const GpuRect* rects, uint32_t flags, uint32_t color,
                 float z, uint32_t stencil) {
    (void)z, (void)stencil;
    // No rectangles with a count of zero means the whole target, but a count without rectangles is
    // refused.
    if (!GpuEnter(device, GpuCallClear) || (count && !rects)) return GpuErrInvalidCall;
    // Clearing depth or stencil alone succeeds and does nothing, as the back buffer has neither.
    if (!(flags & GpuClearTarget) || !device->Gl) return GpuOk;
    GpuMakeCurrent(device);
    glBindFramebuffer(GL_FRAMEBUFFER, device->Fbo);
    float c[4];
    ColorOf(color, c);
    // Formats without alpha are cleared to alpha 1, whatever the colour word says.
    glClearColor(c[0], c[1], c[2], device->Params.BackBufferFormat == GpuFormatA8R8G8B8 ? c[3] : 1.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The target area: the scissor rectangle when the test is on, else the whole buffer; each given
    // rectangle is cut to it.
    GpuRect area{0, 0, int32_t(device->Width), int32_t(device->Height)};
    if (device->RenderStates[GpuRsScissorTestEnable]) {
        const GpuRect& s = device->Scissor;
        // The overlap of the two: in an 800x600 buffer, a scissor of -10, 20, 100, 900 leaves 0,
        // 20, 100, 600.
        area = GpuRect{std::max(area.left, s.left), std::max(area.top, s.top), std::min(area.right, s.right),
                       std::min(area.bottom, s.bottom)};
    }
    // glClear has no rectangle of its own but obeys the scissor box, so each area is cleared
    // through it, even when the device's own scissor test is off.
    glEnable(GL_SCISSOR_TEST);
    // With no rectangles the loop runs once, over the whole area.
    uint32_t n = count ? count : 1;
    for (uint32_t i = 0; i < n; ++i) {
        GpuRect r = area;
        if (count) {
            r.left = std::max(r.left, rects[i].left);
            r.top = std::max(r.top, rects[i].top);
            r.right = std::min(r.right, rects[i].right);
            r.bottom = std::min(r.bottom, rects[i].bottom);
        }
        // A rectangle outside the area comes out inverted or empty, and glScissor would refuse a
        // negative size.
        if (r.right <= r.left || r.bottom <= r.top) continue;
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The mask and the scissor were changed behind the stored states, so the next draw sets them
    // again.
    device->RenderDirty = true;
    return GpuOk;
}

// Every value is taken and kept, as Direct3D 9 takes it; what the GL cannot do is drawn as the nearest thing
// it can when a draw reads the state.
int32_t GpuSetRenderState(GpuDevice* device, uint32_t state, uint32_t value) {
    if (!GpuEnter(device, GpuCallSetRenderState) || !IsRenderState(state)) return GpuErrInvalidCall;
    device->RenderStates[state] = value;
    device->RenderDirty = true;
    // Core GL has no alpha test, so that and the others named here concern the shader. The texture
    // factor and the alpha reference are uniforms sent at each draw and need no new program.
    if (state == GpuRsAlphaTestEnable || state == GpuRsAlphaFunc || state == GpuRsSpecularEnable ||
        state == GpuRsShadeMode)
        device->ProgramDirty = true;
    return GpuOk;
}

int32_t GpuSetTextureStageState(GpuDevice* device, uint32_t stage, uint32_t type, uint32_t value) {
    if (!GpuEnter(device, GpuCallSetTextureStageState) || stage >= GpuShaderStageCount || !IsStageType(type))
        return GpuErrInvalidCall;
    device->StageStates[stage][type] = value;
    // The stage constant is a uniform too, so changing it keeps the program.
    if (type != GpuTssConstant) device->ProgramDirty = true;
    return GpuOk;
}

int32_t GpuSetSamplerState(GpuDevice* device, uint32_t sampler, uint32_t type, uint32_t value) {
    int row = SamplerRow(sampler);
    if (!GpuEnter(device, GpuCallSetSamplerState) || row < 0 || type < 1 || type > 13)
        return GpuErrInvalidCall;
    device->SamplerStates[row][type] = value;
    // The rows for vertex samplers are stored and no more, so they have no dirty bit.
    if (row < int(GpuFixedStages)) device->SamplerDirty |= 1u << row;
    return GpuOk;
}

int32_t GpuSetTexture(GpuDevice* device, uint32_t sampler, GpuTexture* texture) {
    int row = SamplerRow(sampler);
    if (!GpuEnter(device, GpuCallSetTexture) || row < 0) return GpuErrInvalidCall;
    // A texture left over from a released device has a null Device and is refused too. Null is
    // accepted and empties the row.
    if (texture &&
        (texture->Device != device || texture->Pool == GpuPoolSystemMem || texture->Pool == GpuPoolScratch))
        return GpuErrInvalidCall;
    BindTexture(device, row, texture);
    return GpuOk;
}

int32_t GpuSetFVF(GpuDevice* device, uint32_t fvf) {
    if (!GpuEnter(device, GpuCallSetFVF)) return GpuErrInvalidCall;
    // The vertex format decides both the shader and the attribute pointers; setting the same one
    // again costs nothing.
    if (device->Fvf != fvf) device->ProgramDirty = device->AttribsDirty = true;
    device->Fvf = fvf;
    return GpuOk;
}

int32_t GpuSetMaterial(GpuDevice* device, const GpuMaterial* material) {
    if (!GpuEnter(device, GpuCallSetMaterial) || !material) return GpuErrInvalidCall;
    device->Material = *material;
    return GpuOk;
}

int32_t GpuSetStreamSource(GpuDevice* device, uint32_t stream, GpuVertexBuffer* buffer, uint32_t offset,
                           uint32_t stride) {
    // There is one vertex stream, number 0.
    if (!GpuEnter(device, GpuCallSetStreamSource) || stream != 0) return GpuErrInvalidCall;
    // The offset must lie inside the buffer and the stride between 1 and 255. Without a buffer
    // both are ignored and stored as 0.
    if (buffer && (buffer->Device != device || offset >= buffer->Length || stride == 0 || stride > 255))
        return GpuErrInvalidCall;
    BindStream(device, buffer);
    device->StreamOffset = buffer ? offset : 0;
    device->StreamStride = buffer ? stride : 0;
    // BindStream returns early for a buffer already bound, so a new offset or stride alone has to
    // raise the flag here.
    device->AttribsDirty = true;
    return GpuOk;
}

int32_t GpuSetScissorRect(GpuDevice* device, const GpuRect* rect) {
    if (!GpuEnter(device, GpuCallSetScissorRect) || !rect) return GpuErrInvalidCall;
    // Kept as given, even when inverted or outside the back buffer; ApplyRenderStates and GpuClear
    // sort that out when they use it.
    device->Scissor = *rect;
    device->RenderDirty = true;
    return GpuOk;
}

int32_t GpuDrawPrimitive(GpuDevice* device, uint32_t type, uint32_t startVertex, uint32_t primitiveCount) {
    if (!GpuEnter(device, GpuCallDrawPrimitive) || !device->InScene) return GpuErrInvalidCall;
    uint32_t vertices = VertexCount(type, primitiveCount);
    // A locked buffer may still be half written, so drawing from it is refused.
    if (vertices == 0 || device->Fvf == 0 || !device->Stream || device->Stream->IsLocked)
        return GpuErrInvalidCall;
    GpuVertexBuffer* buffer = device->Stream;
    // The first byte past the draw, computed in 64 bits so that the sum does not wrap. Offset 0,
    // start vertex 4, 6 vertices and stride 20 give 200. Once it is within Length, it fits the 32
    // bits PrepareDraw takes.
    uint64_t end = uint64_t(device->StreamOffset) + (uint64_t(startVertex) + vertices) * device->StreamStride;
    if (end > buffer->Length) return GpuErrInvalidCall;
    GpuFvfLayout layout = GpuDecodeFvf(device->Fvf);
    // The attributes of each vertex are read within its stride, so none reaches past the buffer.
    if (layout.Size > device->StreamStride) return GpuErrInvalidCall;
    // Without a position there is nothing to place.
    if (!device->Gl || !layout.HasPosition) return GpuOk;
    if (!PrepareDraw(device, layout, uint32_t(end))) return GpuErrInvalidCall;
    glDrawArrays(PrimitiveMode(type), GLint(startVertex), GLsizei(vertices));
    // GL leaves out a line's last pixel; Direct3D draws it unless LASTPIXEL is off. A one-pixel point on each
    // line's end puts it in.
    if ((type == GpuLineList || type == GpuLineStrip) && device->RenderStates[GpuRsLastPixel]) {
        // PrepareDraw left this program in use, and it sets the point size again at the next draw,
        // so nothing has to be restored.
        glUniform1f(device->Programs[size_t(device->Current)].PointSize, 1.0f);
        if (type == GpuLineStrip)
            glDrawArrays(GL_POINTS, GLint(startVertex + primitiveCount), 1);
        else
            for (uint32_t line = 0; line < primitiveCount; ++line)
                glDrawArrays(GL_POINTS, GLint(startVertex + 2 * line + 1), 1);
    }
    return GpuOk;
}

// ---- Vertex buffers ---------------------------------------------------------------------------------------

int32_t GpuCreateVertexBuffer(GpuDevice* device, uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                              GpuVertexBuffer** out) {
    if (!out) return GpuErrInvalidCall;
    *out = nullptr;
    // The longest buffer allowed is 64 MiB, and an empty one is refused.
    if (!GpuEnter(device, GpuCallCreateVertexBuffer) || length == 0 || length > (64u << 20) ||
        pool > GpuPoolScratch)
        return GpuErrInvalidCall;
    (void)fvf;
    // Zeroed, because an upload can send bytes the caller never wrote.
    auto* data = static_cast<uint8_t*>(calloc(length, 1));
    if (!data) return GpuErrOutOfVideoMemory;
    auto* buffer = new GpuVertexBuffer{};
    buffer->Device = device;
    // This one reference belongs to the caller, who gives it back through GpuReleaseVertexBuffer.
    buffer->Refs = 1;
    buffer->Length = length;
    buffer->Usage = usage;
    buffer->Fvf = fvf;
    buffer->Pool = pool;
    buffer->Data = data;
    // No GL buffer is made yet: the first draw makes it in UploadBuffer, and this mark keeps that
    // first store as short as the draw and the writes need.
    buffer->Orphan = 1;
    buffer->Next = device->BufferList;
    device->BufferList = buffer;
    *out = buffer;
    return GpuOk;
}

uint32_t GpuReleaseVertexBuffer(GpuVertexBuffer* buffer) {
    if (!buffer || buffer->Refs == 0) return 0;
    // The count is saved first because the next call may delete the buffer. A result of 0 does not
    // mean it is gone, as it may still be bound.
    uint32_t left = --buffer->Refs;
    FreeBufferIfUnused(buffer);
    return left;
}

int32_t GpuLockVertexBuffer(GpuVertexBuffer* buffer, uint32_t offset, uint32_t size, void** data,
                            uint32_t flags) {
    if (!buffer || !data) return GpuErrInvalidCall;
    // A buffer that outlived its device can still be locked, since its memory is its own; there is
    // just no device to count the call.
    if (buffer->Device && !GpuEnter(buffer->Device, GpuCallLockVertexBuffer)) return GpuErrInvalidCall;
    if (buffer->IsLocked || offset > buffer->Length) return GpuErrInvalidCall;
    // Size 0 means the rest of the buffer: length 1000 and offset 400 give 600.
    if (size == 0) size = buffer->Length - offset;
    // Since the offset is already known to be within Length, this subtraction cannot wrap, whereas
    // adding offset and size could.
    if (size > buffer->Length - offset) return GpuErrInvalidCall;
    // Discarding marks the GL store for replacement at the next upload. The bytes in Data stay, so
    // the caller still sees the old contents.
    if (flags & GpuLockDiscard) buffer->Orphan = 1;
    buffer->IsLocked = 1;
    buffer->LockOffset = offset;
    buffer->LockSize = size;
    *data = buffer->Data + offset;
    return GpuOk;
}

int32_t GpuUnlockVertexBuffer(GpuVertexBuffer* buffer) {
    if (!buffer) return GpuErrInvalidCall;
    if (buffer->Device && !GpuEnter(buffer->Device, GpuCallUnlockVertexBuffer)) return GpuErrInvalidCall;
    if (!buffer->IsLocked) return GpuErrInvalidCall;
    buffer->IsLocked = 0;
    // The range becomes dirty at the unlock and not at the lock, because the caller writes in
    // between.
    uint32_t lo = buffer->LockOffset, hi = buffer->LockOffset + buffer->LockSize;
    if (buffer->DirtyHi <= buffer->DirtyLo) {
        buffer->DirtyLo = lo;
        buffer->DirtyHi = hi;
    } else {
        // A single range is kept and it grows to cover both: 0 to 100 and 300 to 400 become 0 to
        // 400. The bytes between are sent needlessly but correctly, as they come from Data.
        if (lo < buffer->DirtyLo) buffer->DirtyLo = lo;
        if (hi > buffer->DirtyHi) buffer->DirtyHi = hi;
    }
    return GpuOk;
}
