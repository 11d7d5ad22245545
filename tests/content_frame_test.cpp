// The built content drawn headless: text in the menu font laid out over the loading picture, with its glyphs
// inside their box and readable, written to content-look.png beside the test for a look; and boards of cells
// built as the game builds them from the data package's pictures over the first chapter's scene, written to
// board-look.png and board-play.png.
#include "compiler/compile_test_fixture.h"
#include "content/ids.h"
#include "engine/anim/animation.h"
#include "engine/core/resource_type.h"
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
#include "engine/timer/clock.h"
#include "gameplay/catalog/board_images.h"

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
    ResourceId View = NoId;
    fs::path Before;

    void SetUp() override {
        // The textures' files are read from the folder the content was built in.
        Before = fs::current_path();
        fs::current_path(QUENDRIL_GAME);
        Window = OpenTestView(Width, Height, &View);
        ASSERT_TRUE(Window);
        ASSERT_EQ(EnablePackagesAndKinds(), 0);
        // The render list's block is made once and kept for the run: have it before blocks are counted.
        ASSERT_EQ(BuildRenderList(), 0);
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
            if (Brightness(p) > 200) {
                EXPECT_GT(p >> 16 & 0xFF, p & 0xFF) << "a glyph of a yellow text is yellow";
            }
        }
    EXPECT_GT(brightest, 200u);
    EXPECT_LT(darkest, 40u);
}

// ---- Boards drawn from the data package ----

// One cell of a sample board: its frame, tile, stone (-1 none) and attribute; a hole has no frame.
struct SampleCell {
    int Frame = 0, Tile = 24, Stone = -1, Attribute = 0;
    bool Entry = false;
};

// A board written as rows of cells, two characters each: the stone ('0'-'7' the colours and BLACK, 'a'-'h' the
// bonus stones, 'i'-'n' the chapter items, '.' none) and the floor ('=' plain, '2'-'7' the breakable tiles
// 26-31, 'L', 'D', 'A' a Lock, DoubleLock or Anchor on plain floor, '#' rock, ' ' a hole, 'v' an entry cell
// on the bed, 'V' one in its shaft, '|' a gap stones fall through). Bed and rock frames open on the sides
// without a neighbour of their kind.
std::vector<std::vector<SampleCell>> SampleBoard(const std::vector<std::string>& rows) {
    size_t h = rows.size(), w = rows[0].size() / 2;
    std::vector<std::vector<SampleCell>> cells(h, std::vector<SampleCell>(w));
    auto kind = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= int(w) || y >= int(h)) return ' ';
        char floor = rows[y][2 * x + 1];
        return floor == '#' ? '#' : floor == ' ' ? ' ' : floor == '|' ? '|' : 'b';
    };
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            char stone = rows[y][2 * x], floor = rows[y][2 * x + 1];
            SampleCell& c = cells[y][x];
            int open = 0;
            const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
            for (int side = 0; side < 4; ++side)
                if (kind(int(x) + dx[side], int(y) + dy[side]) != kind(int(x), int(y))) open |= 1 << side;
            if (stone >= '0' && stone <= '7') c.Stone = stone - '0';
            if (stone >= 'a' && stone <= 'h') c.Stone = 8 + stone - 'a';
            if (stone >= 'i' && stone <= 'n') c.Stone = 16 + stone - 'i';
            c.Frame = BedFrame(open);
            c.Tile = (x + y) % 2 ? 25 : 24;
            if (floor >= '2' && floor <= '7') c.Tile = 24 + floor - '0';
            if (floor == 'L') c.Attribute = 1;
            if (floor == 'D') c.Attribute = 2;
            if (floor == 'A') c.Attribute = 3;
            if (floor == '#') c = {RockFrame(open), -1, -1, 0};
            if (floor == '|') c = {ShaftFrame, -1, -1, 0};
            if (floor == 'v') c = {BedFrame(open), -1, -1, 0, true};
            if (floor == 'V') c = {EntryFrame, -1, -1, 0, true};
            if (floor == ' ') c = {0, -1, -1, 0};
        }
    return cells;
}

class BoardLookTest : public ContentFrameTest {
  protected:
    std::vector<ResourceId> Cells;

    void SetUp() override {
        ContentFrameTest::SetUp();
        ResourceId data = OpenPackage("data.opx", FileRead, 1);
        ASSERT_NE(data, NoId);
        // The first chapter's scene as a story board shows it, behind the board.
        const std::pair<const char*, uint32_t> pictures[] = {{"BoardCellsPictureTexture", TextureType},
                                                             {"BoardCellsPicturePass", PassType},
                                                             {"BoardCellsPictureMaterial", MaterialType},
                                                             {"SelectionMarkerImage", ImageType},
                                                             {"Scene1Material", MaterialType},
                                                             {"Scene1Image", ImageType}};
        for (auto [name, type] : pictures) ASSERT_EQ(LoadGroup(data, HashName(name), type), 0) << name;
        ASSERT_EQ(LoadGroup(data, ContentId::SceneMaskBoard1, TextureType), 0);
        ASSERT_EQ(LoadGroup(data, ContentId::ScenePass1, PassType), 0);
        for (ResourceId id : StoneImageIds) ASSERT_EQ(LoadGroup(data, id, ImageType), 0);
        for (int i = 1; i < 4; ++i) ASSERT_EQ(LoadGroup(data, AttributeImageIds[i], ImageType), 0);
        for (ResourceId id :
             {ContentId::GameRoot, ContentId::BoardRoot, ContentId::SelectionMarker, ContentId::Scene1})
            ASSERT_EQ(LoadGroup(data, id, SpriteType), 0);
        ASSERT_EQ(LoadGroup(data, ContentId::EntryCellImage, ImageType), 0);
        ASSERT_EQ(ShowSprite(ContentId::GameRoot, 1), 0);
        ASSERT_EQ(ShowSprite(ContentId::Scene1, 1), 0);
        FrameTime = 100;
    }

    // The cell sprites as the board makes them: under the board root, scaled 0.8, at the story board's
    // geometry, with the frame, tile, stone, attribute and overlay layers (an entry cell: frame and mouth).
    void Build(const std::vector<std::vector<SampleCell>>& board) {
        const float cell = 49.6f, centreY = -14;
        size_t h = board.size(), w = board[0].size();
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x) {
                const SampleCell& c = board[y][x];
                if (c.Frame == 0) continue;
                std::string name = "BlockSprite_" + std::to_string(x) + "_" + std::to_string(y);
                Sprite sprite;
                InitSpriteTemplate(&sprite);
                sprite.Name = name.data();
                sprite.ParentID = ContentId::BoardRoot;
                sprite.Transformation.ScaleX = sprite.Transformation.ScaleY = 0.8f;
                sprite.Transformation.OffsetX = -float(w - 1) * cell / 2 + float(x) * cell + 0.5f;
                sprite.Transformation.OffsetY = centreY - float(h - 1) * cell / 2 + float(y) * cell + 0.5f;
                std::vector<Layer> layers(c.Entry || c.Tile >= 0 ? (c.Entry ? 2 : 5) : 1);
                const uint32_t sorts[5] = {4000, c.Entry ? 3725u : 3900u, 3800, 3700, 3750};
                for (size_t i = 0; i < layers.size(); ++i) {
                    InitLayerTemplate(&layers[i]);
                    layers[i].Sort = sorts[i];
                }
                layers[0].ImageID = StoneImageIds[c.Frame];
                if (c.Entry) layers[1].ImageID = ContentId::EntryCellImage;
                if (layers.size() == 5) {
                    layers[1].ImageID = StoneImageIds[c.Tile];
                    if (c.Stone >= 0) layers[2].ImageID = StoneImageIds[c.Stone];
                    layers[3].ImageID = AttributeImageIds[c.Attribute];
                }
                sprite.LayerCount = uint32_t(layers.size()), sprite.Layers = layers.data();
                ResourceId id = CreateSprite(&sprite);
                ASSERT_NE(id, NoId) << name;
                Cells.push_back(id);
            }
    }

    std::vector<uint32_t> Frame() {
        EXPECT_EQ(AnimateSprites(), 0);
        for (ResourceId id : Cells) EXPECT_EQ(IsSpriteVisible(id), 1);

        EXPECT_EQ(ClearTarget(GpuClearTarget, 0, 0, 0), 0);
        EXPECT_EQ(DrawScene(View), 0);
        std::vector<uint32_t> pixels(size_t(Width) * Height);
        EXPECT_EQ(GpuReadBackBuffer(Direct3DDevice, pixels.data(), pixels.size()), GpuOk);
        EXPECT_EQ(PresentFrame(View), 0);
        return pixels;
    }

    // The mean colour of the square of side 2r round the centre of cell (x, y) of a w x h story board.
    static void MeanColour(const std::vector<uint32_t>& pixels, size_t w, size_t h, size_t x, size_t y, int r,
                           double rgb[3]) {
        const float cell = 49.6f;
        int cx = int(512 - float(w - 1) * cell / 2 + float(x) * cell + 0.5f);
        int cy = int(384 - 14 - float(h - 1) * cell / 2 + float(y) * cell + 0.5f);
        rgb[0] = rgb[1] = rgb[2] = 0;
        for (int py = cy - r; py <= cy + r; ++py)
            for (int px = cx - r; px <= cx + r; ++px) {
                uint32_t p = pixels[size_t(py) * Width + size_t(px)];
                rgb[0] += p >> 16 & 0xFF, rgb[1] += p >> 8 & 0xFF, rgb[2] += p & 0xFF;
            }
        for (int i = 0; i < 3; ++i) rgb[i] /= (2 * r + 1) * (2 * r + 1);
    }
};

// Every kind of cell on one board: the colours and black, the bonus stones, the chapter items, the tiles with
// and without stones, the attributes, rock, a gap, an entry cell, a hole in the corner; one stone selected.
TEST_F(BoardLookTest, EveryKindOfCellOnOneBoard) {
    Build(SampleBoard({
        "0=1=2=3=4=5=6=7=.v  ",
        "a=b=c=d=e=f=g=h=1=5=",
        "i=j=k=l=m=n=0=.#2=3=",
        "0213243546576=0=.|4=",
        ".2.3.4.5.6.7.V1=.|5=",
        "5L0D3A5=1L4=3=.#6=0=",
        "2=4=6=1=3=5=0=2=4=  ",
        "6=5=4=3=2=1=0=6=    ",
    }));
    // The stone of cell (3, 6) chosen: the marker takes its cell's place.
    Transformation at;
    ASSERT_EQ(GetSpriteTransform(HashName("BlockSprite_3_6"), reinterpret_cast<float*>(&at)), 0);
    ASSERT_EQ(SetSpriteTransform(ContentId::SelectionMarker, reinterpret_cast<const float*>(&at)), 0);
    ASSERT_EQ(ShowSprite(ContentId::SelectionMarker, 1), 0);
    std::vector<uint32_t> pixels = Frame();
    WritePng((Before / "board-look.png").c_str(), Width, Height, pixels);

    // Each colour stone of the top row shows its own hue in its middle.
    auto dominant = [](const double c[3]) {
        return c[0] > c[1] && c[0] > c[2] ? 'r' : c[1] > c[2] ? 'g' : 'b';
    };
    const char hues[7] = {'b', 'b', 'b', 'g', 'b', 'r', 'r'}; // CYAN is blue-green, GRAY a cold white
    for (size_t colour = 0; colour < 7; ++colour) {
        double c[3];
        MeanColour(pixels, 10, 8, colour, 0, 5, c);
        SCOPED_TRACE(colour);
        EXPECT_EQ(dominant(c), hues[colour]) << c[0] << " " << c[1] << " " << c[2];
    }
    double gray[3], black[3];
    MeanColour(pixels, 10, 8, 2, 0, 5, gray);
    MeanColour(pixels, 10, 8, 7, 0, 5, black);
    EXPECT_GT(gray[0] + gray[1] + gray[2], 3 * 170.0);
    EXPECT_LT(black[0] + black[1] + black[2], 3 * 90.0);
}

// A board as it is played: eight by eight, dealt from the seven colours over a checkered floor with a few
// breakable tiles, for a look at how the board reads at a glance.
TEST_F(BoardLookTest, ADealtBoardInPlay) {
    std::vector<std::string> rows;
    uint32_t seed = 12345;
    for (int y = 0; y < 8; ++y) {
        std::string row;
        for (int x = 0; x < 8; ++x) {
            seed = seed * 1103515245 + 12345;
            row += char('0' + (seed >> 16) % 7);
            row += (x + y) % 7 == 3 ? '4' : (x * y) % 11 == 5 ? '7' : '=';
        }
        rows.push_back(row);
    }
    Build(SampleBoard(rows));
    std::vector<uint32_t> pixels = Frame();
    WritePng((Before / "board-play.png").c_str(), Width, Height, pixels);
    double c[3];
    MeanColour(pixels, 8, 8, 0, 0, 2, c);
    EXPECT_GT(c[0] + c[1] + c[2], 60.0) << "the board is drawn";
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
