// The level in play end to end in this process, from the packages the build made, with a stand-in for the
// level's type: Play on the map leads into the chapter's scene; the pause panel and its confirmations, the
// options and the help pages answer window messages, and F1 opens each level type's help at its own first
// page every time; Main menu and Yes return to the map; a step whose
// level is missing stays on the map; the pause panel over a chapter scene, kept as a picture; and no button
// of the menu or the options taking input in play, whichever way the options panel was opened and left.
#include "menu_flow_fixture.h"
#include "stand_in_level_type.h"

#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/content/speech.h"
#include "engine/render/pass.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"
#include "frontend/screens/game_entry.h"
#include "frontend/screens/menu.h"
#include "gameplay/game_buttons.h"
#include "gameplay/level/game.h"

namespace menu_flow {
namespace {

std::vector<std::string> Restarts; // what the stand-in was asked to restart

// The stand-in's restart, recorded: a restart starts play again.
int32_t StandInRestart() {
    Restarts.push_back(CurrentLevel ? CurrentLevel->Name : "none");
    PlayState = PlayPlaying;
    return 0;
}

struct GameFlow : MenuFlow {
    void EnterBoot() override {
        Restarts.clear();
        MenuFlow::EnterBoot();
        for (LevelTypeEntry& entry : LevelTypes) PlayAsStandIn(entry, StandInRestart);
    }
    // A player at the first story board, on the map with its buttons.
    void ToTheMap(int32_t step = 1) {
        WaitForMenu();
        CreateFirstProfile(u"Ann");
        CurrentProfile->StoryLevel = step;
        CurrentProfile->Lives = 2;
        Click(ContentId::StoryButton);
        StepFor(3.0);
        ASSERT_EQ(AppScreen, ScreenStoryMap);
        ASSERT_NE(GetButtonFlags(ContentId::MapPlayButton) & ButtonShown, 0);
    }
    // A player with the classic game open, on its first board in play.
    void ToAClassicBoard() {
        WaitForMenu();
        CreateFirstProfile(u"Ivo");
        CurrentProfile->StoryLevel = 28;
        Click(ContentId::PlayButton);
        Settle();
        Click(ContentId::ClassicButton);
        // The board is dealt and its ready banner shows for 3 s before play.
        StepFor(5.0);
    }
    void IntoTheLevel() {
        ToTheMap();
        Click(ContentId::MapPlayButton);
        StepFor(2.0);
        ASSERT_EQ(AppScreen, ScreenGame);
        ASSERT_EQ(PlayState, PlayPlaying);
    }
    std::vector<ResourceId> ShownPanels() {
        std::vector<ResourceId> shown;
        for (ResourceId panel :
             {ContentId::PausePanel, ContentId::RestartConfirmPanel, ContentId::RestartRefusedPanel,
              ContentId::LeaveConfirmPanel, ContentId::OptionsPanel, ContentId::HelpPanel})
            if (IsSpriteVisible(panel) == 1) shown.push_back(panel);
        return shown;
    }
    static bool Speaking(ResourceId speech) {
        Speech* s = GetSpeech(speech);
        return s && (s->Timer != NoId || s->CurrentVoice >= 0);
    }
};

TEST_F(GameFlow, PlayOnTheMapShowsTheChapterSceneWithItsAmbienceAndTheMusicSevenSecondsOn) {
    IntoTheLevel();
    EXPECT_EQ(CurrentBackgroundScene, ContentId::Scene1);
    EXPECT_EQ(IsSpriteVisible(ContentId::Scene1), 1);
    EXPECT_EQ(IsSpriteVisible(ContentId::GameRoot), 1);
    EXPECT_NE(GetButtonFlags(ContentId::InGameMenuButton) & ButtonTakesInput, 0);
    ASSERT_NE(CurrentLevel, nullptr);
    EXPECT_EQ(CurrentAmbientSound, CurrentLevel->Ambient);
    EXPECT_EQ(CurrentMusic, NoId);
    StepFor(5.5);
    EXPECT_EQ(CurrentMusic, CurrentLevel->Music);
    EXPECT_NE(GetSound(CurrentMusic), nullptr);
}

// Each row: what the player does, then the panels that stand and whether the game is paused.
TEST_F(GameFlow, ThePausePanelAndItsConfirmationsAnswerTheKeysAndTheButtons) {
    IntoTheLevel();
    using namespace ContentId;
    struct Row {
        const char* what;
        uint32_t key;      // pressed when not 0
        ResourceId button; // clicked when not NoId
        int32_t lives;     // set first when not 0
        std::vector<ResourceId> panels;
        int32_t playState;
    };
    const Row rows[] = {
        {"Escape pauses", VK_ESCAPE, NoId, 0, {PausePanel}, PlayPaused},
        {"Resume", 0, PauseResumeButton, 0, {}, PlayPlaying},
        {"the menu button pauses", 0, InGameMenuButton, 0, {PausePanel}, PlayPaused},
        {"Restart with 2 lives asks", 0, PauseRestartButton, 2, {RestartConfirmPanel}, PlayPaused},
        {"No", 0, RestartNoButton, 0, {PausePanel}, PlayPaused},
        {"Restart with 1 life is refused", 0, PauseRestartButton, 1, {RestartRefusedPanel}, PlayPaused},
        {"OK", 0, RestartRefusedOkButton, 0, {PausePanel}, PlayPaused},
        {"Options", 0, PauseOptionsButton, 0, {OptionsPanel}, PlayPaused},
        {"Options Back", 0, OptionsBackButton, 0, {PausePanel}, PlayPaused},
        {"Help", 0, PauseHelpButton, 0, {HelpPanel}, PlayPaused},
        {"Help Close", 0, HelpCloseButton, 0, {PausePanel}, PlayPaused},
        {"Main menu asks", 0, PauseMainMenuButton, 0, {LeaveConfirmPanel}, PlayPaused},
        {"No", 0, LeaveGameNoButton, 0, {PausePanel}, PlayPaused},
        {"Escape resumes", VK_ESCAPE, NoId, 0, {}, PlayPlaying},
        {"F1 opens the help", VK_F1, NoId, 0, {HelpPanel}, PlayPaused},
        {"its Close resumes", 0, HelpCloseButton, 0, {}, PlayPlaying},
        {"the menu button again", 0, InGameMenuButton, 0, {PausePanel}, PlayPaused},
        {"Restart with 2 lives", 0, PauseRestartButton, 2, {RestartConfirmPanel}, PlayPaused},
        {"Yes restarts", 0, RestartYesButton, 0, {}, PlayPlaying},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.lives) CurrentProfile->Lives = row.lives;
        if (row.key) Key(row.key);
        if (row.button != NoId) Click(row.button);
        Settle();
        EXPECT_EQ(ShownPanels(), row.panels);
        EXPECT_EQ(PlayState, row.playState);
        if (row.panels.size() == 1 && row.panels[0] == PausePanel) {
            // Restart is for story boards.
            EXPECT_EQ(GetButtonState(PauseRestartButton), int64_t(ButtonNormal));
        }
    }
    EXPECT_EQ(Restarts, std::vector<std::string>{std::string(CurrentProfile->Name) + "_STORY"});
    EXPECT_EQ(HelpFirstPage, 0);
    EXPECT_EQ(HelpLastPage, 8);
}

TEST_F(GameFlow, TheWindowLosingItsFocusInPlayPausesTheGame) {
    IntoTheLevel();
    Post(WM_ACTIVATE, 0);
    Settle();
    EXPECT_EQ(ShownPanels(), std::vector<ResourceId>{ContentId::PausePanel});
    EXPECT_EQ(PlayState, PlayPaused);
    Post(WM_ACTIVATE, 1);
    Post(WM_ACTIVATE, 0); // paused already: nothing more
    Settle();
    EXPECT_EQ(ShownPanels(), std::vector<ResourceId>{ContentId::PausePanel});
    Click(ContentId::PauseResumeButton);
    Settle();
    EXPECT_EQ(PlayState, PlayPlaying);
}

TEST_F(GameFlow, TheHelpPagesKeepToTheRangeOfTheLevelsType) {
    IntoTheLevel();
    Key(VK_F1);
    Settle();
    EXPECT_EQ(HelpPage, 0);
    EXPECT_EQ(GetButtonState(ContentId::HelpPreviousButton), int64_t(ButtonInactive));
    for (int i = 0; i < 10; ++i) {
        Click(ContentId::HelpNextButton);
        StepFor(0.2);
    }
    EXPECT_EQ(HelpPage, 8);
    EXPECT_EQ(GetButtonState(ContentId::HelpNextButton), int64_t(ButtonInactive));
    Click(ContentId::HelpPreviousButton);
    StepFor(0.2);
    EXPECT_EQ(HelpPage, 7);
}

// Each level type's help opens at its own first page whatever page another's help or its own last showed:
// a classic board, a story board, a scene, then a story board again.
TEST_F(GameFlow, F1OnEachLevelTypeOpensItsOwnFirstPageEveryTime) {
    // Nothing here is looked at: the frames are not drawn, and drawing is back on for the tests after.
    struct NoDrawing {
        NoDrawing() { SetFrameDrawing(0); }
        ~NoDrawing() { SetFrameDrawing(1); }
    } noDrawing;
    // F1, the page it opened, then one page on or back and Close.
    auto helpOpensAt = [this](int32_t first, ResourceId step) {
        Key(VK_F1);
        Settle();
        EXPECT_EQ(IsSpriteVisible(ContentId::HelpPanel), 1);
        EXPECT_EQ(HelpPage, first);
        Click(step);
        StepFor(0.2);
        EXPECT_NE(HelpPage, first);
        Click(ContentId::HelpCloseButton);
        Settle();
        EXPECT_EQ(PlayState, PlayPlaying);
    };
    auto leave = [this] {
        Key(VK_ESCAPE);
        Settle();
        Click(ContentId::PauseMainMenuButton);
        Settle();
        Click(ContentId::LeaveGameYesButton);
        StepFor(2.0);
    };
    // Play on the map at the step, afresh; a speech before the level is skipped.
    auto playStep = [this](int32_t step) {
        ASSERT_EQ(AppScreen, ScreenStoryMap);
        DeleteLevelSave(GameModeStory);
        CurrentProfile->StoryFresh = 1;
        CurrentProfile->StoryLevel = step;
        Click(ContentId::MapPlayButton);
        for (int i = 0; i < 64 * 30 && !(AppScreen == ScreenGame && PlayState == PlayPlaying); ++i) {
            if (AppScreen == ScreenStoryMap && TakesInput(ContentId::SkipButton))
                Click(ContentId::SkipButton);
            Step();
        }
        ASSERT_EQ(PlayState, PlayPlaying);
    };
    WaitForMenu();
    CreateFirstProfile(u"Ann");
    CurrentProfile->StoryLevel = 28;
    Click(ContentId::PlayButton);
    Settle();
    Click(ContentId::ClassicButton);
    StepFor(5.0);
    ASSERT_EQ(LevelType, LevelTypeClassicBoard);
    helpOpensAt(9, ContentId::HelpNextButton);
    helpOpensAt(9, ContentId::HelpNextButton);
    leave();
    ASSERT_EQ(AppScreen, ScreenMainMenu);
    Click(ContentId::PlayButton);
    Settle();
    Click(ContentId::StoryButton);
    StepFor(3.0);
    playStep(29);
    ASSERT_EQ(LevelType, LevelTypeStoryBoard);
    helpOpensAt(0, ContentId::HelpNextButton);
    helpOpensAt(0, ContentId::HelpNextButton);
    leave();
    playStep(32);
    ASSERT_EQ(LevelType, LevelTypeHiddenScene);
    helpOpensAt(7, ContentId::HelpPreviousButton);
    helpOpensAt(7, ContentId::HelpNextButton);
    leave();
    playStep(33);
    ASSERT_EQ(LevelType, LevelTypeStoryBoard);
    helpOpensAt(0, ContentId::HelpNextButton);
}

// The screen rectangle an image covers on its sprite (the sprite's offset, the image's vertices).
struct Box {
    float Left = 1e9f, Top = 1e9f, Right = -1e9f, Bottom = -1e9f;
};
Box ImageBox(ResourceId spriteId, uint32_t layer) {
    Box box;
    Sprite* sprite = GetSprite(spriteId);
    if (!sprite || layer >= sprite->LayerCount) return box;
    Image* image = GetImage(sprite->Layers[layer].ImageID);
    if (!image) return box;
    for (int32_t i = 0; i < image->VertexCount; ++i) {
        float x = sprite->Transformation.OffsetX + image->Vertices[i].x,
              y = sprite->Transformation.OffsetY + image->Vertices[i].y;
        box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x), std::max(box.Bottom, y)};
    }
    return box;
}

// Every page's picture stands inside the help panel's face, clear of its rim (20 px in from the panel's
// picture, whose face begins 10 px in), and above the row of its buttons.
TEST_F(GameFlow, EveryHelpPictureStandsInsideThePanelsRim) {
    WaitForMenu();
    Sprite* panel = GetSprite(ContentId::HelpPanel);
    ASSERT_NE(panel, nullptr);
    Box rim = ImageBox(ContentId::HelpPanel, 0); // the panel's picture
    ASSERT_LT(rim.Left, rim.Right);
    Button* close = GetButton(ContentId::HelpCloseButton);
    ASSERT_NE(close, nullptr);
    float buttons = GetSprite(close->NormalID)->Transformation.OffsetY - 22;
    for (int page = 0; page < HelpPageCount; ++page) {
        SCOPED_TRACE(page);
        Box box = ImageBox(HelpPictureIds[page], 0);
        ASSERT_LT(box.Left, box.Right);
        EXPECT_GE(box.Left, rim.Left + 20);
        EXPECT_LE(box.Right, rim.Right - 20);
        EXPECT_GE(box.Top, rim.Top + 20);
        EXPECT_LE(box.Bottom, buttons);
    }
}

TEST_F(GameFlow, MainMenuAndYesReturnToTheMapWithTheLeftByPauseLine) {
    IntoTheLevel();
    Key(VK_ESCAPE);
    Settle();
    Click(ContentId::PauseMainMenuButton);
    Settle();
    Click(ContentId::LeaveGameYesButton);
    StepFor(1.0);
    EXPECT_EQ(AppScreen, ScreenStoryMap);
    EXPECT_EQ(CurrentLevel, nullptr);
    EXPECT_EQ(GameMode, -1);
    EXPECT_EQ(CurrentBackgroundScene, NoId);
    EXPECT_EQ(IsSpriteVisible(ContentId::GameRoot), 0);
    EXPECT_TRUE(Speaking(ContentId::LeftByPause1) || Speaking(ContentId::LeftByPause2) ||
                Speaking(ContentId::LeftByPause3)); // a left-by-pause line
    EXPECT_NE(GetButtonFlags(ContentId::MapPlayButton) & ButtonShown, 0);
    EXPECT_EQ(CurrentProfile->StorySaved, 1); // the board waits for the next Play
}

TEST_F(GameFlow, AStepWhoseLevelIsMissingStaysOnTheMapWithItsButtons) {
    ToTheMap();
    ASSERT_GE(DestroyLevel(HashLevelName("LEVEL_01")), 0);
    testing::internal::CaptureStderr();
    Click(ContentId::MapPlayButton);
    StepFor(2.0);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("LEVEL_01"), std::string::npos) << said;
    EXPECT_EQ(AppScreen, ScreenStoryMap);
    EXPECT_EQ(MapState, 1);
    EXPECT_EQ(CurrentLevel, nullptr);
    EXPECT_NE(GetButtonFlags(ContentId::MapPlayButton) & ButtonShown, 0);
    EXPECT_NE(GetButtonFlags(ContentId::MapMenuButton) & ButtonShown, 0);
    EXPECT_EQ(IsSpriteVisible(ContentId::MapPicture), 1);
}

TEST_F(GameFlow, AChapterOpeningPreparesItsSceneBehindTheSpeechAndHandsOverAfterIt) {
    WaitForMenu();
    CreateFirstProfile(u"Ann");
    Click(ContentId::StoryButton); // a new story starts its opening by itself
    bool prepared = false;         // the level in place while the map still speaks
    for (int i = 0; i < 64 * 90 && AppScreen != ScreenGame; ++i) {
        Step();
        if (AppScreen == ScreenStoryMap && CurrentLevel) prepared = true;
    }
    ASSERT_EQ(AppScreen, ScreenGame);
    EXPECT_TRUE(prepared);
    ASSERT_NE(CurrentLevel, nullptr);
    EXPECT_EQ(LevelType, 1); // the chapter's opening scene
    EXPECT_EQ(CurrentMusic, CurrentLevel->Music);
    EXPECT_EQ(CurrentBackgroundScene, ContentId::Scene1);
    EXPECT_EQ(IsSpriteVisible(ContentId::ChapterSprite), 1);
    StepFor(1.0);
    EXPECT_EQ(PlayState, PlayPlaying);
    // A scene's pause panel has no Restart, and its help begins at the scenes' page.
    Key(VK_ESCAPE);
    Settle();
    EXPECT_EQ(GetButtonState(ContentId::PauseRestartButton), int64_t(ButtonInactive));
    EXPECT_EQ(HelpPage, 7);
    EXPECT_EQ(HelpFirstPage, 0);
    EXPECT_EQ(HelpLastPage, 8);
}

TEST_F(GameFlow, AClassicGameStartsFromTheMenuOnTheClassicMaskAndLeavesBackToTheMenu) {
    ToAClassicBoard();
    ASSERT_EQ(AppScreen, ScreenGame);
    ASSERT_NE(CurrentLevel, nullptr);
    EXPECT_EQ(GameMode, 1);
    EXPECT_EQ(LevelType, 2);
    EXPECT_EQ(CurrentProfile->ClassicSaved, 1);
    EXPECT_EQ(IsSpriteVisible(ContentId::ChapterSprite), 0);
    RegistryEntry<Pass>* pass = FindPass(ContentId::ScenePass1);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->Rec->Textures[0], ContentId::SceneMaskClassic1);
    EXPECT_EQ(HelpPage, 9);
    EXPECT_EQ(HelpFirstPage, 9);
    EXPECT_EQ(HelpLastPage, 11);
    Key(VK_ESCAPE);
    Settle();
    EXPECT_EQ(GetButtonState(ContentId::PauseRestartButton), int64_t(ButtonInactive));
    Click(ContentId::PauseMainMenuButton);
    Settle();
    Click(ContentId::LeaveGameYesButton);
    StepFor(2.0);
    EXPECT_EQ(AppScreen, ScreenMainMenu);
    EXPECT_EQ(CurrentLevel, nullptr);
    EXPECT_EQ(IsSpriteVisible(ContentId::MenuBackground), 1);
    EXPECT_EQ(IsSpriteVisible(ContentId::GameRoot), 0);
}

struct GamePictures : GameFlow {
    GamePictures() { WindowWidth = 1024, WindowHeight = 768; }
    // F1, then each page from first to last turned with Next and kept as help-<page>.bmp.
    void CaptureHelpPages(int first, int last) {
        Key(VK_F1);
        StepFor(1.0);
        for (int page = first; page <= last; ++page) {
            ASSERT_EQ(HelpPage, page);
            Capture(fs::current_path() / ("help-" + std::to_string(page + 1) + ".bmp"));
            Click(ContentId::HelpNextButton);
            StepFor(0.6);
        }
    }
};

TEST_F(GamePictures, ThePausePanelOverAChapterScene) {
    IntoTheLevel();
    Key(VK_ESCAPE);
    Settle();
    StepFor(0.6);
    fs::path bmp = fs::current_path() / "pause-panel.bmp";
    Capture(bmp);
    EXPECT_TRUE(fs::exists(bmp));
}

// Every help page as a player turns to it, each kept as help-<page>.bmp: the story board's nine from F1 on a
// story board, the classic board's three from F1 on a classic board.
TEST_F(GamePictures, TheStoryHelpPages) {
    IntoTheLevel();
    CaptureHelpPages(0, 8);
}

TEST_F(GamePictures, TheClassicHelpPages) {
    ToAClassicBoard();
    ASSERT_EQ(LevelType, 2);
    CaptureHelpPages(9, 11);
}

// The options panel, opened and left on the menu or from the pause panel, and then a board in play: every
// way there leaves the menu's and the options' buttons without input, and a click in play where Options or
// its OK sits neither opens the panel nor rewrites the settings or the display mode.
struct Press {
    uint32_t Key;      // pressed when not 0
    ResourceId Button; // clicked when not NoId
};
struct OptionsPath {
    const char* Name;
    std::vector<Press> OnTheMenu; // from the menu taking input, before the profile is made
    bool Classic;                 // the classic game's first board, else the first story board from the map
    std::vector<Press> InPlay;    // once the board is in play; they end with play going on
};
void PrintTo(const OptionsPath& path, std::ostream* out) {
    *out << path.Name;
}
using namespace ContentId;
const OptionsPath OptionsPaths[] = {
    {"MenuMapBoard", {}, false, {}},
    {"MenuOptionsOkThenStory", {{0, OptionsButton}, {0, OptionsOkButton}}, false, {}},
    {"MenuOptionsBackThenStory", {{0, OptionsButton}, {0, OptionsBackButton}}, false, {}},
    {"MenuOptionsEnterThenStory", {{0, OptionsButton}, {VK_RETURN, NoId}}, false, {}},
    {"MenuOptionsEscapeThenStory", {{0, OptionsButton}, {VK_ESCAPE, NoId}}, false, {}},
    {"MenuOptionsOkThenClassic", {{0, OptionsButton}, {0, OptionsOkButton}}, true, {}},
    {"PauseOptionsOkResume",
     {},
     false,
     {{0, InGameMenuButton}, {0, PauseOptionsButton}, {0, OptionsOkButton}, {0, PauseResumeButton}}},
    {"PauseOptionsBackResume",
     {},
     false,
     {{0, InGameMenuButton}, {0, PauseOptionsButton}, {0, OptionsBackButton}, {0, PauseResumeButton}}},
    {"EscapeOptionsEscapeEscape",
     {},
     false,
     {{VK_ESCAPE, NoId}, {0, PauseOptionsButton}, {VK_ESCAPE, NoId}, {VK_ESCAPE, NoId}}},
    {"EscapeOptionsEnterEscape",
     {},
     true,
     {{VK_ESCAPE, NoId}, {0, PauseOptionsButton}, {VK_RETURN, NoId}, {VK_ESCAPE, NoId}}},
};

struct OptionsThenPlay : GameFlow, ::testing::WithParamInterface<OptionsPath> {
    void Do(const Press& press) {
        if (press.Key) Key(press.Key);
        if (press.Button != NoId) Click(press.Button);
        Settle();
    }
};

TEST_P(OptionsThenPlay, LeavesNoMenuOrOptionsButtonTakingInputInPlay) {
    const OptionsPath& path = GetParam();
    WaitForMenu();
    for (const Press& press : path.OnTheMenu) Do(press);
    ASSERT_EQ(VisiblePanels(), std::vector<ResourceId>{MainPanel});
    if (path.Classic) {
        ToAClassicBoard();
    } else {
        IntoTheLevel();
    }
    ASSERT_EQ(AppScreen, ScreenGame);
    ASSERT_EQ(PlayState, PlayPlaying);
    for (const Press& press : path.InPlay) Do(press);
    ASSERT_EQ(PlayState, PlayPlaying);
    ASSERT_EQ(ShownPanels(), std::vector<ResourceId>{});

    for (const MenuPanel* panel : {&MainMenuPanel, &GameTypeMenuPanel, &OptionsMenuPanel})
        for (uint32_t i = 0; i < panel->ButtonCount; ++i)
            EXPECT_FALSE(TakesInput(panel->Buttons[i].Button)) << panel->Buttons[i].Button;
    const fs::path config = Home / "QORVEX" / "config.ini";
    const std::string settings = Slurp(config);
    // Were they live, these three would open the panel, untick the window box and write full screen.
    for (ResourceId spot : {OptionsButton, WindowedBox, OptionsOkButton}) {
        Click(spot);
        Settle();
        EXPECT_EQ(IsSpriteVisible(OptionsPanel), 0) << spot;
    }
    EXPECT_EQ(WindowedMode, 1);
    EXPECT_EQ(Slurp(config), settings);
    EXPECT_EQ(PlayState, PlayPlaying);
}

INSTANTIATE_TEST_SUITE_P(OptionsWays, OptionsThenPlay, ::testing::ValuesIn(OptionsPaths),
                         [](const ::testing::TestParamInfo<OptionsPath>& info) { return info.param.Name; });

} // namespace
} // namespace menu_flow
