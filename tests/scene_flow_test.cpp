// The hidden-object scene end to end in this process, from the packages the build made, on a stepped clock:
// a new player's first step starts its scene under the chapter's opening speech (its balloon over the
// picture, clear of the list, and back in its place for play), a scripted clicker finds
// every thing through window messages, each at a point where the game's own hit test finds it, the results
// follow and Continue returns to the map with the scene's comment; a scene left by closing the program
// comes back after a new start with its finds and its meter; a completed scene's leave keeps a saved
// classic board; presses on Hint and Menu between finds count as no clicks on the picture, and Hint with its
// meter short is refused with a sound; a find's popup and flight play on behind the pause panel and go with
// all they made, and a scene left through it gets the narrator's first line. A step whose scene has nothing
// to find yet is given three things of the test's own, with a clear click mask.
#include "scene_clicker.h"
#include "sound_requests.h"

#include "engine/anim/animation.h"
#include "engine/audio/sound.h"
#include "engine/content/speech.h"
#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "engine/scene/raw.h"
#include "engine/timer/timer.h"
#include "frontend/screens/game_entry.h"
#include "frontend/screens/story_map.h"
#include "gameplay/scene/scene.h"

#include <algorithm>
#include <cmath>

namespace menu_flow {
namespace {

// The highest and lowest screen rows an image covers on its sprite (the offsets of the sprite and its
// parents, the image's vertices).
std::pair<float, float> ImageRows(ResourceId spriteId, uint32_t layer) {
    std::pair<float, float> rows{1e9f, -1e9f};
    const Sprite* sprite = GetSprite(spriteId);
    const Image* image =
        sprite && layer < sprite->LayerCount ? GetImage(sprite->Layers[layer].ImageID) : nullptr;
    float top = 0;
    for (const Sprite* s = sprite; s; s = s->ParentID == NoId ? nullptr : GetSprite(s->ParentID))
        top += s->Transformation.OffsetY;
    for (int32_t i = 0; image && i < image->VertexCount; ++i)
        rows = {std::min(rows.first, top + image->Vertices[i].y),
                std::max(rows.second, top + image->Vertices[i].y)};
    return rows;
}

struct SceneFlow : MenuFlow {
    std::vector<Object> things;
    std::vector<Item> countdown;
    Slot slot{};

    // The flows draw nothing but the pictures they keep: the clicks only need the game's own work.
    void SetUp() override {
        MenuFlow::SetUp();
        SetFrameDrawing(0);
    }
    void TearDown() override {
        MenuFlow::TearDown();
        SetFrameDrawing(1);
    }

    void EnterBoot() override {
        PlayState = PlayTransition;
        CurrentLevel = nullptr;
        GameMode = -1;
        LevelType = LevelTypeNone;
        MenuFlow::EnterBoot();
    }

    static bool HasThings(const Level* level) {
        for (uint32_t i = 0; level && level->Objects && i < level->ObjectCount; ++i)
            if (level->Objects[i].Flags & ObjectActive) return true;
        return false;
    }
    // The step's scene as the content has it when it holds things to find; else three of the test's own
    // on the step's picture, all in one countdown.
    void SceneAt(int32_t step) {
        char name[16];
        snprintf(name, sizeof name, "LEVEL_%02d", step);
        Level* placeholder = GetLevel(HashLevelName(name));
        ASSERT_NE(placeholder, nullptr);
        if (HasThings(placeholder)) return;
        if (!GetRaw(HashName("flow scene mask"))) {
            std::vector<uint8_t> bytes(62 + 32768, 0);
            bytes[10] = 62;
            Raw raw;
            InitRawTemplate(&raw);
            raw.Name = const_cast<char*>("flow scene mask");
            raw.ByteCount = uint32_t(bytes.size());
            raw.Bytes = bytes.data();
            ASSERT_NE(CreateRaw(&raw), NoId);
            auto at = [](float x, float y, float u, float v) {
                return Vertex{x, y, 0, 0xffffffff, 0, u, v, 0};
            };
            Vertex square[6] = {at(-24, -24, 0, 0), at(24, -24, 1, 0), at(24, 24, 1, 1),
                                at(-24, -24, 0, 0), at(24, 24, 1, 1),  at(-24, 24, 0, 1)};
            Image image;
            InitImageTemplate(&image);
            image.Name = const_cast<char*>("flow scene thing");
            image.Type = 4;
            image.VertexCount = 6;
            image.Vertices = square;
            ASSERT_NE(CreateImage(&image), NoId);
            Layer layers[2];
            InitLayerTemplate(&layers[0]);
            InitLayerTemplate(&layers[1]);
            Sprite parent;
            InitSpriteTemplate(&parent);
            parent.Name = const_cast<char*>("flow scene list entry");
            parent.ParentID = ContentId::GameRoot;
            parent.Transformation.OffsetX = 400;
            parent.Transformation.OffsetY = -300;
            parent.LayerCount = 2;
            parent.Layers = layers;
            ASSERT_NE(CreateSprite(&parent), NoId);
        }
        ResourceId image = HashName("flow scene thing");
        things = {{ObjectActive, -250, 50, 0, 0, 10, image, image, NoId},
                  {ObjectActive, 0, -100, 0, 0, 10, image, image, NoId},
                  {ObjectActive, 250, 120, 0, 0, 10, image, image, NoId}};
        countdown.assign(4, Item{});
        for (Item& item : countdown) item.ImageID = item.FontID = item.StringID = NoId;
        countdown[3].Active = 1;
        slot = {SlotCountdown, HashName("flow scene list entry"), NoId, 4, countdown.data()};
        Level t = *placeholder;
        t.Name = name;
        t.Flags = LevelHiddenObject;
        t.ClickMask = HashName("flow scene mask");
        t.ObjectCount = 3;
        t.Objects = things.data();
        t.SlotCount = 1;
        t.Slots = &slot;
        t.BlockCount = 0;
        t.Blocks = nullptr;
        ResourceId id = HashLevelName(name);
        ASSERT_GE(DestroyLevel(id), 0);
        ASSERT_EQ(CreateLevel(&t), id);
    }

    void ToTheMap(int32_t step) {
        WaitForMenu();
        CreateFirstProfile(u"Ann");
        CurrentProfile->StoryLevel = step;
        SceneAt(step);
        Click(ContentId::StoryButton);
        ASSERT_EQ(AppScreen, ScreenStoryMap);
    }
    int BalloonOverTheScene = 0; // steps the narrator's balloon showed over the scene's HUD
    float BalloonLowest = -1e9f; // the lowest row it reached meanwhile
    // Steps until the scene is in play; true when it is. underSpeech tells whether the scene stood ready
    // behind the map while the map still showed.
    bool WaitForPlay(double seconds, bool* underSpeech = nullptr) {
        for (int i = 0; i < int(seconds * 64) && !(AppScreen == ScreenGame && PlayState == PlayPlaying);
             ++i) {
            Step();
            if (underSpeech && AppScreen == ScreenStoryMap && CurrentLevel &&
                LevelType == LevelTypeHiddenScene)
                *underSpeech = true;
            // Where the narrator's balloon stands while it shows over the scene's HUD, the map's speech going
            // on over the scene (a balloon fading out as play begins is left out).
            const Sprite* balloon = GetSprite(ContentId::NarratorBalloon);
            if (IsSpriteVisible(ContentId::SceneHudFrame) == 1 && balloon &&
                IsSpriteVisible(ContentId::NarratorBalloon) == 1 && balloon->Current.Diffuse[3] > 0.5f) {
                ++BalloonOverTheScene;
                BalloonLowest = std::max(BalloonLowest, ImageRows(ContentId::NarratorBalloon, 1).second);
            }
        }
        return AppScreen == ScreenGame && PlayState == PlayPlaying;
    }
    bool ClickNextThing() { return SceneClicker::ClickNextThing(*this); }
    static int32_t ThingsLeft() { return SceneClicker::ThingsLeft(); }
    void PressContinue() {
        if (GetButton(ContentId::ResultsContinueButton)) {
            Click(ContentId::ResultsContinueButton);
        } else {
            ASSERT_NE(LevelTypes[LevelTypeHiddenScene].ResultsContinue, nullptr);
            EnterCriticalSection(&EngineLock);
            LevelTypes[LevelTypeHiddenScene].ResultsContinue();
            LeaveCriticalSection(&EngineLock);
        }
    }
    void RestartProgram() {
        ShutdownApplication();
        QuitRequested = 0;
        AppScreen = 0;
        MenuInputState = 0;
        CurrentProfileId = NoId;
        for (ResourceId& id : ProfileSlots) id = NoId;
        InstallRooms();
        ASSERT_EQ(InitApplication(), 0);
        EnterBoot();
    }
};

TEST_F(SceneFlow, ANewPlayersFirstSceneIsFoundByClicksAndEndsOnTheMapWithTheScenesComment) {
    // A new story starts its chapter's opening on the map by itself; the scene is prepared behind it.
    ToTheMap(0);
    const float balloonHome = GetSprite(ContentId::NarratorBalloon)->Transformation.OffsetY;
    bool underSpeech = false;
    ASSERT_TRUE(WaitForPlay(120, &underSpeech));
    EXPECT_TRUE(underSpeech);
    // The opening's last lines are spoken over the scene: the balloon stood over the picture, clear of the
    // HUD's frame with the list and the meter, and is back in its place once play begins.
    EXPECT_GT(BalloonOverTheScene, 0) << "no line was spoken over the scene";
    EXPECT_LE(BalloonLowest, ImageRows(ContentId::SceneHudFrame, 0).first) << "the balloon covered the list";
    EXPECT_EQ(GetSprite(ContentId::NarratorBalloon)->Transformation.OffsetY, balloonHome);
    EXPECT_EQ(LevelType, LevelTypeHiddenScene);
    EXPECT_EQ(CurrentProfile->StoryFresh, 0);
    int32_t things = ThingsLeft();
    ASSERT_GT(things, 0);
    for (int i = 0; i < 4 * things && ThingsLeft() > 0; ++i) {
        ASSERT_TRUE(ClickNextThing());
        StepFor(0.6);
    }
    EXPECT_EQ(ThingsLeft(), 0);
    EXPECT_EQ(CurrentProfile->Hits, things);
    EXPECT_EQ(CurrentProfile->Misses, 0);
    // The celebration of a chapter's opening, the banner, then the results move the story on.
    for (int i = 0; i < 64 * 10 && CurrentProfile->StoryLevel == 0; ++i) Step();
    ASSERT_EQ(CurrentProfile->StoryLevel, 1);
    EXPECT_GE(CurrentProfile->StoryScore, 100 * things + 1000);
    EXPECT_EQ(CurrentProfile->StorySaved, 0);
    StepFor(1.0);
    PressContinue();
    for (int i = 0; i < 64 * 3 && AppScreen != ScreenStoryMap; ++i) Step();
    ASSERT_EQ(AppScreen, ScreenStoryMap);
    StepFor(1.5);
    // Event 2: the narrator speaks the chapter opening's scene-done line.
    Speech* line = GetSpeech(ContentId::SceneDoneStart1);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->CurrentVoice >= 0 || line->Timer != NoId);
    EXPECT_EQ(GetLevel(HashLevelName("Ann_STORY")), nullptr);
}

TEST_F(SceneFlow, ASceneLeftByClosingTheProgramResumesWithItsFindsAndItsCharge) {
    ToTheMap(FirstScenePosition);
    StepFor(3.0);
    Click(ContentId::MapPlayButton);
    ASSERT_TRUE(WaitForPlay(60));
    ASSERT_TRUE(ClickNextThing());
    StepFor(4.0);
    int32_t left = ThingsLeft();
    float charge = CurrentProfile->HintCharge;
    int32_t score = CurrentProfile->LevelScore;
    EXPECT_GT(charge, 3.5f);
    EXPECT_EQ(score, 100);
    Post(WM_CLOSE);
    double played = CurrentProfile->PauseStartTime - CurrentProfile->LevelStartTime;

    RestartProgram();
    StepFor(1.0);
    SceneAt(FirstScenePosition); // the test's own things again, for a step without any in the content
    Click(ContentId::PlayButton);
    Settle();
    Click(ContentId::StoryButton);
    StepFor(3.0);
    ASSERT_EQ(AppScreen, ScreenStoryMap);
    Click(ContentId::MapPlayButton);
    ASSERT_TRUE(WaitForPlay(60));
    EXPECT_EQ(ThingsLeft(), left);
    EXPECT_NEAR(CurrentProfile->HintCharge, charge, 0.2f);
    EXPECT_EQ(CurrentProfile->LevelScore, score);
    EXPECT_NEAR(FrameTime - CurrentProfile->LevelStartTime, played, 0.2);
    // The found thing is not in the picture again.
    for (uint32_t i = 0; i < CurrentLevel->ObjectCount; ++i)
        if (CurrentLevel->Objects[i].Flags & ObjectFound) {
            EXPECT_EQ(CurrentLevel->Objects[i].SpriteId, NoId);
        }
}

// Hint and Menu pressed between finds are presses the buttons take, not clicks on the picture: the hits and
// misses count only the presses on the picture, two button presses and a miss start no penalty, and Hint
// with its meter short of full is refused with the refused-press sound.
TEST_F(SceneFlow, PressesOnHintAndMenuAreNoClicksOnThePicture) {
    ToTheMap(FirstScenePosition);
    StepFor(3.0);
    Click(ContentId::MapPlayButton);
    ASSERT_TRUE(WaitForPlay(60));
    ASSERT_GE(ThingsLeft(), 3);
    CurrentProfile->ShowTips = 0;
    // A press where the player's pointer stands, on the button's middle.
    auto pressButton = [this](ResourceId button) {
        float x, y;
        ButtonCentre(button, &x, &y);
        MoveTo(x, y);
        intptr_t at = MakePointParam(int32_t(x * ScreenTransform.ScaleX + ScreenTransform.OffsetX),
                                     int32_t(y * ScreenTransform.ScaleY + ScreenTransform.OffsetY));
        Post(WM_LBUTTONDOWN, MK_LBUTTON, at);
        Post(WM_LBUTTONUP, 0, at);
    };
    ASSERT_TRUE(ClickNextThing());
    StepFor(0.6);
    ASSERT_LT(CurrentProfile->HintCharge, 0.96f * 90.0f);
    pressButton(ContentId::HintButton);
    EXPECT_TRUE(SoundRequested(ContentId::RefusedPress, 0.1)) << "the refused press is heard";
    EXPECT_EQ(CurrentProfile->HintUsed, 0);
    StepFor(0.3);
    pressButton(ContentId::HintButton);
    StepFor(0.3);
    // A miss: the picture's top left corner, where nothing is hidden and no button stands.
    Post(WM_MOUSEMOVE, 0, MakePointParam(4, 120));
    Post(WM_LBUTTONDOWN, MK_LBUTTON, MakePointParam(4, 120));
    Post(WM_LBUTTONUP, 0, MakePointParam(4, 120));
    EXPECT_EQ(Scene.ClickPenalty, 0) << "two presses on Hint and a miss are one click on the picture";
    EXPECT_EQ(CurrentProfile->Misses, 1);
    StepFor(1.2);
    ASSERT_TRUE(ClickNextThing());
    StepFor(0.6);
    pressButton(ContentId::InGameMenuButton);
    Settle();
    ASSERT_EQ(IsSpriteVisible(ContentId::PausePanel), 1);
    Click(ContentId::PauseResumeButton);
    StepFor(1.0);
    ASSERT_EQ(PlayState, PlayPlaying);
    ASSERT_TRUE(ClickNextThing());
    StepFor(0.6);
    EXPECT_EQ(CurrentProfile->Hits, 3);
    EXPECT_EQ(CurrentProfile->Misses, 1);
}

// What a find shows: the popup of its points over the picture, faded in as a whole, and the flight of the
// thing's picture whose sparks fly to the list, and what each made to show it.
struct FindShow {
    ResourceId Popup = NoId, Text = NoId, Flight = NoId, Sparks = NoId, Trail = NoId, Path = NoId;
};
FindShow MadeSince(const std::vector<ResourceId>& before) {
    FindShow made;
    for (uint32_t i = 0; i < SpriteRegistry.Count; ++i) {
        const Sprite* sprite = SpriteRegistry.Entries[i].Rec;
        if (std::find(before.begin(), before.end(), sprite->Id) != before.end() || sprite->LayerCount == 0)
            continue;
        if (sprite->ParentID == ContentId::SceneHudRoot)
            made.Popup = sprite->Id, made.Text = sprite->Layers[0].ImageID;
        if (sprite->ParentID == ContentId::GameRoot && sprite->LayerCount == 2)
            made.Flight = sprite->Id, made.Sparks = sprite->Layers[0].ImageID;
    }
    for (uint32_t i = 0; i < EmiterRegistry.Count; ++i)
        if (made.Sparks != NoId && EmiterRegistry.Entries[i].Rec->DestinationImageID == made.Sparks)
            made.Trail = EmiterRegistry.Entries[i].Key, made.Path = EmiterRegistry.Entries[i].Rec->MainAnimID;
    return made;
}
std::vector<ResourceId> SpriteIds() {
    std::vector<ResourceId> ids;
    for (uint32_t i = 0; i < SpriteRegistry.Count; ++i) ids.push_back(SpriteRegistry.Entries[i].Key);
    return ids;
}

// A find's popup and flight are the scene's, not the board's game objects: the pause panel holds neither,
// both play on behind it and are gone on their own time with all they made, as they are when the scene is
// left in the middle of them; and the narrator greets a scene left through the pause panel with his first
// line for it.
TEST_F(SceneFlow, AFindsPopupAndFlightPlayOnBehindThePausePanelAndGoWithAllTheyMade) {
    ToTheMap(FirstScenePosition);
    StepFor(3.0);
    Click(ContentId::MapPlayButton);
    ASSERT_TRUE(WaitForPlay(60));
    CurrentProfile->ShowTips = 0;
    auto gone = [](const FindShow& made) {
        return !GetSprite(made.Popup) && !GetImage(made.Text) && !GetSprite(made.Flight) &&
               !GetImage(made.Sparks) && !GetEmiter(made.Trail) && !GetAnimation(made.Path);
    };
    for (bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "the scene left meanwhile" : "a pause meanwhile");
        std::vector<ResourceId> before = SpriteIds();
        ASSERT_TRUE(ClickNextThing());
        StepFor(0.3);
        FindShow made = MadeSince(before);
        ASSERT_NE(made.Popup, NoId);
        ASSERT_NE(made.Text, NoId);
        ASSERT_NE(made.Trail, NoId);
        EXPECT_NE(made.Path, ContentId::FindFlightPath) << "a path of the flight's own";
        EXPECT_GT(GetSprite(made.Popup)->Current.Diffuse[3], 0.9f);
        EXPECT_EQ(IsEmiterShown(made.Trail), 0); // the sparks set off after the thing has swelled
        Key(VK_ESCAPE);
        Settle();
        ASSERT_EQ(IsSpriteVisible(ContentId::PausePanel), 1);
        EXPECT_EQ(IsSpriteVisible(made.Popup), 1);
        EXPECT_EQ(GetSprite(made.Popup)->Flags & SpritePausedByGame, 0u);
        EXPECT_EQ(IsEmiterShown(made.Trail), 1) << "the sparks set off behind the panel";
        if (leave) {
            Click(ContentId::PauseMainMenuButton);
            Settle();
            Click(ContentId::LeaveGameYesButton);
        }
        StepFor(2.2);
        EXPECT_TRUE(gone(made));
        if (!leave) {
            Click(ContentId::PauseResumeButton);
            StepFor(1.0);
            ASSERT_EQ(PlayState, PlayPlaying);
        }
    }
    ASSERT_EQ(AppScreen, ScreenStoryMap);
    EXPECT_TRUE(GetSpeech(ContentId::LeftByPause1)->Timer != NoId ||
                GetSpeech(ContentId::LeftByPause1)->CurrentVoice >= 0);
}

TEST_F(SceneFlow, ACompletedScenesLeaveKeepsASavedClassicBoard) {
    ToTheMap(FirstScenePosition);
    Level classic;
    InitLevelTemplate(&classic);
    std::vector<Block> cells(4, Block{1, 1, 24, 0, 0, NoId, NoId, NoId});
    classic.Name = const_cast<char*>("Ann_CLASSIC");
    classic.Flags = LevelClassicBoard;
    classic.Width = classic.Height = 2;
    classic.BlockCount = 4;
    classic.Blocks = cells.data();
    ASSERT_NE(CreateLevel(&classic), NoId);
    CurrentProfile->ClassicSaved = 1;
    CurrentProfile->ClassicFresh = 0;
    StepFor(3.0);
    Click(ContentId::MapPlayButton);
    ASSERT_TRUE(WaitForPlay(60));
    for (int i = 0; i < 64 && ThingsLeft() > 0; ++i) {
        ASSERT_TRUE(ClickNextThing());
        StepFor(0.6);
    }
    for (int i = 0; i < 64 * 10 && CurrentProfile->StoryLevel == FirstScenePosition; ++i) Step();
    ASSERT_EQ(CurrentProfile->StoryLevel, FirstScenePosition + 1);
    StepFor(1.0);
    PressContinue();
    for (int i = 0; i < 64 * 3 && AppScreen != ScreenStoryMap; ++i) Step();
    ASSERT_EQ(AppScreen, ScreenStoryMap);
    EXPECT_EQ(GetLevel(HashLevelName("Ann_STORY")), nullptr);
    EXPECT_EQ(CurrentProfile->ClassicSaved, 1);
    EXPECT_NE(GetLevel(HashLevelName("Ann_CLASSIC")), nullptr);
}

} // namespace
} // namespace menu_flow

namespace menu_flow {
namespace {

struct SceneContent : SceneFlow {
    SceneContent() { FromBoot = false; }
};

// The flights of the content: a find's and the hint's, each way they bend, leave their base's straight line
// and end where they were aimed, so the sparks reach the list entry or the thing.
TEST_F(SceneContent, TheFlightsAreBentAndEndWhereTheyAim) {
    WaitForMenu();
    EnterCriticalSection(&EngineLock);
    struct Aim {
        float dx, dy;
    };
    for (ResourceId base : {ContentId::FindFlightPath, ContentId::HintFlightPath})
        for (Aim aim : {Aim{300, 120}, Aim{-80, 400}}) {
            SCOPED_TRACE(testing::Message() << "base " << base << " to " << aim.dx << ", " << aim.dy);
            ResourceId path = SceneFlightPath(base, aim.dx, aim.dy);
            ASSERT_NE(path, NoId);
            ASSERT_NE(path, base);
            float length = GetAnimation(path)->Length, x = 0, y = 0;
            EvaluateAnimation(path, ChannelOffsetX, length, &x);
            EvaluateAnimation(path, ChannelOffsetY, length, &y);
            EXPECT_NEAR(x, aim.dx, 0.5);
            EXPECT_NEAR(y, aim.dy, 0.5);
            // Halfway the bend has taken the sparks well off the straight line.
            float t = length / 2, sx = 0, sy = 0;
            EvaluateAnimation(base, ChannelOffsetX, t, &sx);
            EvaluateAnimation(base, ChannelOffsetY, t, &sy);
            EvaluateAnimation(path, ChannelOffsetX, t, &x);
            EvaluateAnimation(path, ChannelOffsetY, t, &y);
            EXPECT_GT(std::hypot(x - sx, y - sy), 30.0);
            DestroyAnimation(path);
        }
    LeaveCriticalSection(&EngineLock);
}

struct ScenePictures : SceneFlow {
    ScenePictures() { WindowWidth = 1024, WindowHeight = 768; }
};

// The README's pictures of a scene: the fifth step of chapter 1 a few finds in, a find's popup and sparks on
// their way to the list; and its results once everything is found. Only the two frames kept are drawn.
TEST_F(ScenePictures, ASceneInPlayAndItsResults) {
    ToTheMap(FirstScenePosition);
    RandomSeed = 2026;
    StepFor(3.0);
    Click(ContentId::MapPlayButton);
    ASSERT_TRUE(WaitForPlay(60));
    StepFor(20.0); // the meter a little way up
    // A player's pace: some finds in quick succession, some after a look round.
    const double pauses[] = {2.2, 1.0, 1.1, 2.6, 1.2, 3.0};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(ClickNextThing());
        StepFor(i == 3 ? 0.5 : pauses[i]);
    }
    SetFrameDrawing(1);
    fs::path play = fs::current_path() / "scene-play.bmp";
    Capture(play);
    EXPECT_TRUE(fs::exists(play));
    SetFrameDrawing(0);
    for (int i = 0; i < 64 && ThingsLeft() > 0; ++i) {
        ASSERT_TRUE(ClickNextThing());
        StepFor(pauses[i % 6]);
    }
    for (int i = 0; i < 64 * 10 && CurrentProfile->StoryLevel == FirstScenePosition; ++i) Step();
    ASSERT_EQ(CurrentProfile->StoryLevel, FirstScenePosition + 1);
    StepFor(4.0); // the results count up
    SetFrameDrawing(1);
    fs::path results = fs::current_path() / "scene-results.bmp";
    Capture(results);
    EXPECT_TRUE(fs::exists(results));
}

} // namespace
} // namespace menu_flow
