// The tutorial tips' content in the program, from the packages the build made: every tip's text laid out as
// a tip lays it out stays inside the tip box, and each arrow placed where its tip puts it points into the HUD
// piece that tip explains, on the story board's, the scene's and the classic board's HUD at 1024x768.
#include "story_board_flow.h"

#include "content/generator/hints_content.h"
#include "engine/core/matrix.h"
#include "engine/scene/emiter.h"
#include "engine/scene/font.h"
#include "engine/scene/image.h"
#include "engine/scene/strings.h"
#include "gameplay/board/board.h"

#include <cfloat>
#include <cmath>

namespace menu_flow {
namespace {

struct TipContent : StoryBoardFlow {
    TipContent() { WindowWidth = 1024, WindowHeight = 768, FromBoot = false; }
    // Only the picture is drawn: the checks need the hit matrices, which need no frame.
    void SetUp() override {
        StoryBoardFlow::SetUp();
        SetFrameDrawing(0);
    }
    void TearDown() override {
        StoryBoardFlow::TearDown();
        SetFrameDrawing(1);
    }

    // Where a layer's point lands on the screen, from the layer's hit matrix.
    static bool ScreenPoint(ResourceId sprite, uint32_t layer, float x, float y, float* sx, float* sy) {
        Matrix4 matrix;
        if (GetLayerHitMatrix(sprite, layer, &matrix) != 0) return false;
        Vector3 point{x, y, 0}, out;
        TransformCoord(&out, &point, &matrix);
        *sx = out.x, *sy = out.y;
        return true;
    }
    // True when the point lies on any layer of the sprite.
    static bool OnSprite(ResourceId sprite, float x, float y) {
        Sprite* record = GetSprite(sprite);
        if (!record) return false;
        for (uint32_t layer = 0; layer < record->LayerCount; ++layer)
            if (HitTestLayer(sprite, layer, x, y) == 1) return true;
        return false;
    }
};

const ResourceId TipTexts[] = {
    ContentId::TipFirstSwap,   ContentId::TipNoRun,         ContentId::TipGlassTile,
    ContentId::TipAmberTile,   ContentId::TipCrustTile,     ContentId::TipHalfTime,
    ContentId::TipHammerStone, ContentId::TipBoltStone,     ContentId::TipBombStone,
    ContentId::TipColourStone, ContentId::TipShuffleStone,  ContentId::TipFireStone,
    ContentId::TipSwapStone,   ContentId::TipHeartStone,    ContentId::TipBlackStone,
    ContentId::TipEntryCell,   ContentId::TipLock,          ContentId::TipDoubleLock,
    ContentId::TipAnchor,      ContentId::TipJars,          ContentId::TipGaps,
    ContentId::TipHammerTool,  ContentId::TipBoltTool,      ContentId::TipBombTool,
    ContentId::TipColourTool,  ContentId::TipShuffleTool,   ContentId::TipFireTool,
    ContentId::TipSwapTool,    ContentId::TipLongRun,       ContentId::TipExtraLife,
    ContentId::TipChapterItem, ContentId::TipSceneList,     ContentId::TipSceneNewList,
    ContentId::TipHintReady,   ContentId::TipWrongClick,    ContentId::TipClassicGauge,
    ContentId::TipLineBlaster, ContentId::TipColourBlaster,
};

TEST_F(TipContent, EveryTipsTextFitsInsideTheTipBox) {
    WaitForMenu();
    const TextFormatting format{.Size = 16,
                                .Color = 0xffffffff,
                                .X = -220,
                                .Y = -220,
                                .Width = 440,
                                .Height = 440,
                                .Flags = 0xc0,
                                .Tracking = 0,
                                .Leading = 0};
    Sprite* box = GetSprite(ContentId::TipPanel);
    ASSERT_NE(box, nullptr);
    ASSERT_GE(box->LayerCount, 1u);
    ASSERT_EQ(box->Layers[0].ImageID, ContentId::TipText);
    const float textY = box->Layers[0].Transformation.OffsetY;
    for (ResourceId id : TipTexts) {
        SCOPED_TRACE(id);
        const char16_t* text = GetText(id);
        ASSERT_NE(text, nullptr);
        Image* image = GetImage(ContentId::TipText);
        ASSERT_NE(image, nullptr);
        image->VertexCount = 0;
        MemFree(&image->Vertices);
        ASSERT_EQ(LayoutText(ContentId::MenuFont, ContentId::TipText, text, &format), 0);
        ASSERT_GT(image->VertexCount, 0u);
        float left = FLT_MAX, right = -FLT_MAX, top = FLT_MAX, bottom = -FLT_MAX;
        for (int32_t i = 0; i < image->VertexCount; ++i) {
            left = std::min(left, image->Vertices[i].x), right = std::max(right, image->Vertices[i].x);
            top = std::min(top, image->Vertices[i].y + textY);
            bottom = std::max(bottom, image->Vertices[i].y + textY);
        }
        EXPECT_GE(left, TipTextLeft);
        EXPECT_LE(right, TipTextRight);
        EXPECT_GE(top, TipTextTop);
        EXPECT_LE(bottom, TipTextBottom);
    }
}

// A tip's arrow as the tip places it in the game root (base offset and turn, its scale kept), and its look
// now, so that its hit matrix is where the arrow stands once its appear animation is done.
void PlaceArrow(ResourceId arrow, float x, float y, float rotation) {
    Sprite* sprite = GetSprite(arrow);
    ASSERT_NE(sprite, nullptr);
    sprite->Transformation.OffsetX = x, sprite->Transformation.OffsetY = y;
    sprite->Transformation.RotateZ = rotation;
    sprite->Current.Transformation = sprite->Transformation;
    sprite->Layers[0].Current.Transformation = sprite->Layers[0].Transformation;
}

// The arrow's tip lies on the piece, and its tail does not: it points at the piece rather than lying over it.
void ExpectArrowPointsInto(ResourceId arrow, ResourceId piece) {
    // A button's sprites are the piece: its Normal sprite takes the clicks.
    if (Button* button = GetButton(piece)) piece = button->NormalID;
    float x, y, tx, ty;
    ASSERT_TRUE(TipContent::ScreenPoint(arrow, 0, TipArrowReach, 0, &x, &y));
    ASSERT_TRUE(TipContent::ScreenPoint(arrow, 0, 10, 0, &tx, &ty));
    EXPECT_TRUE(TipContent::OnSprite(piece, x, y)) << "the arrow's tip at " << x << ", " << y;
    EXPECT_FALSE(TipContent::OnSprite(piece, tx, ty)) << "the arrow's tail at " << tx << ", " << ty;
}

// Each arrow of the tips' table: the arrow, where and how its tip places it, the HUD piece it means.
struct ArrowCase {
    const char* Tip;
    ResourceId Arrow;
    float X, Y, Rotation;
    ResourceId Piece;
};
constexpr float Pi = 3.1415927f, HalfPi = 1.5707964f;

// The story board's HUD at step 9, where the jars' tip points at the jars of that board's goals.
const ArrowCase StoryArrows[] = {
    {"half the time", ContentId::TipArrow1, -365, -20, Pi, ContentId::StoryTimeBarFrame},
    {"jars, first", ContentId::TipArrow1, 356, -154, 0, ContentId::JarCyan},
    {"jars, second", ContentId::TipArrow2, 343, 22, 0, ContentId::JarGray},
    {"jars, third", ContentId::TipArrow3, 341, 203, 0, ContentId::JarBlue},
    {"hammer", ContentId::TipArrow1, -251, 230, HalfPi, ContentId::ToolHammerButton},
    {"bolt", ContentId::TipArrow1, 123, 230, HalfPi, ContentId::ToolBoltButton},
    {"bomb", ContentId::TipArrow1, -64, 230, HalfPi, ContentId::ToolBombButton},
    {"colour", ContentId::TipArrow1, 310, 230, HalfPi, ContentId::ToolColourButton},
    {"shuffle", ContentId::TipArrow1, 216.5f, 230, HalfPi, ContentId::ToolShuffleButton},
    {"fire", ContentId::TipArrow1, 29.5f, 230, HalfPi, ContentId::ToolFireButton},
    {"swap", ContentId::TipArrow1, -157.5f, 230, HalfPi, ContentId::ToolSwapButton},
};

TEST_F(TipContent, EachArrowOfTheStoryTipsPointsIntoTheHudPieceItsTipExplains) {
    IntoTheBoard(2, 9);
    StepFor(2.0);
    for (const ArrowCase& c : StoryArrows) {
        SCOPED_TRACE(c.Tip);
        PlaceArrow(c.Arrow, c.X, c.Y, c.Rotation);
        ExpectArrowPointsInto(c.Arrow, c.Piece);
    }
    // A cell's tip puts its arrow 70 below a cell in the lower half, pointing up, and 70 above one in the
    // upper half, pointing down: the board's first and last drawn cells stand for both.
    const Block* first = nullptr;
    const Block* last = nullptr;
    for (int32_t i = 0; i < CurrentLevel->Width * CurrentLevel->Height; ++i)
        if (CurrentLevel->Blocks[i].Flags & BlockPlayable) {
            if (!first) first = &CurrentLevel->Blocks[i];
            last = &CurrentLevel->Blocks[i];
        }
    ASSERT_NE(first, nullptr);
    for (const Block* cell : {first, last}) {
        Sprite* sprite = GetSprite(cell->SpriteId);
        ASSERT_NE(sprite, nullptr);
        float x = sprite->Transformation.OffsetX, y = sprite->Transformation.OffsetY;
        SCOPED_TRACE(y >= 0 ? "a cell in the lower half" : "a cell in the upper half");
        PlaceArrow(ContentId::TipArrow1, x, y >= 0 ? y + 70 : y - 70, y >= 0 ? -HalfPi : HalfPi);
        ExpectArrowPointsInto(ContentId::TipArrow1, cell->SpriteId);
    }
}
// The scene's HUD: the list along the bottom, the hint meter at its left.
const ArrowCase SceneArrows[] = {
    {"the first scene's list", ContentId::TipArrow1, 0, 210, HalfPi, HashName("SceneListEntry2")},
    {"the hint meter full", ContentId::TipArrow1, -432, 200, HalfPi, ContentId::HintMeter},
};

TEST_F(TipContent, TheScenesArrowsPointIntoItsListAndItsHintMeter) {
    WaitForMenu();
    CreateFirstProfile(u"Ann");
    CurrentProfile->StoryLevel = 0;
    Click(ContentId::StoryButton);
    for (int i = 0; i < 64 * 40 && !(AppScreen == ScreenGame && PlayState == PlayPlaying); ++i) Step();
    ASSERT_EQ(LevelType, LevelTypeHiddenScene);
    for (const ArrowCase& c : SceneArrows) {
        SCOPED_TRACE(c.Tip);
        PlaceArrow(c.Arrow, c.X, c.Y, c.Rotation);
        ExpectArrowPointsInto(c.Arrow, c.Piece);
    }
}

TEST_F(TipContent, TheClassicBoardsArrowPointsIntoItsGauge) {
    WaitForMenu();
    CreateFirstProfile(u"Ann");
    CurrentProfile->StoryLevel = 28;
    CurrentProfile->ClassicUnlocked = 1;
    CurrentProfile->ClassicLevel = 0;
    Click(ContentId::PlayButton);
    Settle();
    Click(ContentId::ClassicButton);
    for (int i = 0; i < 64 * 10 && PlayState != PlayPlaying; ++i) Step();
    ASSERT_EQ(LevelType, LevelTypeClassicBoard);
    PlaceArrow(ContentId::TipArrow1, -432, 140, HalfPi);
    ExpectArrowPointsInto(ContentId::TipArrow1, ContentId::ClassicGauge);
}

// The first board with its first tip, the move pointer on the red stone it asks to move down. The tip comes
// by itself once the tips run; until then the picture shows the box and the pointer as the tip places them.
// The picture comes through the program's own boot, drawn every frame as a player sees it: the board drawn
// after the fixture's own loading of the packages stands lower than its cells' hit matrices say.
struct TipPicture : TipContent {
    TipPicture() { FromBoot = true; }
    void SetUp() override {
        TipContent::SetUp();
        SetFrameDrawing(1);
    }
};

TEST_F(TipPicture, TheFirstTipWithTheMovePointerOnTheFirstBoard) {
    IntoTheBoard(2, 1);
    for (int i = 0; i < 64 * 3 && !IsSpriteVisible(ContentId::TipPanel); ++i) Step();
    if (!IsSpriteVisible(ContentId::TipPanel)) {
        const TextFormatting format{.Size = 16,
                                    .Color = 0xffffffff,
                                    .X = -220,
                                    .Y = -220,
                                    .Width = 440,
                                    .Height = 440,
                                    .Flags = 0xc0,
                                    .Tracking = 0,
                                    .Leading = 0};
        Image* image = GetImage(ContentId::TipText);
        ASSERT_NE(image, nullptr);
        image->VertexCount = 0;
        MemFree(&image->Vertices);
        ASSERT_EQ(
            LayoutText(ContentId::MenuFont, ContentId::TipText, GetText(ContentId::TipFirstSwap), &format),
            0);
        Sprite* box = GetSprite(ContentId::TipPanel);
        ASSERT_NE(box, nullptr);
        box->Transformation.OffsetX = 450, box->Transformation.OffsetY = 270;
        ASSERT_EQ(ShowPanel(ContentId::TipPanel), 0);
        ShowButton(ContentId::TipOkButton, -0.9f);
        ShowButton(ContentId::TipShowTipsBox, -0.9f);
        Sprite* pointer = GetSprite(ContentId::MovePointer);
        ASSERT_NE(pointer, nullptr);
        pointer->Transformation = {1, 1, 0, 0, 0, 0, 125, 112, 0};
        ShowSprite(ContentId::MovePointer, 1);
        ASSERT_EQ(SetEmiterMainAnimID(ContentId::MovePointerSparks, ContentId::MovePointerDown), 0);
        ShowEmiter(ContentId::MovePointerSparks, 1);
        StartEmiter(ContentId::MovePointerSparks);
    }
    StepFor(2.0);
    EXPECT_EQ(IsSpriteVisible(ContentId::MovePointer), 1);
    fs::path bmp = fs::current_path() / "first-tip.bmp";
    Capture(bmp);
    EXPECT_TRUE(fs::exists(bmp));
}

} // namespace
} // namespace menu_flow
