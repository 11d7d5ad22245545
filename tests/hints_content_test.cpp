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
#include "gameplay/hints/hint_table.h"
#include "gameplay/hints/hints.h"

#include <cfloat>
#include <cmath>
#include <set>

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

// The board's popups sort from 901 (the combo's; the score's 903, the time popup's sparks 1005): every layer
// of the tip box, its text and its buttons sorts below, so no popup draws over a tip.
TEST_F(TipContent, TheTipBoxDrawsInFrontOfTheBoardsPopups) {
    WaitForMenu();
    std::vector<ResourceId> sprites = {ContentId::TipPanel};
    for (ResourceId id : {ContentId::TipOkButton, ContentId::TipShowTipsBox}) {
        Button* button = GetButton(id);
        ASSERT_NE(button, nullptr);
        sprites.insert(sprites.end(),
                       {button->NormalID, button->OverID, button->PushedID, button->InactiveID});
    }
    for (ResourceId id : sprites) {
        Sprite* sprite = GetSprite(id);
        ASSERT_NE(sprite, nullptr);
        for (uint32_t layer = 0; layer < sprite->LayerCount; ++layer)
            EXPECT_LT(sprite->Layers[layer].Sort, 901u) << "sprite " << id << " layer " << layer;
    }
}

TEST_F(TipContent, EveryTipsTextFitsInsideTheTipBox) {
    WaitForMenu();
    const TextFormatting& format = TipTextFormat;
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
    // Written by hand rather than by the animation step, so the kept matrices are told.
    MarkSpriteLook(sprite);
    ForgetLayerLook(&sprite->Layers[0]);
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

// Each arrow of the tips' table: the tip's row, which of its arrows, the HUD piece it means. The arrow is
// placed where the table puts it.
struct ArrowCase {
    const char* Tip;
    int32_t Row, Arrow;
    ResourceId Piece;
};
constexpr ResourceId TipArrows[3] = {ContentId::TipArrow1, ContentId::TipArrow2, ContentId::TipArrow3};

void ExpectTableArrowPointsInto(const ArrowCase& c) {
    ASSERT_LT(c.Arrow, HintTable[c.Row].ArrowCount);
    const HintArrowPlace& place = HintTable[c.Row].Arrows[c.Arrow];
    PlaceArrow(TipArrows[c.Arrow], place.X, place.Y, place.Rotation);
    ExpectArrowPointsInto(TipArrows[c.Arrow], c.Piece);
}

// The story board's HUD at step 9, where the jars' tip points at the jars of that board's goals.
const ArrowCase StoryArrows[] = {
    {"half the time", 5, 0, ContentId::StoryTimeBarFrame},
    {"jars, first", 19, 0, ContentId::JarCyan},
    {"jars, second", 19, 1, ContentId::JarGray},
    {"jars, third", 19, 2, ContentId::JarBlue},
    {"hammer", 21, 0, ContentId::ToolHammerButton},
    {"bolt", 22, 0, ContentId::ToolBoltButton},
    {"bomb", 23, 0, ContentId::ToolBombButton},
    {"colour", 24, 0, ContentId::ToolColourButton},
    {"shuffle", 25, 0, ContentId::ToolShuffleButton},
    {"fire", 26, 0, ContentId::ToolFireButton},
    {"swap", 27, 0, ContentId::ToolSwapButton},
};

TEST_F(TipContent, EachArrowOfTheStoryTipsPointsIntoTheHudPieceItsTipExplains) {
    IntoTheBoard(2, 9);
    StepFor(2.0);
    for (const ArrowCase& c : StoryArrows) {
        SCOPED_TRACE(c.Tip);
        ExpectTableArrowPointsInto(c);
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
        HintPlace place = HintPlaceAtCell(x, y);
        PlaceArrow(ContentId::TipArrow1, place.ArrowX, place.ArrowY, place.ArrowRotation);
        ExpectArrowPointsInto(ContentId::TipArrow1, cell->SpriteId);
    }
}
// The scene's HUD: the list along the bottom, the hint meter at its left.
const ArrowCase SceneArrows[] = {
    {"the first scene's list", FirstSceneHintRow + 0, 0, HashName("SceneListEntry2")},
    {"a new scene's list", FirstSceneHintRow + 1, 0, HashName("SceneListEntry2")},
    {"the hint meter full", FirstSceneHintRow + 2, 0, ContentId::HintMeter},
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
        ExpectTableArrowPointsInto(c);
    }
}

// The classic board's HUD: the gauge at the bottom left.
const ArrowCase ClassicArrows[] = {{"the gauge", FirstClassicHintRow + 0, 0, ContentId::ClassicGauge}};

// No arrow of the table goes unchecked: each is in one of the three lists above.
TEST(TipArrows, EveryArrowOfTheTableHasTheHudPieceItPointsAt) {
    std::set<std::pair<int32_t, int32_t>> listed, inTable;
    for (const ArrowCase& c : StoryArrows) listed.insert({c.Row, c.Arrow});
    for (const ArrowCase& c : SceneArrows) listed.insert({c.Row, c.Arrow});
    for (const ArrowCase& c : ClassicArrows) listed.insert({c.Row, c.Arrow});
    for (int32_t row = 0; row < HintCount; ++row)
        for (int32_t arrow = 0; arrow < HintTable[row].ArrowCount; ++arrow) inTable.insert({row, arrow});
    EXPECT_EQ(listed, inTable);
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
    for (const ArrowCase& c : ClassicArrows) {
        SCOPED_TRACE(c.Tip);
        ExpectTableArrowPointsInto(c);
    }
}

// The first board with its first tip as it comes by itself, the move pointer on the red stone it asks to move
// down. The picture comes through the program's own boot, as a player sees it: the board drawn after the
// fixture's own loading of the packages stands lower than its cells' hit matrices say.
struct TipPicture : TipContent {
    TipPicture() { FromBoot = true, Tips = true; }
};

TEST_F(TipPicture, TheFirstTipWithTheMovePointerOnTheFirstBoard) {
    IntoTheBoard(2, 1);
    for (int i = 0; i < 64 * 3 && !IsSpriteVisible(ContentId::TipPanel); ++i) Step();
    ASSERT_EQ(IsSpriteVisible(ContentId::TipPanel), 1);
    EXPECT_EQ(PendingHintClose, 0);
    StepFor(2.0);
    EXPECT_EQ(IsSpriteVisible(ContentId::MovePointer), 1);
    fs::path bmp = fs::current_path() / "first-tip.bmp";
    Capture(bmp);
    EXPECT_TRUE(fs::exists(bmp));
}

} // namespace
} // namespace menu_flow
