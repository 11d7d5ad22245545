// A definition file with a texture, a pass, a material and images: compiled, drawn, built into a package,
// loaded back and drawn again to the same pixels.
#include "compiler/compile_test_fixture.h"
#include "engine/package/package.h"
#include "engine/render/device.h"
#include "engine/render/material.h"
#include "engine/render/pass.h"
#include "engine/render/render_test_fixture.h"
#include "engine/render/texture.h"
#include "engine/resources.h"
#include "engine/scene/image.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr uint32_t Side = 64;

class RenderDrawTest : public CompileTest {
  protected:
    SDL_Window* Window = nullptr;
    void SetUp() override {
        Window = OpenTestView(Side, Side);
        ASSERT_TRUE(Window);
        ASSERT_EQ(EnablePackagesAndKinds(), 0);
        CompileTest::SetUp(); // makes the registries ready with the device there
    }
    void TearDown() override {
        GpuSetStreamSource(Direct3DDevice, 0, nullptr, 0, 0);
        CloseAllPackages();
        CompileTest::TearDown();
        DestroyAllImages();
        DestroyAllPasses();
        DestroyAllTextures();
        DestroyAllRenderDevices();
        DestroyHeadlessGpuWindow(Window);
    }

    // Every Image, in id order, with its Material's Pass0 and no transform, as the frame drawing would.
    std::vector<uint32_t> Draw() {
        GpuClear(Direct3DDevice, 0, nullptr, GpuClearTarget, 0xFF000000, 0, 0);
        GpuBeginScene(Direct3DDevice);
        GpuSetStreamSource(Direct3DDevice, 0, RenderBatch.VertexBuffer, 0, BatchStride);
        Matrix4 identity;
        MatrixIdentity(&identity);
        for (uint32_t i = 0; i < ImageRegistry.Count; ++i) {
            const Image* image = ImageRegistry.Entries[i].Rec;
            const Material* material = GetMaterial(image->MaterialID);
            EXPECT_NE(material, nullptr);
            if (!material || ApplyPass(material->Pass[0]) != 0) continue;
            EXPECT_EQ(PushImage(image, &identity, 0xFFFFFFFF, 0), 0);
        }
        EXPECT_EQ(FlushBatch(), 0);
        GpuEndScene(Direct3DDevice);
        std::vector<uint32_t> pixels(Side * Side);
        EXPECT_EQ(GpuReadBackBuffer(Direct3DDevice, pixels.data(), pixels.size()), GpuOk);
        return pixels;
    }
};

const char* Definitions = R"(<OPUX>
#define D3DBLEND_SRCALPHA=5
#define D3DBLEND_INVSRCALPHA=6
<Texture>Name="checker" FileName="render_draw_checker.png" Pool=1 MipLevels=1</Texture>
<Pass>Name="blended" Flags=4 FVF=0x2C4 Texture0="checker"
  <RenderStates>D3DRS_ALPHABLENDENABLE=1 D3DRS_SRCBLEND=D3DBLEND_SRCALPHA D3DRS_DESTBLEND=D3DBLEND_INVSRCALPHA
    D3DRS_CULLMODE=1</RenderStates>
  <TextureStageStates>D3DTSS_ALPHAOP=4</TextureStageStates>
</Pass>
<Material>Name="look" Pass0="blended"</Material>
<Image>Name="left" MaterialID="look"
  <Vertex>x=0F y=0F Diffuse=0xFFFFFFFF u=0F v=0F</Vertex>
  <Vertex>x=32F y=0F Diffuse=0xFFFFFFFF u=1F v=0F</Vertex>
  <Vertex>x=0F y=64F Diffuse=0xFFFFFFFF u=0F v=1F</Vertex>
  <Vertex>x=32F y=0F Diffuse=0xFFFFFFFF u=1F v=0F</Vertex>
  <Vertex>x=32F y=64F Diffuse=0xFFFFFFFF u=1F v=1F</Vertex>
  <Vertex>x=0F y=64F Diffuse=0xFFFFFFFF u=0F v=1F</Vertex>
</Image>
<Image>Name="right" MaterialID="look"
  <Vertex>x=32F y=0F Diffuse=0x80FFFFFF u=0F v=0F</Vertex>
  <Vertex>x=64F y=0F Diffuse=0x80FFFFFF u=1F v=0F</Vertex>
  <Vertex>x=32F y=64F Diffuse=0x80FFFFFF u=0F v=1F</Vertex>
</Image>
</OPUX>
)";

TEST_F(RenderDrawTest, TextAndPackageDrawTheSamePixels) {
    // Top half red, bottom half green, both opaque.
    std::vector<uint32_t> texels(4, 0xFFFF0000);
    texels[2] = texels[3] = 0xFF00FF00;
    ASSERT_TRUE(WritePng("render_draw_checker.png", 2, 2, texels));
    ASSERT_EQ(Compile(Definitions), 0) << diagnostic;
    std::vector<uint32_t> fromText = Draw();
    // White vertices under a white layer are 0xFE in every byte, alpha too, so the blend takes 254/255 of
    // the texel: 0xFD.
    EXPECT_EQ(fromText[10 * Side + 10], 0xFFFD0000u);
    EXPECT_EQ(fromText[50 * Side + 10], 0xFF00FD00u);
    // Half alpha over black on the right triangle's upper-left part.
    uint32_t blended = fromText[4 * Side + 36];
    EXPECT_NEAR(int((blended >> 16) & 0xFF), 0x7F, 1);
    EXPECT_EQ(fromText[60 * Side + 62], 0xFF000000u); // outside the triangle

    // Build: the texture's file goes into the package, as the build modes embed it.
    GetTexture(HashName("checker"))->Flags |= TextureEmbedded;
    ResourceId package = OpenPackage("render_draw.opx", FileCreateAlways, 0);
    ASSERT_NE(package, NoId);
    ASSERT_EQ(SaveResources(package, nullptr, 7), 0);
    ClosePackage(package);
    ASSERT_EQ(ResetDefinitionRegistries(), 0);
    ASSERT_EQ(remove("render_draw_checker.png"), 0);

    package = OpenPackage("render_draw.opx", FileRead, 1);
    ASSERT_NE(package, NoId);
    ASSERT_EQ(LoadGroups(package, nullptr), 0);
    EXPECT_EQ(ImageRegistry.Count, 2u);
    EXPECT_EQ(PassRegistry.Count, 1u);
    EXPECT_EQ(TextureRegistry.Count, 1u);
    std::vector<uint32_t> fromPackage = Draw();
    EXPECT_EQ(fromPackage, fromText);
}

} // namespace
