// <Texture>, <Image> with <Vertex>, and <Pass> with its state blocks.
#include "compiler/compile_test_fixture.h"
#include "engine/render/pass.h"
#include "engine/render/texture.h"
#include "engine/scene/image.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Compiles short definition texts with textures, images and passes and checks what the records
// hold afterwards. Compile puts the text inside the root tags and hands it to the fixture. The
// tests then look a record up by the hash of its name and compare fields with the values given and
// with the defaults of those left out. Texts that must be refused are checked by the -1 that
// Compile returns.
class RenderElementsTest : public CompileTest {
  protected:
    // This hides the fixture's Compile, so the call needs the CompileTest:: prefix; without it the
    // function would call itself without end.
    int Compile(const std::string& body) { return CompileTest::Compile("<OPUX>\n" + body + "\n</OPUX>\n"); }
    const Pass* PassNamed(const char* name) { return GetPass(HashName(name)); }
    // The record does not index its render states by their Direct3D number. RenderStateSlots turns
    // that number into the slot, so tests can name a state as Direct3D does.
    uint32_t RenderState(const Pass* p, uint32_t state) { return p->RenderStates[RenderStateSlots[state]]; }
};

TEST_F(RenderElementsTest, TextureAttributesAndBlocks) {
    // Lazy: no file is read while the text is compiled, and none exists here.
    ASSERT_EQ(
        Compile(R"(<Texture>Name="tex" Flags=24 FileName="Data\missing.png" Width=64 Height=32 MipLevels=1
  Format=21 Pool=1 Usage=0 Type=3 Depth=2 DepthStencilFormat=5
  <UserData>x=1 w=2.5F</UserData><Transformation>OffsetX=3F</Transformation></Texture>
<Texture>Name="bare" Flags=8</Texture>)"),
        0)
        << diagnostic;
    const Texture* t = GetTexture(HashName("tex"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Flags, 24u);
    // The definition is a raw string, so it holds a single backslash, and the expected literal
    // spells that same one as two. The reader keeps it as it stands and treats it as no escape.
    EXPECT_STREQ(t->FileName, "Data\\missing.png");
    EXPECT_EQ(t->Width, 64u);
    EXPECT_EQ(t->Height, 32u);
    EXPECT_EQ(t->MipLevels, 1u);
    EXPECT_EQ(t->Format, 21u);
    EXPECT_EQ(t->Pool, 1u);
    EXPECT_EQ(t->Type, 3u);
    EXPECT_EQ(t->Depth, 2u);
    EXPECT_EQ(t->DepthStencilFormat, 5u);
    EXPECT_EQ(t->UserData[0], 1u);
    // w is the fourth word of the block. A real is kept as its IEEE bits, so 2.5F is compared
    // through Bits, while x=1 above stays the plain integer 1.
    EXPECT_EQ(t->UserData[3], Bits(2.5f));
    EXPECT_EQ(t->Transformation.OffsetX, 3);
    // Only OffsetX was given, so ScaleY shows that a Transformation starts from its defaults and
    // not from zeros.
    EXPECT_EQ(t->Transformation.ScaleY, 1);
    EXPECT_EQ(t->DeviceTexture, nullptr);
    const Texture* bare = GetTexture(HashName("bare"));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->FileName, nullptr);
    EXPECT_EQ(bare->Pool, 0u);
    // Width takes an integer only, so a real fails even when its value is whole.
    EXPECT_EQ(Compile(R"(<Texture>Name="bad" Flags=8 Width=1.0F</Texture>)"), -1);
    // Texture0 belongs to a Pass; a Texture does not list it, and an unlisted name fails the
    // element.
    EXPECT_EQ(Compile(R"(<Texture>Name="bad2" Flags=8 Texture0="x"</Texture>)"), -1);
}

TEST_F(RenderElementsTest, ImageVerticesKeepTheirOrderAndAreNotDefaulted) {
    ASSERT_EQ(Compile(R"(<Image>Name="quad" MaterialID="later" Type=2
  <Vertex>x=1F y=2F z=3F Diffuse=0xFFFFFFFF Specular=0x10 u=0.5F v=0.25F Flags=7</Vertex>
  <Vertex>x=4F</Vertex>
</Image>
<Image>Name="empty"</Image>)"),
              0)
        << diagnostic;
    const Image* quad = GetImage(HashName("quad"));
    ASSERT_NE(quad, nullptr);
    // No material of this name stands in the text. The reference is just the hash of the name, so
    // compiling does not need the material to exist.
    EXPECT_EQ(quad->MaterialID, HashName("later"));
    EXPECT_EQ(quad->Type, 2u);
    // The text gives no Flags, so this 2 is the default.
    EXPECT_EQ(quad->Flags, 2u);
    ASSERT_EQ(quad->VertexCount, 2);
    EXPECT_EQ(quad->Vertices[0].x, 1);
    EXPECT_EQ(quad->Vertices[0].z, 3);
    EXPECT_EQ(quad->Vertices[0].Diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(quad->Vertices[0].Specular, 0x10u);
    EXPECT_EQ(quad->Vertices[0].v, 0.25f);
    EXPECT_EQ(quad->Vertices[0].Flags, 7u);
    EXPECT_EQ(quad->Vertices[1].x, 4);
    EXPECT_EQ(quad->Vertices[1].Diffuse, 0u); // transparent black, not white
    // An image without vertices is accepted. It also shows the defaults of the two attributes that
    // "quad" sets: no material, and Type 4.
    const Image* empty = GetImage(HashName("empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->VertexCount, 0);
    EXPECT_EQ(empty->MaterialID, NoId);
    EXPECT_EQ(empty->Type, 4u);
    const char* bad[] = {
        R"(<Image>Name="a"<Vertex>Diffuse=1.0F</Vertex></Image>)", // a colour is an integer
        R"(<Image>Name="b"<Vertex>x=1F x=2F</Vertex></Image>)",    // x twice in one vertex
        R"(<Image>Name="c"<Vertex>w=1F</Vertex></Image>)",
    };
    for (const char* text : bad) EXPECT_EQ(Compile(text), -1) << text;
    // The test for an attribute given twice starts afresh with each block, so two vertices may
    // both give x, where "b" above fails for two in one vertex.
    ASSERT_EQ(Compile(R"(<Image>Name="d"<Vertex>x=1F</Vertex><Vertex>x=2F</Vertex></Image>)"), 0)
        << diagnostic;
}

TEST_F(RenderElementsTest, APassWithOnlyANameHoldsTheDefaults) {
    ASSERT_EQ(Compile(R"(<Pass>Name="plain"</Pass>)"), 0) << diagnostic;
    const Pass* p = PassNamed("plain");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Flags, 2u);
    EXPECT_EQ(p->FVF, 0u);
    EXPECT_EQ(p->PixelShaderID, NoId);
    for (ResourceId t : p->Textures) EXPECT_EQ(t, NoId);
    // Whole arrays are compared, so one slot that differs from the default tables fails the test.
    EXPECT_EQ(memcmp(p->RenderStates, DefaultRenderStates, sizeof p->RenderStates), 0);
    EXPECT_EQ(memcmp(p->TextureStageStates, DefaultStageStates, sizeof p->TextureStageStates), 0);
    EXPECT_EQ(memcmp(p->SamplerStates, DefaultSamplerStates, sizeof p->SamplerStates), 0);
}

TEST_F(RenderElementsTest, PassStatesTexturesAndMaterial) {
    ASSERT_EQ(Compile(R"(<Pass>Name="full" Flags=4 FVF=0x2C4 Texture0="tex" Texture260=5 PixelShaderID=9
  <DXMaterial>Power=2F<Diffuse>r=0.5F</Diffuse><Emissive>a=1F</Emissive></DXMaterial>
  <UserData>z=3</UserData>
  <RenderStates>D3DRS_ALPHABLENDENABLE=1 D3DRS_FOGSTART=1.0F D3DRS_SRGBWRITEENABLE=0F D3DRS_BLENDOPALPHA=3
    D3DRS_CLIPPLANEENABLE=1</RenderStates>
  <RenderStates>D3DRS_ALPHABLENDENABLE=0</RenderStates>
  <TextureStageStates>D3DTSS_COLOROP=2 D3DTSS_BUMPENVMAT00=0.5F</TextureStageStates>
  <TextureStageStates></TextureStageStates>
  <TextureStageStates>D3DTSS_CONSTANT=0xFF00FF00</TextureStageStates>
  <SamplerStates>D3DSAMP_ADDRESSU=3 D3DSAMP_MIPMAPLODBIAS=0xBF000000 D3DSAMP_SRGBTEXTURE=1F</SamplerStates>
  <SamplerStates></SamplerStates><SamplerStates></SamplerStates><SamplerStates></SamplerStates>
  <SamplerStates></SamplerStates><SamplerStates></SamplerStates><SamplerStates></SamplerStates>
  <SamplerStates></SamplerStates><SamplerStates></SamplerStates><SamplerStates></SamplerStates>
  <SamplerStates></SamplerStates><SamplerStates></SamplerStates><SamplerStates></SamplerStates>
  <SamplerStates></SamplerStates><SamplerStates></SamplerStates><SamplerStates></SamplerStates>
  <SamplerStates>D3DSAMP_MAGFILTER=2</SamplerStates>
</Pass>)"),
              0)
        << diagnostic;
    const Pass* p = PassNamed("full");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Flags, PassFixedFunction);
    EXPECT_EQ(p->FVF, 0x2C4u);
    // Quoted text is hashed to an id, while the bare 5 of Texture260 below is taken as the id
    // itself.
    EXPECT_EQ(p->Textures[0], HashName("tex"));
    // The texture numbers have a gap: Texture260 lands in slot 19, while PassRefusals shows that
    // Texture16 is no attribute at all.
    EXPECT_EQ(p->Textures[19], 5u);
    EXPECT_EQ(p->PixelShaderID, 9u);
    EXPECT_EQ(p->DXMaterial.Power, 2);
    EXPECT_EQ(p->DXMaterial.Diffuse.r, 0.5f);
    EXPECT_EQ(p->DXMaterial.Emissive.a, 1);
    EXPECT_EQ(p->UserData[2], 3u);
    EXPECT_EQ(p->RenderStates[13], 0u); // the later block wins
    // 36 is D3DRS_FOGSTART; its 1.0F is stored as the float's bits, 0x3F800000. The two below are
    // D3DRS_BLENDOPALPHA (209) and D3DRS_CLIPPLANEENABLE (152), stored as plain integers.
    EXPECT_EQ(RenderState(p, 36), 0x3F800000u);
    EXPECT_EQ(RenderState(p, 209), 3u);
    EXPECT_EQ(RenderState(p, 152), 1u);
    EXPECT_EQ(p->TextureStageStates[0][0], 2u);
    EXPECT_EQ(p->TextureStageStates[0][6], Bits(0.5f));
    EXPECT_EQ(p->TextureStageStates[1][0], 1u); // an empty block changes nothing
    // The empty second block still used up stage 1, so the third block fills stage 2.
    EXPECT_EQ(p->TextureStageStates[2][17], 0xFF00FF00u);
    EXPECT_EQ(p->SamplerStates[0][0], 3u);
    // This state takes an integer, so the text spells out the bits of -0.5. PassRefusals checks
    // that the real -0.5F is refused.
    EXPECT_EQ(p->SamplerStates[0][7], 0xBF000000u);
    EXPECT_EQ(p->SamplerStates[0][10], Bits(1.0f));
    EXPECT_EQ(p->SamplerStates[16][4], 2u); // the seventeenth block is sampler 257
}

TEST_F(RenderElementsTest, PassRefusals) {
    std::string nineStages = "<Pass>Name=\"s\"";
    for (int i = 0; i < 9; ++i) nineStages += "<TextureStageStates></TextureStageStates>";
    std::string eightStages = "<Pass>Name=\"e\"";
    for (int i = 0; i < 8; ++i) eightStages += "<TextureStageStates></TextureStageStates>";
    std::string manyRows = "<Pass>Name=\"r\"";
    for (int i = 0; i < 21; ++i) manyRows += "<SamplerStates></SamplerStates>";
    // Besides too many blocks, these cover an integer where a real is wanted and the reverse, one
    // state twice in a single block, and names that are not listed. Across two blocks a repeated
    // state is allowed, as the test above shows.
    const std::string bad[] = {
        nineStages + "</Pass>",
        manyRows + "</Pass>",
        R"(<Pass>Name="a"<RenderStates>D3DRS_FOGSTART=1</RenderStates></Pass>)",
        R"(<Pass>Name="b"<RenderStates>D3DRS_SRGBWRITEENABLE=0</RenderStates></Pass>)",
        R"(<Pass>Name="c"<SamplerStates>D3DSAMP_MIPMAPLODBIAS=-0.5F</SamplerStates></Pass>)",
        R"(<Pass>Name="d"<RenderStates>D3DRS_ZENABLE=1 D3DRS_ZENABLE=0</RenderStates></Pass>)",
        R"(<Pass>Name="e2"<RenderStates>D3DRS_LINEPATTERN=1</RenderStates></Pass>)",
        R"(<Pass>Name="f" Texture16="x"</Pass>)",
        R"(<Pass>Name="g"<DXMaterial><Ambient>r=1</Ambient></DXMaterial></Pass>)",
    };
    for (const std::string& text : bad) {
        EXPECT_EQ(Compile(text), -1) << text;
        EXPECT_FALSE(diagnostic.empty());
    }
    // Eight stages is the largest count that passes, so the nine above fail for their number and
    // not for being empty.
    EXPECT_EQ(Compile(eightStages + "</Pass>"), 0) << diagnostic;
}

} // namespace
