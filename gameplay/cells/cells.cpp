// The board's cells on screen as both boards show them: their pictures, geometry and hit test, and the
// cell sprites of a paused board.
#include "gameplay/cells/cells.h"

#include "content/board_images.h"
#include "content/ids.h"
#include "engine/render/screen.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"

#include <cmath>

namespace {

int32_t CellX(int32_t cell) {
    return cell % CurrentLevel->Width;
}

int32_t CellY(int32_t cell) {
    return cell / CurrentLevel->Width;
}

} // namespace

bool HasBoard() {
    return CurrentLevel && HasBoardCells(CurrentLevel);
}

Block* CellRecord(int32_t cell) {
    if (!HasBoard() || cell < 0 || cell >= CurrentLevel->Width * CurrentLevel->Height) return nullptr;
    return &CurrentLevel->Blocks[cell];
}

void CellPlace(int32_t cell, float* x, float* y) {
    *x = CellCentreX(CellX(cell));
    *y = CellCentreY(CellY(cell));
    float t[9];
    if (Block* b = CellRecord(cell); b && b->SpriteId != NoId && GetSpriteTransform(b->SpriteId, t) == 0) {
        *x = t[6];
        *y = t[7];
    }
}

AnimationInstance* FindLayerInstance(ResourceId sprite, uint32_t layer, ResourceId animation) {
    Layer* l = GetLayer(sprite, layer);
    if (!l || animation == NoId) return nullptr;
    for (uint32_t i = 0; i < l->InstanceCount; ++i)
        if (l->Instances[i].AnimationID == animation) return &l->Instances[i];
    return nullptr;
}

int32_t HitTestCell(int32_t cell, float mx, float my) {
    Block* b = CellRecord(cell);
    if (!b || b->SpriteId == NoId) return -1;
    int h = HitTestLayer(b->SpriteId, StoneLayer, mx, my);
    if (h >= 0) return h;
    // A stone without its picture cannot be pointed at; its cell is still tested by its place.
    float cx = CellCentreX(CellX(cell)) * ScreenTransform.ScaleX + 512 * ScreenTransform.ScaleX +
               ScreenTransform.OffsetX;
    float cy = CellCentreY(CellY(cell)) * ScreenTransform.ScaleY + 384 * ScreenTransform.ScaleY +
               ScreenTransform.OffsetY;
    float half = CellSize * 0.5f * ScreenTransform.ScaleX;
    return std::fabs(mx - cx) < half && std::fabs(my - cy) < half ? 1 : 0;
}

ResourceId StoneImage(int32_t code) {
    return code >= 0 && code < 64 ? StoneImageIds[code] : NoId;
}

ResourceId AttributeImage(int32_t attribute) {
    return attribute > 0 && attribute < 4 ? AttributeImageIds[attribute] : NoId;
}

float CellCentreX(int32_t x) {
    return BoardCellCentre(StoryBoardCenterX, CurrentLevel ? CurrentLevel->Width : 1, x);
}

float CellCentreY(int32_t y) {
    return BoardCellCentre(BoardCenterY, CurrentLevel ? CurrentLevel->Height : 1, y);
}

int32_t CellIndex(int32_t x, int32_t y) {
    if (!CurrentLevel || x < 0 || y < 0 || x >= CurrentLevel->Width || y >= CurrentLevel->Height) return -1;
    return y * CurrentLevel->Width + x;
}

int32_t HidePausedBoard(uint32_t timer) {
    if (RunIsGone(timer)) return 0;
    ShowSprite(ContentId::SelectionMarker, 0);
    ForEachCellSprite([](Block* b, int32_t, int32_t) { ShowSprite(b->SpriteId, 0); });
    PlayState = PlayPaused;
    return 0;
}

void ResumeCellSprites() {
    ForEachCellSprite([](Block* b, int32_t, int32_t) { ResumeSpriteAnimations(b->SpriteId, 0); });
    PlayState = PlayPlaying;
}
