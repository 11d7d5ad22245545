// The shader key and the vertex layouts, without a GL context: which states make the same shaders and where
// each part of a vertex is read.
#include "platform/gpu.h"
#include "platform/gpu_shader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GpuShader, EveryFvfDecodesWithDirect3DsOffsets) {
    const struct {
        uint32_t fvf;
        bool transformed;
        uint32_t positionFloats, diffuse, specular, texCount, tex0, size;
    } cases[] = {
        // The engine's vertex: XYZRHW, DIFFUSE, SPECULAR, TEX2.
        {0x2C4, true, 4, 16, 20, 2, 24, 40},
        // XYZ, DIFFUSE, TEX1: untransformed, so twelve bytes of position.
        {0x142, false, 3, 12, 0, 1, 16, 24},
        // XYZB2 with a normal and a point size: two weights, twelve bytes of normal, four of size.
        {0x008 | 0x010 | 0x020 | 0x040, false, 3, 36, 0, 0, 0, 40},
        // XYZW, and a texture count above eight reads as eight sets of two.
        {0x4002 | 0xF00, false, 4, 0, 0, 8, 16, 80},
        // A three-component first set.
        {0x104 | (1u << 16), true, 4, 0, 0, 1, 16, 28},
    };
    for (auto& c : cases) {
        GpuFvfLayout layout = GpuDecodeFvf(c.fvf);
        SCOPED_TRACE(c.fvf);
        EXPECT_TRUE(layout.HasPosition);
        EXPECT_EQ(layout.Transformed, c.transformed);
        EXPECT_EQ(layout.PositionFloats, c.positionFloats);
        if (c.diffuse) {
            EXPECT_EQ(layout.DiffuseOffset, c.diffuse);
        }
        if (c.specular) {
            EXPECT_EQ(layout.SpecularOffset, c.specular);
        }
        EXPECT_EQ(layout.TexCount, c.texCount);
        if (c.texCount) {
            EXPECT_EQ(layout.TexOffset[0], c.tex0);
        }
        EXPECT_EQ(layout.Size, c.size);
    }
    EXPECT_FALSE(GpuDecodeFvf(0x040).HasPosition);
}

struct States {
    uint32_t rs[256] = {};
    uint32_t st[GpuShaderStageCount][GpuStageTypeCount] = {};
    States() {
        rs[GpuRsAlphaFunc] = 8;
        for (uint32_t s = 0; s < GpuShaderStageCount; ++s) {
            st[s][GpuTssColorOp] = s == 0 ? 4 : 1;
            st[s][GpuTssAlphaOp] = s == 0 ? 2 : 1;
            st[s][GpuTssColorArg1] = st[s][GpuTssAlphaArg1] = 2;
            st[s][GpuTssColorArg2] = st[s][GpuTssAlphaArg2] = 1;
            st[s][GpuTssTexCoordIndex] = s;
            st[s][GpuTssColorArg0] = st[s][GpuTssAlphaArg0] = st[s][GpuTssResultArg] = 1;
        }
    }
    GpuShaderKey Key(uint32_t bound = 1) const {
        return GpuMakeShaderKey(rs, st, bound, GpuDecodeFvf(0x2C4));
    }
};

// Keys decide which programs are shared: states that draw alike must give one key, or the program cache
// grows without end; states that draw differently must not, or a pass draws with another's shader.
TEST(GpuShader, KeysAreEqualExactlyWhenTheStatesDrawAlike) {
    const States defaults;
    const GpuShaderKey base = defaults.Key();
    EXPECT_EQ(base.StageCount, 1u);
    EXPECT_EQ(base.Stages[0].Textured, 1u);

    const struct {
        const char* what;
        void (*change)(States&);
        bool same;
    } cases[] = {
        {"a state of a stage after the first disabled one", [](States& s) { s.st[2][GpuTssColorOp] = 7; },
         true},
        {"the alpha reference (a uniform)", [](States& s) { s.rs[GpuRsAlphaRef] = 0x40; }, true},
        {"a comparison while the alpha test is off", [](States& s) { s.rs[GpuRsAlphaFunc] = 5; }, true},
        {"the stage constant (a uniform)", [](States& s) { s.st[0][GpuTssConstant] = 0xFF00FF00; }, true},
        {"argument bits without a meaning", [](States& s) { s.st[0][GpuTssColorArg1] = 0x42; }, true},
        {"a colour operation past the last known one, on stage 1",
         [](States& s) { s.st[1][GpuTssColorOp] = 40; }, true},
        {"a texture-coordinate index beyond the vertex's sets",
         [](States& s) { s.st[0][GpuTssTexCoordIndex] = 5; }, false},
        {"the alpha test's comparison",
         [](States& s) { s.rs[GpuRsAlphaTestEnable] = 1, s.rs[GpuRsAlphaFunc] = 5; }, false},
        {"the specular add", [](States& s) { s.rs[GpuRsSpecularEnable] = 1; }, false},
        {"flat shading", [](States& s) { s.rs[GpuRsShadeMode] = 1; }, false},
        {"a second stage", [](States& s) { s.st[1][GpuTssColorOp] = 4; }, false},
        {"the alpha operation", [](States& s) { s.st[0][GpuTssAlphaOp] = 4; }, false},
        {"the complement of an argument", [](States& s) { s.st[0][GpuTssColorArg1] = 0x12; }, false},
        {"a result into TEMP", [](States& s) { s.st[0][GpuTssResultArg] = 5; }, false},
    };
    for (auto& c : cases) {
        States changed;
        c.change(changed);
        EXPECT_EQ(changed.Key() == base, c.same) << c.what;
    }

    // Without a texture bound the stage reads opaque white: another shader, shared by every unbound stage.
    EXPECT_FALSE(defaults.Key(0) == base);
    EXPECT_EQ(defaults.Key(0).Stages[0].Textured, 0u);
    States selectDiffuse;
    selectDiffuse.st[0][GpuTssColorOp] = selectDiffuse.st[0][GpuTssAlphaOp] = 2;
    selectDiffuse.st[0][GpuTssColorArg1] = selectDiffuse.st[0][GpuTssAlphaArg1] = 0;
    EXPECT_EQ(selectDiffuse.Key(1).Stages[0].Textured, 0u); // bound, but not read

    // An unknown stage-0 operation, 0 included, disables the stage as DISABLE does.
    States disabled, unknown, zero;
    disabled.st[0][GpuTssColorOp] = 1;
    unknown.st[0][GpuTssColorOp] = 27;
    zero.st[0][GpuTssColorOp] = 0;
    EXPECT_EQ(disabled.Key().StageCount, 0u);
    EXPECT_TRUE(unknown.Key() == disabled.Key());
    EXPECT_TRUE(zero.Key() == disabled.Key());
}

TEST(GpuShader, SourcesFollowThePositionTypeAndThePremodulatedStage) {
    States s;
    GpuShaderKey transformed = s.Key();
    GpuShaderKey untransformed = GpuMakeShaderKey(s.rs, s.st, 1, GpuDecodeFvf(0x142));
    EXPECT_NE(GpuVertexShaderSource(transformed).find("+ 0.5"), std::string::npos);
    EXPECT_EQ(GpuVertexShaderSource(untransformed).find("+ 0.5"), std::string::npos);
    EXPECT_NE(GpuVertexShaderSource(untransformed).find("-aPosition.y"), std::string::npos);

    // PREMODULATE on stage 0 multiplies stage 1's texture by stage 0's result.
    s.st[0][GpuTssColorOp] = 17;
    s.st[1][GpuTssColorOp] = 4;
    std::string fs = GpuFragmentShaderSource(s.Key(3));
    EXPECT_NE(fs.find("vec4 t1 = texture(uTex1, vTex1.xy) * cur;"), std::string::npos) << fs;
    EXPECT_EQ(fs.find("vec4 t0 = texture(uTex0, vTex0.xy) * cur;"), std::string::npos) << fs;
}

} // namespace
