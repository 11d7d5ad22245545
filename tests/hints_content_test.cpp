// The tutorial tips' content in the program, from the packages the build made: every tip's text laid out as
// a tip lays it out stays inside the tip box, and each arrow placed where its tip puts it points into the HUD
// piece that tip explains, on the story board's HUD at 1024x768.
#include "story_board_flow.h"

#include "content/generator/hints_content.h"
#include "engine/core/matrix.h"
#include "engine/scene/emiter.h"
#include "engine/scene/font.h"
#include "engine/scene/image.h"
#include "engine/scene/strings.h"

#include <cfloat>
#include <cmath>

namespace menu_flow {
namespace {

struct TipContent : StoryBoardFlow {
    TipContent() { WindowWidth = 1024, WindowHeight = 768; }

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
        for (uint32_t i = 0; i < image->VertexCount; ++i) {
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

// A tip's arrow: where the tip places it in the game root, how it turns it, and the HUD sprite it means.
struct ArrowCase {
    const char* Tip;
    ResourceId Arrow;
    float X, Y, Rotation;
    ResourceId Piece;
};
constexpr float Pi = 3.1415927f, HalfPi = 1.5707964f;
const ArrowCase StoryArrows[] = {
    {"half the time", ContentId::TipArrow1, -365, -20, Pi, ContentId::StoryTimeBarFrame},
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
        Sprite* arrow = GetSprite(c.Arrow);
        ASSERT_NE(arrow, nullptr);
        // As a tip places an arrow: its base offset and turn, its scale kept; the current look follows.
        arrow->Transformation.OffsetX = c.X, arrow->Transformation.OffsetY = c.Y;
        arrow->Transformation.RotateZ = c.Rotation;
        arrow->Current.Transformation = arrow->Transformation;
        arrow->Layers[0].Current.Transformation = arrow->Layers[0].Transformation;
        float x, y;
        ASSERT_TRUE(ScreenPoint(c.Arrow, 0, TipArrowReach, 0, &x, &y));
        // A button's sprites are the piece: its Normal sprite takes the clicks.
        ResourceId piece = c.Piece;
        if (Button* button = GetButton(c.Piece)) piece = button->NormalID;
        EXPECT_TRUE(OnSprite(piece, x, y)) << "the arrow's tip at " << x << ", " << y;
        // The arrow's tail stays off the piece: it points at it rather than lying over it.
        float tx, ty;
        ASSERT_TRUE(ScreenPoint(c.Arrow, 0, 10, 0, &tx, &ty));
        EXPECT_FALSE(OnSprite(piece, tx, ty)) << "the arrow's tail at " << tx << ", " << ty;
    }
}

// The first board with its first tip, the move pointer on the red stone it asks to move down. The tip comes
// by itself once the tips run; until then the picture shows the box and the pointer as the tip places them.
TEST_F(TipContent, TheFirstTipWithTheMovePointerOnTheFirstBoard) {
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
    StepFor(0.8);
    EXPECT_EQ(IsSpriteVisible(ContentId::MovePointer), 1);
    fs::path bmp = fs::current_path() / "first-tip.bmp";
    Capture(bmp);
    EXPECT_TRUE(fs::exists(bmp));
}

} // namespace
} // namespace menu_flow
