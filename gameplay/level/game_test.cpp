// The level in play against a stand-in level type on a stepped clock: the player's copy of a level, start
// and leave, the scene with its music and ambience, pause and resume of what the game owns, the removal of
// what it made at run time, cell timers of a run that is gone, bad saved copies read back from profiles.bin,
// and the shared labels.
#include "gameplay/level/game.h"

#include "content/ids.h"
#include "engine/audio/audio_fixture.h"
#include "engine/content/button.h"
#include "engine/core/memory.h"
#include "engine/render/pass.h"
#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "frontend/profiles/profile_fixture.h"
#include "frontend/screens/game_entry.h"
#include "frontend/shell/shell.h"
#include "platform/sound.h"
#include "platform/window.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What the stand-in type was asked, in order.
std::vector<std::string> TypeCalls;

// The story board's part as far as this room sees it: the music 7 s after a fresh start, at once on a
// saved one, and play from then on.
int32_t StandInStart() {
    // The call is recorded before anything else, so a test that finds TypeCalls empty knows that
    // the start was refused before the type was reached.
    TypeCalls.push_back("Start");
    // Reads CurrentLevel and CurrentProfile, so both must be set before the shared start calls the
    // type's Start. StoryFresh has to be settled by then too, since it decides between the 7 s
    // wait and no wait.
    StartMusicDelayed(CurrentLevel->Music, 1, CurrentProfile->StoryFresh ? LevelMusicDelay : 0.0f);
    PlayState = PlayPlaying;
    return 0;
}
int32_t StandInLeave() {
    // Leaves PlayState alone, so the PlayTransition a test sees right after LeaveGame comes from
    // the shared code and not from here.
    TypeCalls.push_back("Leave");
    return 0;
}
int32_t StandInPause(int32_t hide) {
    // The argument goes into the record so that a test can tell a pause that hid the board from
    // one that did not, and can check that the resume is handed the same value back.
    TypeCalls.push_back("Pause " + std::to_string(hide));
    PlayState = PlayPaused;
    return 0;
}
int32_t StandInResume(int32_t wasHidden) {
    TypeCalls.push_back("Resume " + std::to_string(wasHidden));
    PlayState = PlayPlaying;
    return 0;
}
// Filled by position: Start, StartUnderSpeech, BeginAfterSpeech, Leave, Update, HandleKey, Pause,
// Resume, Restart. Several neighbours share a signature, so a member inserted among them in
// LevelTypeEntry can shift these entries and still compile. The members after Restart keep their
// defaults, among them NoId for KeyButton and null for ScoreLife.
const LevelTypeEntry StandIn = {StandInStart, nullptr,      nullptr,       StandInLeave, nullptr,
                                nullptr,      StandInPause, StandInResume, nullptr};

// Gives an object that was created under its own id the fixed content id the game looks it up by.
// The key in the table and the id in the record must change together, and the table is sorted
// again because a key changed in place no longer stands in its order. The made id must be in the
// registry, as the entry is used without a check.
template <class Registry> void Rekey(Registry& registry, ResourceId made, ResourceId id) {
    auto* entry = RegistryFind(&registry, made);
    entry->Key = id;
    entry->Rec->Id = id;
    TableSort(&registry);
}

// With a fixed id the sprite is created first and then rekeyed to it; with NoId it keeps the id it
// was made with, and that is returned. The default name is built from the id, so callers that pass
// NoId give a name of their own to keep their sprites apart. Flags default to 0, which leaves the
// sprite hidden until something shows it.
ResourceId MakeSprite(ResourceId id, uint32_t flags = 0, ResourceId parent = NoId,
                      const char* name = nullptr) {
    Layer layer;
    InitLayerTemplate(&layer);
    Sprite t;
    InitSpriteTemplate(&t);
    std::string own = name ? name : "sprite " + std::to_string(id);
    t.Name = own.data();
    t.Flags = flags;
    t.ParentID = parent;
    t.LayerCount = 1;
    t.Layers = &layer;
    ResourceId made = CreateSprite(&t);
    if (id != NoId && made != NoId) Rekey(SpriteRegistry, made, id);
    return id != NoId ? id : made;
}

ResourceId MakeEmiter(const char* name, uint32_t flags) {
    Emiter t;
    InitEmiterTemplate(&t);
    t.Name = const_cast<char*>(name);
    t.Flags = flags;
    return CreateEmiter(&t);
}

// Every test begins on the story map with no level in play, a profile "Player1" at story step 1
// with nothing saved, and one 3 by 2 template, LEVEL_01. Time moves only when a test calls Frames,
// so each delay can be checked just before and just after it is due. The game's state is global
// and outlives a test, which is why SetUp sets it and TearDown clears the type entries and
// registries.
class GameTest : public AudioTest {
  protected:
    // A power of two, so a frame is exact both as a double and in the counter: 1/64 s is
    // 15,625,000 units of a billionth, with nothing lost in the cast however many frames are run.
    static constexpr double Frame = 1.0 / 64;
    PlayerFilesFolder files;
    // Created in SetUp before the template, because MakeTemplate copies these ids into the level.
    ResourceId music = NoId, ambience = NoId;
    // Points into the level registry and is not owned. A test that makes the template again has to
    // look it up again before comparing against it.
    Level* levelTemplate = nullptr;

    void SetUp() override {
        AudioTest::SetUp();
        // The registries must be up before the sprites, pass, sounds, level and profile below are
        // created in them. A fatal failure here ends SetUp, and googletest then skips the test
        // body but still runs TearDown.
        for (int (*enable)() : {EnableSprites, EnableEmiters, EnableImageRegistry, EnableButtons,
                                EnableProfiles, EnableLevels, EnablePassRegistry})
            ASSERT_EQ(enable(), 0);
        files.Open("quendril-game-");
        for (LevelTypeEntry& entry : LevelTypes) entry = StandIn;
        TypeCalls.clear();
        // These globals keep their values from the test before, so the state outside a level is
        // written out in full: mode -1, LevelTypeNone, no level, no sounds or scene, and no music
        // timer pending.
        AppScreen = ScreenStoryMap;
        PlayState = PlayTransition;
        GameMode = -1;
        LevelType = LevelTypeNone;
        CurrentLevel = nullptr;
        CurrentMusic = CurrentAmbientSound = CurrentBackgroundScene = NoId;
        PendingMusicTimer = NoId;

        // Made with no flags and so hidden; when a test later finds one of them visible, the game
        // showed it.
        for (ResourceId id :
             {ContentId::GameRoot, ContentId::ChapterSprite, ContentId::Scene1, ContentId::Scene2})
            MakeSprite(id);
        Pass pass;
        InitPassTemplate(&pass);
        pass.Name = const_cast<char*>("scene pass");
        ResourceId made = CreatePass(&pass);
        ASSERT_NE(made, NoId);
        // Showing the scene writes the mask into this pass's first texture, which is where the
        // tests read the chosen mask.
        Rekey(PassRegistry, made, ContentId::ScenePass1);
        music = MakeSound("level music", OggFiles::LoopStereo);
        ambience = MakeSound("level ambience", OggFiles::LoopStereo);
        ASSERT_NE(music, NoId);
        ASSERT_NE(ambience, NoId);
        MakeTemplate("LEVEL_01", LevelStoryBoard);
        levelTemplate = GetLevel(HashLevelName("LEVEL_01"));
        MakePlayer("Player1");
        Step();
    }
    void TearDown() override {
        for (LevelTypeEntry& entry : LevelTypes) entry = {};
        // The pointer is dropped before the profile table is reset, so nothing still refers to a
        // player's copy of a level afterwards.
        CurrentLevel = nullptr;
        ResetProfileTable();
        UpdateCurrentProfile();
        // Buttons go before sprites because their four looks are sprites. These are EXPECT and not
        // ASSERT so that one failure does not skip the rest of the clean-up and spoil the next
        // test.
        EXPECT_EQ(DestroyAllButtons(), 0);
        EXPECT_EQ(DestroyAllEmiters(), 0);
        EXPECT_EQ(DestroyAllSprites(), 0);
        EXPECT_EQ(DestroyAllImages(), 0);
        EXPECT_EQ(DestroyAllPasses(), 0);
        EXPECT_EQ(DestroyAllSounds(), 0);
        files.Close();
        AudioTest::TearDown();
    }

    // Makes a board that passes the saved-copy check, so that a test can spoil one thing at a
    // time. The flags choose the level's type.
    void MakeTemplate(const char* name, uint32_t flags) {
        std::vector<Block> cells(6);
        // With six cells, i % 7 runs from 0 to 5, so no two cells are alike and a copy with its
        // cells mixed up would show.
        for (size_t i = 0; i < cells.size(); ++i) cells[i] = {1, 1, 24, int32_t(i % 7), 0, NoId, NoId, NoId};
        Level t;
        InitLevelTemplate(&t);
        t.Name = const_cast<char*>(name);
        t.Flags = flags;
        t.Width = 3;
        t.Height = 2;
        t.Time = 90;
        t.Stones = 0x7F;
        t.Music = music;
        t.Ambient = ambience;
        t.Background = ContentId::Scene1;
        t.BlockCount = uint32_t(cells.size());
        t.Blocks = cells.data();
        // A fatal assertion in a helper returns from the helper only, so a test that calls
        // MakeTemplate itself runs on after a failure here.
        ASSERT_NE(CreateLevel(&t), NoId);
    }
    // The filler values are overridden wherever the tests depend on them: step 1 is the one that
    // has a template, and with nothing saved the first start has to make a copy. The name matters
    // too, as the story copy is called by it, "Player1_STORY".
    void MakePlayer(const char* name) {
        Profile t;
        FillProfile(&t, 3);
        t.Name = const_cast<char*>(name);
        t.StoryLevel = 1; // the first story board
        t.StoryFresh = 1;
        t.StorySaved = 0;
        t.ClassicSaved = 0;
        t.Lives = 3;
        ResourceId id = CreateProfile(&t);
        ASSERT_NE(id, NoId);
        // The id has to be set before UpdateCurrentProfile, which brings CurrentProfile into line
        // with it; the tests and StandInStart read the profile through that pointer.
        ProfileSlots[0] = CurrentProfileId = id;
        UpdateCurrentProfile();
    }

    // Runs whole frames only and does not call UpdateScore or UpdateGame; a test that needs one of
    // them calls it between frames.
    void Frames(double seconds) {
        // Rounds to the nearest frame, so the time run can differ slightly from the time asked
        // for: 0.1 s is 6.4 frames and runs 6 (0.094 s), 0.6 s is 38.4 and runs 38 (0.594 s), and
        // 0.2 s is 12.8 and runs 13 (0.203 s). Checks placed close to a deadline have to allow for
        // this.
        for (int n = int(seconds / Frame + 0.5); n > 0; --n) {
            // The clock moves before the step, so timers and animations in this frame see the new
            // time. Finished animations are dropped last, after their final values have been
            // applied.
            FakeCounterValue += int64_t(Frame * 1e9);
            Step();
            AnimateSprites();
            DropFinishedSpriteAnimations();
        }
    }
    // Null when the player has no story copy, which the tests use to see that one was deleted or
    // never made.
    Level* Copy() { return GetLevel(HashLevelName("Player1_STORY")); }
    static bool Playing(ResourceId sound) {
        Sound* s = GetSound(sound);
        return s && s->Playing;
    }
    // The game's own objects still in the registries.
    static uint32_t RunTimeObjects() {
        // Adds up the five registries by the bit that marks an object as made during the run.
        // Timers are counted by TimerGameOwned, since game timers are the ones cancelled with the
        // run-time objects.
        uint32_t n = 0;
        for (uint32_t i = 0; i < SpriteRegistry.Count; ++i)
            n += (SpriteRegistry.Entries[i].Rec->Flags & SpriteRunTime) != 0;
        for (uint32_t i = 0; i < ImageRegistry.Count; ++i)
            n += (ImageRegistry.Entries[i].Rec->Flags & ImageRunTime) != 0;
        for (uint32_t i = 0; i < EmiterRegistry.Count; ++i)
            n += (EmiterRegistry.Entries[i].Rec->Flags & EmiterRunTime) != 0;
        for (uint32_t i = 0; i < AnimationRegistry.Count; ++i)
            n += (AnimationRegistry.Entries[i].Rec->Flags & AnimationRunTime) != 0;
        for (uint32_t i = 0; i < TimerRegistry.Count; ++i)
            n += (TimerRegistry.Entries[i].Rec->Flags & TimerGameOwned) != 0;
        return n;
    }
};

TEST_F(GameTest, AStoryStartTakesAFreshCopyOfTheTemplateAndASecondStartTheSavedOne) {
    ASSERT_EQ(StartGame(GameModeStory), 0);
    Level* copy = Copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(CurrentLevel, copy);
    EXPECT_NE(copy, levelTemplate);
    EXPECT_STREQ(copy->Name, "Player1_STORY");
    // The cells must be a separate array: play changes stones in place, and a shared array would
    // carry those changes into the template and every later fresh copy.
    EXPECT_NE(copy->Blocks, levelTemplate->Blocks);
    EXPECT_EQ(copy->Blocks[4].Stone, levelTemplate->Blocks[4].Stone);
    EXPECT_EQ(CurrentProfile->StorySaved, 1);
    EXPECT_EQ(AppScreen, ScreenGame);
    EXPECT_EQ(GameMode, 0);
    EXPECT_EQ(LevelType, 0);
    EXPECT_EQ(IsSpriteVisible(ContentId::GameRoot), 1);
    EXPECT_EQ(TypeCalls, std::vector<std::string>{"Start"});

    // No cell of the template holds this value, so finding it after the second start proves that
    // the saved copy was resumed and not made again.
    copy->Blocks[4].Stone = 6; // played on
    LeaveGame();
    // The leave has two stages. Input is off as soon as LeaveGame returns, while the level, mode,
    // type and game root are cleared later on the clock, hence the second of frames before they
    // are checked.
    EXPECT_EQ(PlayState, PlayTransition);
    Frames(1.0);
    EXPECT_EQ(CurrentLevel, nullptr);
    EXPECT_EQ(GameMode, -1);
    EXPECT_EQ(LevelType, LevelTypeNone);
    EXPECT_EQ(IsSpriteVisible(ContentId::GameRoot), 0);

    // A value that the game does not write itself: had the flag been 1, a resume that wrote it
    // again would go unnoticed.
    CurrentProfile->StorySaved = 7; // a resume leaves the flags as it finds them
    CurrentProfile->StoryFresh = 0;
    // The count must not change over the second start, as a resume that made another copy would
    // leave the registry one larger.
    uint32_t levels = LevelRegistry.Count;
    ASSERT_EQ(StartGame(GameModeStory), 0);
    EXPECT_EQ(LevelRegistry.Count, levels);
    EXPECT_EQ(CurrentLevel, copy);
    EXPECT_EQ(copy->Blocks[4].Stone, 6);
    EXPECT_EQ(CurrentProfile->StorySaved, 7);
    EXPECT_EQ(CurrentProfile->StoryFresh, 0);
    LeaveGame();
    Frames(1.0);

    // A copy made afresh is dealt afresh, also for a profile that says its board was in play.
    DeleteLevelSave(GameModeStory);
    // Contradicts the deleted copy on purpose. The start has to set the flag back to 1, or a board
    // just made from the template would be treated as one resumed, with its music at once.
    CurrentProfile->StoryFresh = 0;
    ASSERT_EQ(StartGame(GameModeStory), 0);
    EXPECT_EQ(CurrentProfile->StoryFresh, 1);
}

TEST_F(GameTest, AStartWithoutItsTemplateIsRefusedAndTheTypeComesFromTheHighestFlag) {
    // The step number makes the template's name with two digits, as step 1 does LEVEL_01.
    CurrentProfile->StoryLevel = 5; // no LEVEL_05
    // A refused start must leave no trace: no level in play, no copy, no saved flag and no call to
    // the type.
    EXPECT_EQ(StartGame(GameModeStory), -1);
    EXPECT_EQ(CurrentLevel, nullptr);
    EXPECT_EQ(Copy(), nullptr);
    EXPECT_EQ(CurrentProfile->StorySaved, 0);
    EXPECT_EQ(AppScreen, ScreenStoryMap); // back on the map
    EXPECT_TRUE(TypeCalls.empty());

    struct Case {
        uint32_t flags;
        int32_t type;
    };
    // The order of the rows matters. The last row has no type bit and expects 1 only because the
    // row before it left LevelType at 1; move it or put another row between them and its expected
    // type changes.
    const Case cases[] = {{LevelStoryBoard, 0},
                          {LevelHiddenObject, 1},
                          {LevelClassicBoard, 2},
                          {LevelStoryBoard | LevelClassicBoard, 2},
                          {LevelStoryBoard | LevelHiddenObject, 1},
                          {0, 1}}; // no bit keeps the type before
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // Without this the copy from the row before would be played again with its old flags, and
        // the change made to the template below would never be seen.
        DeleteLevelSave(GameModeStory);
        levelTemplate->Flags = c.flags;
        CurrentProfile->StoryLevel = 1;
        ASSERT_EQ(SelectLevel(0), 0);
        EXPECT_EQ(LevelType, c.type);
    }
}

TEST_F(GameTest, TheSceneMusicAndAmbienceStartAndStopWithTheLevel) {
    ASSERT_EQ(StartGame(GameModeStory), 0);
    EXPECT_EQ(CurrentBackgroundScene, ContentId::Scene1);
    EXPECT_EQ(IsSpriteVisible(ContentId::Scene1), 1);
    EXPECT_EQ(IsSpriteVisible(ContentId::ChapterSprite), 0); // shown only at a chapter's first step
    // The chapter's picture is set even though the chapter sprite stays hidden at this step.
    EXPECT_EQ(GetLayerImage(ContentId::ChapterSprite, 0), ContentId::ChapterPicture1);
    EXPECT_EQ(FindPass(ContentId::ScenePass1)->Rec->Textures[0], ContentId::SceneMaskBoard1);
    Frames(0.1);
    EXPECT_TRUE(Playing(ambience));
    EXPECT_EQ(CurrentAmbientSound, ambience);
    // 6 and 435 frames make 441, or 6.89 s, just short of the 7 s delay. The 13 frames of the next
    // wait bring it to 454, or 7.09 s, just past it. CurrentMusic stays NoId while the start is
    // only pending.
    Frames(6.8);
    EXPECT_FALSE(Playing(music));
    EXPECT_EQ(CurrentMusic, NoId);
    Frames(0.2);
    EXPECT_TRUE(Playing(music));
    EXPECT_EQ(CurrentMusic, music);

    LeaveGame();
    // 38 frames are 0.594 s, past the 0.5 s for which a stopped music still counts as current. The
    // scene is checked a little later, at about 0.8 s.
    Frames(0.6);
    EXPECT_FALSE(Playing(music));
    EXPECT_FALSE(Playing(ambience));
    EXPECT_EQ(CurrentMusic, NoId);
    EXPECT_EQ(CurrentAmbientSound, NoId);
    Frames(0.2);
    EXPECT_EQ(IsSpriteVisible(ContentId::Scene1), 0);
    EXPECT_EQ(IsSpriteVisible(ContentId::ChapterSprite), 0);
    EXPECT_EQ(CurrentBackgroundScene, NoId);

    // A saved board comes back to its music at once.
    CurrentProfile->StoryFresh = 0;
    // The time played is the pause start less the level start, here 0, which the saved-copy check
    // accepts. A refused copy would be made afresh, and StoryFresh would go back to 1 and delay
    // the music by 7 s.
    CurrentProfile->LevelStartTime = CurrentProfile->PauseStartTime = 5;
    ASSERT_EQ(StartGame(GameModeStory), 0);
    Frames(2 * Frame);
    EXPECT_TRUE(Playing(music));
    LeaveGame();
    Frames(1.0);

    // The mask by the level's variant; the chapter sprite over a chapter's first step, in the story only.
    const uint32_t variants[] = {0, 1, 2, 9};
    // Variants 2 and 9 share a mask, so a variant beyond the known ones still gets a valid
    // texture.
    const ResourceId masks[] = {ContentId::SceneMaskBoard1, ContentId::SceneMaskClassic1,
                                ContentId::SceneMaskScene1, ContentId::SceneMaskScene1};
    // A chapter has 14 steps counted from 0, so 28 is 2 * 14, the first step of chapter 3, where
    // the story shows the chapter sprite.
    CurrentProfile->StoryLevel = 28;
    for (int i = 0; i < 4; ++i) {
        // The last round keeps the same step but plays the classic progression, which shows no
        // chapter sprite. Each round hides the scene again so that the next starts with the sprite
        // hidden.
        GameMode = i == 3 ? 1 : 0;
        EXPECT_EQ(ShowBackgroundScene(ContentId::Scene1, variants[i]), 0);
        EXPECT_EQ(FindPass(ContentId::ScenePass1)->Rec->Textures[0], masks[i]);
        EXPECT_EQ(IsSpriteVisible(ContentId::ChapterSprite), i == 3 ? 0 : 1);
        HideBackgroundScene();
        EXPECT_EQ(IsSpriteVisible(ContentId::ChapterSprite), 0);
    }
    EXPECT_EQ(ShowBackgroundScene(ContentId::GameRoot, 0), -1); // not a scene: shown, nothing more
}

TEST_F(GameTest, AChangedSceneFadesTheOldOneOutAndTheSameSceneIsShownAgainAtOnce) {
    ASSERT_EQ(StartGame(GameModeStory), 0);
    // The fixture makes no fade animation. With one present, the old scene's InstanceCount tells
    // whether a fade was started on it: 0 after changing to the same scene, 1 after changing to
    // another.
    MakeCurveAnimation(ContentId::SpriteFadeOut, 0.5f, 29, {{0, 1}, {0.5f, 0}});
    ChangeBackgroundScene(ContentId::Scene1, 1); // the same scene: no fades
    EXPECT_EQ(IsSpriteVisible(ContentId::Scene1), 1);
    EXPECT_EQ(GetSprite(ContentId::Scene1)->InstanceCount, 0u);
    EXPECT_EQ(FindPass(ContentId::ScenePass1)->Rec->Textures[0], ContentId::SceneMaskClassic1);
    ChangeBackgroundScene(ContentId::Scene2, 1);
    // The new scene is current at once, while the old one stays visible for the 0.5 s of its fade.
    // Code that hides the old scene at the end must therefore not clear CurrentBackgroundScene.
    EXPECT_EQ(CurrentBackgroundScene, ContentId::Scene2);
    EXPECT_EQ(IsSpriteVisible(ContentId::Scene2), 1);
    EXPECT_EQ(IsSpriteVisible(ContentId::Scene1), 1); // fading out
    EXPECT_EQ(GetSprite(ContentId::Scene1)->InstanceCount, 1u);
    // 0.594 s, just past the 0.5 s fade.
    Frames(0.6);
    EXPECT_EQ(IsSpriteVisible(ContentId::Scene1), 0);
    EXPECT_EQ(CurrentBackgroundScene, ContentId::Scene2); // the old scene's hiding keeps the new one current
    LeaveGame();
    Frames(1.0);
    EXPECT_EQ(IsSpriteVisible(ContentId::Scene2), 0);
}

TEST_F(GameTest, TwoDelayedMusicStartsPlayTheFirstAndAStopSilencesAStartInsideItsHalfSecond) {
    ResourceId other = MakeSound("other music", OggFiles::LoopStereo);
    // The first start is due at 1 s and the second at 2 s. At 2.5 s both times have passed, so the
    // second was turned down and is not merely still waiting.
    StartMusicDelayed(music, 0, 1.0f);
    StartMusicDelayed(other, 0, 2.0f);
    Frames(2.5);
    EXPECT_EQ(CurrentMusic, music);
    EXPECT_TRUE(Playing(music));
    EXPECT_FALSE(Playing(other));
    StopMusic();
    // Due 0.2 s after the stop, inside the half second in which the stopped music still counts.
    StartMusicDelayed(other, 0, 0.2f);
    Frames(0.4);
    EXPECT_FALSE(Playing(other)); // the stopped music still counts until 0.5 s after the stop
    // Well past the half second: the start that came too early is lost, not put off until the old
    // music has gone.
    Frames(1.0);
    EXPECT_EQ(CurrentMusic, NoId);
}

TEST_F(GameTest, PauseFreezesWhatTheGameOwnsAndResumeMovesItOnByThePause) {
    ASSERT_EQ(StartGame(GameModeStory), 0);
    int fired = 0;
    // A timer callback is a plain function pointer, so the lambda cannot capture the counter. A
    // static pointer can be used without a capture, and it is aimed at this run's local before the
    // timer is added.
    static int* firedAt;
    firedAt = &fired;
    AddGameTimer([](uint32_t) { return ++*firedAt, int32_t(0); }, 1.0f);
    int plain = 0;
    static int* plainAt;
    plainAt = &plain;
    // The control: the same delay without game ownership, so it has to fire during the pause.
    AddTimer([](uint32_t) { return ++*plainAt, int32_t(0); }, 1.0f);
    ResourceId owned = MakeSprite(NoId, SpriteVisible | SpriteGameOwned, ContentId::GameRoot, "owned");
    ResourceId other = MakeSprite(NoId, SpriteVisible, ContentId::GameRoot, "not owned");
    // Lasts 3 s, far less than the pause of over 20 s. If the pause did not hold it, it would
    // finish and be dropped, and the Instances[0] read after the resume would no longer be there.
    MakeCurveAnimation(0x1234, 3.0f, 6, {{0, 0}, {3, 300}});
    uint32_t instance = PlaySpriteAnimation(owned, 0x1234, 0, 0);
    ASSERT_NE(instance, NoId);
    ResourceId emiter = MakeEmiter("owned sparks", EmiterRunning | EmiterGameOwned);
    StartEmiter(emiter);
    ASSERT_EQ(PlaySoundDelayed(music, SoundEffects, 0.0f, 1), 0);
    Frames(0.1);
    // PlaySoundDelayed returns a status and not a timer id, so the timer is found by its flag. Its
    // word is the sound buffer copy that is playing, which the pause must stop and the resume
    // start again.
    Timer* copyTimer = nullptr;
    for (uint32_t i = 0; i < TimerRegistry.Count; ++i)
        if (TimerRegistry.Entries[i].Rec->Flags & TimerHoldsSoundCopy)
            copyTimer = TimerRegistry.Entries[i].Rec;
    ASSERT_NE(copyTimer, nullptr);
    auto* copy = reinterpret_cast<SoundBuffer*>(copyTimer->UserWord);
    uint32_t status = 0;
    GetSoundBufferStatus(copy, &status);
    EXPECT_NE(status & SoundStatusPlaying, 0u);
    double startBefore = GetSprite(owned)->Instances[0].StartTime;

    PauseGame(1);
    EXPECT_EQ(TypeCalls.back(), "Pause 1");
    EXPECT_EQ(PauseHidesBoard, 1);
    // Checked with no frame in between: sounds and emiters stop within PauseGame itself, while
    // sprites take until the end of their fade to be hidden.
    GetSoundBufferStatus(copy, &status);
    EXPECT_EQ(status & SoundStatusPlaying, 0u);
    EXPECT_EQ(GetEmiter(emiter)->Flags & EmiterRunning, 0u);
    Frames(0.6);
    EXPECT_EQ(IsSpriteVisible(owned), 0); // faded and hidden
    EXPECT_EQ(IsSpriteVisible(other), 1);
    Frames(20.0);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(plain, 1); // only game timers stop

    // With a hidden board the resume has two stages. Sprites are shown at once, and emiters,
    // timers and animations go on only after the 0.5 s fade: at 0.41 s the emiter is still
    // stopped, at 0.61 s it runs.
    ResumeGame();
    EXPECT_EQ(TypeCalls.back(), "Resume 1");
    EXPECT_EQ(IsSpriteVisible(owned), 1);
    Frames(0.4);
    EXPECT_EQ(GetEmiter(emiter)->Flags & EmiterRunning, 0u); // the board fades in first
    Frames(0.2);
    EXPECT_NE(GetEmiter(emiter)->Flags & EmiterRunning, 0u);
    EXPECT_EQ(GetSprite(owned)->Flags & SpritePausedByGame, 0u);
    EXPECT_NEAR(GetSprite(owned)->Instances[0].StartTime - startBefore, 21.1, 0.05); // 0.6 + 20 + 0.5
    GetSoundBufferStatus(copy, &status);
    EXPECT_NE(status & SoundStatusPlaying, 0u);
    // The game timer had run 0.09 s before the pause and 0.11 s since the end of the fade. These
    // 0.59 s bring it to about 0.80 s of its 1 s, so it must not have fired; the next 0.3 s take
    // it to about 1.09 s.
    Frames(0.6);
    EXPECT_EQ(fired, 0);
    Frames(0.3);
    EXPECT_EQ(fired, 1); // 0.9 s of its second were left at the pause

    // A tip's pause hides nothing and its resume is immediate.
    PauseGame(0);
    Frames(1.0);
    EXPECT_EQ(IsSpriteVisible(owned), 1);
    ResumeGame();
    EXPECT_NE(GetEmiter(emiter)->Flags & EmiterRunning, 0u);
    LeaveGame();
    Frames(1.0);
}

TEST_F(GameTest, ALeaveLeavesNoRunTimeObjectBehind) {
    ASSERT_EQ(StartGame(GameModeStory), 0);
    // Counted after the start, so that whatever the start itself made is in the baseline and only
    // the objects added below have to go.
    uint32_t sprites = SpriteRegistry.Count, images = ImageRegistry.Count, emiters = EmiterRegistry.Count,
             animations = AnimationRegistry.Count;
    // The parent and its child are both run-time sprites, so the removal has to cope with one of
    // them going while the other is still to be visited.
    ResourceId parent = MakeSprite(NoId, SpriteVisible | SpriteGameOwned | SpriteRunTime, ContentId::GameRoot,
                                   MakeDynamicObjectName());
    MakeSprite(NoId, SpriteVisible | SpriteGameOwned | SpriteRunTime, parent, MakeDynamicObjectName());
    ResourceId kept = MakeSprite(NoId, SpriteVisible | SpriteGameOwned, ContentId::GameRoot, "kept");
    Image image;
    InitImageTemplate(&image);
    image.Name = const_cast<char*>(MakeDynamicObjectName());
    image.Flags = ImageRunTime;
    ASSERT_NE(CreateImage(&image), NoId);
    MakeEmiter(MakeDynamicObjectName(), EmiterRunning | EmiterGameOwned | EmiterRunTime);
    MakeCurveAnimation(0x4321, 1.0f, 6, {{0, 0}, {1, 1}});
    // MakeCurveAnimation takes no flags, so the run-time bit is added to the finished record.
    GetAnimation(0x4321)->Flags |= AnimationRunTime;
    uint32_t owner = AddGameTimer([](uint32_t) { return int32_t(0); }, 5.0f);
    // The timer becomes the owner of a heap block through its word and TimerOwnsUserBlock. The
    // test never frees the block itself; that falls to whatever cancels the timer.
    void* block = nullptr;
    ASSERT_TRUE(MemAlloc(&block, 44));
    GetTimer(owner)->UserWord = reinterpret_cast<uintptr_t>(block);
    GetTimer(owner)->Flags |= TimerOwnsUserBlock;
    AddCellTimer([](uint32_t) { return int32_t(0); }, 5.0f, 2);
    ASSERT_EQ(PlaySoundDelayed(music, SoundEffects, 3.0f, 1), 0); // waiting: the timer owns its request
    ASSERT_EQ(PlaySoundDelayed(ambience, SoundEffects, 0.0f, 1), 0);
    Frames(0.1); // playing: the timer holds its copy
    EXPECT_GT(RunTimeObjects(), 0u);
    // The number in the name is the counter before it is raised: with the counter at 7 the name is
    // "Dynamic Object 7" and the counter then reads 8, hence the - 1.
    std::string name = MakeDynamicObjectName();
    EXPECT_EQ(name, "Dynamic Object " + std::to_string(DynamicObjectCounter - 1));

    LeaveGame();
    // Called while the leave is still under way, so the leave finishes over objects that are
    // already gone. A second removal has to be harmless.
    RemoveRunTimeObjects();
    Frames(1.0);
    EXPECT_EQ(RunTimeObjects(), 0u);
    EXPECT_EQ(SpriteRegistry.Count, sprites + 1); // the one that is only game-owned stays, hidden
    EXPECT_EQ(IsSpriteVisible(kept), 0);
    EXPECT_EQ(ImageRegistry.Count, images);
    EXPECT_EQ(EmiterRegistry.Count, emiters);
    EXPECT_EQ(AnimationRegistry.Count, animations);
    EXPECT_EQ(CurrentLevel, nullptr);
    EXPECT_EQ(CopyTimers(), 0u);
}

// A sprite the pause held and the removal hid is the pause's no longer: a later pause and resume leave it
// hidden, its animations running again for its next showing.
TEST_F(GameTest, ASpriteHiddenByTheRemovalIsNotShownByALaterResume) {
    ASSERT_EQ(StartGame(GameModeStory), 0);
    ResourceId marker = MakeSprite(NoId, SpriteVisible | SpriteGameOwned, ContentId::GameRoot, "marker");
    // Each round takes about 1.8 s, so an animation of 30 s is still running in both and
    // Instances[0] stays valid to read.
    MakeCurveAnimation(0x5678, 30.0f, 6, {{0, 0}, {30, 300}});
    ASSERT_NE(PlaySpriteAnimation(marker, 0x5678, 0, 0), NoId);
    // The first round pauses with the board hidden, the second as a tip does, with the sprite
    // still visible. The removal has to release the sprite from the pause in both.
    for (int hide : {1, 0}) {
        SCOPED_TRACE(hide);
        ShowSprite(marker, 1);
        PauseGame(hide);
        Frames(0.6);
        RemoveRunTimeObjects();
        EXPECT_EQ(IsSpriteVisible(marker), 0);
        // The resume goes by this bit, so a sprite that kept it would be shown again. A PauseTime
        // of 0 means that its animation is no longer held.
        EXPECT_EQ(GetSprite(marker)->Flags & SpritePausedByGame, 0u);
        EXPECT_EQ(GetSprite(marker)->Instances[0].PauseTime, 0.0);
        // The sprite is hidden when this pause begins, so the pause must not claim it and the
        // resume has nothing to show.
        PauseGame(1);
        Frames(0.6);
        ResumeGame();
        Frames(0.6);
        EXPECT_EQ(IsSpriteVisible(marker), 0);
    }
    LeaveGame();
    Frames(1.0);
}

TEST_F(GameTest, ACellTimerOfARunThatIsGoneNamesNoCell) {
    ASSERT_EQ(StartGame(GameModeStory), 0);
    // The board has 3 * 2 = 6 cells, so indexes 0 to 5 are valid and 4 is on the board.
    uint32_t timer = AddCellTimer([](uint32_t) { return int32_t(0); }, 1.0f, 4);
    EXPECT_EQ(TimerCell(timer), 4);
    EXPECT_EQ(AddCellTimer([](uint32_t) { return int32_t(0); }, 1.0f, -1), NoId);
    // One past the last cell. The timer is still made, as only a negative cell is refused on
    // adding; the board's size is checked when TimerCell reads it.
    uint32_t offBoard = AddCellTimer([](uint32_t) { return int32_t(0); }, 1.0f, 6);
    EXPECT_EQ(TimerCell(offBoard), -1);
    // Values a reset has to overwrite, so the checks after the leave cannot pass on what was there
    // before.
    LevelRun.PendingSpawnCell = 4;
    LevelRun.InputMode = 5;
    LeaveGame();
    // True before a single frame has run: the generation is raised in LeaveGame itself, so a timer
    // that fires during the leave already names no cell.
    EXPECT_EQ(TimerCell(timer), -1);
    EXPECT_EQ(LevelRun.PendingSpawnCell, -1);
    EXPECT_EQ(LevelRun.InputMode, 1);
    Frames(1.0);
    // The same copy is played again, where cell 4 exists as before; only the generation tells the
    // old run from the new one.
    ASSERT_EQ(StartGame(GameModeStory), 0);
    EXPECT_EQ(TimerCell(timer), -1); // a new run of the same copy
    LeaveGame();
    Frames(1.0);
}

TEST_F(GameTest, DeleteLevelSaveClearsTheFlagOfTheProgressionItIsTold) {
    // The other progression's flag, which must still be 1 after the story's save is deleted.
    CurrentProfile->ClassicSaved = 1;
    ASSERT_EQ(StartGame(GameModeStory), 0);
    GameMode = -1; // as after a leave's clean-up
    EXPECT_EQ(DeleteLevelSave(GameModeStory), 0);
    EXPECT_EQ(CurrentProfile->StorySaved, 0);
    EXPECT_EQ(CurrentProfile->ClassicSaved, 1);
    // CurrentLevel pointed at the copy that has just been destroyed, so it has to be cleared with
    // it.
    EXPECT_EQ(CurrentLevel, nullptr);
    EXPECT_EQ(Copy(), nullptr);
    // A leave with no current level has to get through as well.
    LeaveGame();
    Frames(1.0);
}

// A saved story board that cannot be played, read back from the profiles file: it is dropped and the step
// starts afresh from its template, the rest of the profile as it was.
TEST_F(GameTest, ABadSavedCopyFromTheProfilesFileStartsFresh) {
    struct Case {
        const char* what;
        void (*spoil)(Level*, Profile*);
    };
    // Each entry breaks one value of a copy that is otherwise good, so a refusal can only come
    // from that value. The last two spoil the profile's times instead, because the time played is
    // the pause start less the level start: 20 - 50 gives -30.
    const Case cases[] = {
        {"no width", [](Level* l, Profile*) { l->Width = 0; }},
        {"too high", [](Level* l, Profile*) { l->Height = 33; }},
        {"a stone past the last", [](Level* l, Profile*) { l->Blocks[1].Stone = 22; }},
        {"a stone below none", [](Level* l, Profile*) { l->Blocks[1].Stone = -2; }},
        {"an attribute of the classic board", [](Level* l, Profile*) { l->Blocks[2].Attribute = 4; }},
        {"a negative attribute", [](Level* l, Profile*) { l->Blocks[2].Attribute = -1; }},
        {"a tile past 63", [](Level* l, Profile*) { l->Blocks[3].Layer = 64; }},
        {"a negative frame", [](Level* l, Profile*) { l->Blocks[3].Frame = -1; }},
        {"no time limit", [](Level* l, Profile*) { l->Time = 0; }},
        {"a time limit that is no number", [](Level* l, Profile*) { l->Time = NAN; }},
        {"an endless time limit", [](Level* l, Profile*) { l->Time = INFINITY; }},
        {"a negative time played",
         [](Level*, Profile* p) { p->LevelStartTime = 50, p->PauseStartTime = 20; }},
        {"a time played that is no number", [](Level*, Profile* p) { p->PauseStartTime = NAN; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last round deleted its copy, so this makes a good one from the template, ready to be
        // spoiled.
        ASSERT_EQ(SelectLevel(0), 0);
        CurrentProfile->StoryFresh = 0;
        // 10 and 40 make 30 s played, which is valid. The story score and classic level are there
        // to show that dropping the board leaves the rest of the profile alone.
        CurrentProfile->LevelStartTime = 10;
        CurrentProfile->PauseStartTime = 40;
        CurrentProfile->StoryScore = 4321;
        CurrentProfile->ClassicLevel = 17;
        // Comes after the times are set, as some entries overwrite them.
        c.spoil(CurrentLevel, CurrentProfile);
        CurrentLevel = nullptr;
        // The snapshot is taken before the file is written, and the tables are emptied after that,
        // so what is checked below can only have come from the file.
        ASSERT_EQ(SaveProfilesSnapshot(), 0);
        ASSERT_EQ(WriteProfilesFile(), 0);
        ResetProfileTable();
        // The reset takes the template away too, so it is made and looked up again before a fresh
        // copy can be made from it.
        MakeTemplate("LEVEL_01", LevelStoryBoard);
        levelTemplate = GetLevel(HashLevelName("LEVEL_01"));
        // Removes the file kept aside by an earlier round; otherwise the check below could be met
        // by a board dropped in that round.
        fs::remove(files.Profiles + ".bad");
        // A board the file cannot give back is dropped as it is read, and the file kept aside; one it
        // gives back is refused as play begins.
        testing::internal::CaptureStderr();
        ASSERT_EQ(LoadProfilesFile(), 0);
        ASSERT_NE(CurrentProfileId, NoId);
        UpdateCurrentProfile();
        // Tells the two ways of refusal apart. A copy missing after the load was dropped by the
        // reader, and just then the .bad file must exist; a copy still there has to be refused by
        // SelectLevel. Both end in the same fresh board and both name the profile on stderr.
        bool dropped = Copy() == nullptr;
        EXPECT_EQ(dropped, fs::exists(files.Profiles + ".bad"));
        ASSERT_EQ(SelectLevel(0), 0);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Player1"), std::string::npos) << said;
        ASSERT_NE(CurrentLevel, nullptr);
        EXPECT_EQ(CurrentLevel->Width, 3);
        EXPECT_EQ(CurrentLevel->Height, 2);
        EXPECT_EQ(CurrentLevel->Time, 90.0f);
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(CurrentLevel->Blocks[i].Stone, levelTemplate->Blocks[i].Stone);
        EXPECT_EQ(CurrentProfile->StorySaved, 1);
        // The file held 0, so the 1 shows that the board was made afresh and not resumed.
        EXPECT_EQ(CurrentProfile->StoryFresh, 1);
        EXPECT_EQ(CurrentProfile->StoryScore, 4321);
        EXPECT_EQ(CurrentProfile->ClassicLevel, 17);
        DeleteLevelSave(GameModeStory);
    }

    // A good one resumes as it was saved, with nothing said.
    ASSERT_EQ(SelectLevel(0), 0);
    // Differs from the template's first cell, so the value read back tells a resumed copy from a
    // new one.
    CurrentLevel->Blocks[0].Stone = 5;
    CurrentProfile->StoryFresh = 0;
    CurrentProfile->LevelStartTime = 10;
    CurrentProfile->PauseStartTime = 40;
    CurrentLevel = nullptr;
    ASSERT_EQ(SaveProfilesSnapshot(), 0);
    ASSERT_EQ(WriteProfilesFile(), 0);
    ResetProfileTable();
    MakeTemplate("LEVEL_01", LevelStoryBoard);
    ASSERT_EQ(LoadProfilesFile(), 0);
    UpdateCurrentProfile();
    testing::internal::CaptureStderr();
    ASSERT_EQ(SelectLevel(0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(CurrentLevel->Blocks[0].Stone, 5);
}

TEST_F(GameTest, TheScoreRollsToItsTargetAndCrossingAHundredThousandGivesOneLife) {
    GameMode = GameModeStory;
    CurrentProfile->StoryScore = 199990;
    CurrentProfile->LevelScore = 0;
    int32_t lives = CurrentProfile->Lives;
    // A reset shows the target at once, without rolling. The target is the story score plus the
    // level score, here 199990 + 0.
    UpdateScore(1);
    EXPECT_EQ(ShownScore, 199990);
    CurrentProfile->LevelScore = 40; // the roll crosses 200000 on its way to 200030
    int32_t highest = 0;
    // 320 single frames, or 5 s, which is ample for the roll to finish. UpdateScore runs after
    // each frame, as the roll depends on the clock.
    for (int i = 0; i < 64 * 5; ++i) {
        Frames(Frame);
        UpdateScore(0);
        EXPECT_LE(ShownScore, 200030);
        // The highest value equals the final one, so the roll neither passes its target nor comes
        // back to it from above.
        highest = std::max(highest, ShownScore);
    }
    EXPECT_EQ(highest, 200030);
    EXPECT_EQ(ShownScore, 200030);
    // One life for one line, although the roll goes on for several ticks after 200000 has been
    // crossed.
    EXPECT_EQ(CurrentProfile->Lives, lives + 1);

    // None for a reset past a line, for a score that began past it, or in the classic game; a target that
    // falls is met at the next tick.
    CurrentProfile->StoryScore = 300000;
    // The level score is still 40, so this jumps from 200030 to 300040, over the 300000 line. As a
    // reset it must give no life.
    UpdateScore(1);
    CurrentProfile->LevelScore = 100;
    // Time passes without a call to UpdateScore, so the next call sees a long gap. The shown score
    // must still stop at 300100.
    Frames(2.0);
    for (int i = 0; i < 64 * 3; ++i) {
        Frames(Frame);
        UpdateScore(0);
    }
    EXPECT_EQ(ShownScore, 300100);
    GameMode = GameModeClassic;
    CurrentProfile->ClassicScore = 99990;
    CurrentProfile->ClassicLevelScore = 0;
    UpdateScore(1);
    // The target becomes 99990 + 50 = 100040, which crosses 100000, but the classic progression
    // gives no life for it.
    CurrentProfile->ClassicLevelScore = 50;
    for (int i = 0; i < 64 * 3; ++i) {
        Frames(Frame);
        UpdateScore(0);
    }
    EXPECT_EQ(ShownScore, 100040);
    EXPECT_EQ(CurrentProfile->Lives, lives + 1);
    CurrentProfile->ClassicScore = 0;
    CurrentProfile->ClassicLevelScore = 0;
    // Two frames are enough for the next tick. A lower target is taken over at once and not rolled
    // down to, so 100040 becomes 0 in a single step.
    Frames(2 * Frame);
    UpdateScore(0);
    EXPECT_EQ(ShownScore, 0);
}

TEST_F(GameTest, EnterAndEscapePressTheTypesOwnPanelButtonBeforeTheSharedOnes) {
    // The classic board's finished panel over its results: both OKs take input.
    for (ResourceId id : {ContentId::ClassicFinishedOkButton, ContentId::ResultsContinueButton}) {
        Button t;
        InitButtonTemplate(&t);
        std::string name = "button " + std::to_string(id);
        t.Name = name.data();
        // Each of the four looks gets a sprite of its own, named after the button and the look so
        // that the names do not clash.
        ResourceId* looks[4] = {&t.NormalID, &t.OverID, &t.PushedID, &t.InactiveID};
        for (int i = 0; i < 4; ++i)
            *looks[i] = MakeSprite(NoId, 0, NoId, (name + " look " + std::to_string(i)).c_str());
        ResourceId made = CreateButton(&t);
        ASSERT_NE(made, NoId);
        Rekey(ButtonRegistry, made, id);
    }
    SetButtonHandler(ContentId::ClassicFinishedOkButton, [] {
        TypeCalls.push_back("finished OK");
        return 0;
    });
    SetButtonHandler(ContentId::ResultsContinueButton, [] {
        TypeCalls.push_back("Continue");
        return 0;
    });
    // Only the classic entry gets a button of its own; the other two keep NoId and so go straight
    // to the shared buttons.
    LevelTypes[LevelTypeClassicBoard].KeyButton = ContentId::ClassicFinishedOkButton;
    const struct {
        const char* what;
        int32_t type;
        uintptr_t key;
        bool finishedTakesInput;
        const char* pressed;
    } cases[] = {
        {"Enter on the classic board", LevelTypeClassicBoard, VK_RETURN, true, "finished OK"},
        {"Escape on the classic board", LevelTypeClassicBoard, VK_ESCAPE, true, "finished OK"},
        {"the finished panel gone", LevelTypeClassicBoard, VK_RETURN, false, "Continue"},
        {"a story board has no panel of its own", LevelTypeStoryBoard, VK_RETURN, true, "Continue"},
        {"nor has a scene", LevelTypeHiddenScene, VK_ESCAPE, true, "Continue"},
    };
    // The panels stand over a level that is paused or over, not one being played.
    PlayState = PlayPaused;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared each round, so the comparison below also proves that one key press presses just
        // one button.
        TypeCalls.clear();
        LevelType = c.type;
        // Both buttons are set again in each round. A button that is shown without taking input
        // must be passed over, which is how the third case reaches Continue.
        SetButtonFlags(ContentId::ResultsContinueButton, ButtonShown | ButtonTakesInput);
        SetButtonFlags(ContentId::ClassicFinishedOkButton,
                       c.finishedTakesInput ? ButtonShown | ButtonTakesInput : ButtonShown);
        HandleGameKey(uint32_t(c.key), 0);
        EXPECT_EQ(TypeCalls, std::vector<std::string>{c.pressed});
    }
    LevelType = LevelTypeNone;
    PlayState = PlayTransition;
}

TEST(GameLabels, TheLevelNumberReadsChapterAndLevelWithTheChapter7Shift) {
    struct Case {
        int32_t mode, step;
        std::u16string text;
    };
    // A chapter has 14 steps, so step 13 reads 1 - 14, step 14 reads 2 - 1 and step 83 = 5 * 14 +
    // 13 reads 6 - 14. In chapter 7 the level is one lower than this sum gives: step 85 is 84 + 1
    // and would read 7 - 2, but reads 7 - 1. The classic text is the step plus one, out of 60.
    const Case cases[] = {{0, 0, u"1 - 1"},  {0, 1, u"1 - 2"},   {0, 13, u"1 - 14"}, {0, 14, u"2 - 1"},
                          {0, 15, u"2 - 2"}, {0, 83, u"6 - 14"}, {0, 85, u"7 - 1"},  {0, 90, u"7 - 6"},
                          {1, 0, u"1 / 60"}, {1, 59, u"60 / 60"}};
    for (const Case& c : cases) {
        char16_t text[32];
        FormatLevelNumber(c.mode, c.step, text);
        EXPECT_EQ(std::u16string(text), c.text) << c.mode << " " << c.step;
    }
}

TEST(GameAnimationNames, TheHundredAndFourNamesHashInTheirOrder) {
    ASSERT_EQ(InitAnimationNames(), 0);
    // The checks sit at the ends of the table's runs, so a name added, lost or moved shifts at
    // least one of them. Index 63 is 4 * 15 + 3, the last stone's last turn, 64 begins the moves,
    // 75 is 72 + 3, 91 is 84 + 7 and 101 is 100 + 1.
    EXPECT_EQ(BoardAnimationIds[0], 0x9563a118u);   // ANM_ROTATELEFT_BLUE
    EXPECT_EQ(BoardAnimationIds[63], 0x8e94b25du);  // ANM_ROTATEDOWN_HEART
    EXPECT_EQ(BoardAnimationIds[64], 0xb807e449u);  // ANM_MOVELEFT
    EXPECT_EQ(BoardAnimationIds[75], 0x4d51a8a5u);  // ANM_MOVEDOWN_RETURN_DOWN
    EXPECT_EQ(BoardAnimationIds[91], 0x6d976404u);  // ANM_SHUFFLE2_BLACK
    EXPECT_EQ(BoardAnimationIds[101], 0x623a8785u); // ANM_MOVE_ATTRIB_RIGHT_RETURN_DOWN
    // The last of the 104 entries, compared through HashName, which shows that the table holds
    // plain hashes of the names.
    EXPECT_EQ(BoardAnimationIds[103], HashName("ANM_MOVE_ATTRIB_DOWN_RETURN_DOWN"));
}

} // namespace
