// The story board's spawns (bonus stones, attributes, the chapter item, each a 5 s sequence under its
// marker) and the collection of stones that reach the bottom.
#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/scene/emiter.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"
#include "frontend/profiles/profiles.h"
#include "gameplay/board/spawn_picks.h"
#include "gameplay/effects/effects.h"
#include "gameplay/story/story.h"

namespace {

constexpr float SpawnArrivalSoundTime = 3.85f, SpawnPlaceTime = 4.0f, SpawnEndTime = 5.0f;
constexpr float ArrivalOverlayDelay = 0.75f, AwardTime = 4.0f;

// The stone the pending bonus or item spawn places (8-15 a bonus stone, from 16 a chapter item).
int32_t PendingSpawnStone = StoneNone;

// A spawn's marker: its sprite over the cell with four emitters, and the sounds at its start and arrival.
struct SpawnMarker {
    ResourceId Sprite;
    ResourceId Emiters[4];
    ResourceId StartSound, ArrivalSound;
};
constexpr SpawnMarker BonusMarker = {ContentId::SpawnMarker,
                                     {ContentId::SpawnMarkerGlow, ContentId::SpawnMarkerSwirl,
                                      ContentId::SpawnMarkerMotes, ContentId::SpawnMarkerRays},
                                     ContentId::BonusSpawnSound,
                                     ContentId::BonusArrivalSound};
constexpr SpawnMarker AttributeMarker = {ContentId::AttributeSpawnMarker,
                                         {ContentId::AttributeMarkerGlow, ContentId::AttributeMarkerSwirl,
                                          ContentId::AttributeMarkerMotes, ContentId::AttributeMarkerSmoke},
                                         ContentId::AttributeSpawnSound,
                                         ContentId::AttributeArrivalSound};

Level* Board() {
    if (!CurrentLevel || CurrentLevel->Width <= 0 || CurrentLevel->Height <= 0 ||
        !HasBoardCells(CurrentLevel))
        return nullptr;
    return CurrentLevel;
}

// A marker that shows, or is missing from the content, keeps its spawns from starting.
bool MarkerInUse(const SpawnMarker& marker) {
    const Sprite* sprite = GetSprite(marker.Sprite);
    return !sprite || (sprite->Flags & SpriteVisible);
}

void ShowMarker(const SpawnMarker& marker, ResourceId cellSprite) {
    PlaySoundDelayed(marker.StartSound, SoundEffects, 0, 1);
    PlaySoundDelayed(marker.ArrivalSound, SoundEffects, SpawnArrivalSoundTime, 1);
    LayOverCell(marker.Sprite, cellSprite);
    for (ResourceId emiter : marker.Emiters) {
        StartEmiter(emiter);
        ShowEmiter(emiter, 1);
    }
}

void HideMarker(const SpawnMarker& marker) {
    ShowSprite(marker.Sprite, 0);
    for (ResourceId emiter : marker.Emiters) {
        StopEmiter(emiter);
        ShowEmiter(emiter, 0);
    }
}

// The cell a spawn timer names, or null when its run is gone.
Block* TimerBlock(uint32_t timer) {
    int32_t cell = TimerCell(timer);
    return cell < 0 ? nullptr : &CurrentLevel->Blocks[cell];
}

// The chosen stone onto the cell with its arrival flourish; the cell never spawns again.
void PlaceSpawnedStone(Block* b, ResourceId flourish, uint32_t spawnBits) {
    b->Stone = PendingSpawnStone;
    b->Flags &= ~spawnBits;
    if (b->SpriteId == NoId) return;
    PlayLayerAnimation(b->SpriteId, OverlayLayer, flourish, ArrivalOverlayDelay, 0);
    SetLayerImage(b->SpriteId, StoneLayer, StoneImage(b->Stone));
}

int32_t PlaceBonusStone(uint32_t timer) {
    if (Block* b = TimerBlock(timer)) PlaceSpawnedStone(b, ContentId::BonusArrives, BlockSpawnBits);
    return 0;
}

int32_t PlaceChapterItem(uint32_t timer) {
    if (Block* b = TimerBlock(timer))
        PlaceSpawnedStone(b, ContentId::ItemArrives, BlockSpawnBits | BlockItemSpawn);
    return 0;
}

// The bonus marker's end, for a bonus stone and the chapter item alike.
int32_t EndBonusSpawn(uint32_t timer) {
    if (!TimerBlock(timer)) return 0;
    HideMarker(BonusMarker);
    LevelRun.PendingSpawnCell = -1;
    PendingSpawnStone = StoneNone;
    return 0;
}

int32_t ApplyAttributeSpawn(uint32_t timer) {
    Block* b = TimerBlock(timer);
    if (!b) return 0;
    int kind = ApplyAttributeSpawnToCell(b);
    ResourceId sprite = b->SpriteId;
    if (sprite == NoId || kind == AttributeSpawnNone) return 0;
    if (kind == AttributeSpawnEntry) {
        StopAllLayerAnimations(sprite, StoneLayer);
        StopAllLayerAnimations(sprite, OverlayLayer);
        SetLayerImage(sprite, TileLayer, ContentId::EntryCellImage);
        // The shaft's mouth stands in front of the stones it lets down, as an entry cell's does.
        if (Layer* tile = GetLayer(sprite, TileLayer)) tile->Sort = 3725;
        SetLayerImage(sprite, StoneLayer, NoId);
        SetLayerImage(sprite, AttributeLayer, NoId);
        return 0;
    }
    if (kind == AttributeSpawnBlack)
        SetLayerImage(sprite, StoneLayer, StoneImage(b->Stone));
    else
        SetLayerImage(sprite, AttributeLayer, AttributeImage(b->Attribute));
    PlayLayerAnimation(sprite, OverlayLayer, ContentId::AttributeArrives, ArrivalOverlayDelay, 0);
    return 0;
}

int32_t EndAttributeSpawn(uint32_t timer) {
    Block* b = TimerBlock(timer);
    if (!b) return 0;
    HideMarker(AttributeMarker);
    LevelRun.PendingAttributeCell = -1;
    // A cell turned into an entry cell is out of play: nothing settles it any more.
    if (!(b->Flags & BlockPlayable)) b->Flags &= ~BlockBusy;
    return 0;
}

// A timer's word for a value of this run: the run's generation above, the value below.
uintptr_t RunWord(uint32_t value) {
    return (uintptr_t(LevelGeneration) << 32) | value;
}
// The value of a run word, or -1 when its run is gone.
int64_t RunValue(uint32_t timer) {
    const Timer* record = GetTimer(timer);
    if (!record || uint32_t(uint64_t(record->UserWord) >> 32) != LevelGeneration) return -1;
    return int64_t(uint32_t(record->UserWord));
}

int32_t AwardCollectedItem(uint32_t timer) {
    int64_t stone = RunValue(timer);
    if (stone < 0 || !CurrentProfile) return 0;
    if (stone >= StoneHammer && stone < StoneHeart)
        CurrentProfile->Tools[stone - StoneHammer] += 1;
    else if (stone == StoneHeart)
        AddLife();
    UpdateToolCounts();
    return 0;
}

// The board's place of a cell: its sprite's offsets.
bool CellPlace(const Block* b, float* x, float* y) {
    float t[9];
    if (b->SpriteId == NoId || GetSpriteTransform(b->SpriteId, t) != 0) return false;
    *x = t[6];
    *y = t[7];
    return true;
}

} // namespace

// ---- Spawns -------------------------------------------------------------------------------------------

int32_t SpawnBonusStone() {
    Level* level = Board();
    if (!level || !CurrentProfile || MarkerInUse(BonusMarker) || FrameTime < CurrentProfile->NextBonusTime)
        return 0;
    int32_t cell = PickBonusSpawnCell(level, &RandomSeed);
    if (cell < 0) return 0;
    int32_t kind = PickBonusKind(level, &RandomSeed);
    if (kind < 0) return 0;
    LevelRun.PendingSpawnCell = cell;
    PendingSpawnStone = StoneHammer + kind;
    ShowMarker(BonusMarker, level->Blocks[cell].SpriteId);
    AddCellTimer(PlaceBonusStone, SpawnPlaceTime, cell);
    AddCellTimer(EndBonusSpawn, SpawnEndTime, cell);
    level->BonusCount[kind] -= 1;
    CurrentProfile->NextBonusTime = FrameTime + level->BonusInterval;
    ResetIdleTimer();
    return 0;
}

int32_t SpawnAttribute() {
    Level* level = Board();
    if (!level || !CurrentProfile || MarkerInUse(BonusMarker) || LevelRun.PendingAttributeCell >= 0 ||
        FrameTime < CurrentProfile->NextAttributeTime)
        return 0;
    int32_t cell = PickAttributeSpawnCell(level, &RandomSeed);
    if (cell < 0) return 0;
    LevelRun.PendingAttributeCell = cell;
    ShowMarker(AttributeMarker, level->Blocks[cell].SpriteId);
    AddCellTimer(ApplyAttributeSpawn, SpawnPlaceTime, cell);
    AddCellTimer(EndAttributeSpawn, SpawnEndTime, cell);
    CurrentProfile->NextAttributeTime = FrameTime + level->AttribInterval;
    ResetIdleTimer();
    return 0;
}

int32_t SpawnChapterItem() {
    Level* level = Board();
    if (!level || !CurrentProfile) return 0;
    int32_t item = ChapterItemStone(CurrentProfile->StoryLevel);
    if (item < 0) {
        // No chapter from the dial on has an item: a cell that still asks for one must not hold the win.
        for (int32_t i = 0; i < level->Width * level->Height; ++i) level->Blocks[i].Flags &= ~BlockItemSpawn;
        return 0;
    }
    if (MarkerInUse(BonusMarker)) return 0;
    int32_t cell = FirstItemSpawnCell(level);
    if (cell < 0) return 0;
    LevelRun.PendingSpawnCell = cell;
    PendingSpawnStone = item;
    ShowMarker(BonusMarker, level->Blocks[cell].SpriteId);
    AddCellTimer(PlaceChapterItem, SpawnPlaceTime, cell);
    AddCellTimer(EndBonusSpawn, SpawnEndTime, cell);
    ResetIdleTimer();
    return 1;
}

int32_t ResetSpawns() {
    HideMarker(BonusMarker);
    HideMarker(AttributeMarker);
    ResetBoardAmbience();
    LevelRun.PendingSpawnCell = LevelRun.PendingAttributeCell = -1;
    PendingSpawnStone = StoneNone;
    return 0;
}

// ---- Collection ---------------------------------------------------------------------------------------

int32_t CollectFallenItems() {
    Level* level = Board();
    if (!level) return 0;
    for (int32_t y = 0; y < level->Height; ++y)
        for (int32_t x = 0; x < level->Width; ++x) {
            if (!IsCollectable(level, x, y)) continue;
            Block* b = BoardCell(level, x, y);
            int32_t stone = b->Stone;
            AddGameTimer(AwardCollectedItem, AwardTime, RunWord(uint32_t(stone)));
            b->Flags |= BlockMarked | BlockBusy;
            float cx = CellCentreX(x), cy = CellCentreY(y);
            CellPlace(b, &cx, &cy);
            if (b->SpriteId != NoId)
                PlayLayerAnimation(b->SpriteId, StoneLayer, ContentId::CollectFallOut, 0, 0);
            if (stone <= StoneHeart)
                FlyBonusToInventory(cx, cy, stone - StoneHammer, 0);
            else
                FlyChapterItem(cx, cy, stone - StoneFirstItem, 0);
        }
    return 0;
}
