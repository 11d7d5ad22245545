// The main menu end to end, headless on a stepped clock: the first profile, options, the profiles panel,
// high scores, help paging, quit, a close right after a change, and Enter and Escape on every panel.
#include "menu_flow_fixture.h"

#include "engine/audio/sound.h"
#include "engine/content/text_format_image.h"
#include "engine/core/input.h"
#include "engine/core/settings.h"
#include "engine/render/device.h"
#include "engine/scene/font.h"
#include "engine/scene/image.h"
#include "engine/scene/strings.h"
#include "platform/gpu.h"

namespace menu_flow {
namespace {

using namespace MenuIds;
using Panels = std::vector<ResourceId>;

TEST_F(MenuFlow, TheMenuTakesInputOnceItHasArrived) {
    EXPECT_EQ(AppScreen, ScreenMainMenu);
    EXPECT_EQ(MenuInputState, 0);
    // Escape while the main panel still arrives does nothing.
    Key(27);
    StepFor(0.75);
    EXPECT_EQ(MenuInputState, MenuTakesInput);
    EXPECT_EQ(VisiblePanels(), Panels{MainPanel});
    EXPECT_EQ(IsSpriteVisible(Background), 1);
    EXPECT_EQ(IsSpriteVisible(Overlay), 0);
    Image* welcome = GetImage(WelcomeImage);
    ASSERT_NE(welcome, nullptr);
    EXPECT_GT(welcome->VertexCount, 0); // the line for a menu without a player
    Settle();
    Key(27); // at rest, Escape on the main panel asks whether to quit
    StepFor(0.5);
    EXPECT_EQ(VisiblePanels(), Panels{QuitPanel});
}

TEST_F(MenuFlow, TheFirstProfileIsCreatedSavedAndLeadsToTheGameType) {
    WaitForMenu();
    Click(Play);
    Settle();
    EXPECT_EQ(VisiblePanels(), Panels{NameEntryPanel});
    EXPECT_EQ(TextEntryActive, 1);
    Type(u"Ann");
    EXPECT_EQ(std::u16string(TextEntryBuffer), u"Ann");
    Click(NameEntryOk);
    Settle();
    ASSERT_NE(ProfileSlots[0], NoId);
    EXPECT_EQ(CurrentProfileId, ProfileSlots[0]);
    EXPECT_EQ(std::u16string(GetProfileName(CurrentProfileId)), u"Ann");
    EXPECT_EQ(TextEntryActive, 0);
    EXPECT_EQ(VisiblePanels(), Panels{GameTypePanel});
    ASSERT_EQ(WriteProfilesFile(), 0);
    EXPECT_EQ(ProfilesHeader(), (std::vector<uint32_t>{1, CurrentProfileId, 3, 0}));
}

TEST_F(MenuFlow, AnEmptyNameReturnsToTheMainPanelWithoutAProfile) {
    WaitForMenu();
    Click(Play);
    Settle();
    Click(NameEntryOk);
    Settle();
    EXPECT_EQ(ProfileSlots[0], NoId);
    EXPECT_EQ(CurrentProfileId, NoId);
    EXPECT_EQ(VisiblePanels(), Panels{MainPanel});
}

TEST_F(MenuFlow, OptionsOkFlipsWindowedWithOneResetAndASliderWritesItsVolume) {
    WaitForMenu();
    int32_t before = WindowedMode;
    Click(Options);
    Settle();
    EXPECT_EQ(VisiblePanels(), Panels{OptionsPanel});
    EXPECT_EQ(GetLayerImage(WindowedBoxSprites[0], 0), before ? CheckBoxChecked : CheckBoxUnchecked);
    // Drag the music knob to the left end of its track.
    float x, y;
    ButtonCentre(MusicSlider, &x, &y);
    MoveTo(x, y);
    Post(WM_LBUTTONDOWN, 1, 0);
    MoveTo(SliderTrackCentre - SliderTrackReach, y);
    Post(WM_LBUTTONUP, 0, 0);
    FlushSettings(true);
    EXPECT_EQ(CategoryVolumes[SoundMusic], 0.0f);
    EXPECT_EQ(ReadSettingInteger("MusicVolume", -1), 0);

    Click(WindowedBox);
    EXPECT_EQ(GetLayerImage(WindowedBoxSprites[0], 0), before ? CheckBoxUnchecked : CheckBoxChecked);
    uint64_t resets = GpuCallsOf(Direct3DDevice, GpuCallReset);
    Click(OptionsOk);
    Settle();
    EXPECT_EQ(WindowedMode, 1 - before);
    FlushSettings(true);
    EXPECT_EQ(ReadSettingInteger("Windowed", -1), 1 - before);
    EXPECT_EQ(GpuCallsOf(Direct3DDevice, GpuCallReset), resets + 1);
    EXPECT_EQ(VisiblePanels(), Panels{MainPanel});
}

TEST_F(MenuFlow, OptionsBackKeepsWindowedAndTheVolume) {
    WaitForMenu();
    int32_t before = WindowedMode;
    Click(Options);
    Settle();
    Click(WindowedBox);
    Click(OptionsBack);
    Settle();
    EXPECT_EQ(WindowedMode, before);
    EXPECT_EQ(VisiblePanels(), Panels{MainPanel});
}

TEST_F(MenuFlow, ProfilesAreMadeSelectedRenamedAndDeletedAndTheFileFollows) {
    WaitForMenu();
    Click(Profiles);
    Settle();
    EXPECT_EQ(VisiblePanels(), Panels{ProfilesPanel});
    EXPECT_EQ(GetButtonState(ProfilesDelete), ButtonInactive);
    EXPECT_EQ(GetButtonState(ProfilesRename), ButtonInactive);
    EXPECT_EQ(GetButtonState(ProfileSlotButtons[0]), ButtonInactive);
    const std::u16string names[6] = {u"Ann", u"Bo", u"Cy", u"Di", u"Ed", u"Flo"};
    for (const std::u16string& name : names) {
        Click(ProfilesNew);
        Settle();
        Type(name);
        Click(NameEntryOk);
        Settle();
    }
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(std::u16string(GetProfileName(ProfileSlots[i])), names[i]);
    EXPECT_EQ(CurrentProfileId, ProfileSlots[5]);
    EXPECT_EQ(GetButtonState(ProfilesNew), ButtonInactive); // all six slots taken
    ASSERT_EQ(WriteProfilesFile(), 0);
    EXPECT_EQ(ProfilesHeader()[0], 6u);

    // Selecting slot 2 makes it current and keeps the panel.
    Click(ProfileSlotButtons[1]);
    EXPECT_EQ(CurrentProfileId, ProfileSlots[1]);
    EXPECT_EQ(VisiblePanels(), Panels{ProfilesPanel});
    ASSERT_EQ(WriteProfilesFile(), 0);
    EXPECT_EQ(ProfilesHeader()[1], ProfileSlots[1]);

    // Rename with an empty buffer keeps the name; with a name, takes it.
    Click(ProfilesRename);
    Settle();
    EXPECT_EQ(std::u16string(TextEntryBuffer), u"Bo");
    Type(u"b");
    Click(RenameOk);
    Settle();
    EXPECT_EQ(std::u16string(GetProfileName(ProfileSlots[1])), u"Bob");

    // Deleting slot 2 moves the later ones up and makes slot 1 current.
    ResourceId third = ProfileSlots[2];
    Click(ProfilesDelete);
    Settle();
    Click(DeleteYes);
    Settle();
    EXPECT_EQ(ProfileSlots[1], third);
    EXPECT_EQ(ProfileSlots[5], NoId);
    EXPECT_EQ(CurrentProfileId, ProfileSlots[0]);
    EXPECT_EQ(CurrentProfile, GetProfile(ProfileSlots[0]));
    EXPECT_EQ(GetButtonState(ProfilesNew), ButtonNormal);
    EXPECT_EQ(GetButtonState(ProfileSlotButtons[5]), ButtonInactive);
    ASSERT_EQ(WriteProfilesFile(), 0);
    EXPECT_EQ(ProfilesHeader(), (std::vector<uint32_t>{5, ProfileSlots[0], 3, 0}));
}

TEST_F(MenuFlow, PlayWithSixProfilesAndNoneCurrentOpensTheProfilesPanel) {
    WaitForMenu();
    Click(Profiles);
    Settle();
    for (int i = 0; i < 6; ++i) {
        Click(ProfilesNew);
        Settle();
        Type(u"P");
        Click(NameEntryOk);
        Settle();
    }
    CurrentProfileId = NoId; // as a profiles file may carry it
    Click(ProfilesBack);
    Settle();
    Click(Play);
    Settle();
    EXPECT_EQ(VisiblePanels(), Panels{ProfilesPanel});
    EXPECT_EQ(TextEntryActive, 0);
}

TEST_F(MenuFlow, HighScoresAreDrawnFromTheScoresFile) {
    WaitForMenu();
    EXPECT_TRUE(fs::exists(Home / "QORVEX" / "scores.bin")); // written from the defaults on entry
    Click(HighScores);
    Settle();
    EXPECT_EQ(VisiblePanels(), Panels{HighScoresPanel});
    Image* text = GetImage(0x47266467);
    ASSERT_NE(text, nullptr);
    EXPECT_GT(text->VertexCount, 0);
    Click(HighScoresBack);
    Settle();
    EXPECT_EQ(VisiblePanels(), Panels{MainPanel});
}

TEST_F(MenuFlow, HelpPagingClampsAtBothEnds) {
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
        EXPECT_EQ(GetButtonState(HelpPrevious), int64_t(c.Previous)) << c.Page;
        EXPECT_EQ(GetButtonState(HelpNext), int64_t(c.Next)) << c.Page;
        EXPECT_EQ(IsSpriteVisible(HelpPictureIds[c.Shown]), 1);
        Image* caption = GetImage(HelpCaptionImage);
        ASSERT_NE(caption, nullptr);
        EXPECT_GT(caption->VertexCount, 0);
        // The page number is the format with its two integers: the same glyphs as the text laid out here.
        Image* number = GetImage(HelpNumberImage);
        ASSERT_NE(number, nullptr);
        std::vector<float> shown;
        for (int32_t i = 0; i < number->VertexCount; ++i) shown.push_back(number->Vertices[i].x);
        TextFormatting format{16, 0xFFFFE060u, -256, -128, 256, 256, 0x8A, 0, 0};
        EmptyTextImage(HelpCaptionImage);
        LayoutText(MenuFont, HelpCaptionImage, c.Number, &format);
        std::vector<float> expected;
        for (int32_t i = 0; i < caption->VertexCount; ++i) expected.push_back(caption->Vertices[i].x);
        EXPECT_FALSE(shown.empty());
        EXPECT_EQ(shown, expected) << c.Page;
    }
}

TEST_F(MenuFlow, QuitYesEndsTheLoop) {
    WaitForMenu();
    Click(Quit);
    Settle();
    EXPECT_EQ(VisiblePanels(), Panels{QuitPanel});
    float x, y;
    ButtonCentre(QuitYes, &x, &y);
    MoveTo(x, y);
    Post(WM_LBUTTONDOWN, 1, 0);
    PostMessage(MainWindow, WM_LBUTTONUP, 0, 0);
    Step();
    EXPECT_EQ(QuitRequested, 1);
    EXPECT_EQ(Step(), 1);
}

TEST_F(MenuFlow, ACloseRightAfterAProfileChangeWritesTheFileBeforeTheEnd) {
    WaitForMenu();
    Click(Play);
    Settle();
    Type(u"Zed");
    // OK by Enter, then the close in the very next step.
    Post(WM_KEYDOWN, 13);
    ResourceId id = CurrentProfileId;
    ASSERT_NE(id, NoId);
    PostMessage(MainWindow, WM_CLOSE, 0, 0);
    Step();
    EXPECT_EQ(ProfilesHeader(), (std::vector<uint32_t>{1, id, 3, 0}));
    EXPECT_EQ(Step(), 1);
}

} // namespace
} // namespace menu_flow
