// The shader key and the GLSL generated from it: the fixed-function stage combiner, specular add and alpha
// test as text.
#include "platform/gpu_shader.h"

#include "platform/gpu.h"

// Turns a vertex format and the fixed-function states into GLSL 3.30 text. The decoded layout and
// the states are reduced to a key, and both sources are built from that key alone; values such as
// the texture factor, the stage constants and the alpha reference stay uniforms, so changing them
// needs no other program. The vertex and fragment sources of a program must come from the same
// key, as their varyings have to match to link. No state is kept here, so equal keys give equal
// text, which is what lets GpuLinkProgram find a kept binary by the hash of the sources.
GpuFvfLayout GpuDecodeFvf(uint32_t fvf) {
    GpuFvfLayout layout{};
    uint32_t offset = 0;
    uint32_t position = fvf & 0x400E;
    if (position == GpuFvfXyzRhw) {
        layout.HasPosition = layout.Transformed = true;
        layout.PositionFloats = 4;
        offset = 16;
    } else if (position == 0x002 || (position >= 0x006 && position <= 0x00E)) {
        // XYZ, then XYZB1 to XYZB5: three floats and up to five blend weights, which nothing reads.
        layout.HasPosition = true;
        layout.PositionFloats = 3;
        // Each step of 2 in the position code past 0x004 adds one 4-byte weight: 0x008 gives 12 +
        // 4 * ((8 - 4) / 2) = 20 bytes.
        offset = 12 + (position == 0x002 ? 0 : 4 * ((position - 4) / 2));
    } else if (position != 0) {
        layout.HasPosition = true; // XYZW
        layout.PositionFloats = 4;
        offset = 16;
    }
    // The fields lie in a fixed order: position, normal, point size, diffuse, specular, texture
    // sets. A field that is not read must still move the offset, or everything after it would be
    // fetched from the wrong place.
    if (fvf & 0x010) offset += 12; // a normal: unlit, not read
    if (fvf & 0x020) offset += 4;  // a point size: not read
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
    // The count field can hold up to 15; sets past the eighth are left out of the layout and of
    // Size.
    if (layout.TexCount > 8) layout.TexCount = 8;
    // Indexed by the two-bit size code of each set, where code 0 means two floats and code 3 means
    // one. A transformed vertex with both colours and two sets of code 0 has its sets at 24 and
    // 32, and a Size of 40.
    static const uint32_t sizes[4] = {2, 3, 4, 1};
    for (uint32_t i = 0; i < layout.TexCount; ++i) {
        layout.TexOffset[i] = offset;
        layout.TexSize[i] = sizes[(fvf >> (16 + 2 * i)) & 3];
        offset += 4 * layout.TexSize[i];
    }
    layout.Size = offset;
    return layout;
}

namespace {

bool KnownOp(uint32_t op) {
    return op >= 1 && op <= 26;
}

// An argument keeps its complement (0x10) and alpha-replicate (0x20) modifiers; other bits mean nothing, and
// a selector past CONSTANT (6) reads CURRENT.
uint32_t NormalArg(uint32_t arg) {
    // Dropping the bits without meaning lets states that differ only in them share one key, and so
    // one program: 0x47 and 0x01 both become 1.
    uint32_t select = arg & 0xF;
    return (select > 6 ? 1 : select) | (arg & 0x30);
}

bool StageReadsTexture(const GpuShaderStage& st) {
    // All six arguments are looked at whatever the operations are, so a texture argument that the
    // operation ignores still counts as a read.
    const uint32_t args[] = {st.ColorArg0, st.ColorArg1, st.ColorArg2,
                             st.AlphaArg0, st.AlphaArg1, st.AlphaArg2};
    for (uint32_t a : args)
        if ((a & 0xF) == 2) return true;
    // Operations 13 and 15 blend by the texture's alpha even when no argument names the texture.
    return st.ColorOp == 13 || st.ColorOp == 15 || st.AlphaOp == 13 || st.AlphaOp == 15;
}

} // namespace

GpuShaderKey GpuMakeShaderKey(const uint32_t* rs, const uint32_t (*stageStates)[GpuStageTypeCount],
                              uint32_t boundSamplers, const GpuFvfLayout& layout) {
    // Zeroed first, so that stages past the last live one stay zero and their leftover states
    // cannot make a different key.
    GpuShaderKey key{};
    key.Transformed = layout.Transformed;
    key.Diffuse = layout.Diffuse;
    key.Specular = layout.Specular;
    key.TexCount = layout.TexCount;
    key.Flat = rs[GpuRsShadeMode] == 1;
    key.SpecularAdd = rs[GpuRsSpecularEnable] != 0;
    uint32_t func = rs[GpuRsAlphaFunc];
    // 8 stands for a test that always passes; a disabled test and a function out of range both
    // become 8, and the fragment source then has no test.
    key.AlphaFunc = rs[GpuRsAlphaTestEnable] && func >= 1 && func <= 8 ? func : 8;
    for (uint32_t s = 0; s < GpuShaderStageCount; ++s) {
        const uint32_t* words = stageStates[s];
        uint32_t colorOp = words[GpuTssColorOp];
        // The first disabled or unknown colour operation ends the chain, even if later stages are
        // set up.
        if (!KnownOp(colorOp) || colorOp == 1) break;
        GpuShaderStage& st = key.Stages[s];
        st.ColorOp = colorOp;
        // An alpha operation of 1 does not end the chain: the stage passes on the alpha it
        // received.
        st.AlphaOp = KnownOp(words[GpuTssAlphaOp]) ? words[GpuTssAlphaOp] : 1;
        st.ColorArg0 = NormalArg(words[GpuTssColorArg0]);
        st.ColorArg1 = NormalArg(words[GpuTssColorArg1]);
        st.ColorArg2 = NormalArg(words[GpuTssColorArg2]);
        st.AlphaArg0 = NormalArg(words[GpuTssAlphaArg0]);
        st.AlphaArg1 = NormalArg(words[GpuTssAlphaArg1]);
        st.AlphaArg2 = NormalArg(words[GpuTssAlphaArg2]);
        st.ResultArg = (words[GpuTssResultArg] & 0xF) == 5 ? 5 : 1;
        st.TexCoordIndex = words[GpuTssTexCoordIndex] & 0xFFFF;
        if (st.TexCoordIndex >= layout.TexCount) st.TexCoordIndex = 0xFFFF; // reads (0, 0)
        // False when nothing is bound or nothing reads the texture; the fragment source then uses
        // opaque white for this stage.
        st.Textured = (boundSamplers >> s & 1) && StageReadsTexture(st);
        key.StageCount = s + 1;
    }
    return key;
}

namespace {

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
    // Replication is applied inside the complement: argument 0x32 at stage 0 becomes (vec4(1.0) -
    // vec4((t0).a)).
    if (arg & 0x20) value = "vec4((" + value + ").a)";
    if (arg & 0x10) value = "(vec4(1.0) - " + value + ")";
    return value;
}

// The expression of one stage operation over the components sel (".rgb" or ".a"); current is what the stage
// received.
std::string OpExpr(uint32_t op, const std::string& a0, const std::string& a1, const std::string& a2,
                   const std::string& sel, const std::string& texture, const std::string& current,
                   bool color) {
    // The parentheses keep each argument whole under the selector and under the operators put
    // around it.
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
        return x1; // PREMODULATE: the next stage's texture is multiplied by this result
    case 18:
        if (color) return x1 + " + (" + a1 + ").a * " + x2;
        // For alpha, operations 18 to 21 leave the switch and end as the plain product below.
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
    case 22:
    case 23:
        // Bump mapping would move the next stage's texture coordinates; they stay, and the stage passes on
        // what it received.
        return "(" + current + ")" + sel;
    case 24: {
        // The arguments hold signed vectors moved into 0 to 1, hence the 0.5 taken off. Two equal
        // arguments of (1, 0.5, 0.5) give a dot product of 0.25, which the factor 4 brings to 1.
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
    // Only operations that cannot leave 0 to 1 may be listed, since later stages rely on cur and
    // temp being in range. Operation 5 is not: 2 * 0.8 * 0.9 is 1.44 and has to be clamped.
    switch (op) {
    case 2:
    case 3:
    case 4:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:
    case 22:
    case 23:
    case 26:
        return expression;
    }
    return "clamp(" + expression + ", 0.0, 1.0)";
}

} // namespace

std::string GpuVertexShaderSource(const GpuShaderKey& key) {
    std::string varying = key.Flat ? "flat " : "";
    // Every input is a vec4; GL fills components the buffer does not supply with 0, 0 and 1, so a
    // three-float position gets a w of 1. Texture sets start at location 3.
    std::string vs = "#version 330 core\n"
                     "layout(location = 0) in vec4 aPosition;\n"
                     "layout(location = 1) in vec4 aDiffuse;\n"
                     "layout(location = 2) in vec4 aSpecular;\n";
    for (uint32_t i = 0; i < key.TexCount; ++i)
        vs += "layout(location = " + std::to_string(3 + i) + ") in vec4 aTex" + std::to_string(i) + ";\n";
    vs += "uniform vec2 uScale;\nuniform float uPointSize;\n";
    vs += varying + "out vec4 vDiffuse;\n" + varying + "out vec4 vSpecular;\n";
    for (uint32_t i = 0; i < key.TexCount; ++i) vs += "out vec4 vTex" + std::to_string(i) + ";\n";
    vs += "void main() {\n";
    // A transformed position carries 1/w. Multiplying by w undoes GL's division, so the point
    // stays in place while the varyings are interpolated in perspective. With a uScale of 0.125, x
    // = 0 becomes 0.5 * 0.125 - 1 = -0.9375, the centre of the first of 16 pixels.
    if (key.Transformed)
        // Direct3D's pixel centres lie on integer coordinates, GL's half a pixel further on; row 0 is the
        // top.
        vs += "    float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;\n"
              "    vec2 p = (aPosition.xy + 0.5) * uScale - 1.0;\n"
              "    gl_Position = vec4(p * w, 0.0, w);\n";
    else
        // Clip space as every transform at its identity leaves it; up is the top row.
        vs += "    gl_Position = vec4(aPosition.x, -aPosition.y, 0.0, aPosition.w);\n";
    vs += "    gl_PointSize = uPointSize;\n"
          "    vDiffuse = aDiffuse;\n    vSpecular = aSpecular;\n";
    for (uint32_t i = 0; i < key.TexCount; ++i)
        vs += "    vTex" + std::to_string(i) + " = aTex" + std::to_string(i) + ";\n";
    vs += "}\n";
    return vs;
}

std::string GpuFragmentShaderSource(const GpuShaderKey& key) {
    std::string varying = key.Flat ? "flat " : "";
    std::string fs = "#version 330 core\n";
    fs += varying + "in vec4 vDiffuse;\n" + varying + "in vec4 vSpecular;\n";
    for (uint32_t i = 0; i < key.TexCount; ++i) fs += "in vec4 vTex" + std::to_string(i) + ";\n";
    // uConst is indexed by the stage number, so its size bounds how many stages a key may have.
    fs += "uniform vec4 uTFactor;\nuniform vec4 uConst[8];\nuniform float uAlphaRef;\n";
    for (uint32_t s = 0; s < key.StageCount; ++s) fs += "uniform sampler2D uTex" + std::to_string(s) + ";\n";
    // With no live stage the output is the diffuse colour. A result sent to temp reaches the
    // output only if a later stage reads it, as fragColor is taken from cur.
    fs += "out vec4 fragColor;\nvoid main() {\n    vec4 cur = vDiffuse;\n    vec4 temp = vec4(0.0);\n";
    for (uint32_t s = 0; s < key.StageCount; ++s) {
        const GpuShaderStage& st = key.Stages[s];
        std::string n = std::to_string(s), t = "t" + n;
        std::string coord =
            st.TexCoordIndex < key.TexCount ? "vTex" + std::to_string(st.TexCoordIndex) + ".xy" : "vec2(0.0)";
        if (st.Textured) {
            fs += "    vec4 " + t + " = texture(uTex" + n + ", " + coord + ")";
            // Completes operation 17 of the stage before: cur still holds what came in, as this
            // stage has not yet written its own result.
            if (s > 0 && key.Stages[s - 1].ColorOp == 17) fs += " * cur";
            fs += ";\n";
        } else {
            // White leaves the other factor of a product unchanged, and the name has to be
            // declared because the expressions below may use it.
            fs += "    vec4 " + t + " = vec4(1.0);\n";
        }
        std::string current = s == 0 ? "vDiffuse" : "cur";
        std::string c0 = ArgExpr(st.ColorArg0, s), c1 = ArgExpr(st.ColorArg1, s),
                    c2 = ArgExpr(st.ColorArg2, s);
        std::string a0 = ArgExpr(st.AlphaArg0, s), a1 = ArgExpr(st.AlphaArg1, s),
                    a2 = ArgExpr(st.AlphaArg2, s);
        // Colour and alpha go to locals of their own before cur or temp is written, so both read
        // the values from before this stage. Operation 4 on arguments 2 and 0 at stage 0 gives
        // vec3 c0 = (t0).rgb * (vDiffuse).rgb.
        fs += "    vec3 c" + n + " = " +
              Saturated(st.ColorOp, OpExpr(st.ColorOp, c0, c1, c2, ".rgb", t, current, true)) + ";\n";
        std::string alpha;
        // The dot product fills all four components, so the stage's alpha operation is ignored
        // here.
        if (st.ColorOp == 24)
            alpha = "c" + n + ".r";
        else if (st.AlphaOp == 1)
            alpha = current + ".a";
        else
            alpha = Saturated(st.AlphaOp, OpExpr(st.AlphaOp, a0, a1, a2, ".a", t, current, false));
        fs += "    float a" + n + " = " + alpha + ";\n";
        fs +=
            std::string("    ") + (st.ResultArg == 5 ? "temp" : "cur") + " = vec4(c" + n + ", a" + n + ");\n";
    }
    // Added after all stages and to the colour only, so the alpha test still sees the alpha of the
    // stages.
    if (key.SpecularAdd) fs += "    cur.rgb = min(cur.rgb + vSpecular.rgb, vec3(1.0));\n";
    // Indexed by AlphaFunc; 1 and 8 need no comparison and never reach the table. Alpha is rounded
    // to a whole step of 255 before it is compared, so that == and != can match: 0.2 becomes 51,
    // and uAlphaRef must be on that same scale.
    static const char* compare[] = {"", "false", "<", "==", "<=", ">", "!=", ">="};
    if (key.AlphaFunc == 1)
        fs += "    discard;\n";
    else if (key.AlphaFunc >= 2 && key.AlphaFunc <= 7)
        fs += std::string("    if (!(floor(cur.a * 255.0 + 0.5) ") + compare[key.AlphaFunc] +
              " uAlphaRef)) discard;\n";
    fs += "    fragColor = cur;\n}\n";
    return fs;
}
