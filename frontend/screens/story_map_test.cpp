// The story map's flows on a stepped clock against a stand-in for the game: the first step starting by
// itself, the returns and their narrator lines, the trail, the ring-dial puzzle dragged by a scripted
// pointer, the ending, and the ring angles carried across a trip to the menu and a restart.
#include "frontend/screens/story_map.h"

#include "content/ids.h"
#include "engine/audio/audio_fixture.h"
#include "engine/content/button.h"
#include "engine/content/speech.h"
#include "engine/core/input.h"
#include "engine/package/package.h"
#include "engine/render/screen.h"
#include "engine/scene/emiter.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "frontend/profiles/profile_fixture.h"
#include "frontend/profiles/scores.h"
#include "frontend/screens/game_entry.h"
#include "frontend/shell/shell.h"
#include "platform/window.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace MapIds;

namespace {

// What the stand-in for the game was asked, in order.
std::vector<std::string> GameCalls;
// Each test begins with 0, a total that wins no place; the ending test runs once with 0 and once
// with 1, since the scores file may be written only in the second run.
int32_t StandInPlaces = 0; // what InsertStoryHighScore answers

// Besides logging the call with its mode, this moves AppScreen off the map, and from then on
// Frame1 no longer calls UpdateStoryMap. A level start therefore ends the map's stepping here too,
// without a real game behind it.
int32_t StandInStart(int32_t mode) {
    GameCalls.push_back("StartGame " + std::to_string(mode));
    AppScreen = ScreenGame;
    return 0;
}
// Leaves AppScreen as it is, so the map keeps being stepped while a chapter opening's second
// speech runs. The switch to the game screen comes with StandInAfterSpeech, and the log's order
// shows that the two calls came one after the other.
int32_t StandInUnderSpeech() {
    GameCalls.push_back("StartGameUnderSpeech");
    return 0;
}
int32_t StandInAfterSpeech() {
    GameCalls.push_back("BeginGameAfterSpeech");
    AppScreen = ScreenGame;
    return 0;
}
// The step number is dropped from the log, as the key test needs no more than whether a save was
// deleted: it expects an entry exactly when a debug key changed the story step.
int32_t StandInDeleteSave(int32_t) {
    GameCalls.push_back("DeleteLevelSave");
    return 0;
}
int32_t StandInHighScore() {
    GameCalls.push_back("InsertStoryHighScore");
    return StandInPlaces;
}

// Gives a freshly created resource the id the map looks it up by. The id stands both in the
// registry entry and in the record, and the two must agree. The entry has to be found under its
// old id before the call, and the caller must sort the registry afterwards, because the changed
// key may no longer be in its place.
template <class Registry, class Entry> void Rekey(Registry& registry, Entry* entry, ResourceId id) {
    entry->Key = id;
    entry->Rec->Id = id;
    (void)registry;
}

class StoryMapTest : public AudioTest {
  protected:
    // A 64th of a second is exact in binary and comes to a whole 15,625,000 counts of the fake
    // clock, so long runs add up without drift. Times such as 0.125 s (8 frames) or 2.625 s (168
    // frames) fall exactly on a frame.
    static constexpr double Frame = 1.0 / 64;
    PlayerFilesFolder files;
    // Points into the profile table, so it holds only until the table is read again; Reloaded sets
    // it anew after each trip through the file.
    Profile* player = nullptr;
    // The one voice shared by the test speeches names no resources, which gives them no length.
    // Chains that wait for a speech to end then run on their fixed pauses alone, and the times in
    // the tests are those pauses.
    std::vector<Voice> voice{Voice{NoId, NoId, NoId}};

    void SetUp() override {
        AudioTest::SetUp();
        ASSERT_EQ(EnableSprites(), 0);
        ASSERT_EQ(EnableEmiters(), 0);
        ASSERT_EQ(EnableSpeeches(), 0);
        ASSERT_EQ(EnableButtons(), 0);
        ASSERT_EQ(EnableProfiles(), 0);
        ASSERT_EQ(EnableLevels(), 0);
        ASSERT_EQ(EnablePackages(), 0);
        files.Open("quendril-map-");
        ScreenTransform = Transformation{1, 1, 1, 0, 0, 0, 0, 0, 0};
        GameEntries = {StandInStart,
                       StandInUnderSpeech,
                       StandInAfterSpeech,
                       nullptr,
                       StandInDeleteSave,
                       StandInHighScore,
                       nullptr,
                       nullptr,
                       nullptr};
        GameCalls.clear();
        StandInPlaces = 0;
        // One chain clears both words: CutSceneNone and MapNoInput are both 0, so the map also
        // starts out taking no input.
        MapState = CutSceneStep = CutSceneNone;
        RingsAligned = RingGrabbed = RingSnapPlayed = 0;
        NarratorPoseTime = NarratorGestureTime = 0;
        MouseX = MouseY = 0;
        MouseLeftState = ButtonUp;
        AppScreen = ScreenMainMenu;
        MakeScene();
        Profile t;
        InitProfileTemplate(&t);
        t.Name = const_cast<char*>("MapPlayer");
        ResourceId id = CreateProfile(&t);
        ASSERT_NE(id, NoId);
        // The id goes into the slot and the current id first, because UpdateCurrentProfile is what
        // turns it into the CurrentProfile pointer read on the following line.
        ProfileSlots[0] = CurrentProfileId = id;
        UpdateCurrentProfile();
        player = CurrentProfile;
        ASSERT_NE(player, nullptr);
        Step();
    }
    // The base class goes down last, as it came up first. Profiles and levels are dropped and the
    // current profile looked up again before the resources go, and each destroy call must report
    // 0, so a test that leaves a registry in disorder fails here.
    void TearDown() override {
        ResetProfileTable();
        DestroyAllProfiles();
        DestroyAllLevels();
        UpdateCurrentProfile();
        EXPECT_EQ(DestroyAllSpeeches(), 0);
        EXPECT_EQ(DestroyAllButtons(), 0);
        EXPECT_EQ(DestroyAllEmiters(), 0);
        EXPECT_EQ(DestroyAllSprites(), 0);
        EXPECT_EQ(CloseAllPackages(), 0);
        files.Close();
        GameEntries = {};
        AudioTest::TearDown();
    }

    // Creates a hidden sprite with that many default layers and files it under the wanted id. The
    // name is made from the id, so asking twice for one id is met by a refused create; the first
    // sprite then stays and NoId comes back.
    static ResourceId MakeSprite(ResourceId id, uint32_t layers) {
        std::vector<Layer> records(layers);
        for (Layer& layer : records) InitLayerTemplate(&layer);
        Sprite t;
        InitSpriteTemplate(&t);
        std::string name = "sprite " + std::to_string(id);
        t.Name = name.data();
        t.LayerCount = layers;
        t.Layers = records.data();
        ResourceId made = CreateSprite(&t);
        if (made == NoId) return NoId; // made already
        // Cleared while the sprite still answers to the id it was created with. Sprites start out
        // hidden so that a later IsSpriteVisible shows that the map itself put them up.
        GetSprite(made)->Flags &= ~SpriteVisible;
        Rekey(SpriteRegistry, FindSprite(made), id);
        SortSprites();
        return id;
    }
    // A second request for the same id leaves the first speech in place, so the lists in MakeScene
    // may overlap without harm.
    void MakeSpeech(ResourceId id) {
        Speech t;
        InitSpeechTemplate(&t);
        std::string name = "speech " + std::to_string(id);
        t.Name = name.data();
        t.VoiceCount = 1;
        t.Voices = voice.data();
        ResourceId made = CreateSpeech(&t);
        if (made == NoId) return;
        Rekey(SpeechRegistry, FindSpeech(made), id);
        SortSpeeches();
    }
    static void MakeEmiter(ResourceId id) {
        Emiter t;
        InitEmiterTemplate(&t);
        std::string name = "emiter " + std::to_string(id);
        t.Name = name.data();
        ResourceId made = CreateEmiter(&t);
        Rekey(EmiterRegistry, FindEmiter(made), id);
        SortEmiters();
    }
    // The four looks take the ids right after the button's own: a button with id 100 would use 101
    // to 104. Those must not belong to other sprites, or MakeSprite returns NoId and the look
    // stays empty. Flags of 0 keep ButtonShown off, so Shown turns true only once the map shows
    // the button.
    static void MakeButton(ResourceId id) {
        Button t;
        InitButtonTemplate(&t);
        std::string name = "button " + std::to_string(id);
        t.Name = name.data();
        t.Flags = 0;
        ResourceId* looks[4] = {&t.NormalID, &t.OverID, &t.PushedID, &t.InactiveID};
        for (uint32_t i = 0; i < 4; ++i) *looks[i] = MakeSprite(id + 1 + i, 1);
        ResourceId made = CreateButton(&t);
        Rekey(ButtonRegistry, FindButton(made), id);
        SortButtons();
    }
    // A ring turns a full turn and a bit over its length, and stands at 1 rad at the end.
    static void MakeRingAnimation(ResourceId id, float length) {
        // Two keys make the turn: 7.283 rad less a full turn of 6.283 leaves the 1 rad at which
        // the ring comes to rest.
        MakeCurveAnimation(id, length, 5, {{0, 0}, {length, 7.283f}});
    }

    void MakeScene() {
        for (ResourceId id :
             {ContentId::MapPicture, ContentId::MapSecond, ContentId::BlackOverlay,
              ContentId::NarratorBalloon, ContentId::MapFinalLook1, ContentId::MapFinishedLook,
              ContentId::MapNarrator, ContentId::SceneRewardSprite, ContentId::TrailReachedSprite,
              ContentId::StoryEndingPicture, ResourceId(ContentId::MapRing0), ResourceId(ContentId::MapRing1),
              ResourceId(ContentId::MapRing1Shadow), ResourceId(ContentId::MapRing2),
              ResourceId(ContentId::MapRing2Shadow), ResourceId(ContentId::MapRing3),
              ResourceId(ContentId::MapRing3Shadow), ResourceId(ContentId::MapRing3Notch),
              ResourceId(ContentId::MapRing3Rim)})
            MakeSprite(id, 6);
        for (ResourceId id : EarlyLookShown) MakeSprite(id, 6);
        // MapFinalLook1 is in the list above as well as in this table; its second creation is
        // refused and the sprite already made is kept.
        for (ResourceId id : EarlyLookHidden) MakeSprite(id, 6);
        for (ResourceId id : CreditPictures) MakeSprite(id, 1);
        // Each trail sprite needs 33 layers, one per light: 2 x 33 = 66, which is TrailLightCount.
        // With fewer, TrailLightOf would hand out layer numbers beyond the end.
        for (ResourceId id : TrailSprites) MakeSprite(id, 33);
        for (ResourceId id : Emiters) MakeEmiter(id);
        for (ResourceId id :
             {ContentId::TrailSmallBurst, ContentId::TrailBigBurst, ContentId::SceneRewardSparks})
            MakeEmiter(id);
        for (ResourceId id : {ContentId::MapPlayButton, ContentId::MapMenuButton, ContentId::SkipButton})
            MakeButton(id);
        // Seconds for rings 0 to 3, from the innermost outwards. Even the shortest outlasts the
        // ten seconds the map is shown in the ring-angle test, and ring 2, whose age is read
        // there, would run for 613 s, so its animation is still in progress at the end.
        const float lengths[4] = {139.85f, 273.11f, 613.22f, 1346.45f};
        for (int r = 0; r < 4; ++r) MakeRingAnimation(MapRings[r].Animation, lengths[r]);
        // The tables are walked through plain pointers, which no longer know their length; the 6
        // below must stay the length of each of these five tables.
        for (const ResourceId* table : {OpeningFirst, OpeningSecond, SceneSpeech4, SceneSpeech8, Farewell})
            for (int i = 0; i < 6; ++i) MakeSpeech(table[i]);
        for (ResourceId id : AllNarratorLines) MakeSpeech(id);
        for (ResourceId id : {ContentId::PuzzleStartLine, ContentId::PuzzleSolvedLine, ContentId::FinalLine,
                              ContentId::CreditsLine})
            MakeSpeech(id);
    }
    // A line named in a test has to be in this list or in the short one above. Said answers false
    // for a speech that does not exist, so a forgotten line would make an expected speech fail
    // and, worse, let a check that it was not said pass without proving anything.
    static constexpr ResourceId AllNarratorLines[] = {ContentId::ExcellentEarly1,
                                                      ContentId::ExcellentEarly2,
                                                      ContentId::ExcellentEarly3,
                                                      ContentId::Excellent1,
                                                      ContentId::Excellent2,
                                                      ContentId::Excellent3,
                                                      ContentId::Excellent4,
                                                      ContentId::Excellent5,
                                                      ContentId::Good1,
                                                      ContentId::Good2,
                                                      ContentId::Good3,
                                                      ContentId::Good4,
                                                      ContentId::Good5,
                                                      ContentId::Good6,
                                                      ContentId::Good7,
                                                      ContentId::Good8,
                                                      ContentId::Good9,
                                                      ContentId::Good10,
                                                      ContentId::Good11,
                                                      ContentId::Good12,
                                                      ContentId::Fair1,
                                                      ContentId::Fair2,
                                                      ContentId::Fair3,
                                                      ContentId::Fair4,
                                                      ContentId::Poor1,
                                                      ContentId::Poor2,
                                                      ContentId::ChapterEnd1,
                                                      ContentId::ChapterEnd2,
                                                      ContentId::ChapterEnd3,
                                                      ContentId::LastChapterEnd1,
                                                      ContentId::LastChapterEnd2,
                                                      ContentId::LastChapterEnd3,
                                                      ContentId::ChapterLine1,
                                                      ContentId::ChapterLine2,
                                                      ContentId::ChapterLine3,
                                                      ContentId::ChapterLine4,
                                                      ContentId::ChapterLine5,
                                                      ContentId::ChapterLine6,
                                                      ContentId::ClassicOpened,
                                                      ContentId::SceneDoneStart1,
                                                      ContentId::SceneDoneStart2,
                                                      ContentId::SceneDoneStart3,
                                                      ContentId::SceneDoneStart4,
                                                      ContentId::SceneDoneStart5,
                                                      ContentId::SceneDoneStart6,
                                                      ContentId::SceneDoneAt4Chapter1,
                                                      ContentId::SceneDoneAt4Chapter2,
                                                      ContentId::SceneDoneAt4Chapter3,
                                                      ContentId::SceneDoneAt4Chapter4,
                                                      ContentId::SceneDoneAt4Chapter5,
                                                      ContentId::SceneDoneAt4Chapter6,
                                                      ContentId::SceneDoneAt8Chapter1,
                                                      ContentId::SceneDoneAt8Chapter2,
                                                      ContentId::SceneDoneAt8Chapter3,
                                                      ContentId::SceneDoneAt8Chapter4,
                                                      ContentId::SceneDoneAt8Chapter5,
                                                      ContentId::SceneDoneAt8Chapter6,
                                                      ContentId::LastChapterScene1,
                                                      ContentId::LastChapterScene2,
                                                      ContentId::LastChapterScene3,
                                                      ContentId::LastChapterScene4,
                                                      ContentId::LastChapterScene5,
                                                      ContentId::LevelQuit1,
                                                      ContentId::LevelQuit2,
                                                      ContentId::LevelQuit3,
                                                      ContentId::GameOverLine,
                                                      ContentId::LeftByPause1,
                                                      ContentId::LeftByPause2,
                                                      ContentId::LeftByPause3,
                                                      ContentId::WelcomeEarly1,
                                                      ContentId::WelcomeEarly2,
                                                      ContentId::WelcomeEarly3,
                                                      ContentId::WelcomeLater1,
                                                      ContentId::WelcomeLater2,
                                                      ContentId::WelcomeLater3,
                                                      ContentId::IdlePuzzle1,
                                                      ContentId::IdlePuzzle2,
                                                      ContentId::Idle1,
                                                      ContentId::Idle2,
                                                      ContentId::Idle4,
                                                      ContentId::Idle5,
                                                      ContentId::Idle6,
                                                      ContentId::Idle7,
                                                      ContentId::Idle8,
                                                      ContentId::Idle3};

    // One main-loop step at the next frame: the timers, then the map's step while the map is the screen.
    void Frame1() {
        // The clock moves before Step runs the timers, so a timer due at this frame fires now. If
        // it changes AppScreen, the test below already sees the new screen and the map gets no
        // further step.
        FakeCounterValue += int64_t(Frame * 1e9);
        Step();
        if (AppScreen == ScreenStoryMap) {
            EnterCriticalSection(&EngineLock);
            UpdateStoryMap();
            LeaveCriticalSection(&EngineLock);
        }
        AnimateSprites();
        DropFinishedSpriteAnimations();
        // Ages the button as one frame passes: a press or a release is seen for a single frame,
        // then becomes held or up. A test sets ButtonPressed and runs one frame for the map to see
        // it, and needs no further call to keep the button down.
        if (MouseLeftState == ButtonPressed) MouseLeftState = ButtonHeld;
        if (MouseLeftState == ButtonReleased) MouseLeftState = ButtonUp;
    }
    void StepFor(double seconds) {
        // Rounds to the nearest whole number of frames. 0.7 s is 44.8 frames and runs 45; 0.1 s is
        // 6.4 and runs 6, so the two together cover 51 frames, or 0.797 s.
        for (int n = int(seconds / Frame + 0.5); n > 0; --n) Frame1();
    }
    static bool Said(ResourceId speech) {
        Speech* s = GetSpeech(speech);
        // A speech counts as said while it has a timer or a voice under way, not once it is over.
        // Checks therefore come soon after the call that starts it, and StopAllSpeeches goes
        // between cases so that an earlier line cannot answer for a later one.
        return s && (s->Timer != NoId || s->CurrentVoice >= 0);
    }
    static bool Shown(ResourceId button) { return (GetButtonFlags(button) & ButtonShown) != 0; }
    bool Called(const std::string& call) const {
        for (const std::string& c : GameCalls)
            if (c == call) return true;
        return false;
    }
    // Returns the light's opacity, or -1 for a step that has no light. As -1 is no possible
    // opacity, loops over the steps can leave those out by testing for 0 or more.
    static float LightAlpha(int32_t step) {
        ResourceId sprite;
        uint32_t layer;
        if (TrailLightOf(step, &sprite, &layer) < 0) return -1;
        return GetLayer(sprite, layer)->Diffuse[3];
    }
    // The profile as profiles.bin holds it now.
    Profile Reloaded() {
        EXPECT_EQ(WriteProfilesFile(), 0);
        // The id is set aside before the table is emptied, then put back so that the same player
        // is current after loading. The result is a copy, so a test may go on changing player
        // without altering what it compares.
        ResourceId id = CurrentProfileId;
        ResetProfileTable();
        EXPECT_EQ(LoadProfilesFile(), 0);
        CurrentProfileId = id;
        UpdateCurrentProfile();
        player = CurrentProfile;
        EXPECT_NE(player, nullptr);
        return player ? *player : Profile{};
    }
};

TEST_F(StoryMapTest, ANewStoryStartsItsOpeningByItselfAndSkipStartsTheLevel) {
    EnterStoryMap(MapFromMenu);
    EXPECT_EQ(AppScreen, ScreenStoryMap);
    EXPECT_EQ(MapState, MapNoInput);
    // 160 frames pass without a cut scene, and 8 more bring it. The opening must thus begin
    // between 2.5 and 2.625 s after entering, with no key pressed.
    StepFor(2.5);
    EXPECT_EQ(CutSceneStep, CutSceneNone);
    StepFor(0.125);
    EXPECT_EQ(CutSceneStep, CutSceneSkippable);
    EXPECT_TRUE(Said(OpeningFirst[0]));
    EXPECT_TRUE(Shown(ContentId::SkipButton));
    EXPECT_FALSE(Shown(ContentId::MapPlayButton));
    for (ResourceId id : {ContentId::WelcomeEarly1, ContentId::WelcomeLater1})
        EXPECT_FALSE(Said(id)) << "no welcome line at step 0";
    OnStoryMapKey(VK_ESCAPE, 0); // Escape skips
    EXPECT_EQ(CutSceneStep, CutSceneNone);
    // After 45 frames the level must not have started, after 51 it must have: the start comes
    // between 0.703 and 0.797 s after the skip, and not at the key press itself.
    StepFor(0.7);
    EXPECT_TRUE(GameCalls.empty());
    StepFor(0.1);
    EXPECT_EQ(GameCalls, std::vector<std::string>{"StartGame 0"});
}

TEST_F(StoryMapTest, AChapterOpeningPlaysBothSpeechesAndStartsTheSceneUnderTheSecond) {
    // Step 14 is position 0 of the second chapter (14 / 14 = 1, remainder 0), hence index 1 in
    // both opening tables.
    player->StoryLevel = 14;
    EnterStoryMap(MapFromMenu);
    StepFor(2.625);
    EXPECT_TRUE(Shown(ContentId::MapPlayButton));
    OnStoryMapKey(VK_RETURN, 0); // Enter presses Play
    EXPECT_TRUE(Said(OpeningFirst[1]));
    EXPECT_EQ(CutSceneStep, CutSceneSkippable);
    // With speeches of no length the chain runs on its pauses: the second speech is under way 32
    // frames after Enter. The game is started under it by frame 67, and the hand-over after the
    // speech follows within 32 frames more.
    StepFor(0.5);
    EXPECT_EQ(CutSceneStep, CutSceneSecondSpeech);
    EXPECT_TRUE(Said(OpeningSecond[1]));
    // Both skip keys are tried. The level is to be prepared under this speech, so a skip here
    // would start it a second time by another way.
    OnStoryMapKey(VK_ESCAPE, 0); // the second speech cannot be skipped
    OnStoryMapKey(VK_SPACE, 0);
    EXPECT_EQ(CutSceneStep, CutSceneSecondSpeech);
    StepFor(0.55);
    EXPECT_EQ(GameCalls, std::vector<std::string>{"StartGameUnderSpeech"});
    StepFor(0.5);
    EXPECT_EQ(GameCalls, (std::vector<std::string>{"StartGameUnderSpeech", "BeginGameAfterSpeech"}));
    EXPECT_EQ(CutSceneStep, CutSceneNone);
}

TEST_F(StoryMapTest, LevelStartsSpeakOnlyAtScenePositionsAndAMissingSpeechStillStarts) {
    struct Case {
        int32_t step;
        int32_t saved;
        ResourceId speech; // NoId: no speech, the level starts at once
    };
    // Step 4 is position 4 of chapter 1 and step 22 is 14 + 8, position 8 of chapter 2, so they
    // take entries 0 and 1 of their tables. Step 5 is no scene, a saved level goes on without its
    // speech, and 86 lies beyond the puzzle, where no start speech is expected.
    const Case cases[] = {
        {4, 0, SceneSpeech4[0]}, {22, 0, SceneSpeech8[1]}, {5, 0, NoId}, {4, 1, NoId}, {86, 0, NoId}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Cleared for each case, so that neither a speech nor a logged call of the previous one
        // can satisfy the checks.
        StopAllSpeeches();
        GameCalls.clear();
        player->StoryLevel = c.step;
        player->StorySaved = c.saved;
        EXPECT_EQ(StartNextStoryLevel(), 0);
        if (c.speech != NoId) {
            EXPECT_TRUE(Said(c.speech));
            EXPECT_EQ(CutSceneStep, CutSceneSkippable);
        }
        StepFor(1.5);
        EXPECT_EQ(GameCalls, std::vector<std::string>{"StartGame 0"});
        EXPECT_EQ(CutSceneStep, CutSceneNone);
    }
    // Without its speech the scene at position 4 of chapter 3 starts all the same.
    DestroySpeech(SceneSpeech4[2]);
    GameCalls.clear();
    player->StorySaved = 0;
    player->StoryLevel = 32;
    EXPECT_EQ(StartNextStoryLevel(), 0);
    StepFor(1.5);
    EXPECT_EQ(GameCalls, std::vector<std::string>{"StartGame 0"});
}

TEST_F(StoryMapTest, ReturnsSayALineOfTheirTableAndAdvanceItsTurn) {
    struct Case {
        const char* what;
        // The step is the one the player has come to, so the level just finished is the one
        // before: 14 with MapBoardDone means that step 13, the last of chapter 1, was done. For a
        // finished board the result picks the table, and the rows sit on its edges: 80 is
        // excellent, 50 good, 10 fair and 9 poor.
        int32_t step, event, result, levelType;
        int turnWord;
        int32_t turnBefore, turnAfter;
        ResourceId line;
    };
    // A turn word is the index of the next line. Fair with 1 says Fair2 and stores 2; chapter end
    // with 2 says the third of three and wraps to 0. Good has twelve lines, so 12 and 40 are out
    // of range, as is -1 for quitting: each plays the last line and stores 0. The classic, game
    // over and scene lines are fixed and leave their word alone.
    const Case cases[] = {
        {"excellent early", 2, MapBoardDone, 80, LevelTypeStoryBoard, 0, 0, 1, ContentId::ExcellentEarly1},
        {"excellent late", 10, MapBoardDone, 80, LevelTypeStoryBoard, 1, 0, 1, ContentId::Excellent1},
        {"good, the 13th wraps", 20, MapBoardDone, 50, LevelTypeStoryBoard, 2, 12, 0, ContentId::Good12},
        {"good, a word of 40", 20, MapBoardDone, 50, LevelTypeStoryBoard, 2, 40, 0, ContentId::Good12},
        {"fair", 20, MapBoardDone, 10, LevelTypeStoryBoard, 3, 1, 2, ContentId::Fair2},
        {"poor", 20, MapBoardDone, 9, LevelTypeStoryBoard, 4, 0, 1, ContentId::Poor1},
        {"classic opened", 28, MapBoardDone, 90, LevelTypeStoryBoard, 5, 0, 0, ContentId::ClassicOpened},
        {"chapter end", 14, MapBoardDone, 90, LevelTypeStoryBoard, 5, 2, 0, ContentId::ChapterEnd3},
        {"quit, a word of -1", 20, MapLevelQuit, 0, LevelTypeStoryBoard, 7, -1, 0, ContentId::LevelQuit3},
        {"game over", 14, MapGameOver, 0, LevelTypeStoryBoard, 7, 0, 0, ContentId::GameOverLine},
        {"left a board by pause", 20, MapLeftByPause, 0, LevelTypeStoryBoard, 8, 1, 2,
         ContentId::LeftByPause2},
        {"left a scene by pause", 20, MapLeftByPause, 0, LevelTypeHiddenScene, 8, 2, 1,
         ContentId::LeftByPause1},
        {"welcome back early", 20, MapFromMenu, 0, LevelTypeStoryBoard, 10, 0, 1, ContentId::WelcomeEarly1},
        {"welcome back late", 50, MapFromMenu, 0, LevelTypeStoryBoard, 11, 2, 0, ContentId::WelcomeLater3},
        {"scene done at 0", 15, MapSceneDone, 0, LevelTypeHiddenScene, 0, 0, 0, ContentId::SceneDoneStart2},
        {"chapter 7 scene", 87, MapSceneDone, 0, LevelTypeHiddenScene, 0, 0, 0, ContentId::LastChapterScene2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StopAllSpeeches();
        StepFor(0.25);
        player->StoryLevel = c.step;
        LastLevelResult = c.result;
        LevelType = c.levelType;
        // For the paused scene this overrides the turn: a word of 2 would give the third line, but
        // the first is said and 1 is stored, as though the table had begun again.
        LeftByPauseSaysFirstLine = c.levelType == LevelTypeHiddenScene; // as the scene's entry has it
        for (int32_t& w : player->NarratorTurns) w = 0;
        // Word 6 holds the chapter whose line was last said. Step 20 gives 19 / 14 + 1 = 2, and 14
        // gives 13 / 14 + 1 = 1; the division works on the finished step, so a chapter's end still
        // counts to that chapter. Without this the chapter's own line could come in place of the
        // one expected.
        player->NarratorTurns[6] = (c.step - 1) / 14 + 1; // the chapter line has been said
        player->NarratorTurns[c.turnWord] = c.turnBefore;
        ReturnToStoryMap(c.event);
        EXPECT_TRUE(Said(c.line));
        EXPECT_EQ(player->NarratorTurns[c.turnWord], c.turnAfter);
        EXPECT_EQ(Reloaded().NarratorTurns[c.turnWord], c.turnAfter) << "saved after the comment";
    }
    // SetUp does not reset this global, so it must be cleared here before another test runs.
    LeftByPauseSaysFirstLine = false;
}

TEST_F(StoryMapTest, ChapterSixsEndStartsThePuzzleAndTheLastSceneStartsTheEnding) {
    player->StoryLevel = RingPuzzleStep;
    ReturnToStoryMap(MapBoardDone);
    EXPECT_TRUE(Said(ContentId::LastChapterEnd1)); // the chapter 6 end line, whatever the result
    EXPECT_FALSE(Shown(ContentId::MapPlayButton));
    // The two waits show the order of the chain: after 48 frames the map takes input as usual, and
    // the puzzle has taken over by frame 64.
    StepFor(0.75);
    EXPECT_EQ(MapState, MapTakesInput);
    StepFor(0.25); // the line's length (none here) and a second
    EXPECT_EQ(MapState, MapPuzzleRuns);
    EXPECT_TRUE(Said(ContentId::PuzzleStartLine));
    // Word 12 counts the idle lines, so 0 shows that no idle chatter cut into the puzzle's start.
    EXPECT_EQ(player->NarratorTurns[12], 0);

    StopAllSpeeches();
    // The last scene leaves the step at 91. The final line must then stand in for the ordinary
    // chapter 7 scene lines, of which the first and the last are checked.
    player->StoryLevel = StoryEndingStep;
    ReturnToStoryMap(MapSceneDone);
    EXPECT_TRUE(Said(ContentId::FinalLine));
    for (ResourceId line : {ContentId::LastChapterScene1, ContentId::LastChapterScene5})
        EXPECT_FALSE(Said(line));
}

TEST_F(StoryMapTest, TheNarratorIdlesWithPosesAndGesturesAndChattersWhenLeftAlone) {
    player->StoryLevel = 20;
    // Set by hand instead of through EnterStoryMap, so that no welcome line or entry timer gets in
    // the way: Frame1 steps the map as soon as this is the screen.
    AppScreen = ScreenStoryMap;
    MapState = MapTakesInput;
    ArmIdleChatter(30, 35);
    int poses = 0;
    ResourceId last = NoId;
    // 1600 frames are 25 s, which stays below the shortest chatter delay of 30 s; the narrator
    // must idle through them without a word.
    for (int n = 0; n < 64 * 25; ++n) {
        Frame1();
        if (GetLayerImage(ContentId::MapNarrator, 0) != last)
            ++poses, last = GetLayerImage(ContentId::MapNarrator, 0);
        // A gesture starts only while none runs, and only at its time.
        Sprite* figure = GetSprite(ContentId::MapNarrator);
        if (figure->Layers[0].InstanceCount) {
            EXPECT_LE(figure->Layers[0].InstanceCount, 1u);
        }
        if (NarratorGestureTime > FrameTime + 8.01) ADD_FAILURE() << "a gesture more than 8 s ahead";
        if (NarratorPoseTime > FrameTime + 3.01) ADD_FAILURE() << "a pose more than 3 s ahead";
    }
    EXPECT_GE(poses, 1);
    EXPECT_FALSE(Said(ContentId::Idle1));
    // 30 to 34 s after the arming the first idle line of the early list comes, the turn moves on and the
    // next is armed 20 to 24 s ahead.
    double armed = FrameTime - 25;
    // The search may run 768 frames, 12 s on top of the 25 already gone. That reaches 37 s, past
    // the latest allowed moment of 35, so a line that never comes ends the loop and fails the time
    // check instead of hanging the test.
    int n = 0;
    while (!Said(ContentId::Idle1) && n++ < 64 * 12) Frame1();
    EXPECT_GE(FrameTime, armed + 30 - 1e-6);
    EXPECT_LT(FrameTime, armed + 35);
    EXPECT_EQ(player->NarratorTurns[12], 1);
    EXPECT_GE(ChatterDelay, 20);
    EXPECT_LT(ChatterDelay, 25);
}

TEST_F(StoryMapTest, TheTrailLightsProgressAndTheReachedEffectTakesTheChapterColour) {
    // Progress is the step to play next, so lights below it are on: with 2, step 1 is lit and step
    // 2 still dark. With 85 the whole trail is lit, and with 0 none of it.
    UpdateTrailLights(2, 0);
    EXPECT_EQ(LightAlpha(1), 1);
    EXPECT_EQ(LightAlpha(2), 0);
    UpdateTrailLights(85, 0);
    for (int32_t k = 1; k < 84; ++k)
        if (LightAlpha(k) >= 0) {
            EXPECT_EQ(LightAlpha(k), 1) << k;
        }
    UpdateTrailLights(0, 0);
    for (int32_t k = 1; k < 84; ++k)
        if (LightAlpha(k) >= 0) {
            EXPECT_EQ(LightAlpha(k), 0) << k;
        }
    // The lights of a chapter: eleven, none at the scenes; the two sprites hold 33 each.
    ResourceId sprite;
    // Of a chapter's fourteen steps the scenes at positions 0, 4 and 8 have no light, which leaves
    // eleven, and 6 x 11 = 66. Layer numbers do not simply rise with the step: 13 has layer 30
    // while 57 has layer 10. Step 18 is 14 + 4, a scene, and must give -1.
    uint32_t layer;
    ASSERT_EQ(TrailLightOf(13, &sprite, &layer), 0);
    EXPECT_EQ(sprite, TrailSprites[0]);
    EXPECT_EQ(layer, 30u);
    ASSERT_EQ(TrailLightOf(83, &sprite, &layer), 0);
    EXPECT_EQ(sprite, TrailSprites[1]);
    EXPECT_EQ(layer, 32u);
    ASSERT_EQ(TrailLightOf(57, &sprite, &layer), 0); // chapter 5, position 1
    EXPECT_EQ(layer, 10u);
    EXPECT_EQ(TrailLightOf(18, &sprite, &layer), -1);

    UpdateTrailLights(14, 1); // step 13 just done: the big effect in brown
    EXPECT_FLOAT_EQ(GetEmiter(ContentId::TrailBigBurst)->Red.Main, 0.529f);
    StepFor(1.0);
    EXPECT_TRUE(IsEmiterShown(ContentId::TrailBigBurst));
    EXPECT_FALSE(IsEmiterShown(ContentId::TrailSmallBurst));
    // Step 15 is an ordinary board of chapter 2, so it gets the small burst in that chapter's
    // colour, whereas step 13 ended its chapter and got the big one. After five more seconds both
    // must have gone out by themselves.
    UpdateTrailLights(16, 1); // step 15: the small one in yellow
    EXPECT_FLOAT_EQ(GetEmiter(ContentId::TrailSmallBurst)->Green.Main, 0.7f);
    StepFor(5.0);
    EXPECT_FALSE(IsEmiterShown(ContentId::TrailBigBurst));
    EXPECT_FALSE(IsEmiterShown(ContentId::TrailSmallBurst));
}

TEST_F(StoryMapTest, KeysTakeEffectOnlyWhenTheMapTakesInput) {
    struct Case {
        // Escape says no farewell at 84 and 91, the puzzle's and the ending's steps, nor while the
        // map takes no input. F2 goes from 82 to 83 but not past it, so it cannot jump into the
        // puzzle; F1 stops at 0, and neither works without the profile's debug flag.
        int32_t step, mapState, debug;
        uint32_t key;
        int32_t stepAfter;
        bool farewell;
        int32_t cutScene = CutSceneNone;
    };
    // Under a level-start speech or a chapter opening's second speech, whose level is being prepared, the
    // debug keys neither delete the level nor move the step.
    const Case cases[] = {
        {84, MapTakesInput, 0, VK_ESCAPE, 84, false},
        {91, MapTakesInput, 0, VK_ESCAPE, 91, false},
        {20, MapNoInput, 0, VK_ESCAPE, 20, false},
        {20, MapTakesInput, 0, VK_ESCAPE, 20, true},
        {82, MapTakesInput, 1, VK_F2, 83, false},
        {83, MapTakesInput, 1, VK_F2, 83, false},
        {0, MapTakesInput, 1, VK_F1, 0, false},
        {20, MapTakesInput, 1, VK_F1, 19, false},
        {20, MapTakesInput, 0, VK_F1, 20, false},
        {28, MapTakesInput, 1, VK_F1, 28, false, CutSceneSecondSpeech},
        {28, MapTakesInput, 1, VK_F2, 28, false, CutSceneSecondSpeech},
        {32, MapTakesInput, 1, VK_F2, 32, false, CutSceneSkippable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        StopAllSpeeches();
        player->StoryLevel = c.step;
        player->DebugKeys = c.debug;
        // With the turn at 0 a farewell can only be the first line, so one check of Farewell[0]
        // settles whether any was said.
        player->NarratorTurns[9] = 0;
        MapState = c.mapState;
        CutSceneStep = c.cutScene;
        GameCalls.clear();
        OnStoryMapKey(c.key, 0);
        EXPECT_EQ(player->StoryLevel, c.stepAfter);
        // The log and the step must change together: a moved step deletes the level's save, and a
        // refused key touches neither.
        EXPECT_EQ(GameCalls.empty(), c.stepAfter == c.step);
        EXPECT_EQ(Said(Farewell[0]), c.farewell);
    }
}

TEST_F(StoryMapTest, TheFarewellRotatesOverSixLinesAndAStoredMinusOnePlaysTheLast) {
    player->StoryLevel = 20;
    // Six lines make 0 to 5 the valid turns. 0 says the first and stores 1, 5 says the last and
    // wraps to 0, and both -1 and 6 are out of range, which also plays the last line and stores 0.
    const int32_t before[] = {-1, 0, 5, 6};
    const ResourceId said[] = {Farewell[5], Farewell[0], Farewell[5], Farewell[5]};
    const int32_t after[] = {0, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        StopAllSpeeches();
        player->NarratorTurns[9] = before[i];
        // Needed on each pass, because the menu button leaves the map without input and would be
        // ignored the next time.
        MapState = MapTakesInput;
        OnStoryMapMenu();
        EXPECT_EQ(MapState, MapNoInput);
        EXPECT_TRUE(Said(said[i])) << i;
        EXPECT_EQ(player->NarratorTurns[9], after[i]);
    }
}

// Drags the ring under a pointer at radius r from the centre, a step of the pointer's angle per frame,
// until the ring's bit is set; then releases. False when it never was.
class RingPuzzleTest : public StoryMapTest {
  protected:
    // Angle 0 points straight down the screen and growing angles turn towards larger X: radius 100
    // gives (612, 476) at 0 and (712, 376) at a quarter turn. The mouse has whole pixels, so at
    // radius 40 a step of 0.01 rad is 0.4 pixel and some frames see no movement.
    void PointAt(float r, float angle) {
        MouseX = int32_t(std::lround(RingCentreX + r * std::sin(angle)));
        MouseY = int32_t(std::lround(RingCentreY + r * std::cos(angle)));
    }
    // Reads the ring's first part, which stands for the whole ring, shadow and notch included.
    static float Angle(int ring) { return GetSprite(MapRings[ring].Parts[0].Sprite)->Transformation.RotateZ; }
    // Lets one frame pass with the pointer in place, presses, and turns it until the ring's bit is
    // set. With release false the button stays down, so a test can look at a ring that is in place
    // but still held.
    bool DialToZero(int ring, float r, bool release = true) {
        float angle = 0;
        PointAt(r, angle);
        Frame1();
        MouseLeftState = ButtonPressed;
        Frame1();
        // A growing pointer angle lowers the ring's angle, so a ring at a positive angle is
        // brought to zero by turning the pointer up, and one at a negative angle by turning it
        // down.
        float direction = Angle(ring) > 0 ? 1.0f : -1.0f;
        // At 0.01 rad a frame the limit of 4000 is 40 rad, more than six turns, so a ring that
        // never locks ends the loop and the function returns false.
        for (int n = 0; n < 4000 && !(RingsAligned & (1 << ring)); ++n) {
            angle += direction * 0.01f;
            PointAt(r, angle);
            Frame1();
        }
        if (release) {
            MouseLeftState = ButtonReleased;
            Frame1();
        }
        return (RingsAligned & (1 << ring)) != 0;
    }
    // Sets the same angle on each part of a ring, whole sprites and single layers alike. Setting
    // just the first part would leave shadows and notches at another angle than the ring they
    // belong to.
    void SetAngles(float a0, float a1, float a2, float a3) {
        const float angles[4] = {a0, a1, a2, a3};
        for (int r = 0; r < 4; ++r)
            for (uint32_t i = 0; i < MapRings[r].PartCount; ++i)
                if (MapRings[r].Parts[i].Layer < 0)
                    GetSprite(MapRings[r].Parts[i].Sprite)->Transformation.RotateZ = angles[r];
                else
                    GetLayer(MapRings[r].Parts[i].Sprite, uint32_t(MapRings[r].Parts[i].Layer))
                        ->Transformation.RotateZ = angles[r];
    }
};

TEST_F(RingPuzzleTest, ScriptedDragsSolveThePuzzleOnTheLastReleaseAndSaveStep85) {
    player->StoryLevel = RingPuzzleStep;
    EnterStoryMap(MapFromMenu);
    StepFor(2.625);
    ASSERT_EQ(MapState, MapPuzzleRuns);
    EXPECT_TRUE(Said(ContentId::PuzzleStartLine));
    EXPECT_FALSE(Shown(ContentId::MapPlayButton));
    // Three angles are positive and one negative, so the drags run both ways round. The radii 235,
    // 170, 100 and 40 used below fall on rings 3, 2, 1 and 0.
    SetAngles(0.2f, -0.3f, 0.25f, 0.4f);
    EXPECT_TRUE(DialToZero(3, 235));
    // Compared for equality on purpose: the ring must be snapped to zero, not merely brought near
    // it.
    EXPECT_EQ(Angle(3), 0.0f);
    EXPECT_TRUE(DialToZero(2, 170));
    EXPECT_TRUE(DialToZero(1, 100));
    ASSERT_TRUE(DialToZero(0, 40, false));
    // By now the four bits are set, yet the puzzle waits for the release. Solving it under a held
    // button would change the map while the player is still dragging.
    Frame1();
    EXPECT_EQ(player->StoryLevel, RingPuzzleStep) << "not solved while the last ring is held";
    MouseLeftState = ButtonReleased;
    Frame1();
    EXPECT_EQ(player->StoryLevel, RingPuzzleStep + 1);
    EXPECT_EQ(MapState, MapTakesInput);
    EXPECT_TRUE(IsSpriteVisible(ContentId::MapFinalLook1));
    // The step is saved at once, seconds before the line is spoken, so closing the program during
    // the pause does not cost the player the solved puzzle.
    EXPECT_FALSE(Said(ContentId::PuzzleSolvedLine));
    EXPECT_EQ(Reloaded().StoryLevel, RingPuzzleStep + 1) << "saved before the solved line";
    StepFor(3.5);
    EXPECT_TRUE(Said(ContentId::PuzzleSolvedLine));
    StepFor(1.5);
    EXPECT_TRUE(Shown(ContentId::MapPlayButton));
    EXPECT_TRUE(Shown(ContentId::MapMenuButton));
}

TEST_F(RingPuzzleTest, RingsFollowThePointerByTheirFactorLimitAndSnap) {
    player->StoryLevel = RingPuzzleStep;
    AppScreen = ScreenStoryMap;
    StartRingPuzzle();
    SetAngles(0.5f, 0.5f, 0.5f, 0.5f);
    // A press at the centre or beyond the outer ring holds nothing, but keeps the narrator quiet.
    for (float r : {0.0f, 300.0f}) {
        PointAt(r, 0.3f);
        Frame1();
        MouseLeftState = ButtonPressed;
        Frame1();
        // Two words tell the cases apart: RingGrabbed says that the button went down and
        // GrabbedRing says on what, with -1 for nothing. The press keeps its -1 until release, so
        // moving on to ring 1 at radius 100 does not pick that ring up.
        EXPECT_EQ(RingGrabbed, 1);
        EXPECT_EQ(GrabbedRing, -1);
        PointAt(100, 1.0f);
        Frame1();
        EXPECT_EQ(Angle(1), 0.5f);
        MouseLeftState = ButtonReleased;
        Frame1();
        EXPECT_EQ(RingGrabbed, 0);
    }
    // A quarter turn of the pointer in one frame moves ring 1 by its step limit only.
    PointAt(100, 0);
    Frame1();
    MouseLeftState = ButtonPressed;
    Frame1();
    // The pointer leaps 1.57 rad in one frame, but ring 1 may turn by no more than 0.025 rad, so
    // it goes from 0.5 to 0.475.
    PointAt(100, 1.5708f);
    Frame1();
    EXPECT_NEAR(Angle(1), 0.5f - 0.025f, 1e-6);
    MouseLeftState = ButtonReleased;
    Frame1();
    // Ring 0 snaps onto ring 1 plus a sixth of a turn, and rests there while dragged within its tolerance.
    SetAngles(0.5f + 1.047f + 0.05f, 0.5f, 0.5f, 0.5f);
    PointAt(40, 0);
    Frame1();
    MouseLeftState = ButtonPressed;
    Frame1();
    float angle = 0;
    // Ring 0 starts 0.05 rad past its snap angle of 0.5 + 1.047, and forty steps of 0.01 are ample
    // to get there. The comparison is exact because the snap writes that very value. It is a
    // resting place, not the solution, so bit 0 must stay clear.
    for (int n = 0; n < 40 && Angle(0) != 0.5f + 1.047f; ++n) {
        angle += 0.01f;
        PointAt(40, angle);
        Frame1();
    }
    EXPECT_EQ(Angle(0), 0.5f + 1.047f);
    EXPECT_EQ(RingSnapPlayed, 1);
    EXPECT_EQ(RingsAligned & 1, 0);
    MouseLeftState = ButtonReleased;
    Frame1();
    // Ring 3 at zero sets its bit, and loses it when dragged away.
    SetAngles(0.5f, 0.5f, 0.5f, 0.02f);
    EXPECT_TRUE(DialToZero(3, 235, false));
    // The ring is still held from the call above. Turning the pointer to negative angles raises
    // the ring's angle away from zero, and its bit, 1 << 3 = 8, must be taken back.
    for (int n = 0; n < 10; ++n) {
        PointAt(235, -0.02f * float(n + 1));
        Frame1();
    }
    EXPECT_EQ(RingsAligned & 8, 0);
    MouseLeftState = ButtonReleased;
    Frame1();
}

TEST_F(StoryMapTest, TheEndingChainInsertsTheScoreResetsTheStoryAndReturnsToTheMenu) {
    for (int32_t places : {0, 1}) {
        SCOPED_TRACE(places);
        // Removed for each pass, so that the file's existence later tells what this ending wrote
        // and not an earlier one.
        fs::remove(files.Scores);
        StandInPlaces = places;
        GameCalls.clear();
        player->StoryLevel = StoryEndingStep;
        // Each value differs from what the ending should leave, so the checks can tell the two
        // groups apart: lives, score and tools go back to a new story's values, while the classic
        // level and its unlocking are kept.
        player->Lives = 1;
        player->StoryScore = 5000;
        player->Tools[2] = 4;
        player->ClassicLevel = 17;
        player->ClassicUnlocked = 1;
        EnterStoryMap(MapFromMenu);
        StepFor(2.625);
        EXPECT_TRUE(Said(ContentId::FinalLine));
        EXPECT_FALSE(Shown(ContentId::MapPlayButton));
        // 240 frames carry the chain through the final line and its pauses to the picture, with
        // the first credit up and the fourth not yet shown.
        StepFor(1.0 + 1.0 + 0.75 + 1.0);
        EXPECT_TRUE(IsSpriteVisible(ContentId::StoryEndingPicture));
        EXPECT_TRUE(IsSpriteVisible(CreditPictures[0]));
        EXPECT_FALSE(IsSpriteVisible(CreditPictures[3]));
        EXPECT_EQ(MapState, MapNoInput);
        StepFor(15.0);
        EXPECT_TRUE(IsSpriteVisible(CreditPictures[3]));
        EXPECT_TRUE(GameCalls.empty());
        // The score goes in only once the credits are over, before the story is reset; the other
        // way round, the total would already be 0.
        StepFor(6.0);
        EXPECT_EQ(GameCalls, std::vector<std::string>{"InsertStoryHighScore"});
        EXPECT_EQ(fs::exists(files.Scores), places != 0) << "only a placed total rewrites the scores";
        Profile saved = Reloaded();
        EXPECT_EQ(saved.StoryLevel, 0);
        EXPECT_EQ(saved.Lives, 3);
        EXPECT_EQ(saved.StoryScore, 0);
        EXPECT_EQ(saved.Tools[2], 0);
        EXPECT_EQ(saved.ClassicLevel, 17);
        EXPECT_EQ(saved.ClassicUnlocked, 1);
        StepFor(1.5);
        EXPECT_FALSE(IsSpriteVisible(ContentId::StoryEndingPicture));
        EXPECT_EQ(AppScreen, ScreenMainMenu);
    }
}

TEST_F(StoryMapTest, TheRingAnglesSurviveATripToTheMenuAndARestart) {
    player->StoryLevel = 20;
    // Gives the age of the newest running animation of ring 2, from which its angle follows. With
    // none running it returns -1, which is far from any expected age and fails the check.
    auto ringAge = [] {
        Sprite* ring = GetSprite(MapRings[2].Parts[0].Sprite);
        EXPECT_EQ(ring->InstanceCount, 1u);
        return ring->InstanceCount ? FrameTime - ring->Instances[ring->InstanceCount - 1].StartTime : -1.0;
    };
    EnterStoryMap(MapFromMenu);
    EXPECT_NEAR(ringAge(), 0, 1e-3);
    StepFor(10.0);
    OnStoryMapMenu();
    StepFor(5.0);
    // Brings about by hand what the menu finds after the map is left: no ring turning and another
    // screen. Entering again must then start the animations afresh and move their start back by
    // the stored time.
    StopAllSpriteAnimations(ContentId::MapPicture, 1);
    for (const MapRing& ring : MapRings) StopAllSpriteAnimations(ring.Parts[0].Sprite, 0);
    AppScreen = ScreenMainMenu;
    // A further 100 s on the clock would show plainly if time in the menus counted, as the age
    // would then be above 100 s and not near 10.3.
    StepFor(100.0);         // in the menus the rings do not turn
    SaveProfilesSnapshot(); // the program's close
    Reloaded();             // and its restart reads the clock back from the file
    EnterStoryMap(MapFromMenu);
    // The rings went on for the time the map was shown, up to the end of the 0.3 s farewell,
    // and not in the menus.
    EXPECT_NEAR(ringAge(), 10.3, 0.05);
}

} // namespace
