// The built content drawn headless: text in the menu font laid out over the loading picture,
// with its glyphs inside their box and readable, written to content-look.png beside the test for a look.
#include "compiler/compile_test_fixture.h"
#include "content/ids.h"
#include "engine/anim/animation.h"
#include "engine/core/resource_type.h"
#include "engine/package/package.h"
#include "engine/render/device.h"
#include "engine/render/material.h"
#include "engine/render/pass.h"
#include "engine/render/render_test_fixture.h"
#include "engine/render/texture.h"
#include "engine/resources.h"
#include "engine/scene/emiter.h"
#include "engine/scene/font.h"
#include "engine/scene/image.h"
#include "engine/timer/clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t Width = 1024, Height = 768;

class ContentFrameTest : public CompileTest {
  protected:
    SDL_Window* Window = nullptr;
    fs::path Before;

    void SetUp() override {
        // The textures' files are read from the folder the content was built in.
        Before = fs::current_path();
        fs::current_path(QUENDRIL_GAME);
        Window = OpenTestView(Width, Height);
        ASSERT_TRUE(Window);
        ASSERT_EQ(EnablePackagesAndKinds(), 0);
        CompileTest::SetUp();
        for (const char* file : {"ids.inc", "Generated/menu_font.inc", "Generated/menu_pictures.inc",
                                 "Generated/splash_pictures.inc"}) {
            std::ifstream in(file, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            files[file] = text.str();
        }
    }
    void TearDown() override {
        GpuSetStreamSource(Direct3DDevice, 0, nullptr, 0, 0);
        CloseAllPackages();
        CompileTest::TearDown();
        DestroyAllImages();
        DestroyAllFonts();
        DestroyAllPasses();
        DestroyAllTextures();
        DestroyAllRenderDevices();
        DestroyHeadlessGpuWindow(Window);
        fs::current_path(Before);
    }

    // The Images in the order given, each with its Material's Pass0 and no transform.
    std::vector<uint32_t> Draw(const std::vector<ResourceId>& images) {
        GpuClear(Direct3DDevice, 0, nullptr, GpuClearTarget, 0xFF000000, 0, 0);
        GpuBeginScene(Direct3DDevice);
        GpuSetStreamSource(Direct3DDevice, 0, RenderBatch.VertexBuffer, 0, BatchStride);
        Matrix4 identity;
        MatrixIdentity(&identity);
        for (ResourceId id : images) {
            const Image* image = GetImage(id);
            EXPECT_NE(image, nullptr);
            if (!image) continue;
            const Material* material = GetMaterial(image->MaterialID);
            EXPECT_NE(material, nullptr);
            if (!material || ApplyPass(material->Pass[0]) != 0) continue;
            EXPECT_EQ(PushImage(image, &identity, 0xFFFFFFFF, 0), 0);
            EXPECT_EQ(FlushBatch(), 0);
        }
        GpuEndScene(Direct3DDevice);
        std::vector<uint32_t> pixels(size_t(Width) * Height);
        EXPECT_EQ(GpuReadBackBuffer(Direct3DDevice, pixels.data(), pixels.size()), GpuOk);
        return pixels;
    }
};

uint32_t Brightness(uint32_t argb) {
    return ((argb >> 16 & 0xFF) + (argb >> 8 & 0xFF) + (argb & 0xFF)) / 3;
}

TEST_F(ContentFrameTest, MenuTextLiesInItsBoxAndReadsOverThePictures) {
    ASSERT_EQ(
        Compile("<OPUX>\n#include \"ids.inc\"\n#include \"Generated\\menu_font.inc\"\n"
                "#include \"Generated\\menu_pictures.inc\"\n#include \"Generated\\splash_pictures.inc\"\n"
                "<Image> Name = \"Caption\" </Image>\n<Image> Name = \"Small\" </Image>\n</OPUX>\n"),
        0)
        << diagnostic;
    TextFormatting big{};
    big.Size = 24, big.Color = 0xFFFFE060, big.X = 212, big.Y = 180, big.Width = 600, big.Height = 40;
    big.Flags = TextCentred | TextCentred << TextEndAlignShift;
    TextFormatting small = big;
    small.Size = 14, small.Color = 0xFFFFF4DC, small.Y = 230, small.Height = 60, small.Flags |= TextWrap;
    ResourceId caption = HashName("Caption"), body = HashName("Small");
    ASSERT_EQ(LayoutText(ContentId::MenuFont, caption, u"Quendril \u2013 AVATAR, Wäldchen", &big), 0);
    ASSERT_EQ(LayoutText(ContentId::MenuFont, body,
                         u"Ä Ö Ü ä ö ü ß é è ê à ç ñ 0123456789 -_.' Every letter a name may hold, small.",
                         &small),
              0);

    // Every glyph lies inside its box: the metrics place the glyphs below the box's top and within its line.
    for (auto [id, format] : {std::pair{caption, &big}, std::pair{body, &small}}) {
        const Image* image = GetImage(id);
        ASSERT_NE(image, nullptr);
        ASSERT_GT(image->VertexCount, 0);
        for (int32_t i = 0; i < image->VertexCount; ++i) {
            const Vertex& v = image->Vertices[i];
            EXPECT_GE(v.x, format->X - 4) << i;
            EXPECT_LE(v.x, format->X + format->Width + 4) << i;
            EXPECT_GE(v.y, format->Y - 4) << i;
            EXPECT_LE(v.y, format->Y + format->Height + 4) << i;
        }
    }

    std::vector<uint32_t> pixels = Draw({HashName("LoadingImage"), caption, body});
    WritePng((Before / "content-look.png").c_str(), Width, Height, pixels);
    // Somewhere in the caption's line the glyphs are bright and yellow; the dark shadow sits beside them.
    uint32_t brightest = 0, darkest = 255;
    for (uint32_t y = 182; y < 215; ++y)
        for (uint32_t x = 300; x < 720; ++x) {
            uint32_t p = pixels[size_t(y) * Width + x];
            brightest = std::max(brightest, Brightness(p));
            darkest = std::min(darkest, Brightness(p));
            if (Brightness(p) > 200)
                EXPECT_GT(p >> 16 & 0xFF, p & 0xFF) << "a glyph of a yellow text is yellow";
        }
    EXPECT_GT(brightest, 200u);
    EXPECT_LT(darkest, 40u);
}

// The cursor trail as the common package holds it: started at a point, it throws sparks around that point
// within a second, small ones that fade.
TEST_F(ContentFrameTest, TheCursorTrailThrowsSmallSparksAroundThePointer) {
    ResourceId package = OpenPackage("common.opx", FileRead, 1);
    ASSERT_NE(package, NoId);
    const std::pair<const char*, uint32_t> groups[] = {
        {"SparkPictureTexture", TextureType},   {"SparkPicturePass", PassType},
        {"SparkPictureMaterial", MaterialType}, {"CursorTrailSparkImage", ImageType},
        {"CursorTrailParticles", ImageType},    {"CursorTrailOverLife", AnimationType},
    };
    for (auto [name, type] : groups) ASSERT_EQ(LoadGroup(package, HashName(name), type), 0) << name;
    ASSERT_EQ(LoadGroup(package, ContentId::CursorTrail, EmiterType), 0);
    FrameTime = PrevFrameTime = 100;
    ASSERT_EQ(StartEmiter(ContentId::CursorTrail), 0);
    ASSERT_EQ(ShowEmiter(ContentId::CursorTrail, 1), 0);
    Emiter* trail = GetEmiter(ContentId::CursorTrail);
    ASSERT_NE(trail, nullptr);
    trail->PositionX.Main = 500, trail->PositionY.Main = 400;
    for (int frame = 0; frame < 45; ++frame) {
        PrevFrameTime = FrameTime;
        FrameTime += 1.0 / 60;
        UpdateEmiters();
    }
    EXPECT_GT(trail->ParticleCount, 5u);
    const Image* sparks = GetImage(HashName("CursorTrailParticles"));
    ASSERT_NE(sparks, nullptr);
    ASSERT_GT(sparks->VertexCount, 0);
    for (int32_t i = 0; i < sparks->VertexCount; ++i) {
        EXPECT_NEAR(sparks->Vertices[i].x, 500, 80) << i;
        EXPECT_NEAR(sparks->Vertices[i].y, 420, 100) << i; // drawn gently down
    }
    DestroyAllEmiters();
    DestroyAllAnimations();
}

} // namespace
