// <Pass> with its blocks: <DXMaterial>, <RenderStates>, the counted <TextureStageStates> (one per stage) and
// <SamplerStates> (one per sampler row), under the device's own state names.
#include "compiler/rules.h"

#include "engine/render/pass.h"

#include <array>
#include <cstring>
#include <iterator>

namespace {

// Describes <Pass> and its nested blocks as constant tables, from which the shared element parser
// learns where each value of the text belongs in a Pass record. StateAttributes turns each table
// of state names into attribute rules at compile time, taking the byte offset from the name's
// position. Those rules fill the element rules of the state blocks, which PassChildren places
// inside the Pass. PassElement joins all this and, through PassKindRule, links the record to the
// pass registry. The order of the names is therefore part of the record's layout: moving a name
// moves its word.
struct StateName {
    const char* Name;
    bool Real; // the state takes a real (its IEEE single bits), else an integer
};

// In slot order: the render states from ZENABLE (7) to BLENDOPALPHA (209), each once, by value.
constexpr StateName RenderStateNames[RenderStateSlotCount] = {
    {"D3DRS_ZENABLE", false},
    {"D3DRS_FILLMODE", false},
    {"D3DRS_SHADEMODE", false},
    {"D3DRS_ZWRITEENABLE", false},
    {"D3DRS_ALPHATESTENABLE", false},
    {"D3DRS_LASTPIXEL", false},
    {"D3DRS_SRCBLEND", false},
    {"D3DRS_DESTBLEND", false},
    {"D3DRS_CULLMODE", false},
    {"D3DRS_ZFUNC", false},
    {"D3DRS_ALPHAREF", false},
    {"D3DRS_ALPHAFUNC", false},
    {"D3DRS_DITHERENABLE", false},
    {"D3DRS_ALPHABLENDENABLE", false},
    {"D3DRS_FOGENABLE", false},
    {"D3DRS_SPECULARENABLE", false},
    {"D3DRS_FOGCOLOR", false},
    {"D3DRS_FOGTABLEMODE", false},
    {"D3DRS_FOGSTART", true},
    {"D3DRS_FOGEND", true},
    {"D3DRS_FOGDENSITY", true},
    {"D3DRS_RANGEFOGENABLE", false},
    {"D3DRS_STENCILENABLE", false},
    {"D3DRS_STENCILFAIL", false},
    {"D3DRS_STENCILZFAIL", false},
    {"D3DRS_STENCILPASS", false},
    {"D3DRS_STENCILFUNC", false},
    {"D3DRS_STENCILREF", false},
    {"D3DRS_STENCILMASK", false},
    {"D3DRS_STENCILWRITEMASK", false},
    {"D3DRS_TEXTUREFACTOR", false},
    {"D3DRS_WRAP0", false},
    {"D3DRS_WRAP1", false},
    {"D3DRS_WRAP2", false},
    {"D3DRS_WRAP3", false},
    {"D3DRS_WRAP4", false},
    {"D3DRS_WRAP5", false},
    {"D3DRS_WRAP6", false},
    {"D3DRS_WRAP7", false},
    {"D3DRS_CLIPPING", false},
    {"D3DRS_LIGHTING", false},
    {"D3DRS_AMBIENT", false},
    {"D3DRS_FOGVERTEXMODE", false},
    {"D3DRS_COLORVERTEX", false},
    {"D3DRS_LOCALVIEWER", false},
    {"D3DRS_NORMALIZENORMALS", false},
    {"D3DRS_DIFFUSEMATERIALSOURCE", false},
    {"D3DRS_SPECULARMATERIALSOURCE", false},
    {"D3DRS_AMBIENTMATERIALSOURCE", false},
    {"D3DRS_EMISSIVEMATERIALSOURCE", false},
    {"D3DRS_VERTEXBLEND", false},
    {"D3DRS_CLIPPLANEENABLE", false},
    {"D3DRS_POINTSIZE", true},
    {"D3DRS_POINTSIZE_MIN", true},
    {"D3DRS_POINTSPRITEENABLE", false},
    {"D3DRS_POINTSCALEENABLE", false},
    {"D3DRS_POINTSCALE_A", true},
    {"D3DRS_POINTSCALE_B", true},
    {"D3DRS_POINTSCALE_C", true},
    {"D3DRS_MULTISAMPLEANTIALIAS", false},
    {"D3DRS_MULTISAMPLEMASK", false},
    {"D3DRS_PATCHEDGESTYLE", false},
    {"D3DRS_DEBUGMONITORTOKEN", false},
    {"D3DRS_POINTSIZE_MAX", true},
    {"D3DRS_INDEXEDVERTEXBLENDENABLE", false},
    {"D3DRS_COLORWRITEENABLE", false},
    {"D3DRS_TWEENFACTOR", true},
    {"D3DRS_BLENDOP", false},
    {"D3DRS_POSITIONDEGREE", false},
    {"D3DRS_NORMALDEGREE", false},
    {"D3DRS_SCISSORTESTENABLE", false},
    {"D3DRS_SLOPESCALEDEPTHBIAS", true},
    {"D3DRS_ANTIALIASEDLINEENABLE", false},
    {"D3DRS_MINTESSELLATIONLEVEL", true},
    {"D3DRS_MAXTESSELLATIONLEVEL", true},
    {"D3DRS_ADAPTIVETESS_X", true},
    {"D3DRS_ADAPTIVETESS_Y", true},
    {"D3DRS_ADAPTIVETESS_Z", true},
    {"D3DRS_ADAPTIVETESS_W", true},
    {"D3DRS_ENABLEADAPTIVETESSELLATION", false},
    {"D3DRS_TWOSIDEDSTENCILMODE", false},
    {"D3DRS_CCW_STENCILFAIL", false},
    {"D3DRS_CCW_STENCILZFAIL", false},
    {"D3DRS_CCW_STENCILPASS", false},
    {"D3DRS_CCW_STENCILFUNC", false},
    {"D3DRS_COLORWRITEENABLE1", false},
    {"D3DRS_COLORWRITEENABLE2", false},
    {"D3DRS_COLORWRITEENABLE3", false},
    {"D3DRS_BLENDFACTOR", false},
    {"D3DRS_SRGBWRITEENABLE", true}, // a real here, though the device reads a flag
    {"D3DRS_DEPTHBIAS", true},
    {"D3DRS_WRAP8", false},
    {"D3DRS_WRAP9", false},
    {"D3DRS_WRAP10", false},
    {"D3DRS_WRAP11", false},
    {"D3DRS_WRAP12", false},
    {"D3DRS_WRAP13", false},
    {"D3DRS_WRAP14", false},
    {"D3DRS_WRAP15", false},
    {"D3DRS_SEPARATEALPHABLENDENABLE", false},
    {"D3DRS_SRCBLENDALPHA", false},
    {"D3DRS_DESTBLENDALPHA", false},
    {"D3DRS_BLENDOPALPHA", false},
};

// The position here is a packed slot, not the Direct3D value: D3DTSS_TEXCOORDINDEX has value 11
// but slot 10, and D3DTSS_BUMPENVLSCALE has value 22 but slot 11. Code that sends these words to
// the device has to map slot to state in this same order. The array length is fixed by
// StageStateCount, so an extra name does not compile, while a missing one would leave a last entry
// with a null name.
constexpr StateName StageStateNames[StageStateCount] = {
    {"D3DTSS_COLOROP", false},       {"D3DTSS_COLORARG1", false},
    {"D3DTSS_COLORARG2", false},     {"D3DTSS_ALPHAOP", false},
    {"D3DTSS_ALPHAARG1", false},     {"D3DTSS_ALPHAARG2", false},
    {"D3DTSS_BUMPENVMAT00", true},   {"D3DTSS_BUMPENVMAT01", true},
    {"D3DTSS_BUMPENVMAT10", true},   {"D3DTSS_BUMPENVMAT11", true},
    {"D3DTSS_TEXCOORDINDEX", false}, {"D3DTSS_BUMPENVLSCALE", true},
    {"D3DTSS_BUMPENVLOFFSET", true}, {"D3DTSS_TEXTURETRANSFORMFLAGS", false},
    {"D3DTSS_COLORARG0", false},     {"D3DTSS_ALPHAARG0", false},
    {"D3DTSS_RESULTARG", false},     {"D3DTSS_CONSTANT", false},
};

// The sRGB switch takes a real and the LOD bias an integer (holding the float's bits): the words reach the
// device as read.
constexpr StateName SamplerStateNames[SamplerStateCount] = {
    {"D3DSAMP_ADDRESSU", false},      {"D3DSAMP_ADDRESSV", false},      {"D3DSAMP_ADDRESSW", false},
    {"D3DSAMP_BORDERCOLOR", false},   {"D3DSAMP_MAGFILTER", false},     {"D3DSAMP_MINFILTER", false},
    {"D3DSAMP_MIPFILTER", false},     {"D3DSAMP_MIPMAPLODBIAS", false}, {"D3DSAMP_MAXMIPLEVEL", false},
    {"D3DSAMP_MAXANISOTROPY", false}, {"D3DSAMP_SRGBTEXTURE", true},    {"D3DSAMP_ELEMENTINDEX", false},
    {"D3DSAMP_DMAPOFFSET", false},
};

// One attribute per state name, filling the word at the name's position in the block.
template <size_t N> constexpr std::array<AttributeRule, N> StateAttributes(const StateName (&names)[N]) {
    // N is deduced from the name table, so the rules always match it in number. The braces zero
    // the array first, which a constexpr function needed before C++20.
    std::array<AttributeRule, N> rules{};
    // Every state takes one 4-byte word, whether real or integer, so offset 4 * i counts from the
    // start of the block and not of the Pass. For example D3DRS_FOGSTART is entry 18 of the render
    // states: its rule is AttributeReal at offset 72.
    for (size_t i = 0; i < N; ++i)
        rules[i] = AttributeRule{names[i].Name, names[i].Real ? AttributeReal : AttributeInteger, 4 * i};
    return rules;
}

// These arrays are constants with static storage, so the data() pointers taken by the element
// rules below stay valid for the whole run and do not depend on the order of initialization.
constexpr auto RenderStateAttributes = StateAttributes(RenderStateNames);
constexpr auto StageStateAttributes = StateAttributes(StageStateNames);
constexpr auto SamplerStateAttributes = StateAttributes(SamplerStateNames);

// Size covers exactly one word per attribute, as both come from RenderStateSlotCount. A block
// without children gives a null table and a zero count.
const ElementRule RenderStatesElement = {
    .Tag = "<RenderStates>",
    .Close = {"</RenderStates>"},
    .Size = sizeof(uint32_t) * RenderStateSlotCount,
    .Attributes = RenderStateAttributes.data(),
    .AttributeCount = uint32_t(RenderStateAttributes.size()),
    .Children = nullptr,
    .ChildCount = 0,
};

// One block describes a single stage, so its offsets start at 0 again for every stage. Size must
// stay equal to the stride given in PassChildren, or the blocks would overlap or leave gaps.
const ElementRule TextureStageStatesElement = {
    .Tag = "<TextureStageStates>",
    .Close = {"</TextureStageStates>"},
    .Size = sizeof(uint32_t) * StageStateCount,
    .Attributes = StageStateAttributes.data(),
    .AttributeCount = uint32_t(StageStateAttributes.size()),
    .Children = nullptr,
    .ChildCount = 0,
};

// One block describes a single sampler row. D3DSAMP_SRGBTEXTURE, entry 10, is at byte 40 of its
// row, whichever row that is.
const ElementRule SamplerStatesElement = {
    .Tag = "<SamplerStates>",
    .Close = {"</SamplerStates>"},
    .Size = sizeof(uint32_t) * SamplerStateCount,
    .Attributes = SamplerStateAttributes.data(),
    .AttributeCount = uint32_t(SamplerStateAttributes.size()),
    .Children = nullptr,
    .ChildCount = 0,
};

// Power is the one plain number of the block and so an attribute; the four colours are child
// blocks with element rules of their own.
const AttributeRule DXMaterialAttributes[] = {
    {"Power", AttributeReal, offsetof(GpuMaterial, Power)},
};

// The parser tests Ambient, Diffuse, Specular, Emissive, then Power; the record keeps Diffuse first.
const ChildRule DXMaterialChildren[] = {
    {"<Ambient>", ChildBlock, &AmbientElement, offsetof(GpuMaterial, Ambient)},
    {"<Diffuse>", ChildBlock, &DiffuseElement, offsetof(GpuMaterial, Diffuse)},
    {"<Specular>", ChildBlock, &SpecularElement, offsetof(GpuMaterial, Specular)},
    {"<Emissive>", ChildBlock, &EmissiveElement, offsetof(GpuMaterial, Emissive)},
};

// The offsets in its two tables count from the start of a GpuMaterial; PassChildren adds where
// that GpuMaterial sits in the Pass. Init and Top are set only on PassElement, since this block is
// a part of a pass and never a registered record.
const ElementRule DXMaterialElement = {
    .Tag = "<DXMaterial>",
    .Close = {"</DXMaterial>"},
    .Size = sizeof(GpuMaterial),
    .Attributes = DXMaterialAttributes,
    .AttributeCount = uint32_t(std::size(DXMaterialAttributes)),
    .Children = DXMaterialChildren,
    .ChildCount = uint32_t(std::size(DXMaterialChildren)),
};

// Gives the byte offset of a texture row. The row is an index into Textures, which differs from
// the number in the attribute's name after Texture15.
constexpr size_t TextureField(int row) {
    return offsetof(Pass, Textures) + size_t(row) * sizeof(ResourceId);
}

// Texture0 to Texture15 use their number as the row. Texture257 to Texture260 carry the Direct3D 9
// numbers of the vertex texture samplers and are packed right behind, so the row is the number
// less 241: Texture258 goes to row 17. The numbers 16 to 256 have no rule here.
const AttributeRule PassAttributes[] = {
    {"Name", AttributeString, offsetof(Pass, Name)},
    {"Flags", AttributeInteger, offsetof(Pass, Flags)},
    {"FVF", AttributeInteger, offsetof(Pass, FVF)},
    {"VertexDeclarationID", AttributeId, offsetof(Pass, VertexDeclarationID)},
    {"VertexShaderID", AttributeId, offsetof(Pass, VertexShaderID)},
    {"PixelShaderID", AttributeId, offsetof(Pass, PixelShaderID)},
    {"Texture0", AttributeId, TextureField(0)},
    {"Texture1", AttributeId, TextureField(1)},
    {"Texture2", AttributeId, TextureField(2)},
    {"Texture3", AttributeId, TextureField(3)},
    {"Texture4", AttributeId, TextureField(4)},
    {"Texture5", AttributeId, TextureField(5)},
    {"Texture6", AttributeId, TextureField(6)},
    {"Texture7", AttributeId, TextureField(7)},
    {"Texture8", AttributeId, TextureField(8)},
    {"Texture9", AttributeId, TextureField(9)},
    {"Texture10", AttributeId, TextureField(10)},
    {"Texture11", AttributeId, TextureField(11)},
    {"Texture12", AttributeId, TextureField(12)},
    {"Texture13", AttributeId, TextureField(13)},
    {"Texture14", AttributeId, TextureField(14)},
    {"Texture15", AttributeId, TextureField(15)},
    {"Texture257", AttributeId, TextureField(16)},
    {"Texture258", AttributeId, TextureField(17)},
    {"Texture259", AttributeId, TextureField(18)},
    {"Texture260", AttributeId, TextureField(19)},
};

// A ChildBlock has one fixed place in the Pass, while a ChildCounted block also carries a count
// and a stride. The stride repeats the Size of the block's element rule, so the two must change
// together. As blocks are placed by occurrence, a text that wants to set stage 3 needs three
// <TextureStageStates> blocks before that one.
const ChildRule PassChildren[] = {
    {"<DXMaterial>", ChildBlock, &DXMaterialElement, offsetof(Pass, DXMaterial)},
    {"<UserData>", ChildBlock, &UserDataElement, offsetof(Pass, UserData)},
    {"<RenderStates>", ChildBlock, &RenderStatesElement, offsetof(Pass, RenderStates)},
    // A block cannot skip a stage or a row: the n-th occurrence fills stage (or row) n.
    {"<TextureStageStates>", ChildCounted, &TextureStageStatesElement, offsetof(Pass, TextureStageStates), 0,
     StageCount, sizeof(uint32_t) * StageStateCount},
    {"<SamplerStates>", ChildCounted, &SamplerStatesElement, offsetof(Pass, SamplerStates), 0,
     SamplerRowCount, sizeof(uint32_t) * SamplerStateCount},
};

// The callbacks take untyped pointers because the rule type is shared by every kind; the casts
// hold only while PassElement's Size and Init work on a Pass too. Reset enables the registry again
// only after DestroyAllPasses returned 0, and otherwise returns -1 without touching it further.
const KindRule PassKindRule = {
    .Limit = 100000,
    .Count = [] { return PassRegistry.Count; },
    .Exists = [](ResourceId id) { return FindPass(id) != nullptr; },
    .Close = nullptr,
    .Create = [](const void* record) { return CreatePass(static_cast<const Pass*>(record)); },
    .Release = nullptr,
    .Reset = [] { return DestroyAllPasses() == 0 ? EnablePassRegistry() : -1; },
};

} // namespace

// Without extern this const would be private to the file. Top marks the element as one that makes
// a registered record, which the nested blocks above do not.
extern const ElementRule PassElement = {
    .Tag = "<Pass>",
    .Close = {"</Pass>"},
    .Size = sizeof(Pass),
    .Attributes = PassAttributes,
    .AttributeCount = uint32_t(std::size(PassAttributes)),
    .Children = PassChildren,
    .ChildCount = uint32_t(std::size(PassChildren)),
    .Init = [](void* record) { return InitPassTemplate(static_cast<Pass*>(record)); },
    .Top = &PassKindRule,
};
