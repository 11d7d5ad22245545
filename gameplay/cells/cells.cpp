// The board's cells on screen as both boards show them: their sprites and pictures, geometry and hit test,
// a swap, the settling and the fall shown, and the cell sprites of a paused board.
#include "gameplay/cells/cells.h"

#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/render/screen.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "gameplay/catalog/board_images.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Turns the level's cell records into sprites and keeps the two in step. CreateBlockSprites builds
// the layered sprites, a swap or a fall changes their pictures and starts animations, and
// SettleCellSprites sets the pictures again from the records once Busy cells come to rest. Cells
// are numbered row by row, so column and row come from the remainder and quotient by the board's
// width: at width 8, cell 19 is column 3, row 2. The pause functions fade and hide the same
// sprites and switch PlayState.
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

// Takes any index, so the -1 that CellIndex gives for a place off the board comes back as null.
Block* CellRecord(int32_t cell) {
    if (!HasBoard() || cell < 0 || cell >= CurrentLevel->Width * CurrentLevel->Height) return nullptr;
    return &CurrentLevel->Blocks[cell];
}

// The computed centre is written first and stays as the answer when there is no sprite or its
// transform cannot be read. A current level is needed even then, as CellX and CellY divide by its
// width.
void CellPlace(int32_t cell, float* x, float* y) {
    *x = CellCentreX(CellX(cell));
    *y = CellCentreY(CellY(cell));
    float t[9];
    if (Block* b = CellRecord(cell); b && b->SpriteId != NoId && GetSpriteTransform(b->SpriteId, t) == 0) {
        *x = t[6];
        *y = t[7];
    }
}

// The result points into the layer's own Instances array, so a change made through it acts on the
// running animation.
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
    // The place is shifted by 384 (512 across), scaled, then moved by the screen's offset: a
    // centre of 100 at scale 2 and offset 10 gives 200 + 768 + 10 = 978.
    float cy = CellCentreY(CellY(cell)) * ScreenTransform.ScaleY + 384 * ScreenTransform.ScaleY +
               ScreenTransform.OffsetY;
    float half = CellSize * 0.5f * ScreenTransform.ScaleX;
    // The comparison is strict, so a pointer exactly on the border between two cells is on
    // neither.
    return std::fabs(mx - cx) < half && std::fabs(my - cy) < half ? 1 : 0;
}

// Codes outside the table, such as the negative stone of a cell that holds none, give NoId instead
// of reading past it.
ResourceId StoneImage(int32_t code) {
    return code >= 0 && code < 64 ? StoneImageIds[code] : NoId;
}

ResourceId AttributeImage(int32_t attribute) {
    return attribute > 0 && attribute < 4 ? AttributeImageIds[attribute] : NoId;
}

// Without a level the board counts as one cell wide, so the call still gives a place. CellCentreY
// does the same with the height.
float CellCentreX(int32_t x) {
    return BoardCellCentre(StoryBoardCenterX, CurrentLevel ? CurrentLevel->Width : 1, x);
}

float CellCentreY(int32_t y) {
    return BoardCellCentre(BoardCenterY, CurrentLevel ? CurrentLevel->Height : 1, y);
}

// Both coordinates are checked before they are combined, since a column past the edge would pass
// as a cell of the next row: at width 8, (8, 2) would become 24, which is (0, 3).
int32_t CellIndex(int32_t x, int32_t y) {
    if (!CurrentLevel || x < 0 || y < 0 || x >= CurrentLevel->Width || y >= CurrentLevel->Height) return -1;
    return y * CurrentLevel->Width + x;
}

// ---- The cell sprites ---------------------------------------------------------------------------------

int32_t CreateBlockSprites() {
    if (!HasBoard()) return -1;
    for (int32_t y = 0; y < CurrentLevel->Height; ++y)
        for (int32_t x = 0; x < CurrentLevel->Width; ++x) {
            Block* b = BoardCell(CurrentLevel, x, y);
            bool playable = b->Flags & BlockPlayable, entry = b->Flags & BlockEntry;
            // Cells that have a sprite are passed over, so a repeated call adds only what is still
            // absent.
            if (b->SpriteId != NoId || (b->Frame == 0 && !playable)) continue;
            char name[40];
            snprintf(name, sizeof name, "BlockSprite_%d_%d", int(x), int(y));
            // The array positions are the layer numbers of cells.h, FrameLayer to OverlayLayer, so
            // the order here must match those constants.
            Layer layers[5];
            for (Layer& layer : layers) InitLayerTemplate(&layer);
            // Sort does not follow the layer number: the overlay, layer 4, has 3750 and so sits
            // between the stone at 3800 and the attribute at 3700.
            layers[0].Sort = 4000;
            layers[0].ImageID = StoneImage(b->Frame);
            uint32_t count = 1;
            // An entry cell that is not playable gets two layers only, so its sprite has no
            // StoneLayer to animate or hit.
            if (entry && !playable) {
                layers[1].Sort = 3725;
                layers[1].ImageID = ContentId::EntryCellImage;
                count = 2;
            } else if (playable) {
                layers[1].Sort = 3900;
                layers[1].ImageID = StoneImage(b->Layer);
                layers[2].Sort = 3800;
                // The same test as in SettleCellSprites: a marked or empty cell shows no stone,
                // whatever its Stone field still holds.
                bool none = (b->Flags & (BlockMarked | BlockEmpty)) || b->Stone < 0;
                layers[2].ImageID = none ? NoId : StoneImage(b->Stone);
                layers[3].Sort = 3700;
                layers[3].ImageID = AttributeImage(b->Attribute);
                // The overlay starts without a picture; the shimmers of UpdateAmbientEffects play
                // on it.
                layers[4].Sort = 3750;
                count = 5;
            }
            Sprite sprite;
            InitSpriteTemplate(&sprite);
            sprite.Name = name;
            sprite.Flags = SpriteVisible;
            sprite.ParentID = ContentId::BoardRoot;
            sprite.Transformation.ScaleX = sprite.Transformation.ScaleY = 0.8f;
            sprite.Transformation.ScaleZ = 1.0f;
            sprite.Transformation.OffsetX = CellCentreX(x);
            sprite.Transformation.OffsetY = CellCentreY(y);
            sprite.LayerCount = count;
            sprite.Layers = layers;
            b->SpriteId = CreateSprite(&sprite);
        }
    return 0;
}

// ---- Showing a swap, the settling and the fall --------------------------------------------------------

void ShowRefusedSwap(Block* a, Block* b, int32_t dir, bool glowTravels) {
    // The stones set out towards each other, so b's animations take the reverse of a's direction.
    int32_t opposite = OppositeDir(dir);
    PlaySoundDelayed(ContentId::SwapRefusedSound, SoundEffects, 0, 1);
    PlayLayerAnimation(a->SpriteId, StoneLayer, MoveReturnUpAnimation(dir), 0, 0);
    if (glowTravels)
        PlayLayerAnimation(a->SpriteId, AttributeLayer, AttributeMoveReturnUpAnimation(dir), 0, 0);
    PlayLayerAnimation(b->SpriteId, StoneLayer, MoveReturnDownAnimation(opposite), 0, 0);
    if (glowTravels)
        PlayLayerAnimation(b->SpriteId, AttributeLayer, AttributeMoveReturnDownAnimation(opposite), 0, 0);
}

void ShowPlayedSwap(Block* a, Block* b, int32_t dir, bool glowTravels) {
    int32_t opposite = OppositeDir(dir);
    PlaySoundDelayed(ContentId::SwapSound, SoundEffects, 0, 1);
    // The stone arriving in a comes from b, against dir, while the one arriving in b travels along
    // dir.
    PlayLayerAnimation(a->SpriteId, StoneLayer, MoveAnimation(opposite), 0, 0);
    if (glowTravels) PlayLayerAnimation(a->SpriteId, AttributeLayer, MoveAnimation(opposite), 0, 0);
    if (IsColourStone(b->Stone) || IsBonusStone(b->Stone))
        PlayLayerAnimation(b->SpriteId, StoneLayer, StoneTurnAnimation(b->Stone, dir), 0, 0);
    if (glowTravels) PlayLayerAnimation(b->SpriteId, AttributeLayer, AttributeMoveAnimation(dir), 0, 0);
}

int32_t ShowSwappedCells(Block* a, Block* b, bool glowTravels) {
    // The index comes from pointer arithmetic, so a and b must be records inside
    // CurrentLevel->Blocks, not copies.
    UnhoverCell(int32_t(a - CurrentLevel->Blocks));
    UnhoverCell(int32_t(b - CurrentLevel->Blocks));
    // Busy is what makes SettleCellSprites pick the cells up later. It is set before the sprite
    // check, so both cells carry it even when the result is -1.
    a->Flags |= BlockBusy;
    b->Flags |= BlockBusy;
    if (a->SpriteId == NoId || b->SpriteId == NoId) return -1;
    int32_t result = 0;
    for (Block* cell : {a, b}) {
        // The story board leaves its pictures unchecked: a stone without one still plays.
        if (SetLayerImage(cell->SpriteId, StoneLayer, StoneImage(cell->Stone)) != 0 && glowTravels)
            result = -1;
        if (glowTravels && SetLayerImage(cell->SpriteId, AttributeLayer, cell->GlowImageId) != 0) result = -1;
    }
    return result;
}

int32_t SettleCellSprites(ResourceId (*fourthLayerImage)(Block* cell)) {
    if (!HasBoard()) return 0;
    int32_t n = CurrentLevel->Width * CurrentLevel->Height;
    for (int32_t i = 0; i < n; ++i) {
        Block* b = &CurrentLevel->Blocks[i];
        if (!(b->Flags & BlockPlayable) || b->SpriteId == NoId) continue;
        // Both layers must be at rest, or setting the pictures would cut into a stone or glow
        // still on its way. The overlay is not asked, so a shimmer does not hold up the settling.
        if ((b->Flags & BlockBusy) && !IsLayerAnimating(b->SpriteId, StoneLayer) &&
            !IsLayerAnimating(b->SpriteId, AttributeLayer)) {
            // Comes before the pictures are chosen, so that they are read from the settled record.
            SettleCell(b);
            bool none = (b->Flags & (BlockMarked | BlockEmpty)) || b->Stone < 0;
            SetLayerImage(b->SpriteId, StoneLayer, none ? NoId : StoneImage(b->Stone));
            SetLayerImage(b->SpriteId, TileLayer, StoneImage(b->Layer));
            SetLayerImage(b->SpriteId, AttributeLayer, fourthLayerImage(b));
        }
        // Tests the flags as they are after any settling, so a cell that has just become free
        // keeps its shimmer.
        if (b->Flags & (BlockBusy | BlockMarked | BlockEmpty))
            StopAllLayerAnimations(b->SpriteId, OverlayLayer);
    }
    return 0;
}

int32_t ShowDropAndRefill(void (*showFourthLayer)(Block* cell, const DropMove& move)) {
    if (!HasBoard()) return 0;
    DropMove moves[32 * 32];
    // The clamp keeps the loop inside the array should the plan report more moves than there is
    // room for.
    int count = std::min(PlanDropAndRefill(CurrentLevel, &BoardRandomSeed, moves, 32 * 32), 32 * 32);
    for (int i = 0; i < count; ++i) {
        const DropMove& move = moves[i];
        Block* c = &CurrentLevel->Blocks[move.Cell];
        // The source is blanked before the target is filled. A cell that is both left and refilled
        // must therefore be left by the earlier move, or this step would wipe its new picture.
        if (move.Source == DropFromCell) {
            Block* s = CellRecord(move.From);
            if (s && s->SpriteId != NoId) {
                SetLayerImage(s->SpriteId, StoneLayer, NoId);
                SetLayerImage(s->SpriteId, AttributeLayer, NoId);
            }
        }
        if (c->SpriteId == NoId) continue;
        SetLayerImage(c->SpriteId, StoneLayer, StoneImage(c->Stone));
        PlayLayerAnimation(c->SpriteId, StoneLayer, ContentId::StoneFall, move.FallOffset, 0);
        // A stone from outside the board plays its appearance on top of the fall, each with its
        // own offset.
        if (move.Source != DropFromCell)
            PlayLayerAnimation(c->SpriteId, StoneLayer, ContentId::StoneAppear, move.AppearOffset, 0);
        showFourthLayer(c, move);
        // The sound comes one second after the fall's offset and not before now: an offset of -0.6
        // gives 0.4, and -1.2 gives 0.
        if (move.Landing)
            PlaySoundDelayed(ContentId::StoneLandingSound, SoundEffects, std::max(0.0f, move.FallOffset + 1),
                             1);
    }
    return 0;
}

// ---- Pause --------------------------------------------------------------------------------------------

void PlayCellsPauseOut() {
    if (!HasBoard()) return;
    int32_t n = CurrentLevel->Width * CurrentLevel->Height;
    for (int32_t i = 0; i < n; ++i) {
        Block* b = &CurrentLevel->Blocks[i];
        // Cleared before the sprite check, so cells without a sprite lose the hover too.
        b->Flags &= ~BlockHovered;
        if (b->SpriteId == NoId) continue;
        // Each row starts 0.025 after the one above, so row 4 starts at 0.1.
        PlaySpriteAnimation(b->SpriteId, ContentId::CellPauseOut, float(i / CurrentLevel->Width) * 0.025f, 0);
        float t[9];
        // Clearing the flag does not shrink a stone that hovering had enlarged, so its scale is
        // set back here.
        if (GetLayerTransform(b->SpriteId, StoneLayer, t) == 0) {
            t[0] = t[1] = 1.0f;
            SetLayerTransform(b->SpriteId, StoneLayer, t);
        }
    }
}

int32_t HidePausedBoard(uint32_t timer) {
    // A timer that outlives its run must not hide the next run's board or pause it.
    if (RunIsGone(timer)) return 0;
    ShowSprite(ContentId::SelectionMarker, 0);
    ForEachCellSprite([](Block* b, int32_t, int32_t) { ShowSprite(b->SpriteId, 0); });
    PlayState = PlayPaused;
    return 0;
}

void ResumeCellSprites() {
    ForEachCellSprite([](Block* b, int32_t, int32_t) { ResumeSpriteAnimations(b->SpriteId, 0); });
    // UpdateAmbientEffects and UpdateIdleHint act again from here on, as both wait for
    // PlayPlaying.
    PlayState = PlayPlaying;
}
