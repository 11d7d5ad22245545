// A hidden-object scene of three things on a stepped clock, pressed through the mouse state as the window
// gives it: finds with their chain, points and list, the click penalty, a pause, completion waiting for the
// flights, the celebration and the results; scenes whose content does not hold together still complete;
// the hint at its threshold; a scene left in the middle resumes, a bad saved copy starts afresh, and the
// leave keeps a saved classic board.
#include "gameplay/scene/scene.h"

#include "content/ids.h"
#include "engine/anim/animation.h"
#include "engine/content/button.h"
#include "engine/core/input.h"
#include "engine/core/memory.h"
#include "engine/render/screen.h"
#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "engine/scene/raw.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"
#include "frontend/profiles/profile_fixture.h"
#include "frontend/screens/game_entry.h"
#include "frontend/shell/shell.h"
#include "platform/window.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr double Frame = 1.0 / 64;
constexpr ResourceId CountdownParent = 0x51000001, ChecklistParent = 0x51000002;
constexpr ResourceId ThingImage = 0x51000003, Mask = 0x51000004;

// Gives a record made under its name the id the content would give it.
template <class Registry> ResourceId Rekey(Registry& registry, ResourceId made, ResourceId id) {
    auto* entry = RegistryFind(&registry, made);
    entry->Key = id;
    entry->Rec->Id = id;
    TableSort(&registry);
    return id;
}

ResourceId Sprite(ResourceId id, uint32_t layers = 2, uint32_t flags = SpriteVisible) {
    std::vector<Layer> list(layers);
    for (Layer& layer : list) InitLayerTemplate(&layer);
    ::Sprite t;
    InitSpriteTemplate(&t);
    std::string name = "sprite " + std::to_string(id);
    t.Name = name.data();
    t.Flags = flags;
    t.LayerCount = layers;
    t.Layers = list.data();
    return Rekey(SpriteRegistry, CreateSprite(&t), id);
}

// A path animation of 1 s with OffsetX and OffsetY curves of two keys at 0, as a flight's base holds them;
// with a bend, the channel's curve rises to it halfway and is back at 0 by the end, as a flight's shape.
ResourceId Path(ResourceId id, uint32_t bentChannel = NoId, float bend = 0) {
    CurveKey keys[2] = {}, bent[3] = {};
    keys[1].Point.Time = 1;
    bent[1].Point = {0.5f, bend};
    bent[2].Point.Time = 1;
    for (CurveKey& key : keys) key.Interpolation = 1;
    for (CurveKey& key : bent) key.Interpolation = 1;
    Curve curves[2] = {{ChannelOffsetX, 2, keys}, {ChannelOffsetY, 2, keys}};
    for (Curve& curve : curves)
        if (curve.Type == bentChannel) curve = {bentChannel, 3, bent};
    Animation t;
    InitAnimationTemplate(&t);
    std::string name = "path " + std::to_string(id);
    t.Name = name.data();
    t.Length = 1;
    t.CurveCount = 2;
    t.Curves = curves;
    return Rekey(AnimationRegistry, CreateAnimation(&t), id);
}

ResourceId Emitter(ResourceId id) {
    Emiter t;
    InitEmiterTemplate(&t);
    std::string name = "emiter " + std::to_string(id);
    t.Name = name.data();
    return Rekey(EmiterRegistry, CreateEmiter(&t), id);
}

// Each thing is a square of 40 pixels around its place, its texture over the whole mask.
void MakeThingImage() {
    auto at = [](float x, float y, float u, float v) { return Vertex{x, y, 0, 0, 0, u, v, 0}; };
    Vertex square[6] = {at(-20, -20, 0, 0), at(20, -20, 1, 0), at(20, 20, 1, 1),
                        at(-20, -20, 0, 0), at(20, 20, 1, 1),  at(-20, 20, 0, 1)};
    Image t;
    InitImageTemplate(&t);
    t.Name = const_cast<char*>("thing");
    t.Type = 4;
    t.VertexCount = 6;
    t.Vertices = square;
    Rekey(ImageRegistry, CreateImage(&t), ThingImage);
}

// A clear mask but for its top-left quarter, where the things are not there to be hit.
void MakeMask() {
    std::vector<uint8_t> bytes(62 + 32768, 0);
    bytes[10] = 62;
    for (int ty = 0; ty < 256; ++ty)
        for (int tx = 0; tx < 256; ++tx) {
            uint32_t bit = uint32_t(511 - ty) * 512 + uint32_t(tx);
            bytes[62 + bit / 8] |= uint8_t(0x80 >> (bit % 8));
        }
    Raw t;
    InitRawTemplate(&t);
    t.Name = const_cast<char*>("mask");
    t.ByteCount = uint32_t(bytes.size());
    t.Bytes = bytes.data();
    Rekey(RawRegistry, CreateRaw(&t), Mask);
}

class SceneTest : public ::testing::Test {
  protected:
    PlayerFilesFolder files;
    std::vector<Object> objects;
    std::vector<Item> countdown, checklist;
    std::vector<Slot> slots;

    void SetUp() override {
        for (int (*enable)() : {EnableSprites, EnableEmiters, EnableImageRegistry, EnableButtons,
                                EnableProfiles, EnableLevels, EnableRaws, EnableAnimations, EnableTimers})
            ASSERT_EQ(enable(), 0);
        files.Open("quendril-scene-");
        ScreenTransform = {1, 1, 1, 0, 0, 0, 0, 0, 0};
        for (LevelTypeEntry& entry : LevelTypes) entry = HiddenObjectType;
        Scene = {{0, 0}, 0, NoId, {0, 1}, HintFillRate, 0, 0, NoId, 0};
        AppScreen = ScreenStoryMap;
        PlayState = PlayTransition;
        GameMode = -1;
        LevelType = LevelTypeNone;
        CurrentLevel = nullptr;
        FrameTime = PrevFrameTime = 1000;
        MouseLeftState = 0;
        for (ResourceId id : {ContentId::GameRoot, ContentId::Scene1, ContentId::SceneHudRoot,
                              ContentId::BlackOverlay, CountdownParent, ChecklistParent})
            Sprite(id);
        Sprite(ContentId::LevelCompleteBanner, 1, 0);
        Sprite(ContentId::ChapterSprite, 1, 0); // hidden: a scene within a chapter
        Sprite(ContentId::HintMeter, 8);
        Sprite(ContentId::ResultsPanel, 6, 0);
        Path(ContentId::FindFlightPath);
        Path(ContentId::HintFlightPath);
        for (ResourceId id : {ContentId::FindFlightSparks, ContentId::HintFlight, ContentId::HintBurst,
                              ContentId::HintTarget, ContentId::HintMeterSparks, ContentId::SceneCelebration})
            Emitter(id);
        MakeThingImage();
        MakeMask();
        // Three things in a row, all in a countdown; the middle one is also on the checklist's list.
        objects = {Thing(100, 100, 0), Thing(200, 100, 0), Thing(300, 100, 0)};
        countdown = Items({0, 0, 0, 1}); // done, 1 left, 2 left, 3 left
        checklist = Items({0});
        slots = {{SlotCountdown, CountdownParent, NoId, 4, nullptr},
                 {SlotChecklist, ChecklistParent, NoId, 1, nullptr}};
        MakeTemplate();
        Profile t;
        FillProfile(&t, 3);
        t.Name = const_cast<char*>("Player1");
        t.StoryLevel = step;
        t.StoryFresh = 1;
        t.StorySaved = t.ClassicSaved = 0;
        t.StoryScore = 0;
        t.DebugKeys = 0;
        ResourceId id = CreateProfile(&t);
        ASSERT_NE(id, NoId);
        ProfileSlots[0] = CurrentProfileId = id;
        UpdateCurrentProfile();
    }
    void TearDown() override {
        for (LevelTypeEntry& entry : LevelTypes) entry = {};
        CurrentLevel = nullptr;
        ResetProfileTable();
        UpdateCurrentProfile();
        DestroyAllTimers();
        DestroyAllLevels();
        DestroyAllButtons();
        DestroyAllEmiters();
        DestroyAllSprites();
        DestroyAllImages();
        DestroyAllAnimations();
        DestroyAllRaws();
        files.Close();
    }

    static Object Thing(float x, float y, int32_t slot, int32_t item = 0, uint32_t sort = 10) {
        return Object{ObjectActive, x, y, slot, item, sort, ThingImage, ThingImage, NoId};
    }
    static std::vector<Item> Items(std::vector<int32_t> active) {
        std::vector<Item> items(active.size());
        for (size_t i = 0; i < items.size(); ++i) {
            items[i] = {};
            items[i].Active = active[i];
            items[i].ImageID = items[i].FontID = items[i].StringID = NoId;
        }
        return items;
    }
    // The step played: within a chapter, where no celebration comes.
    int32_t step = 4;
    // The template LEVEL_<step> from the fixture's objects and slots.
    void MakeTemplate() {
        slots[0].Items = countdown.data();
        slots[0].ItemCount = uint32_t(countdown.size());
        slots[1].Items = checklist.data();
        slots[1].ItemCount = uint32_t(checklist.size());
        char name[16];
        snprintf(name, sizeof name, "LEVEL_%02d", step);
        if (GetLevel(HashLevelName(name))) DestroyLevel(HashLevelName(name));
        Level t;
        InitLevelTemplate(&t);
        t.Name = name;
        t.Flags = LevelHiddenObject;
        t.Background = ContentId::Scene1;
        t.ClickMask = Mask;
        t.ObjectCount = uint32_t(objects.size());
        t.Objects = objects.empty() ? nullptr : objects.data();
        t.SlotCount = uint32_t(slots.size());
        t.Slots = slots.data();
        ASSERT_NE(CreateLevel(&t), NoId);
    }

    void Frames(double seconds) {
        for (int n = int(seconds / Frame + 0.5); n > 0; --n) {
            PrevFrameTime = FrameTime;
            FrameTime += Frame;
            ProcessTimers();
            if (AppScreen == ScreenGame) UpdateGame();
            AnimateSprites();
            DropFinishedSpriteAnimations();
            if (MouseLeftState == 1) MouseLeftState = 2;
            if (MouseLeftState == 3) MouseLeftState = 0;
        }
    }
    // A left press and its release at a client pixel, then the frames up to the next press.
    void Press(float x, float y, double then = 0.5) {
        MouseX = int32_t(x);
        MouseY = int32_t(y);
        MouseLeftState = 1;
        Frames(Frame);
        MouseLeftState = 3;
        Frames(then - Frame);
    }
    // Starts the scene and waits for play.
    void Play(bool untilPlaying = true) {
        ASSERT_EQ(StartGame(GameModeStory), 0);
        ASSERT_EQ(LevelType, LevelTypeHiddenScene);
        Frames(0.8);
        if (untilPlaying) {
            ASSERT_EQ(PlayState, PlayPlaying);
        }
    }
    Level* Copy() { return GetLevel(HashLevelName("Player1_STORY")); }
    std::vector<int32_t> Active(uint32_t slot) {
        std::vector<int32_t> words;
        Slot& s = Copy()->Slots[slot];
        for (uint32_t i = 0; i < s.ItemCount; ++i) words.push_back(s.Items[i].Active);
        return words;
    }
    // The item layers of a slot's list sprite that show an image.
    std::vector<int32_t> Shown(uint32_t slot) {
        std::vector<int32_t> words;
        Slot& s = Copy()->Slots[slot];
        for (uint32_t i = 0; i < s.ItemCount; ++i) words.push_back(GetLayerImage(s.SpriteId, i) != NoId);
        return words;
    }
    // Plays on until the results show (the story step moves on) or the time runs out.
    bool RunToResults(double limit = 10) {
        int32_t step = CurrentProfile->StoryLevel;
        for (double t = 0; t < limit; t += Frame) {
            Frames(Frame);
            if (CurrentProfile->StoryLevel != step) return true;
        }
        return false;
    }
};

TEST_F(SceneTest, FindsChainTheirPointsAndTheListCountsDownToTheResults) {
    countdown = Items({0, 0, 0, 1});
    for (Item& item : countdown) item.ImageID = ThingImage; // each state shows a picture
    MakeTemplate();
    Play();
    EXPECT_EQ(Shown(0), (std::vector<int32_t>{0, 0, 0, 1}));
    EXPECT_EQ(GetLayerImage(CountdownParent, 1), ContentId::SlotNotDoneImage);
    EXPECT_LT(CurrentProfile->HintCharge, 0.1f); // a fresh meter

    Press(50, 400, 1.0); // a miss
    Press(110, 105, 1.4);
    EXPECT_EQ(CurrentProfile->LevelScore, 100);
    EXPECT_EQ(Copy()->Objects[0].Flags & ObjectFound, ObjectFound);
    EXPECT_EQ(Copy()->Objects[0].SpriteId, NoId); // gone from the picture as it flies
    EXPECT_EQ(Active(0), (std::vector<int32_t>{0, 0, 1, 0}));
    EXPECT_EQ(Shown(0), (std::vector<int32_t>{0, 0, 0, 1})); // the list waits for the flight
    Press(210, 105, 1.4);
    EXPECT_EQ(Shown(0), (std::vector<int32_t>{0, 1, 0, 0})); // the first flight has arrived
    // The top-left quarter of the third thing's texture is masked out: a press there misses it.
    Press(285, 85, 0);
    EXPECT_EQ(CurrentProfile->Misses, 2);
    Press(310, 110, 0);
    EXPECT_EQ(CurrentProfile->BestCombo, 2);
    EXPECT_EQ(CurrentProfile->Hits, 3);
    // Everything is found, but the last two flights are still on their way.
    EXPECT_EQ(Scene.RunningFindAnimations, 2);
    EXPECT_EQ(PlayState, PlayPlaying);
    Frames(1.85);
    EXPECT_EQ(Scene.RunningFindAnimations, 0);
    EXPECT_EQ(PlayState, PlayPaused);
    EXPECT_EQ(CurrentProfile->LevelScore, 100 + 200 + 300);
    EXPECT_EQ(Active(0), (std::vector<int32_t>{1, 0, 0, 0}));
    EXPECT_EQ(GetLayerImage(CountdownParent, 1), ContentId::SlotDoneImage);
    EXPECT_EQ(IsSpriteVisible(ContentId::LevelCompleteBanner), 1); // no celebration within a chapter
    double played = CurrentProfile->PauseStartTime - CurrentProfile->LevelStartTime;

    ASSERT_TRUE(RunToResults(2.5));
    EXPECT_EQ(CurrentProfile->StoryLevel, step + 1);
    EXPECT_EQ(CurrentProfile->StoryScore, 600 + 1000);
    EXPECT_EQ(CurrentProfile->LevelScore, 0);
    EXPECT_EQ(CurrentProfile->StoryFresh, 1);
    EXPECT_EQ(CurrentProfile->StorySaved, 0);
    EXPECT_EQ(CurrentProfile->Hits, 0); // counted into the results and cleared
    EXPECT_EQ(SceneAccuracy(3, 2), 60);
    EXPECT_NEAR(played, 5.7, 0.1); // from play's start to the last flight's arrival
    EXPECT_EQ(IsSpriteVisible(ContentId::LevelCompleteBanner), 0);
    EXPECT_EQ(IsSpriteVisible(ContentId::ResultsPanel), 1);

    // The leave takes the completed scene's copy with it.
    LeaveGame();
    Frames(1.0);
    EXPECT_EQ(Copy(), nullptr);
}

// The flight of a find: a path of its own, bent by the arc of a flight further across than up or down, that
// ends where the list entry is; it goes with the flight and leaves the base as it was aimed.
TEST_F(SceneTest, AFindsFlightIsBentAndLandsAtItsListEntry) {
    Path(ContentId::FlightBendWide, ChannelOffsetY, 80);
    Path(ContentId::FlightBendTall, ChannelOffsetX, 80);
    GetSprite(CountdownParent)->Transformation.OffsetX = 400; // 300 across and 200 down from the first thing
    GetSprite(CountdownParent)->Transformation.OffsetY = 300;
    Play();
    Press(110, 105, Frame);
    ResourceId path = NoId;
    for (uint32_t i = 0; i < EmiterRegistry.Count; ++i)
        if (EmiterRegistry.Entries[i].Key != ContentId::FindFlightSparks &&
            EmiterRegistry.Entries[i].Rec->MainAnimID != NoId)
            path = EmiterRegistry.Entries[i].Rec->MainAnimID;
    ASSERT_NE(path, NoId);
    ASSERT_NE(path, ContentId::FindFlightPath);
    float x = 0, y = 0;
    ASSERT_EQ(EvaluateAnimation(path, ChannelOffsetX, 1.0f, &x), 0);
    ASSERT_EQ(EvaluateAnimation(path, ChannelOffsetY, 1.0f, &y), 0);
    EXPECT_NEAR(x, 300, 0.01);
    EXPECT_NEAR(y, 200, 0.01);
    ASSERT_EQ(EvaluateAnimation(path, ChannelOffsetX, 0.5f, &x), 0);
    ASSERT_EQ(EvaluateAnimation(path, ChannelOffsetY, 0.5f, &y), 0);
    EXPECT_NEAR(x, 150, 0.01);      // across as the straight move goes
    EXPECT_NEAR(y, 100 + 80, 0.01); // bent off it by the arc
    Frames(3.1);
    EXPECT_EQ(GetAnimation(path), nullptr);
    EXPECT_NE(GetAnimation(ContentId::FindFlightPath), nullptr);
    EXPECT_EQ(Scene.RunningFindAnimations, 0);
    EXPECT_EQ(Active(0), (std::vector<int32_t>{0, 0, 1, 0}));
}

TEST_F(SceneTest, ThreeQuickMissesStartThePenaltyAndAPressDuringItCountsForNothing) {
    Play();
    Press(50, 400, 1.0);
    Press(50, 400, 1.0);
    EXPECT_EQ(Scene.ClickPenalty, 0);
    Press(50, 400, 1.0); // the third, exactly 1.0 s after the one before
    EXPECT_EQ(Scene.ClickPenalty, 1);
    EXPECT_EQ(CurrentProfile->Misses, 3);
    // A press on a thing during the penalty finds nothing, counts nothing, and restarts the penalty.
    Press(110, 105, 1.0);
    EXPECT_EQ(Copy()->Objects[0].Flags & ObjectFound, 0u);
    EXPECT_EQ(CurrentProfile->Hits, 0);
    EXPECT_EQ(CurrentProfile->Misses, 3);
    EXPECT_EQ(Scene.ClickPenalty, 1); // 1.5 s from the last press, not the first
    Frames(0.6);
    EXPECT_EQ(Scene.ClickPenalty, 0);
    EXPECT_EQ(Scene.Clicks.RapidClicks, 0);
    Press(110, 105, 0.5);
    EXPECT_EQ(CurrentProfile->Hits, 1);

    // A find and two quick misses start it; two quick misses and a find do not.
    Press(50, 400, 0.5);
    Press(50, 400, 1.0);
    EXPECT_EQ(Scene.ClickPenalty, 1);
    Frames(0.6);
    EXPECT_EQ(Scene.ClickPenalty, 0);
    Press(50, 400, 0.5);
    Press(50, 400, 0.5);
    Press(210, 105, 0.5);
    EXPECT_EQ(Scene.ClickPenalty, 0);
    EXPECT_EQ(CurrentProfile->Hits, 2);
}

TEST_F(SceneTest, APauseBreaksTheChainAndTheTimeLeavesItOut) {
    Play();
    double start = CurrentProfile->LevelStartTime;
    Press(110, 105, 1.0);
    PauseGame(1);
    EXPECT_EQ(PlayState, PlayPaused);
    Frames(60);
    float charge = CurrentProfile->HintCharge;
    ResumeGame();
    EXPECT_EQ(PlayState, PlayPlaying);
    EXPECT_NEAR(CurrentProfile->LevelStartTime - start, 60, 2 * Frame);
    Press(210, 105, 0.2);
    EXPECT_EQ(CurrentProfile->LevelScore, 200); // 100 and 100: the pause broke the chain
    EXPECT_NEAR(CurrentProfile->HintCharge, charge + 0.2, 2 * Frame);
}

TEST_F(SceneTest, ScenesWhoseContentDoesNotHoldTogetherStillComplete) {
    struct ContentCase {
        const char* name;
        std::vector<Object> things;
        bool clicks; // every active thing is pressed
        bool bad;    // named on stderr
        ResourceId countdownParent = CountdownParent;
    };
    Object inactive = Thing(200, 100, 0);
    inactive.Flags = 0;
    constexpr ResourceId Missing = 0x51000099; // no sprite of the test's has this id
    const ContentCase cases[] = {
        {"no things at all", {}, false, false},
        {"no active things", {inactive}, false, false},
        {"a SlotIDX past the Slots", {Thing(100, 100, 9), Thing(300, 100, 0)}, true, true},
        {"a checklist ItemIDX past its items", {Thing(100, 100, 1, 4), Thing(300, 100, 1, 0)}, true, true},
        {"a countdown under a missing sprite", {Thing(100, 100, 0), Thing(300, 100, 1)}, true, true, Missing},
    };
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.name);
        objects = c.things;
        slots[0].ParentID = c.countdownParent;
        MakeTemplate();
        DeleteLevelSave(GameModeStory);
        CurrentProfile->StoryLevel = step;
        CurrentProfile->StoryFresh = 1;
        testing::internal::CaptureStderr();
        Play(c.clicks);
        if (c.clicks)
            for (const Object& thing : c.things) Press(thing.x + 10, thing.y + 5, 0.1);
        else
            EXPECT_EQ(PlayState, PlayPaused); // complete as soon as play began
        EXPECT_TRUE(RunToResults(6));
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("bad content") != std::string::npos, c.bad) << said;
        LeaveGame();
        Frames(1.0);
    }
}

TEST_F(SceneTest, TheHintWorksFromExactly86Point4AndCostsTheBonus) {
    Play();
    CurrentProfile->HintCharge = std::nextafter(86.4f, 0.0f);
    EXPECT_EQ(OnHintButton(), 0);
    EXPECT_EQ(CurrentProfile->HintUsed, 0);
    EXPECT_EQ(Scene.HintMeterRate, HintFillRate);
    CurrentProfile->HintCharge = 86.4f;
    OnHintButton();
    EXPECT_EQ(CurrentProfile->HintUsed, 1);
    EXPECT_EQ(Scene.HintMeterRate, HintDrainRate);
    Layer* pointer = GetLayer(ContentId::HintMeter, 7);
    bool atAThing = false;
    for (const Object& thing : objects)
        atAThing = atAThing ||
                   (pointer->Transformation.OffsetX == thing.x && pointer->Transformation.OffsetY == thing.y);
    EXPECT_TRUE(atAThing); // the meter stands at the origin
    Frames(1.25);
    EXPECT_EQ(Scene.HintMeterRate, HintFillRate); // drained and filling again
    EXPECT_LT(CurrentProfile->HintCharge, 1.0f);
    for (const Object& thing : objects) Press(thing.x, thing.y, 0.1);
    ASSERT_TRUE(RunToResults(6));
    EXPECT_EQ(CurrentProfile->StoryScore, 100 + 200 + 300); // no bonus
}

TEST_F(SceneTest, ASceneLeftInTheMiddleResumesWithItsFindsAndItsCharge) {
    Play();
    Press(110, 105, 2.0);
    Frames(3.0);
    float charge = CurrentProfile->HintCharge;
    EXPECT_NEAR(charge, 5.0f, 0.1f);
    PauseGame(1);
    LeaveGame();
    Frames(1.0);
    ASSERT_NE(Copy(), nullptr);
    EXPECT_EQ(CurrentProfile->StorySaved, 1);
    EXPECT_EQ(CurrentProfile->StoryFresh, 0);

    Frames(30); // away from the scene
    Play();
    EXPECT_EQ(Copy()->Objects[0].SpriteId, NoId); // found: not in the picture again
    EXPECT_NE(Copy()->Objects[1].SpriteId, NoId);
    EXPECT_EQ(Active(0), (std::vector<int32_t>{0, 0, 1, 0}));
    EXPECT_NEAR(CurrentProfile->HintCharge, charge, 0.1f);
    EXPECT_NEAR(FrameTime - CurrentProfile->LevelStartTime, 5.1, 0.1); // the time away left out
    EXPECT_EQ(CurrentProfile->LevelScore, 100);

    // A saved copy whose thing names no list entry is refused: the scene starts afresh.
    PauseGame(1);
    LeaveGame();
    Frames(1.0);
    Copy()->Objects[2].SlotIDX = 7;
    testing::internal::CaptureStderr();
    Play();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("saved story scene of Player1 at story step 4 cannot be played"), std::string::npos)
        << said;
    EXPECT_EQ(Copy()->Objects[0].Flags & ObjectFound, 0u);
    EXPECT_EQ(Copy()->Objects[2].SlotIDX, 0);
    EXPECT_LT(CurrentProfile->HintCharge, 0.1f);
}

TEST_F(SceneTest, CompletingAndLeavingASceneKeepsASavedClassicBoard) {
    Level classic;
    InitLevelTemplate(&classic);
    std::vector<Block> cells(4, Block{1, 1, 24, 0, 0, NoId, NoId, NoId});
    classic.Name = const_cast<char*>("Player1_CLASSIC");
    classic.Flags = LevelClassicBoard;
    classic.Width = classic.Height = 2;
    classic.BlockCount = 4;
    classic.Blocks = cells.data();
    ASSERT_NE(CreateLevel(&classic), NoId);
    CurrentProfile->ClassicSaved = 1;
    Play();
    for (const Object& thing : objects) Press(thing.x, thing.y, 0.1);
    ASSERT_TRUE(RunToResults(6));
    LeaveGame();
    Frames(1.0);
    EXPECT_EQ(Copy(), nullptr);
    EXPECT_EQ(CurrentProfile->StorySaved, 0);
    EXPECT_EQ(CurrentProfile->ClassicSaved, 1);
    EXPECT_NE(GetLevel(HashLevelName("Player1_CLASSIC")), nullptr);
}

TEST_F(SceneTest, AtAChaptersOpeningTheCelebrationComesBeforeTheBanner) {
    step = 0;
    MakeTemplate();
    CurrentProfile->StoryLevel = 0;
    Play();
    EXPECT_EQ(IsSpriteVisible(ContentId::ChapterSprite), 1);
    for (const Object& thing : objects) Press(thing.x, thing.y, 0.1);
    Frames(1.85);
    EXPECT_EQ(PlayState, PlayPaused);
    EXPECT_EQ(IsSpriteVisible(ContentId::LevelCompleteBanner), 0);
    Frames(2.5);
    EXPECT_EQ(IsSpriteVisible(ContentId::LevelCompleteBanner), 1);
    EXPECT_EQ(GetLayerImage(ContentId::ChapterSprite, 0), NoId);
    EXPECT_EQ(CurrentProfile->StoryLevel, 0);
    Frames(2.4);
    EXPECT_EQ(CurrentProfile->StoryLevel, 1);
    EXPECT_EQ(IsEmiterShown(ContentId::SceneCelebration), 0);
}

TEST_F(SceneTest, TheDebugWinWaitsForTheFlightsAndOtherKeysDoNothing) {
    Play();
    Press(110, 105, 0.1);
    HandleHiddenObjectKey(VK_F11, 0); // without the debug keys
    HandleHiddenObjectKey(VK_F4, 0);
    Frames(Frame);
    EXPECT_EQ(PlayState, PlayPlaying);
    CurrentProfile->DebugKeys = 1;
    HandleHiddenObjectKey(VK_F11, 1); // a release does nothing
    Frames(Frame);
    EXPECT_EQ(PlayState, PlayPlaying);
    HandleHiddenObjectKey(VK_F11, 0);
    Frames(Frame);
    EXPECT_EQ(PlayState, PlayPlaying); // the find's flight is still on its way
    Frames(1.8);
    EXPECT_EQ(PlayState, PlayPaused);
    EXPECT_TRUE(RunToResults(3));
}

// Seeds for the scene fuzzer, beside its program: a press through a square on a clear mask, and a saved
// scene read back as profiles.bin holds it, before and after a find.
TEST_F(SceneTest, WritesTheFuzzSeeds) {
    std::filesystem::create_directories("scene_fuzz_seeds");
    auto put = [](const char* name, const std::vector<uint8_t>& bytes) {
        FILE* file = fopen((std::string("scene_fuzz_seeds/") + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    };
    auto floats = [](std::vector<uint8_t>& bytes, std::initializer_list<float> values) {
        for (float value : values) {
            uint8_t word[4];
            memcpy(word, &value, 4);
            bytes.insert(bytes.end(), word, word + 4);
        }
    };
    std::vector<uint8_t> press{0};
    floats(press, {150, 150});
    press.push_back(6);
    floats(press,
           {100, 100, 0, 0, 200, 100, 1, 0, 200, 200, 1, 1, 100, 100, 0, 0, 200, 200, 1, 1, 100, 200, 0, 1});
    floats(press, {1, 0, 0});
    std::vector<uint8_t> mask(62 + 32768, 0);
    mask[10] = 62;
    press.insert(press.end(), mask.begin(), mask.end());
    put("press", press);

    Play();
    auto saved = [&](const char* name, uint16_t flags) {
        void* block = nullptr;
        int64_t length = WriteLevelState(&block, Copy()->Id, flags);
        ASSERT_GT(length, 0);
        std::vector<uint8_t> bytes{1};
        bytes.insert(bytes.end(), static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + length);
        MemFree(&block);
        put(name, bytes);
    };
    saved("fresh", 0);
    Press(110, 105, 0.1);
    saved("found", 7);
}

} // namespace
