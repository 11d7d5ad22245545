// The effect record's lifetime on its clock, the run-time objects the popups and effects are built from,
// flight paths, the jar flights and the flights along a path, and the burst table.
#include "gameplay/effects/effects.h"

#include "content/ids.h"
#include "engine/anim/animation.h"
#include "engine/audio/sound.h"
#include "engine/core/memory.h"
#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"
#include "gameplay/catalog/hud_layout.h"
#include "gameplay/level/game.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// ---- The effect record --------------------------------------------------------------------------------

EffectObjects* NewEffectObjects(EffectClock clock) {
    EffectObjects* record = nullptr;
    // A refused allocation returns before anything else exists, so callers can simply give up on
    // null without cleaning up.
    if (!MemAlloc(&record, sizeof *record)) return nullptr;
    // FreeEffectObjects compares handles with NoId alone, so all six must hold it before any
    // creation can fail; a zero left here would be passed to a Destroy call.
    record->EmiterA = record->Path = record->Sprite = record->ImageA = record->EmiterB = record->ImageB =
        NoId;
    record->Clock = clock;
    // The stamp is compared with LevelGeneration when a step fires or the record is freed, which
    // is how work left from an earlier run is recognised.
    record->Generation = LevelGeneration;
    return record;
}

// An empty slot is accepted, so a step may pass on whatever TakeEffectFromTimer returned without
// testing it first.
void FreeEffectObjects(EffectObjects** slot) {
    EffectObjects* record = *slot;
    if (!record) return;
    // Handles of a run that is gone were destroyed with it, and their names may since belong to others; a
    // plain-clock effect's are no run's, and nothing but its record removes them.
    if (record->Clock == EffectPlainClock || record->Generation == LevelGeneration) {
        // The order runs from user to used: emitters follow the path and draw into the images, and
        // the sprite's layers show the images, so the images go last.
        for (ResourceId emiter : {record->EmiterA, record->EmiterB})
            if (emiter != NoId) DestroyEmiter(emiter);
        // A flight that runs on a shared base leaves Path at NoId, which is what keeps the base
        // alive here.
        if (record->Path != NoId) DestroyAnimation(record->Path);
        if (record->Sprite != NoId) DestroySprite(record->Sprite);
        for (ResourceId image : {record->ImageA, record->ImageB})
            if (image != NoId) DestroyImage(image);
    }
    // The record's own memory is released even when its handles were left alone, so a record from
    // an old run does not leak.
    MemFree(slot);
}

// The word is only stored. A timer made here owns nothing until HandEffectToTimer sets its flag,
// so ids and other plain values can be passed as they are.
uint32_t AddEffectTimer(EffectClock clock, TimerCallback step, float delay, uintptr_t word) {
    return clock == EffectPlainClock ? AddTimerWithWord(step, delay, word) : AddGameTimer(step, delay, word);
}

uint32_t HandEffectToTimer(TimerCallback step, float delay, EffectObjects* record) {
    uint32_t id = AddEffectTimer(EffectClock(record->Clock), step, delay, uintptr_t(record));
    // Ownership moves only after the timer is known to exist. If creation failed, no flag is set
    // and the record is still the caller's to free.
    if (Timer* timer = id == NoId ? nullptr : GetTimer(id)) timer->Flags |= TimerOwnsUserBlock;
    return id;
}

EffectObjects* TakeEffectFromTimer(uint32_t id) {
    Timer* timer = GetTimer(id);
    // The flag is tested before the word is read as a pointer, so a timer carrying a plain id
    // never has that id taken for a record.
    if (!timer || !(timer->Flags & TimerOwnsUserBlock)) return nullptr;
    // Flag and word are cleared together, leaving the caller as the single owner; the timer's own
    // removal after the step cannot free the record a second time.
    timer->Flags &= ~uint32_t(TimerOwnsUserBlock);
    auto* record = reinterpret_cast<EffectObjects*>(timer->UserWord);
    timer->UserWord = 0;
    return record;
}

int32_t RemoveEffectStep(uint32_t timer) {
    EffectObjects* record = TakeEffectFromTimer(timer);
    // The slot is null when the timer held no record, and the call then does nothing.
    FreeEffectObjects(&record);
    return 0;
}

ResourceId MakeEffectImage(EffectClock clock) {
    Image image;
    InitImageTemplate(&image);
    image.Name = const_cast<char*>(MakeDynamicObjectName());
    if (clock == EffectGameClock) image.Flags |= ImageRunTime;
    return CreateImage(&image);
}

ResourceId CopyEffectEmiter(ResourceId templateId, ResourceId destination, const float* rgb,
                            EffectClock clock) {
    const Emiter* source = GetEmiter(templateId);
    if (!source) return NoId;
    // The assignment brings the template's name, flags and destination along, so those three must
    // be replaced before the copy is registered.
    Emiter copy = *source;
    copy.Name = const_cast<char*>(MakeDynamicObjectName());
    // State and ownership bits are stripped whatever the template has: a template that happens to
    // be running must not give a running copy, and ownership depends on the clock alone.
    copy.Flags = source->Flags & ~(EmiterShown | EmiterRunning | EmiterGameOwned | EmiterRunTime);
    if (clock == EffectGameClock) copy.Flags |= EmiterGameOwned | EmiterRunTime;
    copy.DestinationImageID = destination;
    // Only Main of each colour is replaced; the rest of each channel stays as the template has it,
    // and a null rgb keeps the template's colours whole.
    if (rgb) {
        copy.Red.Main = rgb[0];
        copy.Green.Main = rgb[1];
        copy.Blue.Main = rgb[2];
    }
    return CreateEmiter(&copy);
}

namespace {

char* DynamicName() {
    return const_cast<char*>(MakeDynamicObjectName());
}

Layer MakeLayer(uint32_t sort, ResourceId image) {
    // The template call fills the fields that are not set here, such as the transformation, which
    // ShowBurst then changes on its second layer.
    Layer layer;
    InitLayerTemplate(&layer);
    layer.Sort = sort;
    layer.ImageID = image;
    return layer;
}

} // namespace

int32_t HandEffectOrFree(TimerCallback step, float delay, EffectObjects** record) {
    if (HandEffectToTimer(step, delay, *record) != NoId) {
        *record = nullptr;
        // The slot was cleared first, so the caller cannot reach a record the timer now owns and
        // may free.
        return 0;
    }
    // Freeing also clears the slot, so after either result the caller holds no record and has no
    // cleanup left to do.
    FreeEffectObjects(record);
    return -1;
}

EffectObjects* TakeCurrentEffect(uint32_t timer) {
    EffectObjects* record = TakeEffectFromTimer(timer);
    // On the game clock a stale record is freed without touching its handles, while on the plain
    // clock its objects are destroyed too. Either way the slot becomes null, and that null is what
    // the caller gets.
    if (record && record->Generation != LevelGeneration) FreeEffectObjects(&record);
    return record;
}

ResourceId MakeRunTimeSprite(ResourceId parent, float x, float y, Layer* layers, uint32_t count, bool hidden,
                             EffectClock clock) {
    Sprite sprite;
    InitSpriteTemplate(&sprite);
    sprite.Name = DynamicName();
    // A plain-clock sprite gets neither ownership flag, so removing the level's run-time objects
    // passes it by and only its record can destroy it.
    sprite.Flags =
        (hidden ? 0u : SpriteVisible) | (clock == EffectGameClock ? SpriteGameOwned | SpriteRunTime : 0u);
    sprite.ParentID = parent;
    sprite.Transformation.OffsetX = x;
    sprite.Transformation.OffsetY = y;
    sprite.LayerCount = count;
    sprite.Layers = layers;
    return CreateSprite(&sprite);
}

void StartAndShowEmiter(ResourceId emiter) {
    if (emiter == NoId) return;
    StartEmiter(emiter);
    ShowEmiter(emiter, 1);
}

// ---- Flights ------------------------------------------------------------------------------------------

ResourceId BuildFlightPath(ResourceId baseId, ResourceId shapeId, const char* name) {
    const Animation* base = GetAnimation(baseId);
    // An empty name is refused like a null one, before any memory is taken.
    if (!base || !name || !name[0]) return NoId;
    constexpr uint32_t Channels[3] = {ChannelOffsetX, ChannelOffsetY, ChannelNumber};
    constexpr uint32_t Keys = 101;
    // Zeroed so that Keys is null in a curve whose allocation was never reached; the cleanup loop
    // at the end runs over all three.
    Curve curves[3] = {};
    bool failed = false;
    // A hundred steps make 101 keys, both ends included. With a Length of 2 the step is 0.02, and
    // key 50 lies at 1 s.
    float step = base->Length / 100;
    for (int c = 0; c < 3; ++c) {
        curves[c].Type = Channels[c];
        curves[c].KeyCount = Keys;
        if (!MemAlloc(&curves[c].Keys, sizeof(CurveKey) * Keys)) {
            failed = true;
            break;
        }
        // Time restarts for each channel and is summed step by step, so the last key meets Length
        // only to within float rounding.
        float t = 0;
        for (uint32_t k = 0; k < Keys; ++k) {
            // Both start at 0, so a channel that cannot be evaluated adds nothing to the sum.
            float a = 0, b = 0;
            EvaluateAnimation(baseId, Channels[c], t, &a);
            EvaluateAnimation(shapeId, Channels[c], t, &b);
            CurveKey& key = curves[c].Keys[k];
            key.Point = {t, a + b};
            key.Interpolation = 1;
            t += step;
        }
    }
    ResourceId id = NoId;
    // After a failed allocation no Animation is made and the id stays NoId, but the key arrays
    // already allocated are still freed below.
    if (!failed) {
        Animation path;
        InitAnimationTemplate(&path);
        path.Name = const_cast<char*>(name);
        path.Length = base->Length;
        path.Flags |= AnimationRunTime;
        path.CurveCount = 3;
        path.Curves = curves;
        id = CreateAnimation(&path);
    }
    // The key arrays are scratch memory and go on success and failure alike.
    for (Curve& curve : curves) MemFree(&curve.Keys);
    return id;
}

bool AimFlightBase(ResourceId base, float dx, float dy) {
    Curve* curveX = FindCurve(base, ChannelOffsetX);
    Curve* curveY = FindCurve(base, ChannelOffsetY);
    // Both curves are checked before either is written, so a base that cannot be aimed is left
    // unchanged.
    if (!curveX || !curveY || curveX->KeyCount < 2 || curveY->KeyCount < 2 || !curveX->Keys || !curveY->Keys)
        return false;
    // The base is shared by all flights that use it, so aiming must come before BuildFlightPath
    // samples it. Each flight then keeps its own sampled path, and aiming the next one does not
    // bend it.
    curveX->Keys[1].Point.Value = dx;
    curveY->Keys[1].Point.Value = dy;
    return true;
}

ResourceId JarFlightShape(int32_t dx, int32_t absDy, uint32_t (*coin)()) {
    // The coin is drawn only when asked for, and the && below skips it outside the in-between
    // bands, so the number of draws depends on the distances.
    auto even = [&] { return coin() % 2 == 0; };
    // dx keeps its sign, so a flight to the left counts as short however far it goes. For dx 447
    // and |dy| 314 with coins 1 then 0, odd makes it short, 314 is high without a coin, and even
    // picks JarFlightShortHighA.
    bool longFlight = dx > 500 || (dx >= 350 && dx <= 500 && even());
    if (longFlight) {
        bool groupA = absDy > 150 || (absDy >= 75 && even());
        if (groupA) return even() ? ContentId::JarFlightLongHighA : ContentId::JarFlightLongHighB;
        return even() ? ContentId::JarFlightLongLowA : ContentId::JarFlightLongLowB;
    }
    // The short flights' band is lower, 25 to 75 instead of 75 to 150, so the same |dy| of 100 is
    // surely high here but a coin's choice for a long flight.
    bool groupC = absDy > 75 || (absDy >= 25 && even());
    if (groupC) return even() ? ContentId::JarFlightShortHighA : ContentId::JarFlightShortHighB;
    return even() ? ContentId::JarFlightShortLowA : ContentId::JarFlightShortLowB;
}

namespace {

// The sparks' colour of a stone's flight, by the stone's colour.
constexpr float JarFlightRgb[7][3] = {
    {0.529f, 0.231f, 0.113f}, {0.141f, 0.545f, 1.0f}, {0.2f, 0.2f, 0.2f}, {0.1f, 1.0f, 0.1f},
    {1.0f, 0.1f, 1.0f},       {1.0f, 0.05f, 0},       {1.0f, 1.0f, 0.1f},
};

uint32_t FlightCoin() {
    // Only whether the number is odd or even matters to JarFlightShape.
    return Random(1000);
}

int32_t RemoveFlightStep(uint32_t timer) {
    return RemoveEffectStep(timer);
}

int32_t ShowJarFlight(uint32_t timer) {
    // The record is taken off the firing timer first and handed to a new one at the end; in
    // between this function owns it.
    EffectObjects* record = TakeCurrentEffect(timer);
    if (!record) return 0;
    PlaySoundDelayed(ContentId::JarFlightSound, SoundEffects, 0, 1);
    StartAndShowEmiter(record->EmiterA);
    return HandEffectOrFree(RemoveFlightStep, 2.0f, &record);
}

} // namespace

int32_t FlyStoneToJar(float x, float y, int32_t colour, float delay) {
    // The range check also guards the index into JarFlightRgb. A colour outside it is no failure,
    // hence 0 rather than -1.
    if (colour < 0 || colour > 6) return 0;
    // The flight ends in the middle of its colour's jar, where the HUD's pictures stand it on the shelf.
    float dx = HudRightColumnX - x, dy = JarY(JarOfStone(colour)) - y;
    // Aimed before the path is built, since BuildFlightPath reads the base as it stands at that
    // moment.
    if (!AimFlightBase(ContentId::JarFlightPath, dx, dy)) return -1;
    ResourceId shape = JarFlightShape(RoundToInt(dx), std::abs(RoundToInt(dy)), FlightCoin);
    EffectObjects* record = NewEffectObjects();
    if (!record) return -1;
    record->Path = BuildFlightPath(ContentId::JarFlightPath, shape, MakeDynamicObjectName());
    // Each creation runs only if the one before it succeeded, so a failure anywhere leaves EmiterA
    // at NoId and the single test below covers the whole chain.
    if (record->Path != NoId) record->ImageA = MakeEffectImage();
    if (record->ImageA != NoId) {
        Layer layer = MakeLayer(901, record->ImageA);
        record->Sprite = MakeRunTimeSprite(ContentId::GameRoot, x, y, &layer, 1, false);
    }
    if (record->Sprite != NoId) {
        record->EmiterA = CopyEffectEmiter(ContentId::JarFlightSparks, record->ImageA, JarFlightRgb[colour]);
        // The copy still has the template's main animation; this sets it on the path sampled for
        // this stone.
        if (Emiter* emiter = GetEmiter(record->EmiterA)) emiter->MainAnimID = record->Path;
    }
    if (record->EmiterA == NoId) {
        FreeEffectObjects(&record);
        return -1;
    }
    // With a delay of 0.5 the sparks show at 0.7 s and, 2 s after that step, the flight is removed
    // at about 2.7 s.
    return HandEffectOrFree(ShowJarFlight, delay + 0.2f, &record);
}

namespace {

// The word holds the flight's sprite in its high half and the animation in its low half.
int32_t PlayCarriedStep(uint32_t timer) {
    // Widened to 64 bits before the shift, which takes the sprite from the high half; the cast to
    // 32 bits below drops it again to leave the animation.
    uint64_t word = uint64_t(TimerWord(timer));
    PlayLayerAnimation(ResourceId(word >> 32), 1, ResourceId(uint32_t(word)), 0, 0);
    return 0;
}

int32_t StartTrailStep(uint32_t timer) {
    StartAndShowEmiter(TimerResource(timer));
    return 0;
}

} // namespace

int32_t FlyAlongPath(const PathFlightKind& kind, float x, float y, ResourceId carried, ResourceId path,
                     float delay) {
    // The base is never stored as the flight's own, because freeing the record would destroy it
    // for the flights that come after.
    ResourceId ownPath = path != kind.Base ? path : NoId;
    EffectObjects* record = NewEffectObjects(kind.Clock);
    if (!record) {
        // There is no record yet to carry the path, so this one failure has to destroy it by hand;
        // from here on FreeEffectObjects does.
        if (ownPath != NoId) DestroyAnimation(ownPath);
        return -1;
    }
    record->Path = ownPath;
    record->ImageA = MakeEffectImage(kind.Clock);
    if (record->ImageA != NoId) {
        Layer layers[2] = {MakeLayer(kind.TrailSort, record->ImageA), MakeLayer(kind.CarriedSort, carried)};
        record->Sprite = MakeRunTimeSprite(ContentId::GameRoot, x, y, layers, 2, false, kind.Clock);
    }
    if (record->Sprite != NoId)
        record->EmiterA = CopyEffectEmiter(kind.Trail, record->ImageA, nullptr, kind.Clock);
    // Uses the path as given rather than ownPath, so the trail also moves when the flight runs on
    // the base itself.
    if (Emiter* trail = GetEmiter(record->EmiterA)) trail->MainAnimID = path;
    if (record->EmiterA == NoId) {
        FreeEffectObjects(&record);
        return -1;
    }
    // The steps carry the ids they act on; the removal, the last of them, owns the record.
    ResourceId sprite = record->Sprite, trail = record->EmiterA;
    // The removal is scheduled first: if that fails, everything is freed and no step is left
    // holding a dead id. With delay 1, TrailAfter 0.8 and Life 3, the image plays at 1 s, the
    // trail starts at 1.8 s and removal comes at 4 s.
    if (HandEffectOrFree(RemoveEffectStep, delay + kind.Life, &record) != 0) return -1;
    // The shift binds tighter than the |, so the sprite fills the high half and the animation the
    // low one, as PlayCarriedStep unpacks them.
    AddEffectTimer(kind.Clock, PlayCarriedStep, delay, uintptr_t(sprite) << 32 | kind.CarriedAnimation);
    AddEffectTimer(kind.Clock, StartTrailStep, delay + kind.TrailAfter, trail);
    return 0;
}

// ---- Bursts -------------------------------------------------------------------------------------------

namespace {

int32_t ShowBurstStep(uint32_t timer) {
    EffectObjects* record = TakeCurrentEffect(timer);
    if (!record) return 0;
    // The kind's show sound and second animation ride in the record's spare words.
    ResourceId sound = record->Reserved[0], animation = record->Reserved[1];
    // Reached only for a record of the current run, so a burst left over from an earlier level
    // makes no sound.
    if (sound != NoId) PlaySoundDelayed(sound, SoundEffects, 0, 1);
    StartAndShowEmiter(record->EmiterA);
    if (animation != NoId) PlayLayerAnimation(record->Sprite, 1, animation, 0, 0);
    return HandEffectOrFree(RemoveEffectStep, 2.0f, &record);
}

} // namespace

int32_t ShowBurst(const BurstKind& kind, float x, float y, float delay, const float* rgb,
                  ResourceId secondImage) {
    // Tested before anything is allocated, so a missing template costs nothing to back out of.
    if (!GetEmiter(kind.Template)) return -1;
    EffectObjects* record = NewEffectObjects();
    if (!record) return -1;
    record->Reserved[0] = kind.ShowSound;
    // A SecondSort of 0 means the sprite gets one layer, so no animation is kept that the show
    // step would play on a missing layer 1.
    record->Reserved[1] = kind.SecondSort ? kind.SecondAnimation : NoId;
    record->ImageA = MakeEffectImage();
    if (record->ImageA != NoId) {
        // Both layers are filled in either way, and the count passed below decides whether the
        // second is used.
        Layer layers[2] = {MakeLayer(kind.Sort, record->ImageA), MakeLayer(kind.SecondSort, secondImage)};
        layers[1].Transformation.ScaleX = layers[1].Transformation.ScaleY = 0.8f;
        record->Sprite = MakeRunTimeSprite(ContentId::GameRoot, x, y, layers, kind.SecondSort ? 2 : 1, false);
    }
    if (record->Sprite != NoId) record->EmiterA = CopyEffectEmiter(kind.Template, record->ImageA, rgb);
    if (record->EmiterA == NoId) {
        FreeEffectObjects(&record);
        return -1;
    }
    if (HandEffectOrFree(ShowBurstStep, delay + kind.ShowAfter, &record) != 0) return -1;
    // Scheduled last, so a burst that failed makes no sound. It counts from the delay alone, and
    // ShowAfter does not hold it back.
    if (kind.DelayedSound != NoId) PlaySoundDelayed(kind.DelayedSound, SoundEffects, delay, 1);
    return 0;
}

const float* BurstColour(int32_t colour) {
    // Static, because callers get a pointer into the table that must outlive the call.
    static const float Colours[7][3] = {
        {0.443f, 0.211f, 0.086f}, {0.137f, 0.474f, 0.792f}, {0.584f, 0.584f, 0.584f},
        {0.149f, 0.816f, 0.176f}, {0.761f, 0.153f, 0.843f}, {0.792f, 0.169f, 0.133f},
        {0.843f, 0.808f, 0.145f},
    };
    return colour >= 0 && colour < 7 ? Colours[colour] : nullptr;
}

int32_t ShowTileBreak(float x, float y, float delay, ResourceId breakTemplate, ResourceId tileImage) {
    struct TileSound {
        ResourceId Template, Sound;
    };
    static const TileSound Sounds[] = {
        {ContentId::TileBreakGlass, ContentId::TileBreakGlassSound},
        {ContentId::TileBreakAmber, ContentId::TileBreakAmberSound},
        {ContentId::TileCrackAmber, ContentId::EffectsSample},
        {ContentId::TileBreakCrust, ContentId::TileBreakCrustSound},
        {ContentId::TileCrackCrust, ContentId::TileCrackCrustSound},
        {ContentId::TileCrackCrustThick, ContentId::TileCrackCrustSound},
    };
    // The sound for a template the table does not list.
    ResourceId sound = ContentId::TileBreakGlassSound;
    for (const TileSound& row : Sounds)
        if (row.Template == breakTemplate) sound = row.Sound;
    // The sound goes in as the delayed one, so it is heard at the delay itself, 0.15 s before the
    // pieces show.
    BurstKind kind{breakTemplate, 3897, 0.15f, NoId, sound, 3899, ContentId::TileBreakFall};
    return ShowBurst(kind, x, y, delay, nullptr, tileImage);
}

int32_t SpawnCellBurst(ResourceId burst, float x, float y, float delay) {
    static const BurstKind Kinds[] = {
        {ContentId::CrackBurst, 3898, 0.15f, NoId},
        {ContentId::AnchorBurst, 3698, 0.2f, ContentId::AnchorBurstSound},
        {ContentId::AnchorBurstRing, 3699, 0, NoId},
        {ContentId::LockBurst, 3699, 0.3f, ContentId::LockBurstSound},
        {ContentId::DoubleLockBurst, 3699, 0.3f, ContentId::LockBurstSound},
    };
    for (const BurstKind& kind : Kinds)
        if (kind.Template == burst) return ShowBurst(kind, x, y, delay);
    return 0;
}

int32_t ShowHammerBurst(float x, float y, int32_t stone, float delay) {
    const float* rgb = BurstColour(stone);
    // ShowBurst reads a null colour as "keep the template's", so without this test stone 7 would
    // burst untinted instead of not at all.
    if (!rgb) return 0;
    return ShowBurst({ContentId::HammerBurst, 901, 0.15f, ContentId::HammerBurstSound}, x, y, delay, rgb);
}
