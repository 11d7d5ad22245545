// Headless frames from definition files, checked by pixel probes: three sprites whose layers overlap, with
// Sorts 5, 0x7FFFFFFF and 0xFFFFFFFE, drawn back to front and the front one faded halfway by an Animation;
// a line of text from a font texture, a button in its Over look and a particle burst; and a label's text
// with a speech balloon showing its subtitle on its shadow.
#include "compiler/compile_test_fixture.h"
#include "engine/anim/animation.h"
#include "engine/content/button.h"
#include "engine/content/label.h"
#include "engine/content/speech.h"
#include "engine/core/input.h"
#include "engine/package/package.h"
#include "engine/render/device.h"
#include "engine/render/material.h"
#include "engine/render/pass.h"
#include "engine/render/render_test_fixture.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/resources.h"
#include "engine/scene/emiter.h"
#include "engine/scene/font.h"
#include "engine/scene/image.h"
#include "engine/scene/render_list.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/scene/strings.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"

#include <string>
#include <vector>

namespace {

std::string Rect(const char* name, const char* argb, int x0, int y0, int x1, int y1) {
    auto v = [&](int x, int y) {
        return "<Vertex>x=" + std::to_string(x) + "F y=" + std::to_string(y) + "F Diffuse=" + argb +
               "</Vertex>";
    };
    return std::string("<Image>Name=\"") + name + "\" MaterialID=\"flat material\"" + v(x0, y0) + v(x1, y0) +
           v(x0, y1) + v(x1, y0) + v(x1, y1) + v(x0, y1) + "</Image>\n";
}

const std::string Definitions = std::string(R"(<OPUX>
<Pass>Name="flat" Flags=4 FVF=0x2C4
  <RenderStates>D3DRS_ALPHABLENDENABLE=1 D3DRS_SRCBLEND=5 D3DRS_DESTBLEND=6 D3DRS_CULLMODE=1</RenderStates>
  <TextureStageStates>D3DTSS_COLOROP=2 D3DTSS_COLORARG1=0 D3DTSS_ALPHAOP=2 D3DTSS_ALPHAARG1=0</TextureStageStates>
</Pass>
<Material>Name="flat material" Pass0="flat"</Material>
)") + Rect("red", "0xFFFF0000", 8, 8, 40, 40) +
                                Rect("green", "0xFF00FF00", 24, 24, 56, 56) +
                                Rect("blue", "0xFF0000FF", 0, 28, 64, 36) + R"(
<Sprite>Name="front"<Layer>Sort=5 ImageID="red"</Layer></Sprite>
<Sprite>Name="back"<Layer>Sort=0xFFFFFFFE ImageID="blue"</Layer></Sprite>
<Sprite>Name="middle"<Layer>Sort=0x7FFFFFFF ImageID="green"</Layer></Sprite>
<Animation>Name="fade" Length=2F
  <Value>Type=29
    <Key>Interpolation=1<Point>Time=0F Value=1F</Point></Key>
    <Key><Point>Time=2F Value=0F</Point></Key>
  </Value>
</Animation>
</OPUX>
)";

class SceneFrameTest : public CompileTest {
  protected:
    SDL_Window* window = nullptr;
    ResourceId view = NoId;
    static constexpr uint32_t Size = 64;

    void SetUp() override {
        window = OpenTestView(Size, Size, &view);
        ASSERT_TRUE(window);
        ASSERT_EQ(EnablePackagesAndKinds(), 0);
        ASSERT_EQ(EnablePasses(), 0);
        ASSERT_EQ(EnableImages(), 0);
        // The render list's block is made once and kept for the run: have it before blocks are counted.
        ASSERT_EQ(BuildRenderList(), 0);
        CompileTest::SetUp();
        FrameTime = 1000;
        ScreenTransform = {1, 1, 1, 0, 0, 0, 0, 0, 0};
        ViewportRect = {0, 0, int32_t(Size), int32_t(Size)};
        BackBufferWidth = BackBufferHeight = int32_t(Size);
    }
    void TearDown() override {
        CloseAllPackages();
        CompileTest::TearDown();
        DestroyAllImages();
        DestroyAllPasses();
        DestroyAllRenderDevices();
        DestroyHeadlessGpuWindow(window);
        ViewportRect = {1, 1, 1024, 768};
        BackBufferWidth = 1024;
        BackBufferHeight = 768;
    }
    // One main-loop frame of the scene: animate, clear, draw, read back.
    std::vector<uint32_t> Frame() {
        AnimateSprites();
        EXPECT_EQ(ClearTarget(GpuClearTarget, 0, 0, 0), 0);
        EXPECT_EQ(DrawScene(view), 0);
        std::vector<uint32_t> pixels(Size * Size);
        EXPECT_EQ(GpuReadBackBuffer(Direct3DDevice, pixels.data(), pixels.size()), GpuOk);
        EXPECT_EQ(PresentFrame(view), 0);
        return pixels;
    }
};

::testing::AssertionResult Near(const std::vector<uint32_t>& frame, uint32_t x, uint32_t y, uint32_t rgb) {
    uint32_t actual = frame[y * 64 + x];
    for (int shift = 0; shift < 24; shift += 8) {
        int a = int(actual >> shift & 0xFF), e = int(rgb >> shift & 0xFF);
        if (a - e > 2 || e - a > 2)
            return ::testing::AssertionFailure()
                   << "(" << x << ", " << y << ") is 0x" << std::hex << actual << ", not near 0x" << rgb;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(SceneFrameTest, DrawsBackToFrontAndFades) {
    ASSERT_EQ(Compile(Definitions), 0) << diagnostic;
    std::vector<uint32_t> f = Frame();
    EXPECT_TRUE(Near(f, 30, 30, 0xFF0000)); // red (5) over green (0x7FFFFFFF) over blue (0xFFFFFFFE)
    EXPECT_TRUE(Near(f, 12, 30, 0xFF0000)); // red over blue
    EXPECT_TRUE(Near(f, 45, 30, 0x00FF00)); // green over blue
    EXPECT_TRUE(Near(f, 4, 30, 0x0000FF));
    EXPECT_TRUE(Near(f, 45, 45, 0x00FF00));
    EXPECT_TRUE(Near(f, 4, 4, 0x000000));

    // Halfway through the fade the red layer's alpha is 0.5: half red over what lies behind it.
    ASSERT_NE(PlaySpriteAnimation(HashName("front"), HashName("fade"), -1, 0), 0xFFFFFFFFu);
    f = Frame();
    EXPECT_TRUE(Near(f, 30, 30, 0x808000) || Near(f, 30, 30, 0x807F00)) << std::hex << f[30 * 64 + 30];
    EXPECT_TRUE(Near(f, 12, 12, 0x800000));
    EXPECT_TRUE(Near(f, 12, 30, 0x80007F) || Near(f, 12, 30, 0x800080)) << std::hex << f[30 * 64 + 12];
    EXPECT_TRUE(Near(f, 45, 30, 0x00FF00));

    // Past its end the instance is dropped and the red is opaque again.
    FrameTime += 2;
    DropFinishedSpriteAnimations();
    f = Frame();
    EXPECT_TRUE(Near(f, 30, 30, 0xFF0000));
}

// The same content built into a package and loaded back draws the same pixels.
TEST_F(SceneFrameTest, APackageBuiltFromTheTextDrawsTheSameFrame) {
    ASSERT_EQ(Compile(Definitions), 0) << diagnostic;
    std::vector<uint32_t> fromText = Frame();
    ResourceId package = OpenPackage("scene_frame.opx", FileCreateAlways, 0);
    ASSERT_NE(package, NoId);
    ASSERT_EQ(SaveResources(package, nullptr, 2), 0);
    ClosePackage(package);
    ASSERT_EQ(ResetDefinitionRegistries(), 0);
    ASSERT_EQ(GetSprite(HashName("front")), nullptr);

    package = OpenPackage("scene_frame.opx", FileRead, 1);
    ASSERT_NE(package, NoId);
    ASSERT_EQ(LoadGroups(package, nullptr), 0);
    ASSERT_NE(GetAnimation(HashName("fade")), nullptr);
    EXPECT_EQ(Frame(), fromText);
    ASSERT_NE(PlaySpriteAnimation(HashName("front"), HashName("fade"), -1, 0), 0xFFFFFFFFu);
    EXPECT_TRUE(Near(Frame(), 12, 12, 0x800000));
}

// A font whose one glyph is the whole texture: opaque white above, transparent below. A button of four
// rectangles, the Over one (red) in front of the Normal one (blue); the hover pulses the Button plays. An
// emitter that keeps its particles where they are born.
const std::string InterfaceDefinitions = std::string(R"(<OPUX>
<Texture>Name="glyph page" FileName="scene_frame_glyphs.png" Pool=1 MipLevels=1</Texture>
<Pass>Name="glyphs" Flags=4 FVF=0x2C4 Texture0="glyph page"
  <RenderStates>D3DRS_ALPHABLENDENABLE=1 D3DRS_SRCBLEND=5 D3DRS_DESTBLEND=6 D3DRS_CULLMODE=1</RenderStates>
  <TextureStageStates>D3DTSS_ALPHAOP=4</TextureStageStates>
</Pass>
<Material>Name="glyph material" Pass0="glyphs"</Material>
<Font>Name="frame font" MaterialID="glyph material" Size=12F LineHeight=12F
  <Character>char=32 xadvance=8F</Character>
  <Character>char=65 wx=8F wy=12F u1=0F v1=0F u2=1F v2=1F xadvance=8F</Character>
</Font>
<Image>Name="text line" MaterialID="glyph material"</Image>
<Sprite>Name="text"<Layer>Sort=1 ImageID="text line"</Layer></Sprite>
<Pass>Name="flat" Flags=4 FVF=0x2C4
  <RenderStates>D3DRS_ALPHABLENDENABLE=1 D3DRS_SRCBLEND=5 D3DRS_DESTBLEND=6 D3DRS_CULLMODE=1</RenderStates>
  <TextureStageStates>D3DTSS_COLOROP=2 D3DTSS_COLORARG1=0 D3DTSS_ALPHAOP=2 D3DTSS_ALPHAARG1=0</TextureStageStates>
</Pass>
<Material>Name="flat material" Pass0="flat"</Material>
)") + Rect("normal area", "0xFF0000FF", 4, 40, 28, 60) +
                                         Rect("over area", "0xFFFF0000", 4, 40, 28, 60) +
                                         Rect("pushed area", "0xFF00FF00", 4, 40, 28, 60) +
                                         Rect("inactive area", "0xFFFFFFFF", 4, 40, 28, 60) +
                                         Rect("dot", "0xFFFFFFFF", -1, -1, 1, 1) + R"(
<Image>Name="sparks" MaterialID="flat material"</Image>
<Sprite>Name="normal look"<Layer>Sort=10 ImageID="normal area"</Layer></Sprite>
<Sprite>Name="over look"<Layer>Sort=5 ImageID="over area"</Layer></Sprite>
<Sprite>Name="pushed look"<Layer>Sort=4 ImageID="pushed area"</Layer></Sprite>
<Sprite>Name="inactive look"<Layer>Sort=3 ImageID="inactive area"</Layer></Sprite>
<Sprite>Name="burst"<Layer>Sort=2 ImageID="sparks"</Layer></Sprite>
<Animation>Name="HoverInmlhmlkjmkohj" Length=0.25F
  <Value>Type=29<Key>Interpolation=1<Point>Time=0F Value=0F</Point></Key><Key><Point>Time=0.25F Value=1F</Point></Key></Value>
</Animation>
<Animation>Name="HoverOutmomjnikihihh" Length=0.25F
  <Value>Type=29<Key>Interpolation=1<Point>Time=0F Value=1F</Point></Key><Key><Point>Time=0.25F Value=0F</Point></Key></Value>
</Animation>
<Button>Name="frame button" Flags=6 NormalID="normal look" OverID="over look" PushedID="pushed look"
  InactiveID="inactive look"</Button>
<Emiter>Name="frame burst" Flags=10 SourceImageID="dot" DestinationImageID="sparks"
  <PositionX>Main=48F</PositionX><PositionY>Main=48F</PositionY><Number>Main=640F</Number>
  <Life>Main=10F</Life><Size>Main=3F</Size>
  <Red>Main=0F</Red><Green>Main=1F</Green><Blue>Main=0F</Blue><Alpha>Main=1F</Alpha>
</Emiter>
</OPUX>
)";

TEST_F(SceneFrameTest, TextAButtonInItsOverLookAndAParticleBurst) {
    // The glyph page: two opaque white rows above two transparent ones.
    std::vector<uint32_t> texels(16, 0x00000000);
    for (int i = 0; i < 8; ++i) texels[i] = 0xFFFFFFFF;
    ASSERT_TRUE(WritePng("scene_frame_glyphs.png", 4, 4, texels));
    ASSERT_EQ(Compile(InterfaceDefinitions), 0) << diagnostic;
    TextFormatting line{.Size = 12,
                        .Color = 0xFFFFFF00,
                        .X = 4,
                        .Y = 4,
                        .Width = 56,
                        .Height = 12,
                        .Flags = TextLeft | TextLeft << TextEndAlignShift | TextTop};
    ASSERT_EQ(LayoutText(HashName("frame font"), HashName("text line"), u"A A", &line), 0);
    ResourceId burst = HashName("frame burst");
    ASSERT_EQ(StartEmiter(burst), 0);

    // The pointer rests on the button; a few frames pass, long enough for the hover pulse to end.
    HoveredButton = NoId;
    ButtonIsPressed = 0;
    MouseX = 16, MouseY = 50, MouseLeftState = ButtonUp;
    std::vector<uint32_t> f = Frame();
    EXPECT_TRUE(Near(f, 16, 50, 0x0000FF)); // Normal, before the hover pass has seen the pointer
    for (int frame = 0; frame < 32; ++frame) {
        PrevFrameTime = FrameTime;
        FrameTime += 1.0 / 64;
        DropFinishedSpriteAnimations();
        AnimateSprites();
        UpdateButtons();
        UpdateEmiters();
    }
    f = Frame();
    EXPECT_EQ(HoveredButton, HashName("frame button"));
    EXPECT_GT(GetEmiter(burst)->ParticleCount, 100u);
    // "A A": the glyphs' upper halves take the text colour, their lower halves and the space show nothing.
    EXPECT_TRUE(Near(f, 8, 7, 0xFFFF00));
    EXPECT_TRUE(Near(f, 24, 7, 0xFFFF00));
    EXPECT_TRUE(Near(f, 16, 7, 0x000000));
    EXPECT_TRUE(Near(f, 8, 14, 0x000000));
    EXPECT_TRUE(Near(f, 2, 7, 0x000000));
    // The Over look: red over the blue Normal sprite; the Pushed and Inactive sprites stay clear.
    EXPECT_TRUE(Near(f, 16, 50, 0xFF0000));
    EXPECT_TRUE(Near(f, 30, 50, 0x000000));
    // The burst: green particles of size 3 around (48, 48), nothing beyond them.
    EXPECT_TRUE(Near(f, 48, 48, 0x00FF00));
    EXPECT_TRUE(Near(f, 48, 56, 0x000000));

    // The pointer leaves: the button is back to blue once its hover-out pulse has run.
    MouseX = 60, MouseY = 4;
    UpdateButtons();
    FrameTime += 1;
    DropFinishedSpriteAnimations();
    EXPECT_TRUE(Near(Frame(), 16, 50, 0x0000FF));
}

// A label's caption at the top; a speech balloon below, a blue panel whose layer 0 takes the subtitle.
const std::string TextDefinitions = std::string(R"(<OPUX>
<Texture>Name="glyph page" FileName="scene_frame_label_glyphs.png" Pool=1 MipLevels=1</Texture>
<Pass>Name="glyphs" Flags=4 FVF=0x2C4 Texture0="glyph page"
  <RenderStates>D3DRS_ALPHABLENDENABLE=1 D3DRS_SRCBLEND=5 D3DRS_DESTBLEND=6 D3DRS_CULLMODE=1</RenderStates>
  <TextureStageStates>D3DTSS_ALPHAOP=4</TextureStageStates>
</Pass>
<Material>Name="glyph material" Pass0="glyphs"</Material>
<Font>Name="frame font" MaterialID="glyph material" Size=12F LineHeight=12F
  <Character>char=32 xadvance=8F</Character>
  <Character>char=65 wx=8F wy=12F u1=0F v1=0F u2=1F v2=1F xadvance=8F</Character>
</Font>
<Pass>Name="flat" Flags=4 FVF=0x2C4
  <RenderStates>D3DRS_ALPHABLENDENABLE=1 D3DRS_SRCBLEND=5 D3DRS_DESTBLEND=6 D3DRS_CULLMODE=1</RenderStates>
  <TextureStageStates>D3DTSS_COLOROP=2 D3DTSS_COLORARG1=0 D3DTSS_ALPHAOP=2 D3DTSS_ALPHAARG1=0</TextureStageStates>
</Pass>
<Material>Name="flat material" Pass0="flat"</Material>
)") + Rect("panel", "0xFF0000FF", 0, 36, 64, 60) +
                                    R"(
<Image>Name="caption image" MaterialID="glyph material"</Image>
<Image>Name="subtitle image" MaterialID="glyph material"</Image>
<Sprite>Name="caption"<Layer>Sort=1 ImageID="caption image"</Layer></Sprite>
<Sprite>Name="balloon" Flags=0<Layer>Sort=1 ImageID="subtitle image"</Layer><Layer>Sort=9 ImageID="panel"</Layer></Sprite>
<Label>Name="captions"<Text>StringID="caption text" FontID="frame font" ImageID="caption image"
  <TextFormatting>Color=0xFFFFFF00 Size=12F X=4F Y=4F Width=56F Height=12F Flags=0x15</TextFormatting></Text></Label>
<Speech>Name="line" FontID="frame font"
  <TextFormatting>Color=0xFFFFFFFF Size=12F X=4F Y=40F Width=56F Height=12F Flags=0x15</TextFormatting>
  <Voice>StringID="caption text"</Voice></Speech>
</OPUX>
)";

TEST_F(SceneFrameTest, ALabelsTextAndASpeechBalloonWithItsSubtitle) {
    std::vector<uint32_t> texels(16, 0x00000000);
    for (int i = 0; i < 8; ++i) texels[i] = 0xFFFFFFFF;
    ASSERT_TRUE(WritePng("scene_frame_label_glyphs.png", 4, 4, texels));
    ASSERT_EQ(EnableTimers(), 0);
    ASSERT_EQ(Compile(TextDefinitions), 0) << diagnostic;
    // strings.txt's part: the caption's text.
    ASSERT_EQ(EnableLocalizedStrings(), 0);
    LocalizedString caption{const_cast<char*>("caption text"), 0, 0, const_cast<char16_t*>(u"A A")};
    ASSERT_NE(CreateLocalizedString(&caption), NoId);
    RefreshLabels();
    ASSERT_EQ(PlaySpeech(HashName("line"), HashName("balloon"), 0), 0);
    std::vector<uint32_t> f = Frame();
    EXPECT_TRUE(Near(f, 40, 56, 0x000000)); // the balloon waits for its first line
    ProcessTimers();                        // the line: the balloon is shown
    FrameTime += 0.01;
    ProcessTimers(); // the subtitle, at the next pass
    f = Frame();
    // The caption "A A": the glyphs' upper halves yellow.
    EXPECT_TRUE(Near(f, 8, 7, 0xFFFF00));
    EXPECT_TRUE(Near(f, 24, 7, 0xFFFF00));
    EXPECT_TRUE(Near(f, 16, 7, 0x000000));
    // The balloon's panel, the subtitle in white, and its shadow (black at alpha 0x60) 2 pixels down and
    // right where the text does not cover it.
    EXPECT_TRUE(Near(f, 40, 56, 0x0000FF));
    EXPECT_TRUE(Near(f, 8, 43, 0xFFFFFF));
    EXPECT_TRUE(Near(f, 13, 44, 0x00009F)) << std::hex << f[44 * 64 + 13];
    EXPECT_TRUE(Near(f, 13, 38, 0x0000FF));

    // Three units of text last 0.24 s; the balloon is hidden 0.25 s after.
    FrameTime += 0.25;
    ProcessTimers();
    FrameTime += 0.26;
    ProcessTimers();
    f = Frame();
    EXPECT_TRUE(Near(f, 40, 56, 0x000000));
    EXPECT_TRUE(Near(f, 8, 43, 0x000000));
    EXPECT_TRUE(Near(f, 8, 7, 0xFFFF00));
    EXPECT_EQ(DestroyAllTimers(), 0);
    EXPECT_EQ(DestroyAllLocalizedStrings(), 0);
}

} // namespace
