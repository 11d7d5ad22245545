// The effects on a stepped clock with stand-in templates: the time popup's amounts, the score popup's points,
// flight paths and the shape a jar flight takes, the bursts' steps, and the one owner of each effect record
// through its show and removal steps, a failed creation and a level's run-time objects removed mid-flight.
#include "gameplay/effects/effects.h"

#include "content/ids.h"
#include "engine/anim/animation.h"
#include "engine/audio/audio_fixture.h"
#include "engine/audio/sound.h"
#include "engine/core/memory.h"
#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "frontend/profiles/profiles.h"
#include "gameplay/board/board.h"
#include "gameplay/level/game.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Gives a freshly created object the fixed id the code under test looks up. The table's key and
// the record's own id must change together, and the table is sorted again because the new key may
// belong elsewhere in the order.
template <class Registry> void Rekey(Registry& registry, ResourceId made, ResourceId id) {
    auto* entry = RegistryFind(&registry, made);
    ASSERT_NE(entry, nullptr);
    entry->Key = id;
    entry->Rec->Id = id;
    TableSort(&registry);
}

// An Animation under the id with curves of (time, value) keys, linear.
void MakeAnimation(ResourceId id, float length,
                   const std::vector<std::pair<uint32_t, std::vector<CurvePoint>>>& curves) {
    std::vector<Curve> made;
    // Holds the key arrays that the curves point into, so it has to live until CreateAnimation has
    // run.
    std::vector<std::vector<CurveKey>> keys;
    for (const auto& [channel, points] : curves) {
        keys.emplace_back();
        for (const CurvePoint& point : points) keys.back().push_back(CurveKey{point, {}, {}, 1});
    }
    // Pointers into the arrays are taken in a second pass, once no more arrays are being added.
    for (size_t i = 0; i < curves.size(); ++i)
        made.push_back(Curve{curves[i].first, uint32_t(keys[i].size()), keys[i].data()});
    Animation animation;
    InitAnimationTemplate(&animation);
    // The id is part of the name, so animations made under different ids get different names.
    std::string name = "animation " + std::to_string(id);
    animation.Name = name.data();
    animation.Length = length;
    animation.CurveCount = uint32_t(made.size());
    animation.Curves = made.data();
    ResourceId created = CreateAnimation(&animation);
    ASSERT_NE(created, NoId);
    Rekey(AnimationRegistry, created, id);
}

void MakeEmiterTemplate(ResourceId id) {
    Emiter emiter;
    InitEmiterTemplate(&emiter);
    std::string name = "emiter " + std::to_string(id);
    emiter.Name = name.data();
    // Cleared so that the template is neither shown nor marked run-time: CountRunTime must see
    // only the copies the effects make, and removing the run-time objects must leave the template
    // in place.
    emiter.Flags = 0;
    ResourceId created = CreateEmiter(&emiter);
    ASSERT_NE(created, NoId);
    Rekey(EmiterRegistry, created, id);
}

void MakeRoot(ResourceId id) {
    Sprite sprite;
    InitSpriteTemplate(&sprite);
    std::string name = "root " + std::to_string(id);
    sprite.Name = name.data();
    ResourceId created = CreateSprite(&sprite);
    ASSERT_NE(created, NoId);
    Rekey(SpriteRegistry, created, id);
}

// The callback of a delayed sound's timer, which owns its request as effects own their records.
TimerCallback DelayedSoundStep = nullptr;

// What the level's run-time objects count: sprites, images, emitters, animations and game timers.
struct RunTimeCount {
    int Sprites = 0, Images = 0, Emiters = 0, Animations = 0, Timers = 0, OwningTimers = 0;
    bool operator==(const RunTimeCount&) const = default;
};
// Counts by flag, so templates and roots are left out, and so would be the objects of a
// plain-clock effect. An empty count therefore means that the level's run-time objects are gone,
// not that the registries are empty.
RunTimeCount CountRunTime() {
    RunTimeCount n;
    for (uint32_t i = 0; i < SpriteRegistry.Count; ++i)
        n.Sprites += (SpriteRegistry.Entries[i].Rec->Flags & SpriteRunTime) != 0;
    for (uint32_t i = 0; i < ImageRegistry.Count; ++i)
        n.Images += (ImageRegistry.Entries[i].Rec->Flags & ImageRunTime) != 0;
    for (uint32_t i = 0; i < EmiterRegistry.Count; ++i)
        n.Emiters += (EmiterRegistry.Entries[i].Rec->Flags & EmiterRunTime) != 0;
    for (uint32_t i = 0; i < AnimationRegistry.Count; ++i)
        n.Animations += (AnimationRegistry.Entries[i].Rec->Flags & AnimationRunTime) != 0;
    for (uint32_t i = 0; i < TimerRegistry.Count; ++i) {
        n.Timers += (TimerRegistry.Entries[i].Rec->Flags & TimerGameOwned) != 0;
        const Timer* timer = TimerRegistry.Entries[i].Rec;
        // A delayed sound's timer owns a block as well, so it is told apart by its callback; what
        // remains is the number of live effect records.
        n.OwningTimers += (timer->Flags & TimerOwnsUserBlock) && timer->Callback != DelayedSoundStep;
    }
    return n;
}

// The coins a test deals, in order; draws past the end are even.
std::vector<uint32_t> Coins;
size_t CoinsDrawn = 0;
uint32_t NextCoin() {
    // Draws past the end are still counted, so a test that compares CoinsDrawn notices one coin
    // too many.
    return CoinsDrawn < Coins.size() ? Coins[CoinsDrawn++] : (CoinsDrawn++, 0u);
}

class EffectsTest : public AudioTest {
  protected:
    // A sixty-fourth of a second is exact in binary and is 15,625,000 ns on the fake counter, so
    // long runs gather no rounding error.
    static constexpr double Frame = 1.0 / 64;
    Profile profile{};

    void SetUp() override {
        AudioTest::SetUp();
        for (int (*enable)() : {EnableSprites, EnableEmiters, EnableImageRegistry}) ASSERT_EQ(enable(), 0);
        MakeRoot(ContentId::GameRoot);
        MakeRoot(ContentId::BoardRoot);
        // The jar flight's base: a straight move over 2 s, its trail spawning all the way.
        MakeAnimation(ContentId::JarFlightPath, 2,
                      {{ChannelOffsetX, {{0, 0}, {2, 0}}},
                       {ChannelOffsetY, {{0, 0}, {2, 0}}},
                       {ChannelNumber, {{0, 1}, {2, 1}}}});
        for (ResourceId id : {ContentId::JarFlightSparks, ContentId::CrackBurst, ContentId::LockBurst,
                              ContentId::AnchorBurst, ContentId::AnchorBurstRing, ContentId::DoubleLockBurst,
                              ContentId::TileBreakGlass, ContentId::HammerBurst})
            MakeEmiterTemplate(id);
        // The next timer to be made will take this id, which lets the fixture find the sound's
        // timer and learn its callback. The delay of 100 keeps it from firing before it is removed
        // again below.
        uint32_t sound = NextTimerId;
        PlaySoundDelayed(0x1, SoundEffects, 100, 1);
        if (Timer* timer = GetTimer(sound)) DelayedSoundStep = timer->Callback;
        RemoveRunTimeObjects();
        profile.LevelStartTime = Now();
        CurrentProfile = &profile;
        // Moves to a new run, so a record stamped in an earlier test would count as stale.
        LevelGeneration += 1;
        Step();
    }
    void TearDown() override {
        // The effects go first, while the objects their records name still exist; the emitters,
        // sprites and images that remain, templates and roots included, follow.
        RemoveRunTimeObjects();
        CurrentProfile = nullptr;
        // Cleared so that one test's multiplier does not reach the next.
        PopupComboLevel = nullptr;
        EXPECT_EQ(DestroyAllEmiters(), 0);
        EXPECT_EQ(DestroyAllSprites(), 0);
        EXPECT_EQ(DestroyAllImages(), 0);
        AudioTest::TearDown();
    }
    void Frames(double seconds) {
        // Rounds to whole frames: 0.4 s is 25.6 frames and runs 26, or 0.406 s. The checks below
        // keep their distance from the exact moments for this reason.
        for (int n = int(seconds / Frame + 0.5); n > 0; --n) {
            FakeCounterValue += int64_t(Frame * 1e9);
            // Timers step before the sprites animate, so an animation started by a step already
            // moves in the same frame.
            Step();
            AnimateSprites();
            DropFinishedSpriteAnimations();
        }
    }
};

TEST(TimePopupAmount, AddsTheSecondsOrWhatFillsTheTimeBackToAllButATenth) {
    struct Case {
        int32_t Seconds;
        double Elapsed, Added;
    };
    // Up to and including the popup's own seconds, the time added is the time played less 0.1: 12
    // s gives 11.9 and exactly 20 s gives 19.9, while 20.5 s gives the full 20. Below a tenth the
    // result is held at 0, as it is for a negative or NaN time.
    const Case cases[] = {
        {20, 12, 11.9}, {20, 40, 20}, {20, 20, 19.9}, {20, 20.5, 20}, {5, 0.05, 0},
        {5, 0.1, 0},    {5, 0, 0},    {5, -3, 0},     {0, 30, 0},     {5, NAN, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TimePopupAmount(c.Seconds, c.Elapsed), c.Added, 1e-9)
            << c.Seconds << " s at " << c.Elapsed;
}

TEST_F(EffectsTest, ATimePopupMovesTheLevelsStartAndExtraTimeAtOnce) {
    struct Case {
        double Played;
        int32_t Seconds;
        double Added;
    };
    for (const Case& c : {Case{12, 20, 11.9}, Case{40, 20, 20}, Case{0.05, 20, 0}}) {
        // Sets the start back so that the level seems to have been played this long.
        profile.LevelStartTime = Now() - c.Played;
        profile.ExtraTime = 0;
        double start = profile.LevelStartTime;
        ShowTimePopup(0, 0, c.Seconds, 0.8f);
        // Adding time moves the start later. After 12 s played, a popup of 20 moves it by 11.9 and
        // leaves 0.1 s played.
        EXPECT_NEAR(profile.LevelStartTime - start, c.Added, 1e-6) << c.Played;
        EXPECT_NEAR(profile.ExtraTime, c.Added, 1e-6) << c.Played;
        EXPECT_GE(Now() - profile.LevelStartTime, 0.0) << "time played never turns negative";
    }
}

TEST_F(EffectsTest, AScorePopupAddsItsPointsTimesTheComboAtItsDelayAndOnlyThen) {
    // Static, because the hook is a plain function pointer and its lambda can capture nothing.
    static int32_t combo;
    combo = 3;
    PopupComboLevel = [] { return combo; };
    profile.LevelScore = 0;
    ShowScorePopup(0, 0, 50, 0.5f, 0);
    // Display only, so its 70 points must not show up in the score below.
    ShowScorePopup(0, 0, 70, 0.5f, 1);
    combo = 1; // the multiplier of the call counts
    // No format text here, so no popup shows; the points come all the same, from a timer owning nothing.
    EXPECT_EQ(CountRunTime().OwningTimers, 0);
    // The score timer is found by its word, 50 points times the combo of 3. That word is a number,
    // so an ownership flag on it would have it freed as a pointer.
    for (uint32_t i = 0; i < TimerRegistry.Count; ++i)
        if (TimerRegistry.Entries[i].Rec->UserWord == 150) {
            EXPECT_EQ(TimerRegistry.Entries[i].Rec->Flags & TimerOwnsUserBlock, 0u);
        }
    // Runs to 0.406 s, before the delay of 0.5, and the next run goes on to 0.609 s, after it.
    Frames(0.4);
    EXPECT_EQ(profile.LevelScore, 0);
    Frames(0.2);
    EXPECT_EQ(profile.LevelScore, 150);

    // The combo is 1 by now, so the score would become 200 if these points arrived.
    ShowScorePopup(0, 0, 50, 0.5f, 0);
    RemoveRunTimeObjects();
    Frames(1.0);
    EXPECT_EQ(profile.LevelScore, 150) << "points of a popup cancelled before its delay never arrive";
}

TEST_F(EffectsTest, AFlightPathSumsBaseAndShapeAtAHundredAndOneKeys) {
    const ResourceId base = 0x1234, shape = 0x5678;
    // The base has no number channel and the shape below has no x, so each sum is also tested with
    // one side missing.
    MakeAnimation(base, 2, {{ChannelOffsetX, {{0, 0}, {2, 100}}}, {ChannelOffsetY, {{0, 0}, {2, -50}}}});
    MakeAnimation(shape, 2, {{ChannelOffsetY, {{0, 0}, {1, 30}, {2, 0}}}, {ChannelNumber, {{0, 2}, {2, 2}}}});
    ResourceId path = BuildFlightPath(base, shape, "a path");
    ASSERT_NE(path, NoId);
    Animation* made = GetAnimation(path);
    ASSERT_NE(made, nullptr);
    EXPECT_FLOAT_EQ(made->Length, 2);
    EXPECT_NE(made->Flags & AnimationRunTime, 0u);
    ASSERT_EQ(made->CurveCount, 3u);
    const uint32_t channels[3] = {ChannelOffsetX, ChannelOffsetY, ChannelNumber};
    for (int c = 0; c < 3; ++c) {
        const Curve& curve = made->Curves[c];
        EXPECT_EQ(curve.Type, channels[c]);
        ASSERT_EQ(curve.KeyCount, 101u);
        // Both ends, the first step and the quarter points, where key 50 sits on the peak of the
        // shape's y curve.
        for (uint32_t k : {0u, 1u, 25u, 50u, 75u, 100u}) {
            // The expected value is worked out at the key's stored time, so a small drift in the
            // summed times does not count against the value.
            float t = curve.Keys[k].Point.Time, expected = 0;
            EXPECT_NEAR(t, 0.02 * k, 1e-4);
            EXPECT_EQ(curve.Keys[k].Interpolation, 1u);
            if (c == 0) expected = 50 * t;
            // The base falls by 25 a second while the shape climbs 30 in the first second and
            // returns in the next. Key 25 at 0.5 s gives -12.5 + 15 = 2.5.
            if (c == 1) expected = -25 * t + (t <= 1 ? 30 * t : 30 * (2 - t));
            if (c == 2) expected = 2;
            EXPECT_NEAR(curve.Keys[k].Point.Value, expected, 1e-3)
                << "channel " << channels[c] << " key " << k;
        }
    }
    // A missing shape leaves the base alone; a missing base makes nothing.
    ResourceId straight = BuildFlightPath(base, 0x9abc, "a straight path");
    ASSERT_NE(straight, NoId);
    // Key 50 is halfway through the base's fall to -50. The number curve checked next exists in
    // neither animation, so it is exactly 0.
    EXPECT_NEAR(GetAnimation(straight)->Curves[1].Keys[50].Point.Value, -25, 1e-3);
    EXPECT_EQ(GetAnimation(straight)->Curves[2].Keys[50].Point.Value, 0);
    EXPECT_EQ(BuildFlightPath(0x9abc, shape, "no base"), NoId);
}

TEST(JarFlightShape, TakesItsShapeByDxAndDyAndTheCoins) {
    struct Case {
        int32_t Dx, AbsDy;
        std::vector<uint32_t> Coins;
        ResourceId Shape;
        size_t Drawn;
    };
    // The distances sit on and beside the thresholds. For dx 350 and |dy| 20, the first coin, 0,
    // makes the flight long, 20 is low without a coin, and the odd 7 picks the B shape, so two
    // coins are drawn.
    const Case cases[] = {
        // Long, steep: group A by its own coin.
        {547, 314, {2}, ContentId::JarFlightLongHighA, 1},
        {547, 314, {1}, ContentId::JarFlightLongHighB, 1},
        // Long, level: group B.
        {600, 10, {4}, ContentId::JarFlightLongLowA, 1},
        {600, 74, {3}, ContentId::JarFlightLongLowB, 1},
        // Long, in between: odd B, even A.
        {600, 100, {1, 0}, ContentId::JarFlightLongLowA, 2},
        {600, 150, {0, 1}, ContentId::JarFlightLongHighB, 2},
        // From (0, 0) to jar 3: dx 447 is long on an even coin, short on an odd one.
        {447, 314, {0, 0}, ContentId::JarFlightLongHighA, 2},
        {447, 314, {1, 0}, ContentId::JarFlightShortHighA, 2},
        {350, 20, {0, 7}, ContentId::JarFlightLongLowB, 2},
        {500, 20, {5, 9}, ContentId::JarFlightShortLowB, 2},
        // Short: dx 333, |dy| 152 is group C; below 25 group D; between a coin.
        {333, 152, {0}, ContentId::JarFlightShortHighA, 1},
        {-200, 76, {1}, ContentId::JarFlightShortHighB, 1},
        {349, 24, {6}, ContentId::JarFlightShortLowA, 1},
        {100, 25, {1, 1}, ContentId::JarFlightShortLowB, 2},
        {100, 75, {0, 0}, ContentId::JarFlightShortHighA, 2},
    };
    for (const Case& c : cases) {
        Coins = c.Coins;
        CoinsDrawn = 0;
        EXPECT_EQ(JarFlightShape(c.Dx, c.AbsDy, NextCoin), c.Shape) << c.Dx << ", " << c.AbsDy;
        // Checks the draws as well as the shape, so a coin spent where the distance already
        // decides is caught.
        EXPECT_EQ(CoinsDrawn, c.Drawn) << c.Dx << ", " << c.AbsDy;
    }
}

TEST_F(EffectsTest, AJarFlightIsAimedAtItsJarShownAfterAFifthAndGoneTwoSecondsLater) {
    // The start lies 100 left of the centre, which turns the 447 from x 0 to the jar into the 547
    // checked below.
    ASSERT_EQ(FlyStoneToJar(-100, 0, 3, 0.5f), 0);
    // The base is aimed at the green stone's jar, in the middle of its fill at the foot of the shelf.
    Curve* x = FindCurve(ContentId::JarFlightPath, ChannelOffsetX);
    Curve* y = FindCurve(ContentId::JarFlightPath, ChannelOffsetY);
    EXPECT_FLOAT_EQ(x->Keys[1].Point.Value, 547);
    EXPECT_NEAR(y->Keys[1].Point.Value, 265, 0.1);
    // One each of sprite, image, emitter and path, and a single timer, which is also the one that
    // owns the record.
    EXPECT_EQ(CountRunTime(), (RunTimeCount{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(CountRunTime().OwningTimers, 1);
    const Emiter* flight = nullptr;
    // Templates carry no run-time flag, so the only match is the flight's copy of the sparks.
    for (uint32_t i = 0; i < EmiterRegistry.Count; ++i)
        if (EmiterRegistry.Entries[i].Rec->Flags & EmiterRunTime) flight = EmiterRegistry.Entries[i].Rec;
    ASSERT_NE(flight, nullptr);
    EXPECT_FLOAT_EQ(flight->Red.Main, 0.1f);
    EXPECT_FLOAT_EQ(flight->Green.Main, 1.0f);
    // The emitter must follow its own sampled path; on the shared base it would swerve when the
    // next stone is aimed.
    EXPECT_NE(flight->MainAnimID, ContentId::JarFlightPath);
    EXPECT_NE(GetAnimation(flight->MainAnimID), nullptr);
    EXPECT_EQ(flight->Flags & EmiterShown, 0u);
    Frames(0.75);
    EXPECT_NE(flight->Flags & EmiterShown, 0u) << "shown at delay + 0.2 s";
    EXPECT_EQ(CountRunTime().OwningTimers, 1) << "the removal step owns the record now";
    // Brings the clock to about 2.66 s, just short of the removal near 2.7 s, and the next run
    // passes it.
    Frames(1.9);
    EXPECT_EQ(CountRunTime().OwningTimers, 1);
    Frames(0.2);
    EXPECT_EQ(CountRunTime(), RunTimeCount{});
    // Black and the bonus stones make no flight.
    EXPECT_EQ(FlyStoneToJar(0, 0, 7, 0), 0);
    EXPECT_EQ(FlyStoneToJar(0, 0, -1, 0), 0);
    EXPECT_EQ(CountRunTime(), RunTimeCount{});
}

TEST_F(EffectsTest, BurstsShowAtTheirOffsetAndGoTwoSecondsLater) {
    struct Case {
        ResourceId Template;
        double Show;
    };
    for (const Case& c : {Case{ContentId::CrackBurst, 0.15}, Case{ContentId::AnchorBurst, 0.2},
                          Case{ContentId::AnchorBurstRing, 0}, Case{ContentId::LockBurst, 0.3},
                          Case{ContentId::DoubleLockBurst, 0.3}}) {
        ASSERT_EQ(SpawnCellBurst(c.Template, 10, 20, 0.5f), 0);
        const Emiter* burst = nullptr;
        for (uint32_t i = 0; i < EmiterRegistry.Count; ++i)
            if (EmiterRegistry.Entries[i].Rec->Flags & EmiterRunTime) burst = EmiterRegistry.Entries[i].Rec;
        ASSERT_NE(burst, nullptr);
        // The id is kept because it is still asked about after more frames have run, when holding
        // the record's address would be less certain.
        ResourceId id = burst->Id;
        // Stops just short of the show step. For CrackBurst, due at 0.65 s, this runs 40 frames to
        // 0.625 s, and the 4 frames that follow reach 0.688 s.
        Frames(0.5 + c.Show - 0.03);
        EXPECT_EQ(IsEmiterShown(id), 0) << c.Template;
        Frames(0.06);
        EXPECT_EQ(IsEmiterShown(id), 1) << c.Template;
        Frames(1.9);
        // The show step has passed its record to the removal timer, so one owner is still there
        // shortly before the end.
        EXPECT_EQ(CountRunTime().OwningTimers, 1);
        Frames(0.15);
        EXPECT_EQ(CountRunTime(), RunTimeCount{}) << c.Template;
    }
    EXPECT_EQ(SpawnCellBurst(NoId, 0, 0, 0), 0);
    EXPECT_EQ(CountRunTime(), RunTimeCount{});

    // A tile break carries the old tile on a second layer; a hammer burst takes the stone's colour.
    ASSERT_EQ(ShowTileBreak(0, 0, 0, ContentId::TileBreakGlass, 0x4444), 0);
    ASSERT_EQ(ShowHammerBurst(0, 0, 5, 0), 0);
    EXPECT_EQ(ShowHammerBurst(0, 0, 7, 0), 0);
    // The tile break and the first hammer burst; stone 7 has no colour and adds nothing.
    EXPECT_EQ(CountRunTime().Sprites, 2);
    for (uint32_t i = 0; i < SpriteRegistry.Count; ++i) {
        const Sprite* sprite = SpriteRegistry.Entries[i].Rec;
        // The hammer burst's sprite has a single layer, so two layers single out the tile break.
        if (!(sprite->Flags & SpriteRunTime) || sprite->LayerCount != 2) continue;
        EXPECT_EQ(sprite->Layers[0].Sort, 3897u);
        EXPECT_EQ(sprite->Layers[1].Sort, 3899u);
        EXPECT_EQ(sprite->Layers[1].ImageID, 0x4444u);
        EXPECT_FLOAT_EQ(sprite->Layers[1].Transformation.ScaleX, 0.8f);
    }
    Frames(2.3);
    EXPECT_EQ(CountRunTime(), RunTimeCount{});
}

// A classic board's blasts: the row's streaks run right and left from column 0 of 8, the column's down and
// up from row 3 of 8, each making sparks until it reaches the board's edge at 0.05 s a cell; the sweep goes
// 2 s after its start, or at once when the level is left; a blasted stone bursts in its colour.
TEST_F(EffectsTest, BlastSweepsRunToTheBoardsEdgesAndBlastedStonesBurstInTheirColour) {
    MakeEmiterTemplate(ContentId::BlastSweep);
    // Given a rate above 0 so that its fall to 0 at the board's edge can be seen.
    GetEmiter(ContentId::BlastSweep)->Number.Main = 100;
    Level board{};
    board.Width = board.Height = 8;
    // Points at a local board, so it is set back to null before the test returns.
    CurrentLevel = &board;
    int32_t centreY = BoardCenterY;
    BoardCenterY = ClassicBoardCenterY;
    // Collects the copies by their run-time flag, which the BlastSweep template lacks.
    auto sweepEmiters = [] {
        std::vector<Emiter*> found;
        for (uint32_t i = 0; i < EmiterRegistry.Count; ++i)
            if (EmiterRegistry.Entries[i].Rec->Flags & EmiterRunTime)
                found.push_back(EmiterRegistry.Entries[i].Rec);
        return found;
    };
    struct Case {
        bool Row;
        int Cell;
        ResourceId MainA, MainB;
        double EdgeA, EdgeB; // seconds after the show
    };
    // The edge times are distances in cells times 0.05 s. From the centre of column 0 it is 7.5
    // cells to the right edge and 0.5 to the left, hence 0.375 and 0.025; from row 3 it is 4.5
    // down and 3.5 up, hence 0.225 and 0.175.
    for (const Case& c :
         {Case{true, 0, ContentId::RowSweepRight, ContentId::RowSweepLeft, 0.375, 0.025},
          Case{false, 3, ContentId::ColumnSweepDown, ContentId::ColumnSweepUp, 0.225, 0.175}}) {
        float x = c.Row ? BoardCellCentre(ClassicBoardCenterX, 8, c.Cell) : 0;
        float y = c.Row ? 0 : BoardCellCentre(ClassicBoardCenterY, 8, c.Cell);
        ASSERT_EQ(c.Row ? SpawnRowBlastEffect(x, y, 0.5f) : SpawnColumnBlastEffect(x, y, 0.5f), 0);
        // One sprite carries both streaks, each with its own image and emitter. No animation is
        // counted, since the streaks run on shared ones.
        EXPECT_EQ(CountRunTime(), (RunTimeCount{1, 2, 2, 0, 2, 1})) << "one record, and the sound's timer";
        for (uint32_t i = 0; i < SpriteRegistry.Count; ++i)
            if (const Sprite* sprite = SpriteRegistry.Entries[i].Rec; sprite->Flags & SpriteRunTime) {
                ASSERT_EQ(sprite->LayerCount, 2u);
                EXPECT_EQ(sprite->Layers[0].Sort, 3000u);
                EXPECT_EQ(sprite->Layers[1].Sort, 3000u);
                EXPECT_FLOAT_EQ(sprite->Transformation.OffsetX, x);
                EXPECT_FLOAT_EQ(sprite->Transformation.OffsetY, y);
            }
        std::vector<Emiter*> emiters = sweepEmiters();
        ASSERT_EQ(emiters.size(), 2u);
        // The two are matched by their animation, so the test does not depend on their order in
        // the registry.
        Emiter* a = emiters[0]->MainAnimID == c.MainA ? emiters[0] : emiters[1];
        Emiter* b = a == emiters[0] ? emiters[1] : emiters[0];
        EXPECT_EQ(a->MainAnimID, c.MainA);
        EXPECT_EQ(b->MainAnimID, c.MainB);
        // Reaches 0.484 s, just before the delay of 0.5, and the two frames after it reach 0.516
        // s.
        Frames(0.48);
        EXPECT_EQ(a->Flags & EmiterShown, 0u);
        Frames(0.03);
        EXPECT_NE(a->Flags & EmiterShown, 0u) << "both shown at the blast's delay";
        EXPECT_NE(b->Flags & EmiterShown, 0u);
        // Roughly how long the streaks have been showing by now; the helper below measures from
        // the show, not from the spawn.
        double shown = 0.01;
        auto until = [&](double t) {
            // Runs only the difference from the last stop. For the row the first stop lies
            // slightly before the current time, which rounds to no frames at all.
            Frames(t - shown);
            shown = t;
        };
        until(std::min(c.EdgeA, c.EdgeB) - 0.02);
        EXPECT_GT(a->Number.Main, 0);
        EXPECT_GT(b->Number.Main, 0);
        until(std::min(c.EdgeA, c.EdgeB) + 0.02);
        // For the row the nearer edge is on the left, so b stops first; for the column it is the
        // one above, b again.
        EXPECT_EQ((c.EdgeA < c.EdgeB ? a : b)->Number.Main, 0) << "the nearer edge is reached first";
        EXPECT_GT((c.EdgeA < c.EdgeB ? b : a)->Number.Main, 0);
        until(std::max(c.EdgeA, c.EdgeB) + 0.02);
        EXPECT_EQ(a->Number.Main, 0);
        EXPECT_EQ(b->Number.Main, 0);
        until(1.97);
        EXPECT_EQ(CountRunTime().Sprites, 1);
        until(2.03);
        EXPECT_EQ(CountRunTime(), RunTimeCount{});
    }
    // Left mid-sweep, the level takes the whole sweep with it.
    uint32_t blocks = LiveBlockCount;
    ASSERT_EQ(SpawnRowBlastEffect(0, 0, 0.1f), 0);
    Frames(0.2);
    RemoveRunTimeObjects();
    LevelGeneration += 1;
    EXPECT_EQ(CountRunTime(), RunTimeCount{});
    EXPECT_EQ(LiveBlockCount, blocks);

    ASSERT_EQ(SpawnColorBurst(10, 20, 1, 0.5f), 0);
    std::vector<Emiter*> bursts = sweepEmiters();
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_FLOAT_EQ(bursts[0]->Blue.Main, BurstColour(1)[2]);
    ResourceId burst = bursts[0]->Id;
    // Runs 40 frames to 0.625 s, short of the show at 0.65, and 3 more carry it to 0.672 s.
    Frames(0.63);
    EXPECT_EQ(IsEmiterShown(burst), 0);
    Frames(0.04);
    EXPECT_EQ(IsEmiterShown(burst), 1) << "shown 0.15 s after its delay";
    EXPECT_EQ(SpawnColorBurst(0, 0, 7, 0), 0);
    // The one left is the burst made above, which still has most of its 2 s to run.
    EXPECT_EQ(CountRunTime().Emiters, 1) << "a black stone makes no burst";
    Frames(2.1);
    EXPECT_EQ(CountRunTime(), RunTimeCount{});

    // With the template gone the blast must fail and leave nothing behind.
    DestroyEmiter(ContentId::BlastSweep);
    EXPECT_EQ(SpawnColumnBlastEffect(0, 0, 0), -1);
    EXPECT_EQ(CountRunTime(), RunTimeCount{});
    BoardCenterY = centreY;
    CurrentLevel = nullptr;
}

TEST_F(EffectsTest, AnEffectThatCannotBeMadeLeavesNothingBehind) {
    DestroyEmiter(ContentId::JarFlightSparks);
    DestroyEmiter(ContentId::LockBurst);
    // The aim, path, image and sprite all succeed here and only the sparks are missing, so the
    // failure comes at the last creation with the most to undo.
    EXPECT_EQ(FlyStoneToJar(0, 0, 1, 0), -1);
    uint32_t blocks = LiveBlockCount; // once the tables have grown for a first try
    EXPECT_EQ(FlyStoneToJar(0, 0, 1, 0), -1);
    EXPECT_EQ(SpawnCellBurst(ContentId::LockBurst, 0, 0, 0), -1);
    EXPECT_EQ(CountRunTime(), RunTimeCount{});
    EXPECT_EQ(LiveBlockCount, blocks) << "the record of each failed effect is freed at once";
    // A base without its second keys cannot be aimed.
    DestroyAnimation(ContentId::JarFlightPath);
    // One key on each curve, where aiming needs a second.
    MakeAnimation(ContentId::JarFlightPath, 2, {{ChannelOffsetX, {{0, 0}}}, {ChannelOffsetY, {{0, 0}}}});
    // The sparks are put back so that the base is the only reason left for the flight to fail.
    MakeEmiterTemplate(ContentId::JarFlightSparks);
    EXPECT_EQ(FlyStoneToJar(0, 0, 1, 0), -1);
    EXPECT_EQ(CountRunTime(), RunTimeCount{});
    // A flight along a path without its trail's template frees the path it was given, never its base, and
    // leaves nothing of its own on either clock.
    auto counts = [] {
        // Whole registry counts are compared rather than CountRunTime, because objects on the
        // plain clock carry no run-time flag and would be overlooked.
        return std::array{SpriteRegistry.Count, ImageRegistry.Count, EmiterRegistry.Count,
                          AnimationRegistry.Count};
    };
    for (EffectClock clock : {EffectGameClock, EffectPlainClock}) {
        // No emitter exists under the trail's id, so the flight fails after its image and sprite
        // were made.
        const PathFlightKind kind = {.Trail = 0x9abc,
                                     .Base = ContentId::JarFlightPath,
                                     .TrailSort = 901,
                                     .CarriedSort = 902,
                                     .CarriedAnimation = NoId,
                                     .TrailAfter = 0.8f,
                                     .Life = 3,
                                     .Clock = clock};
        // Counted before the path is built, so the counts match again only if the flight destroyed
        // the path as well.
        auto before = counts();
        ResourceId path = BuildFlightPath(ContentId::JarFlightPath, NoId, "a flight's own path");
        ASSERT_NE(path, NoId);
        EXPECT_EQ(FlyAlongPath(kind, 0, 0, NoId, path, 0), -1);
        EXPECT_EQ(GetAnimation(path), nullptr);
        // Taken after the first failure has freed the path, so the second try is measured on its
        // own.
        blocks = LiveBlockCount;
        EXPECT_EQ(FlyAlongPath(kind, 0, 0, NoId, ContentId::JarFlightPath, 0), -1);
        EXPECT_NE(GetAnimation(ContentId::JarFlightPath), nullptr);
        EXPECT_EQ(counts(), before);
        EXPECT_EQ(LiveBlockCount, blocks) << "the record is freed";
    }
}

TEST_F(EffectsTest, LeavingInTheMiddleOfTwentyFlightsAndBurstsFreesEachRecordOnce) {
    uint32_t blocks = LiveBlockCount;
    for (int i = 0; i < 20; ++i) {
        // The starts run from -200 to 180, which makes dx 647 down to 267 and covers long and
        // short flights, and i % 7 goes through all the stone colours.
        ASSERT_EQ(FlyStoneToJar(-200 + 20 * i, 50, i % 7, 0.05f * i), 0);
        ASSERT_EQ(SpawnCellBurst(ContentId::CrackBurst, 0, 0, 0.1f * i), 0);
    }
    // At about 0.59 s flights 0 to 7 and bursts 0 to 4 have been shown, so records are held by
    // show timers and by removal timers alike.
    Frames(0.6); // some shown, some still waiting
    RunTimeCount busy = CountRunTime();
    // Each of the 40 effects has exactly one owning timer, whichever step it has reached. Only the
    // flights have a path, hence 20 animations.
    EXPECT_EQ(busy.OwningTimers, 40);
    EXPECT_EQ(busy.Sprites, 40);
    EXPECT_EQ(busy.Animations, 20);
    RemoveRunTimeObjects();
    LevelGeneration += 1; // the run is gone
    EXPECT_EQ(CountRunTime(), RunTimeCount{});
    // Equal counts show that the cancelled timers freed their records and what else the effects
    // had allocated.
    EXPECT_EQ(LiveBlockCount, blocks);
    // Runs past the moments when the cancelled steps were due, so one that survived would show up
    // as a changed count.
    Frames(3);
    EXPECT_EQ(LiveBlockCount, blocks);
}

} // namespace
