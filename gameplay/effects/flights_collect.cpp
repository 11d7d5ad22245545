// The flights of what the board gives away at its bottom: a bonus stone to its tool's place on the tool bar
// (or a heart to the lives), with the tool's first-collection tip, and the chapter item to the board's top.
#include "gameplay/effects/effects.h"

#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/scene/emiter.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "gameplay/catalog/hud_layout.h"
#include "gameplay/hints/hints.h"
#include "gameplay/level/game.h"

namespace {

constexpr float FlightTime = 6.0f, TipAfter = 4.5f;

// What one flight of the table shows: where it goes, the stone it carries and how its two trails age.
struct CollectFlight {
    float X, Y;
    ResourceId Stone;
    ResourceId OverLifeA, OverLifeB;
};

// A tool's stone flies to its button, a heart to the lives.
constexpr float ToolFlightY = 416;
constexpr CollectFlight BonusFlights[8] = {
    {ToolButtonX[ToolHammer], ToolFlightY, ContentId::FlyingHammer, ContentId::HammerTrailA,
     ContentId::HammerTrailB},
    {ToolButtonX[ToolBolt], ToolFlightY, ContentId::FlyingBolt, ContentId::BoltTrailA, ContentId::BoltTrailB},
    {ToolButtonX[ToolBomb], ToolFlightY, ContentId::FlyingBomb, ContentId::BombTrailA, ContentId::BombTrailB},
    {ToolButtonX[ToolColour], ToolFlightY, ContentId::FlyingColour, ContentId::ColourTrailA,
     ContentId::ColourTrailB},
    {ToolButtonX[ToolShuffle], ToolFlightY, ContentId::FlyingShuffle, ContentId::ShuffleTrailA,
     ContentId::ShuffleTrailB},
    {ToolButtonX[ToolFire], ToolFlightY, ContentId::FlyingFire, ContentId::FireTrailA, ContentId::FireTrailB},
    {ToolButtonX[ToolSwap], ToolFlightY, ContentId::FlyingSwap, ContentId::SwapTrailA, ContentId::SwapTrailB},
    {-433, 384, ContentId::FlyingHeart, ContentId::HeartTrailA, ContentId::HeartTrailB},
};

struct ItemFlight {
    ResourceId Item;
    float Rgb[3];
};
constexpr ItemFlight ItemFlights[6] = {
    {ContentId::FlyingLantern, {0.529f, 0.231f, 0.113f}}, {ContentId::FlyingCrystalBell, {1.0f, 1.0f, 0.1f}},
    {ContentId::FlyingShell, {0.2f, 0.2f, 0.2f}},         {ContentId::FlyingCrown, {1.0f, 0.05f, 0}},
    {ContentId::FlyingSunDisc, {0.141f, 0.545f, 1.0f}},   {ContentId::FlyingSeed, {0.1f, 1.0f, 0.1f}},
};
constexpr float ItemTargetX = 0, ItemTargetY = 80;

// The tool's tip, when its run is still the one in play.
int32_t OfferToolTip(uint32_t timer) {
    const Timer* record = GetTimer(timer);
    if (!record || uint32_t(uint64_t(record->UserWord) >> 32) != LevelGeneration) return 0;
    TryStartHint(HintHammerTool + int32_t(uint32_t(record->UserWord)), 0);
    return 0;
}

// The show step: both trails start along the path and the stone rides it; a tool's tip is offered later.
int32_t ShowCollectFlight(uint32_t timer) {
    EffectObjects* record = TakeCurrentEffect(timer);
    if (!record) return 0;
    StartAndShowEmiter(record->EmiterA);
    StartAndShowEmiter(record->EmiterB);
    PlayLayerAnimation(record->Sprite, 2, record->Path, 0, 0);
    PlayLayerAnimation(record->Sprite, 2, ContentId::FlyingStoneTurn, 0, 0);
    // The tip's timer carries the kind alone: the record stays its flight's.
    if (record->Extra != NoId) {
        AddGameTimer(OfferToolTip, TipAfter, (uintptr_t(LevelGeneration) << 32) | record->Extra);
        record->Extra = NoId;
    }
    return HandEffectOrFree(RemoveEffectStep, FlightTime, &record);
}

// A flight from (x, y) to the target carrying the stone's picture between two trails of particles.
int32_t Fly(float x, float y, const CollectFlight& flight, const float* rgb, uint32_t tipKind, float delay) {
    float dx = flight.X - x, dy = flight.Y - y;
    if (!AimFlightBase(ContentId::CollectFlightPath, dx, dy)) return -1;
    ResourceId shape =
        RoundToInt(x) >= 0 ? ContentId::CollectFlightBendRight : ContentId::CollectFlightBendLeft;
    EffectObjects* record = NewEffectObjects();
    if (!record) return -1;
    record->Extra = tipKind;
    record->Path = BuildFlightPath(ContentId::CollectFlightPath, shape, MakeDynamicObjectName());
    if (record->Path != NoId) record->ImageA = MakeEffectImage();
    if (record->ImageA != NoId) record->ImageB = MakeEffectImage();
    if (record->ImageB != NoId) {
        Layer layers[3];
        const uint32_t sorts[3] = {902, 903, 901};
        const ResourceId images[3] = {record->ImageA, record->ImageB, flight.Stone};
        for (int i = 0; i < 3; ++i) {
            InitLayerTemplate(&layers[i]);
            layers[i].Sort = sorts[i];
            layers[i].ImageID = images[i];
        }
        layers[2].Transformation.ScaleX = layers[2].Transformation.ScaleY = 0.8f;
        record->Sprite = MakeRunTimeSprite(ContentId::GameRoot, x, y, layers, 3, false);
    }
    const ResourceId templates[2] = {ContentId::CollectFlightSparks, ContentId::CollectFlightGlow};
    const ResourceId overLife[2] = {flight.OverLifeA, flight.OverLifeB};
    ResourceId* emiters[2] = {&record->EmiterA, &record->EmiterB};
    const ResourceId destinations[2] = {record->ImageA, record->ImageB};
    for (int i = 0; i < 2 && record->Sprite != NoId; ++i) {
        *emiters[i] = CopyEffectEmiter(templates[i], destinations[i], rgb);
        Emiter* emiter = GetEmiter(*emiters[i]);
        if (!emiter) break;
        emiter->MainAnimID = record->Path;
        emiter->OverLifeAnimID = overLife[i];
    }
    if (record->EmiterB == NoId) {
        FreeEffectObjects(&record);
        return -1;
    }
    return HandEffectOrFree(ShowCollectFlight, delay, &record);
}

} // namespace

int32_t FlyBonusToInventory(float x, float y, int32_t kind, float delay) {
    if (kind < 0 || kind > 7) return 0;
    // The heart's flight offers no tip: it is no tool.
    if (Fly(x, y, BonusFlights[kind], nullptr, kind < 7 ? uint32_t(kind) : NoId, delay) != 0) return -1;
    PlaySoundDelayed(kind < 7 ? ContentId::BonusFlightSound : ContentId::HeartFlightSound, SoundEffects,
                     delay, 1);
    return 0;
}

int32_t FlyChapterItem(float x, float y, int32_t item, float delay) {
    if (item < 0 || item > 5) return 0;
    const CollectFlight flight = {ItemTargetX, ItemTargetY, ItemFlights[item].Item, ContentId::ItemTrailA,
                                  ContentId::ItemTrailB};
    if (Fly(x, y, flight, ItemFlights[item].Rgb, NoId, delay) != 0) return -1;
    PlaySoundDelayed(ContentId::ItemFlightSound, SoundEffects, delay, 1);
    return 0;
}
