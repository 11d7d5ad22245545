// The shader pair the device draws with, made from a plain-data key of the states that shape it: the key and
// the GLSL text are pure code, with no GL, so they are tested without a context.
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t GpuShaderStageCount = 8;
constexpr uint32_t GpuStageTypeCount = 33; // the stage states are kept by their number, 1-32

// Where each part of a vertex lies, decoded from an FVF code as Direct3D lays it out.
struct GpuFvfLayout {
    bool HasPosition;
    bool Transformed; // XYZRHW: screen pixels; other positions are taken as clip space under identity
                      // transforms
    uint32_t PositionFloats;
    bool Diffuse, Specular;
    uint32_t DiffuseOffset, SpecularOffset;
    uint32_t TexCount;
    uint32_t TexOffset[8], TexSize[8];
    uint32_t Size; // bytes of one vertex
};

// Every FVF word decodes: position types Direct3D does not define are read as XYZW, more than eight
// texture-coordinate sets as eight.
GpuFvfLayout GpuDecodeFvf(uint32_t fvf);

struct GpuShaderStage {
    uint32_t ColorOp, ColorArg0, ColorArg1, ColorArg2;
    uint32_t AlphaOp, AlphaArg0, AlphaArg1, AlphaArg2;
    uint32_t ResultArg, TexCoordIndex;
    uint32_t Textured; // a texture is bound and the stage reads it
    bool operator==(const GpuShaderStage&) const = default;
};

// Only words, zero-filled past the stages in use, so two keys are equal exactly when they make the same
// shaders. Values the device accepts without a meaning of their own are normalised to the nearest one the
// shaders draw (an unknown operation disables its stage, an unknown argument reads CURRENT).
struct GpuShaderKey {
    uint32_t Transformed;
    uint32_t Diffuse, Specular;
    uint32_t TexCount;
    uint32_t Flat;        // SHADEMODE flat: the first vertex's colours
    uint32_t SpecularAdd; // SPECULARENABLE
    uint32_t AlphaFunc;   // the alpha test's comparison, ALWAYS (8) when the test is off
    uint32_t StageCount;  // the stages before the first disabled one
    GpuShaderStage Stages[GpuShaderStageCount];
    bool operator==(const GpuShaderKey&) const = default;
};

// The key from the device's states: render states by number (256), stage states by stage and number, and
// which of the first eight samplers hold a texture (bit per sampler).
GpuShaderKey GpuMakeShaderKey(const uint32_t* renderStates, const uint32_t (*stageStates)[GpuStageTypeCount],
                              uint32_t boundSamplers, const GpuFvfLayout& layout);

// The GLSL 3.30 sources. The vertex shader reads position (0), diffuse (1), specular (2) and the texture
// coordinates (3 on); its uniforms are uScale (2 / back-buffer size) and uPointSize. The fragment shader's
// uniforms are uTFactor, uConst[8], uAlphaRef (0-255) and the samplers uTex0 to uTex7.
std::string GpuVertexShaderSource(const GpuShaderKey& key);
std::string GpuFragmentShaderSource(const GpuShaderKey& key);
