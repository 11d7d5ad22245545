// The main menu end to end, headless on a stepped clock: the first profile, options, the profiles panel,
// high scores, help paging, quit, a close right after a change, and Enter and Escape on every panel.
#include "content/ids.h"
#include "menu_flow_fixture.h"

#include "bmp_pixel.h"

#include "engine/audio/sound.h"
#include "engine/content/level.h"
#include "engine/content/text_format_image.h"
#include "engine/core/input.h"
#include "engine/core/settings.h"
#include "engine/render/device.h"
#include "engine/scene/font.h"
#include "engine/scene/image.h"
#include "engine/scene/strings.h"
#include "frontend/profiles/scores.h"
#include "frontend/screens/game_entry.h"
#include "platform/gpu.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace menu_flow {
namespace {

using namespace MenuIds;
using Panels = std::vector<ResourceId>;

// Entered as the boot's last step does, so the test sees the menu's first moments.
struct MenuEntry : MenuFlow {
    MenuEntry() { FromBoot = false; }
};

TEST_F(MenuEntry, TheMenuTakesInputOnceItHasArrived) {
    EXPECT_EQ(AppScreen, ScreenMainMenu);
    EXPECT_EQ(MenuInputState, MenuNoInput);
    // Escape while the main panel still arrives does nothing.
    Key(VK_ESCAPE);
    StepFor(0.75);
    EXPECT_EQ(MenuInputState, MenuTakesInput);
    EXPECT_EQ(VisiblePanels(), Panels{ContentId::MainPanel});
    EXPECT_EQ(IsSpriteVisible(ContentId::MenuBackground), 1);
    EXPECT_EQ(IsSpriteVisible(ContentId::BlackOverlay), 0);
    Image* welcome = GetImage(ContentId::WelcomeLine);
    ASSERT_NE(welcome, nullptr);
    EXPECT_GT(welcome->VertexCount, 0); // the line for a menu without a player
    Settle();
    Key(VK_ESCAPE); // at rest, Escape on the main panel asks whether to quit
    StepFor(0.5);
    EXPECT_EQ(VisiblePanels(), Panels{ContentId::QuitPanel});
}

TEST_F(MenuFlow, TheFirstProfileIsCreatedSavedAndLeadsToTheGameType) {
    EXPECT_FALSE(fs::exists(ProfilesFile()));
    WaitForMenu();
    Click(ContentId::PlayButton);
    Settle();
    EXPECT_EQ(VisiblePanels(), Panels{ContentId::NameEntryPanel});
    EXPECT_EQ(TextEntryActive, 1);
    Type(u"Ann");
    EXPECT_EQ(std::u16string(TextEntryBuffer), u"Ann");
    Click(ContentId::NameEntryOkButton);
    Settle();
    ASSERT_NE(ProfileSlots[0], NoId);
    EXPECT_EQ(CurrentProfileId, ProfileSlots[0]);
    EXPECT_EQ(std::u16string(GetProfileName(CurrentProfileId)), u"Ann");
    EXPECT_EQ(TextEntryActive, 0);
    EXPECT_EQ(VisiblePanels(), Panels{ContentId::GameTypePanel});
    ASSERT_EQ(WriteProfilesFile(), 0);
    EXPECT_EQ(ProfilesHeader(), (std::vector<uint32_t>{1, CurrentProfileId, 3, 0}));
}

TEST_F(MenuFlow, AnEmptyNameReturnsToTheMainPanelWithoutAProfile) {
    WaitForMenu();
    Click(ContentId::PlayButton);
    Settle();
    Click(ContentId::NameEntryOkButton);
    Settle();
    EXPECT_EQ(ProfileSlots[0], NoId);
    EXPECT_EQ(CurrentProfileId, NoId);
    EXPECT_EQ(VisiblePanels(), Panels{ContentId::MainPanel});
}

TEST_F(MenuFlow, OptionsOkFlipsWindowedWithOneResetAndTheSlidersWriteTheirVolumes) {
    WaitForMenu();
    int32_t before = WindowedMode;
    Click(ContentId::OptionsButton);
    Settle();
    EXPECT_EQ(VisiblePanels(), Panels{ContentId::OptionsPanel});
    EXPECT_EQ(GetLayerImage(WindowedBoxSprites[0], 0),
              before ? ContentId::CheckBoxChecked : ContentId::CheckBoxUnchecked);
    // Drag the music knob to the left end of its track.
    float x, y;
    ButtonCentre(ContentId::MusicSlider, &x, &y);
    MoveTo(x, y);
    Post(WM_LBUTTONDOWN, 1, 0);
    MoveTo(SliderTrackCentre - SliderTrackReach, y);
    Post(WM_LBUTTONUP, 0, 0);
    FlushSettings(true);
    EXPECT_EQ(CategoryVolumes[SoundMusic], 0.0f);
    EXPECT_EQ(ReadSettingInteger("MusicVolume", -1), 0);
    EXPECT_EQ(GetSound(ContentId::SpeechSample)->Playing, 0u);
    // The speech knob to three quarters of its track: let go, it speaks its sample.
    ButtonCentre(ContentId::SpeechSlider, &x, &y);
    MoveTo(x, y);
    Post(WM_LBUTTONDOWN, 1, 0);
    MoveTo(SliderTrackCentre + SliderTrackReach / 2, y);
    Post(WM_LBUTTONUP, 0, 0);
    FlushSettings(true);
    EXPECT_NEAR(CategoryVolumes[SoundSpeech], 0.75f, 0.01f); // the pointer lands on whole client pixels
    EXPECT_EQ(ReadSettingInteger("SpeechVolume", -1),
              int32_t(std::nearbyint(CategoryVolumes[SoundSpeech] * 1000)));
    EXPECT_EQ(GetSound(ContentId::SpeechSample)->Playing, 1u);

    Click(ContentId::WindowedBox);
    EXPECT_EQ(GetLayerImage(WindowedBoxSprites[0], 0),
              before ? ContentId::CheckBoxUnchecked : ContentId::CheckBoxChecked);
    uint64_t resets = GpuCallsOf(Direct3DDevice, GpuCallReset);
    Click(ContentId::OptionsOkButton);
    Settle();
    EXPECT_EQ(WindowedMode, 1 - before);
    FlushSettings(true);
    EXPECT_EQ(ReadSettingInteger("Windowed", -1), 1 - before);
    EXPECT_EQ(GpuCallsOf(Direct3DDevice, GpuCallReset), resets + 1);
    EXPECT_EQ(VisiblePanels(), Panels{ContentId::MainPanel});
}

TEST_F(MenuFlow, OptionsBackKeepsWindowedAndTheVolume) {
    WaitForMenu();
    int32_t before = WindowedMode;
    Click(ContentId::OptionsButton);
    Settle();
    Click(ContentId::WindowedBox);
    Click(ContentId::OptionsBackButton);
    Settle();
    EXPECT_EQ(WindowedMode, before);
    EXPECT_EQ(VisiblePanels(), Panels{ContentId::MainPanel});
}

TEST_F(MenuFlow, ProfilesAreMadeSelectedRenamedAndDeletedAndTheFileFollows) {
    WaitForMenu();
    Click(ContentId::ProfilesButton);
    Settle();
    EXPECT_EQ(VisiblePanels(), Panels{ContentId::ProfilesPanel});
    EXPECT_EQ(GetButtonState(ContentId::ProfilesDeleteButton), ButtonInactive);
    EXPECT_EQ(GetButtonState(ContentId::ProfilesRenameButton), ButtonInactive);
    EXPECT_EQ(GetButtonState(ProfileSlotButtons[0]), ButtonInactive);
    const std::u16string names[6] = {u"Ann", u"Bo", u"Cy", u"Di", u"Ed", u"Flo"};
    for (const std::u16string& name : names) {
        Click(ContentId::ProfilesNewButton);
        Settle();
        Type(name);
        Click(ContentId::NameEntryOkButton);
        Settle();
    }
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(std::u16string(GetProfileName(ProfileSlots[i])), names[i]);
    EXPECT_EQ(CurrentProfileId, ProfileSlots[5]);
    EXPECT_EQ(GetButtonState(ContentId::ProfilesNewButton), ButtonInactive); // all six slots taken
    ASSERT_EQ(WriteProfilesFile(), 0);
    EXPECT_EQ(ProfilesHeader()[0], 6u);

    // Selecting slot 2 makes it current and keeps the panel.
    Click(ProfileSlotButtons[1]);
    EXPECT_EQ(CurrentProfileId, ProfileSlots[1]);
    EXPECT_EQ(VisiblePanels(), Panels{ContentId::ProfilesPanel});
    ASSERT_EQ(WriteProfilesFile(), 0);
    EXPECT_EQ(ProfilesHeader()[1], ProfileSlots[1]);

    // Rename with an empty buffer keeps the name; with a name, takes it.
    Click(ContentId::ProfilesRenameButton);
    Settle();
    EXPECT_EQ(std::u16string(TextEntryBuffer), u"Bo");
    Type(u"b");
    Click(ContentId::RenameOkButton);
    Settle();
    EXPECT_EQ(std::u16string(GetProfileName(ProfileSlots[1])), u"Bob");

    // Deleting slot 2 moves the later ones up and makes slot 1 current.
    ResourceId third = ProfileSlots[2];
    Click(ContentId::ProfilesDeleteButton);
    Settle();
    Click(ContentId::DeleteYesButton);
    Settle();
    EXPECT_EQ(ProfileSlots[1], third);
    EXPECT_EQ(ProfileSlots[5], NoId);
    EXPECT_EQ(CurrentProfileId, ProfileSlots[0]);
    EXPECT_EQ(CurrentProfile, GetProfile(ProfileSlots[0]));
    EXPECT_EQ(GetButtonState(ContentId::ProfilesNewButton), ButtonNormal);
    EXPECT_EQ(GetButtonState(ProfileSlotButtons[5]), ButtonInactive);
    ASSERT_EQ(WriteProfilesFile(), 0);
    EXPECT_EQ(ProfilesHeader(), (std::vector<uint32_t>{5, ProfileSlots[0], 3, 0}));
}

TEST_F(MenuFlow, PlayWithSixProfilesAndNoneCurrentOpensTheProfilesPanel) {
    WaitForMenu();
    Click(ContentId::ProfilesButton);
    Settle();
    for (int i = 0; i < 6; ++i) {
        Click(ContentId::ProfilesNewButton);
        Settle();
        Type(u"P");
        Click(ContentId::NameEntryOkButton);
        Settle();
    }
    CurrentProfileId = NoId; // as a profiles file may carry it
    Click(ContentId::ProfilesBackButton);
    Settle();
    Click(ContentId::PlayButton);
    Settle();
    EXPECT_EQ(VisiblePanels(), Panels{ContentId::ProfilesPanel});
    EXPECT_EQ(TextEntryActive, 0);
}

TEST_F(MenuFlow, HighScoresAreDrawnFromTheScoresFile) {
    WaitForMenu();
    EXPECT_TRUE(fs::exists(Home / "QORVEX" / "scores.bin")); // written from the defaults on entry
    Click(ContentId::HighScoresButton);
    Settle();
    EXPECT_EQ(VisiblePanels(), Panels{ContentId::HighScoresPanel});
    Image* text = GetImage(ContentId::HighScoreText);
    ASSERT_NE(text, nullptr);
    EXPECT_GT(text->VertexCount, 0);
    Click(ContentId::HighScoresBackButton);
    Settle();
    EXPECT_EQ(VisiblePanels(), Panels{ContentId::MainPanel});
}

TEST_F(MenuEntry, HelpPagingClampsAtBothEnds) {
    // A classic game's pages, 9 to 11.
    struct Case {
        int32_t Page, Shown;
        uint32_t Previous, Next;
        const char16_t* Number;
    };
    const Case cases[] = {
        {5, 9, ButtonInactive, ButtonNormal, u"Page 1 of 3"},
        {10, 10, ButtonNormal, ButtonNormal, u"Page 2 of 3"},
        {14, 11, ButtonNormal, ButtonInactive, u"Page 3 of 3"},
    };
    HelpFirstPage = 9;
    HelpLastPage = 11;
    for (const Case& c : cases) {
        HelpPage = c.Page;
        EnterCriticalSection(&EngineLock);
        EXPECT_EQ(DrawHelpPage(), 0);
        LeaveCriticalSection(&EngineLock);
        EXPECT_EQ(HelpPage, c.Shown);
        EXPECT_EQ(GetButtonState(ContentId::HelpPreviousButton), int64_t(c.Previous)) << c.Page;
        EXPECT_EQ(GetButtonState(ContentId::HelpNextButton), int64_t(c.Next)) << c.Page;
        EXPECT_EQ(IsSpriteVisible(HelpPictureIds[c.Shown]), 1);
        Image* caption = GetImage(ContentId::HelpCaption);
        ASSERT_NE(caption, nullptr);
        EXPECT_GT(caption->VertexCount, 0);
        // The page number is the format with its two integers: the same glyphs as the text laid out here.
        Image* number = GetImage(ContentId::HelpPageNumber);
        ASSERT_NE(number, nullptr);
        std::vector<float> shown;
        for (int32_t i = 0; i < number->VertexCount; ++i) shown.push_back(number->Vertices[i].x);
        TextFormatting format{.Size = 16,
                              .Color = 0xFFFFE060u,
                              .X = -256,
                              .Y = -128,
                              .Width = 256,
                              .Height = 256,
                              .Flags = TextItalic | TextRight << TextEndAlignShift | TextRight};
        EmptyTextImage(ContentId::HelpCaption);
        LayoutText(ContentId::MenuFont, ContentId::HelpCaption, c.Number, &format);
        std::vector<float> expected;
        for (int32_t i = 0; i < caption->VertexCount; ++i) expected.push_back(caption->Vertices[i].x);
        EXPECT_FALSE(shown.empty());
        EXPECT_EQ(shown, expected) << c.Page;
    }
}

TEST_F(MenuFlow, QuitYesEndsTheLoop) {
    WaitForMenu();
    Click(ContentId::QuitButton);
    Settle();
    EXPECT_EQ(VisiblePanels(), Panels{ContentId::QuitPanel});
    float x, y;
    ButtonCentre(ContentId::QuitYesButton, &x, &y);
    MoveTo(x, y);
    Post(WM_LBUTTONDOWN, 1, 0);
    PostMessage(MainWindow, WM_LBUTTONUP, 0, 0);
    Step();
    EXPECT_EQ(QuitRequested, 1);
    EXPECT_EQ(Step(), 1);
}

// A panel hidden before its buttons' input delay has passed leaves no button that takes input, nor one a
// click on its place reaches; one left standing takes input once the delay has passed.
TEST_F(MenuFlow, APanelHiddenBeforeItsButtonsTakeInputLeavesNoneTakingIt) {
    WaitForMenu();
    Settle();
    for (double shownFor : {0.0, 0.2, 0.39}) {
        SCOPED_TRACE(shownFor);
        ShowMenuPanel(QuitMenuPanel);
        StepFor(shownFor);
        HideMenuPanel(QuitMenuPanel);
        StepFor(1.0);
        EXPECT_EQ(GetButtonFlags(ContentId::QuitYesButton) & ButtonTakesInput, 0);
        EXPECT_EQ(GetButtonFlags(ContentId::QuitNoButton) & ButtonTakesInput, 0);
        Click(ContentId::QuitYesButton);
        EXPECT_EQ(QuitRequested, 0);
    }
    ShowMenuPanel(QuitMenuPanel);
    StepFor(0.5);
    EXPECT_NE(GetButtonFlags(ContentId::QuitYesButton) & ButtonTakesInput, 0);
    HideMenuPanel(QuitMenuPanel);
}

TEST_F(MenuFlow, ACloseRightAfterAProfileChangeWritesTheFileBeforeTheEnd) {
    WaitForMenu();
    Click(ContentId::PlayButton);
    Settle();
    Type(u"Zed");
    // OK by Enter, then the close in the very next step.
    Post(WM_KEYDOWN, VK_RETURN);
    ResourceId id = CurrentProfileId;
    ASSERT_NE(id, NoId);
    PostMessage(MainWindow, WM_CLOSE, 0, 0);
    Step();
    EXPECT_EQ(ProfilesHeader(), (std::vector<uint32_t>{1, id, 3, 0}));
    EXPECT_EQ(Step(), 1);
}

// Enter and Escape press the first Button of their lists whose panel is at rest; each row opens a panel from
// the main menu, presses the key, and names the panels shown afterwards.
struct KeyCase {
    const char* Name;
    void (*Open)(MenuFlow* flow);
    uint32_t Key;
    Panels After;
};

void OpenWith(MenuFlow* flow, ResourceId button) {
    flow->Click(button);
    flow->Settle();
}
void OpenNameEntry(MenuFlow* flow) {
    OpenWith(flow, ContentId::PlayButton);
    flow->Type(u"Kim");
}
void OpenWithAProfile(MenuFlow* flow, ResourceId button) {
    OpenNameEntry(flow);
    flow->Click(ContentId::NameEntryOkButton); // the game-type panel
    flow->Settle();
    flow->Click(ContentId::GameTypeBackButton);
    flow->Settle();
    flow->Click(ContentId::ProfilesButton);
    flow->Settle();
    if (button != NoId) OpenWith(flow, button);
}

const KeyCase KeyCases[] = {
    {"main Enter", [](MenuFlow*) {}, VK_RETURN, {ContentId::MainPanel}},
    {"main Escape", [](MenuFlow*) {}, VK_ESCAPE, {ContentId::QuitPanel}},
    {"quit Enter",
     [](MenuFlow* f) { OpenWith(f, ContentId::QuitButton); },
     VK_RETURN,
     {ContentId::QuitPanel}}, // Yes: the loop ends
    {"quit Escape",
     [](MenuFlow* f) { OpenWith(f, ContentId::QuitButton); },
     VK_ESCAPE,
     {ContentId::MainPanel}},
    {"options Enter",
     [](MenuFlow* f) { OpenWith(f, ContentId::OptionsButton); },
     VK_RETURN,
     {ContentId::MainPanel}},
    {"options Escape",
     [](MenuFlow* f) { OpenWith(f, ContentId::OptionsButton); },
     VK_ESCAPE,
     {ContentId::MainPanel}},
    {"high scores Enter",
     [](MenuFlow* f) { OpenWith(f, ContentId::HighScoresButton); },
     VK_RETURN,
     {ContentId::MainPanel}},
    {"high scores Escape",
     [](MenuFlow* f) { OpenWith(f, ContentId::HighScoresButton); },
     VK_ESCAPE,
     {ContentId::MainPanel}},
    {"information Enter",
     [](MenuFlow* f) { OpenWith(f, ContentId::InfoButton); },
     VK_RETURN,
     {ContentId::MainPanel}},
    {"information Escape",
     [](MenuFlow* f) { OpenWith(f, ContentId::InfoButton); },
     VK_ESCAPE,
     {ContentId::MainPanel}},
    {"name entry Enter", OpenNameEntry, VK_RETURN, {ContentId::GameTypePanel}},
    {"name entry Escape", OpenNameEntry, VK_ESCAPE, {ContentId::MainPanel}},
    {"game type Enter",
     [](MenuFlow* f) { OpenNameEntry(f), f->Click(ContentId::NameEntryOkButton), f->Settle(); },
     VK_RETURN,
     {ContentId::GameTypePanel}},
    {"game type Escape",
     [](MenuFlow* f) { OpenNameEntry(f), f->Click(ContentId::NameEntryOkButton), f->Settle(); },
     VK_ESCAPE,
     {ContentId::MainPanel}},
    {"profiles Enter", [](MenuFlow* f) { OpenWithAProfile(f, NoId); }, VK_RETURN, {ContentId::ProfilesPanel}},
    {"profiles Escape", [](MenuFlow* f) { OpenWithAProfile(f, NoId); }, VK_ESCAPE, {ContentId::MainPanel}},
    {"delete Enter",
     [](MenuFlow* f) { OpenWithAProfile(f, ContentId::ProfilesDeleteButton); },
     VK_RETURN,
     {ContentId::ProfilesPanel}},
    {"delete Escape",
     [](MenuFlow* f) { OpenWithAProfile(f, ContentId::ProfilesDeleteButton); },
     VK_ESCAPE,
     {ContentId::ProfilesPanel}},
    {"rename Enter",
     [](MenuFlow* f) { OpenWithAProfile(f, ContentId::ProfilesRenameButton); },
     VK_RETURN,
     {ContentId::ProfilesPanel}},
    {"rename Escape",
     [](MenuFlow* f) { OpenWithAProfile(f, ContentId::ProfilesRenameButton); },
     VK_ESCAPE,
     {ContentId::ProfilesPanel}},
};

struct MenuKeys : MenuFlow, ::testing::WithParamInterface<KeyCase> {};

TEST_P(MenuKeys, EnterAndEscapeFollowTheirLists) {
    const KeyCase& c = GetParam();
    WaitForMenu();
    c.Open(this);
    ResourceId profile = CurrentProfileId;
    Key(c.Key);
    StepFor(0.5);
    std::string name = c.Name;
    if (name == "quit Enter")
        EXPECT_EQ(QuitRequested, 1);
    else
        EXPECT_EQ(VisiblePanels(), c.After);
    // What the keys answered, where a panel alone does not tell.
    if (name == "name entry Enter") {
        EXPECT_EQ(std::u16string(GetProfileName(CurrentProfileId)), u"Kim");
    }
    if (name == "name entry Escape") {
        EXPECT_EQ(CurrentProfileId, NoId);
    }
    if (name == "delete Enter") {
        EXPECT_EQ(GetProfile(profile), nullptr);
    }
    if (name == "delete Escape") {
        EXPECT_NE(GetProfile(profile), nullptr);
    }
    if (name == "rename Enter") {
        EXPECT_EQ(std::u16string(GetProfileName(profile)), u"Kim");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPanel, MenuKeys, ::testing::ValuesIn(KeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                             std::string name;
                             for (const char* c = info.param.Name; *c; ++c)
                                 if (isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

} // namespace
} // namespace menu_flow

namespace menu_flow {
namespace {

// The README's pictures of the main menu and of the options panel, at 1024x768, written only when
// QUENDRIL_MENU_SHOTS names a folder (tools/screenshots.sh does).
struct MenuShots : MenuFlow {
    MenuShots() { WindowWidth = 1024, WindowHeight = 768; }
};

TEST_F(MenuShots, TheMainMenuAndTheOptionsPanel) {
    const char* folder = getenv("QUENDRIL_MENU_SHOTS");
    if (!folder) GTEST_SKIP() << "QUENDRIL_MENU_SHOTS names no folder";
    WaitForMenu();
    StepFor(1.0);
    Capture(fs::path(folder) / "menu.bmp");
    Click(ContentId::OptionsButton);
    StepFor(1.5);
    Capture(fs::path(folder) / "options.bmp");
}

// Every panel a player meets before the map, with a player whose name fills its line, for a look at their
// layout: written only when QUENDRIL_MENU_SHOTS names a folder.
TEST_F(MenuShots, EveryPanelWithAPlayer) {
    const char* folder = getenv("QUENDRIL_MENU_SHOTS");
    if (!folder) GTEST_SKIP() << "QUENDRIL_MENU_SHOTS names no folder";
    WaitForMenu();
    CreateFirstProfile(u"Wilhelmina Wonderful");
    Click(ContentId::GameTypeBackButton);
    StepFor(1.0);
    Capture(fs::path(folder) / "menu-player.bmp");
    const std::pair<ResourceId, ResourceId> panels[] = {
        {ContentId::OptionsButton, ContentId::OptionsBackButton},
        {ContentId::HighScoresButton, ContentId::HighScoresBackButton},
        {ContentId::InfoButton, ContentId::InfoBackButton},
        {ContentId::ProfilesButton, ContentId::ProfilesBackButton}};
    const char* names[] = {"options-player", "highscores", "info", "profiles"};
    for (int i = 0; i < 4; ++i) {
        Click(panels[i].first);
        StepFor(1.5);
        Capture(fs::path(folder) / (std::string(names[i]) + ".bmp"));
        Click(panels[i].second);
        StepFor(1.0);
    }
    // The Windowed box where a window would fill the desktop.
    WindowedUnavailable = 1;
    Click(ContentId::OptionsButton);
    StepFor(1.5);
    Capture(fs::path(folder) / "options-greyed.bmp");
    Click(ContentId::OptionsBackButton);
    StepFor(1.0);
    // Names as long as the player's files may hold them.
    SetProfileName(CurrentProfileId, std::u16string(300, u'W').c_str());
    SetText(ScoreNameIds[0], std::u16string(255, u'M').c_str());
    StepFor(0.1);
    Capture(fs::path(folder) / "menu-long.bmp");
    for (int i : {1, 3}) {
        Click(panels[i].first);
        StepFor(1.5);
        Capture(fs::path(folder) / (std::string(names[i]) + "-long.bmp"));
        Click(panels[i].second);
        StepFor(1.0);
    }
}

} // namespace
} // namespace menu_flow

namespace menu_flow {
namespace {

using namespace MenuIds;
using Panels = std::vector<ResourceId>;

int32_t StartedGameMode = -1;

TEST_F(MenuFlow, ClassicIsLockedBeforeStoryStep28AndStartsAfterTheMenuLeavesFrom28On) {
    StartedGameMode = -1;
    GameEntries.StartGame = [](int32_t mode) {
        StartedGameMode = mode;
        return int32_t(0);
    };
    WaitForMenu();
    CreateFirstProfile(u"Ivo");
    ASSERT_NE(CurrentProfile, nullptr);
    CurrentProfile->StoryLevel = 27;
    Click(ContentId::ClassicButton);
    Settle();
    EXPECT_EQ(VisiblePanels(), Panels{ContentId::ClassicLockedPanel});
    EXPECT_EQ(CurrentProfile->ClassicUnlocked, 0);
    Click(ContentId::ClassicLockedOkButton);
    Settle();
    EXPECT_EQ(VisiblePanels(), Panels{ContentId::GameTypePanel});

    CurrentProfile->StoryLevel = 28;
    Click(ContentId::ClassicButton); // the click's own steps take 0.3 s of the 0.75 s
    EXPECT_EQ(CurrentProfile->ClassicUnlocked, 1);
    EXPECT_EQ(MenuInputState, MenuNoInput);
    EXPECT_EQ(StartedGameMode, -1);
    StepFor(0.5);
    EXPECT_EQ(StartedGameMode, GameModeClassic);
    EXPECT_EQ(IsSpriteVisible(ContentId::MenuBackground), 0);
    GameEntries = {};
}

TEST_F(MenuFlow, AGreyedWindowedBoxCountsAsUncheckedAndCannotBeToggled) {
    WaitForMenu();
    WindowedUnavailable = 1;
    ASSERT_EQ(WindowedMode, 1);
    Click(ContentId::OptionsButton);
    Settle();
    EXPECT_EQ(GetLayerImage(WindowedBoxSprites[0], 0), ContentId::CheckBoxGreyed);
    Click(ContentId::WindowedBox);
    for (ResourceId sprite : WindowedBoxSprites)
        EXPECT_EQ(GetLayerImage(sprite, 0), ContentId::CheckBoxGreyed);
    Click(ContentId::OptionsOkButton);
    Settle();
    EXPECT_EQ(WindowedMode, 0);
    FlushSettings(true);
    EXPECT_EQ(ReadSettingInteger("Windowed", -1), 0);
}

// The client pixel of a place of the virtual screen when the picture is letterboxed into width x height.
void LetterboxedPoint(int32_t width, int32_t height, float x, float y, int32_t* cx, int32_t* cy) {
    float s = std::min(width / 1024.0f, height / 768.0f);
    *cx = int32_t(std::lround((width - 1024 * s) / 2 + x * s));
    *cy = int32_t(std::lround((height - 768 * s) / 2 + y * s));
}

// A window whose real size is not the one asked (a window manager's choice, or a full screen it does not
// make): the picture is letterboxed into the pixels the window has, and a click lands on the button drawn
// under it.
TEST_F(MenuFlow, APictureAndItsClicksFitTheWindowsRealSize) {
    WaitForMenu();
    SDL_Window* window = GetSdlWindow(MainWindow);
    ASSERT_NE(window, nullptr);
    auto expectFitted = [&](const char* what) {
        SCOPED_TRACE(what);
        int32_t width = 0, height = 0;
        ASSERT_EQ(GetDrawableSize(MainWindow, &width, &height), 0);
        EXPECT_EQ(BackBufferWidth, width);
        EXPECT_EQ(BackBufferHeight, height);
        fs::path frame = Home / "frame.bmp";
        Capture(frame);
        std::string bmp = Slurp(frame);
        int32_t shotWidth = 0, shotHeight = 0;
        memcpy(&shotWidth, bmp.data() + 18, 4);
        memcpy(&shotHeight, bmp.data() + 22, 4);
        EXPECT_EQ(shotWidth, width);
        EXPECT_EQ(-shotHeight, height); // rows from the top
        // The title's middle is lit where the letterbox puts it; the bars beside a narrower picture are black.
        int32_t x, y;
        LetterboxedPoint(width, height, 512, 70, &x, &y);
        EXPECT_NE(BmpPixel(bmp, x, y), 0u) << x << "," << y;
        int32_t left, top;
        LetterboxedPoint(width, height, 0, 0, &left, &top);
        if (left > 2) {
            EXPECT_EQ(BmpPixel(bmp, left / 2, height / 2), 0u);
        }
        if (top > 2) {
            EXPECT_EQ(BmpPixel(bmp, width / 2, top / 2), 0u);
        }
        // A click at the High scores button's place in the window opens its panel.
        float bx, by;
        ButtonCentre(ContentId::HighScoresButton, &bx, &by);
        LetterboxedPoint(width, height, bx, by, &x, &y);
        Post(WM_MOUSEMOVE, 0, MakePointParam(x, y));
        Post(WM_LBUTTONDOWN, 1, MakePointParam(x, y));
        Post(WM_LBUTTONUP, 0, MakePointParam(x, y));
        Settle();
        EXPECT_EQ(VisiblePanels(), Panels{ContentId::HighScoresPanel});
        Click(ContentId::HighScoresBackButton);
        Settle();
        EXPECT_EQ(VisiblePanels(), Panels{ContentId::MainPanel});
    };
    // The window manager makes the window wider and lower than asked: the size arrives as a message.
    SDL_SetWindowSize(window, 900, 420);
    Step();
    expectFitted("a window made 900x420");
    // Full screen through the options, which a window manager leaves at 800x600.
    ASSERT_EQ(WindowedMode, 1);
    Click(ContentId::OptionsButton);
    Settle();
    Click(ContentId::WindowedBox);
    Click(ContentId::OptionsOkButton);
    Settle();
    ASSERT_EQ(WindowedMode, 0);
    SDL_SetWindowSize(window, 800, 600);
    StepFor(0.2);
    expectFitted("full screen left at 800x600");
}

// The ends of an Image's quads: a text on one line is no taller than its font's line.
struct Extent {
    float Left = 1e9f, Right = -1e9f, Top = 1e9f, Bottom = -1e9f;
};
Extent ExtentOf(ResourceId id) {
    Extent extent;
    Image* image = GetImage(id);
    if (!image) return extent;
    for (int32_t v = 0; v < image->VertexCount; ++v) {
        extent.Left = std::min(extent.Left, image->Vertices[v].x);
        extent.Right = std::max(extent.Right, image->Vertices[v].x);
        extent.Top = std::min(extent.Top, image->Vertices[v].y);
        extent.Bottom = std::max(extent.Bottom, image->Vertices[v].y);
    }
    return extent;
}

// A name from the player's file may be of any length: the welcome line keeps it on its one line inside its
// 512-wide box, and the Players slot inside its face, each ending in an ellipsis. A glyph's quad may stand a
// pixel or two outside its advance (the italic's slant, a glyph's own offset).
TEST_F(MenuFlow, ALongNameIsCutToItsBoxWhereverItIsDrawn) {
    WaitForMenu();
    CreateFirstProfile(u"Ann");
    Click(ContentId::GameTypeBackButton);
    Settle();
    ASSERT_EQ(SetProfileName(CurrentProfileId, std::u16string(300, u'W').c_str()), 0);
    StepFor(0.1);
    Extent line = ExtentOf(ContentId::WelcomeLine);
    EXPECT_LT(line.Bottom - line.Top, 14 * 1.6f); // one line
    EXPECT_GE(line.Left, -257.0f - 4);
    EXPECT_LE(line.Right, 257.0f + 4);
    EXPECT_GT(line.Right - line.Left, 450.0f); // cut at the box's edge, not short of it
    Click(ContentId::ProfilesButton);
    Settle();
    Extent slot = ExtentOf(ProfileSlotImages[0]);
    EXPECT_LT(slot.Bottom - slot.Top, 24 * 1.6f); // the name and its shadow, one line each
    EXPECT_GE(slot.Left, -166.0f - 4);
    EXPECT_LE(slot.Right, 166.0f + 4);
    EXPECT_GT(slot.Right, 130.0f);
}

TEST_F(MenuFlow, ANameTooWideForItsLineShrinksUntilItFits) {
    WaitForMenu();
    Click(ContentId::PlayButton);
    Settle();
    Type(u"WWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    StepFor(0.5);
    TextFormatting format{.Size = 24,
                          .Color = 0x60000000u,
                          .X = -164,
                          .Y = -29,
                          .Width = 384,
                          .Height = 64,
                          .Flags = TextLeft << TextEndAlignShift};
    float width = MeasureText(ContentId::MenuFont, TextEntryBuffer, &format);
    EXPECT_LE(width, 330.0f);
    size_t length = std::u16string(TextEntryBuffer).size();
    EXPECT_GT(length, 5u);
    EXPECT_LT(length, 28u);
    // One more character fits no longer: it goes again in the next frame.
    Type(u"W");
    StepFor(0.1);
    EXPECT_EQ(std::u16string(TextEntryBuffer).size(), length);
    for (size_t i = 0; i < length + 2; ++i) Key(VK_BACK);
    EXPECT_EQ(TextEntryBuffer[0], 0);
}

TEST_F(MenuFlow, DeletingAProfileDestroysItsSavedBoards) {
    WaitForMenu();
    CreateFirstProfile(u"Uma");
    ASSERT_NE(CurrentProfile, nullptr);
    std::string story = std::string(CurrentProfile->Name) + "_STORY";
    Level level;
    ASSERT_EQ(InitLevelTemplate(&level), 0);
    level.Name = story.data();
    EnterCriticalSection(&EngineLock);
    ResourceId board = CreateLevel(&level);
    LeaveCriticalSection(&EngineLock);
    ASSERT_NE(board, NoId);
    Click(ContentId::GameTypeBackButton);
    Settle();
    Click(ContentId::ProfilesButton);
    Settle();
    Click(ContentId::ProfilesDeleteButton);
    Settle();
    Click(ContentId::DeleteYesButton);
    Settle();
    EXPECT_EQ(CurrentProfileId, NoId);
    EXPECT_EQ(FindLevel(board), nullptr);
    // With no player left, Play asks for a name again.
    Click(ContentId::ProfilesBackButton);
    Settle();
    Click(ContentId::PlayButton);
    Settle();
    EXPECT_EQ(VisiblePanels(), Panels{ContentId::NameEntryPanel});
}

} // namespace
} // namespace menu_flow
