// The main window headless: settings and their checks, window modes, the letterbox, and input through the
// message queue and the main loop.
#include "frontend/shell/main_window.h"

#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/content/button.h"
#include "engine/core/input.h"
#include "engine/core/memory.h"
#include "engine/core/settings.h"
#include "engine/lifecycle.h"
#include "engine/render/device.h"
#include "engine/render/screen.h"
#include "engine/scene/emiter.h"
#include "engine/scene/sprite.h"
#include "engine/scene/strings.h"
#include "engine/timer/clock.h"
#include "engine/tracked_window.h"
#include "frontend/shell/shell.h"

#include <SDL.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Fixture for the window tests. SetUp points the settings at a config.ini in a folder of the
// test's own and replaces the desktop's size by a made-up one. A test writes its settings, calls
// Start, posts messages and drains them with DispatchAll, then looks at the globals and reads the
// file back. The window code keeps its state in globals that outlive a test, so what SetUp and
// TearDown do not reset, a test puts back itself.
struct MainWindowTest : ::testing::Test {
    std::string folder;
    char configBlock[260] = {};

    void SetUp() override {
        // The process id and the test's name keep parallel runs and neighbouring tests out of each
        // other's config.ini; what a killed run left under the same name is removed first.
        folder = std::filesystem::temp_directory_path() /
                 ("quendril-window-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::string path = folder + "/config.ini";
        // string::copy writes no terminating NUL. The block starts zeroed and its last byte is
        // never written, so the path stays terminated even when it is cut.
        path.copy(configBlock, sizeof configBlock - 1);
        ConfigPath = configBlock;
        // Must precede Start: ApplyWindowMode takes its defaults and its limits from the desktop's
        // size, and the expected numbers below are worked out for 1280x1024.
        SetDesktopSizeOverride(1280, 1024);
        LoadMode = LoadFromPackages;
        AppScreen = ScreenNone;
        KeyHandler = nullptr;
        for (auto& s : Screens) s = {};
        MouseLeftState = MouseMiddleState = MouseRightState = ButtonUp;
        // With -1 the "Windowed" setting decides the mode and is written back. A choice left by an
        // earlier test would override the file and keep it from being written.
        WindowModeOverride = -1;
    }
    // The window and its device, then the engine, as start-up does.
    int Start() {
        if (InitMainWindow() != 0) return -1;
        engineUp = InitEngine() == 0;
        return engineUp ? 0 : -1;
    }
    bool engineUp = false;
    // The engine goes down before the window whose device it draws with. Pending settings are
    // flushed while ConfigPath still names this test's file, and only then is the folder removed.
    void TearDown() override {
        if (engineUp) ShutdownEngine();
        if (MainWindow != NoWindow) DestroyMainWindow();
        // DestroyMainWindow unregisters the class too. This call covers a start that failed
        // between registering the class and making the window; otherwise it finds nothing to do,
        // and its result is not looked at.
        UnregisterWindowClass(MainWindowClass, AppInstance);
        MainWindowAlive = 0;
        ClearMessageQueue();
        FlushSettings(true);
        ConfigPath = nullptr;
        SetDesktopSizeOverride(0, 0);
        std::filesystem::remove_all(folder);
    }
    // Opening the stream truncates the file, so each call replaces all settings, including those
    // the program wrote back; a key not named takes its default again. The temporary stream closes
    // at the end of the statement, before anything reads the file.
    void WriteConfig(const std::string& text) {
        std::ofstream(folder + "/config.ini") << "[Settings]\n" << text;
    }
    // The odd default tells a key that is missing from one stored as 0.
    int Setting(const char* key) { return ReadSettingInteger(key, -12345); }
    // Takes and dispatches every queued message, one at a time with the EngineLock held, as the main loop
    // does.
    void DispatchAll() {
        WindowMessage m;
        while (PeekMessage(&m)) {
            GetMessage(&m);
            // The lock is a precondition of the window procedure, not just a habit of the loop:
            // ResetDevice leaves EngineLock while it makes the textures again and enters it
            // afterwards, so its caller must hold it.
            EnterCriticalSection(&EngineLock);
            DispatchMessage(&m);
            LeaveCriticalSection(&EngineLock);
        }
    }
};

// ScreenWidth and ScreenHeight default to the desktop's size, hence 1280x1024. "Windowed" reads as
// 0 and is written out because no command line choice is in force.
TEST_F(MainWindowTest, NoSettingsFileGivesFullScreenAtTheDesktopSizeAndWritesWindowed) {
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(WindowedMode, 0);
    EXPECT_EQ(BackBufferWidth, 1280);
    EXPECT_EQ(BackBufferHeight, 1024);
    EXPECT_EQ(GetWindowStyle(MainWindow), WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(GetWindowTitle(MainWindow), "Quendril");
    EXPECT_EQ(Setting("Windowed"), 0);
    EXPECT_EQ(Setting("Left"), -12345); // full screen neither checks nor writes the windowed place
    EXPECT_EQ(MainWindowAlive, 1);
    EXPECT_NE(FindTrackedWindow(MainWindow), nullptr);
    // The window carries the tracking layer's procedure, although ApplyWindowMode passes
    // MainWindowProc to CreateTrackedWindow.
    EXPECT_EQ(GetWindowProc(MainWindow), &TrackedWindowProc);
}

TEST_F(MainWindowTest, WindowedWithTheDefaults) {
    WriteConfig("Windowed=1\n");
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(WindowedMode, 1);
    // The flag is set when either side of the desktop is no larger than the window's: here 1280 >
    // 1024 and 1024 > 768, so it stays 0.
    EXPECT_EQ(WindowedUnavailable, 0);
    TrackedWindow* record = FindTrackedWindow(MainWindow);
    ASSERT_NE(record, nullptr);
    // The client area keeps the size asked for, since AdjustWindowRectEx adds the frame around it
    // to get the outer size.
    EXPECT_EQ(record->ClientWidth, 1024);
    EXPECT_EQ(record->ClientHeight, 768);
    EXPECT_EQ(WindowLeft, 100);
    EXPECT_EQ(WindowTop, 100);
    EXPECT_EQ(ScreenTransform.ScaleX, 1.0f);
    // Left and top are the rounded offset plus 1, right and bottom the offset plus the scaled
    // size. At scale 1 with no offset that gives 1, 1, 1024, 768.
    EXPECT_EQ(ViewportRect.Left, 1);
    EXPECT_EQ(ViewportRect.Top, 1);
    EXPECT_EQ(ViewportRect.Right, 1024);
    EXPECT_EQ(ViewportRect.Bottom, 768);
    EXPECT_EQ(Setting("Left"), 100);
    EXPECT_EQ(Setting("Top"), 100);
    EXPECT_EQ(Setting("Windowed"), 1);
    EXPECT_TRUE(GetWindowStyle(MainWindow) & WS_VISIBLE);
}

// WindowedUnavailable only reports: 1024 <= 1024 sets it, yet ApplyWindowMode opens the window all
// the same. A "Windowed" of 7 counts as windowed and is stored back as 1.
TEST_F(MainWindowTest, ADesktopNoLargerThanTheWindowStillOpensAWindow) {
    SetDesktopSizeOverride(1024, 768);
    WriteConfig("Windowed=7\n");
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(WindowedUnavailable, 1);
    EXPECT_EQ(WindowedMode, 1);
    EXPECT_EQ(Setting("Windowed"), 1);
    EXPECT_FALSE(GetWindowStyle(MainWindow) & WS_POPUP);
}

// The size is clamped to the desktop first, then Left and Top so that the whole window lies on it; the
// place in use is written back.
TEST_F(MainWindowTest, AWindowLiesWhollyOnTheDesktop) {
    // Left is clamped to 0..desktop width - width and Top likewise. For 800x600 on 1280x1024 the
    // limits are 480 and 424, so 900, 700 becomes 480, 424, while 200, 150 stays. A Width of -5
    // takes the default 1024, and 2000 is cut to the desktop before the place is clamped.
    struct Case {
        int32_t desktopWidth, desktopHeight;
        const char* config;
        int32_t left, top, width, height;
    } cases[] = {
        {1024, 768, "Width=1024\nHeight=768\n", 0, 0, 1024, 768},
        {1024, 768, "Width=-5\n", 0, 0, 1024, 768},
        {1024, 768, "Width=2000\nHeight=2000\nLeft=300\nTop=300\n", 0, 0, 1024, 768},
        {1280, 1024, "Width=800\nHeight=600\nLeft=900\nTop=700\n", 480, 424, 800, 600},
        {1280, 1024, "Width=800\nHeight=600\nLeft=-50\nTop=-9999\n", 0, 0, 800, 600},
        {1280, 1024, "Width=800\nHeight=600\nLeft=200\nTop=150\n", 200, 150, 800, 600},
    };
    // The window is made once. Each case then goes through the branch of ApplyWindowMode that
    // restyles and moves an existing window.
    WriteConfig("Windowed=1\n");
    ASSERT_EQ(Start(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        SetDesktopSizeOverride(c.desktopWidth, c.desktopHeight);
        // Rewriting the file drops the Left and Top that the previous case stored, so a case that
        // names neither starts from 100, 100.
        WriteConfig(std::string(c.config) + "Windowed=1\n");
        ASSERT_EQ(ApplyWindowMode(), 0);
        TrackedWindow* record = FindTrackedWindow(MainWindow);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(WindowLeft, c.left);
        EXPECT_EQ(WindowTop, c.top);
        EXPECT_EQ(BackBufferWidth, c.width);
        EXPECT_EQ(BackBufferHeight, c.height);
        EXPECT_EQ(Setting("Left"), c.left);
        EXPECT_EQ(Setting("Top"), c.top);
        EXPECT_LE(WindowLeft + BackBufferWidth, c.desktopWidth);
        EXPECT_LE(WindowTop + BackBufferHeight, c.desktopHeight);
    }
}

// The file asks for full screen, but InitMainWindow forces windowed mode after reading it, and
// ApplyWindowMode takes WS_VISIBLE out of the style. The forced mode is stored like a chosen one,
// as no override is set.
TEST_F(MainWindowTest, ABuildRunIsWindowedHiddenAndStoresWindowed) {
    LoadMode = LastBuildMode;
    WriteConfig("Windowed=0\n");
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(WindowedMode, 1);
    EXPECT_EQ(Setting("Windowed"), 1);
    EXPECT_FALSE(GetWindowStyle(MainWindow) & WS_VISIBLE);
    // The SDL window itself must be hidden too, not only the style bits kept for it.
    EXPECT_FALSE(SDL_GetWindowFlags(GetSdlWindow(MainWindow)) & SDL_WINDOW_SHOWN);
}

TEST_F(MainWindowTest, SettingsAreCheckedWhenRead) {
    // Volumes are clamped to 0..1000 and divided by 1000: -3 gives 0, 5000 gives 1, 250 gives
    // 0.25. A negative Slow becomes 0. Dots, backslashes and spaces are not allowed in a language
    // name, so the whole name falls back to "english" and is not trimmed. A Width of 0 or less
    // takes 1024, and one of 999999 is cut to 1280.
    struct Case {
        const char* config;
        const char* language;
        int32_t slow;
        float music, fx, speech;
        int32_t width, height;
    } cases[] = {
        {"", "english", 0, 1, 1, 1, 1024, 768},
        {"Slow=-4\nMusicVolume=-3\nFXVolume=5000\nSpeechVolume=250\n", "english", 0, 0, 1, 0.25f, 1024, 768},
        {"Slow=2\nLanguage=fr_CA-2\nWidth=0\nHeight=-5\n", "fr_CA-2", 2, 1, 1, 1, 1024, 768},
        {"Language=..\\..\\etc\nWidth=800\nHeight=600\n", "english", 0, 1, 1, 1, 800, 600},
        {"Language=en glish\nWidth=999999\n", "english", 0, 1, 1, 1, 1280, 768}, // the 1280x1024 desktop's
        {"Width=16384\nHeight=16384\n", "english", 0, 1, 1, 1, 1280, 1024},
        {"Language=\n", "english", 0, 1, 1, 1, 1024, 768},
    };
    WriteConfig("Windowed=1\n");
    ASSERT_EQ(Start(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        WriteConfig(std::string(c.config) + "Windowed=1\n");
        // Reads the language, the clock factor and the volumes. The sizes are read by
        // ApplyWindowMode, which is why each case calls both.
        ReadStartupSettings();
        EXPECT_STREQ(LanguageName, c.language);
        EXPECT_EQ(SlowFactor, c.slow);
        EXPECT_FLOAT_EQ(SettingVolumes[0], c.music);
        EXPECT_FLOAT_EQ(SettingVolumes[1], c.fx);
        EXPECT_FLOAT_EQ(SettingVolumes[2], c.speech);
        ASSERT_EQ(ApplyWindowMode(), 0);
        EXPECT_EQ(BackBufferWidth, c.width);
        EXPECT_EQ(BackBufferHeight, c.height);
    }
    // A full screen takes the display's nearest mode, the desktop's own size here.
    WriteConfig("Windowed=0\nScreenWidth=16384\nScreenHeight=16384\nAdapter=3\n");
    ReadStartupSettings();
    // One adapter is offered, so 0 is the sole valid index and 3 falls back to it.
    EXPECT_EQ(AdapterIndex, 0u);
    ASSERT_EQ(ApplyWindowMode(), 0);
    EXPECT_EQ(BackBufferWidth, 1280);
    EXPECT_EQ(BackBufferHeight, 1024);
    // SetUp does not reset the clock's factor, so it is left at 0 for the tests that follow.
    SlowFactor = 0;
}

// What a volume slider's drag sets: its category's volume, and its setting in thousandths, rounded to even.
TEST_F(MainWindowTest, VolumeSlidersSetTheirVolumesAndTheSettings) {
    // The setting is the value times 1000, rounded: 120.5 / 240 is about 0.50208 and gives 502.
    // Ties go to the even neighbour, so 0.5 becomes 0 and 1.5 becomes 2.
    struct Case {
        ResourceId slider;
        float value;
        uint32_t category;
        const char* key;
        int32_t setting;
    } cases[] = {
        {ContentId::MusicSlider, 0.25f, SoundMusic, "MusicVolume", 250},
        {ContentId::MusicSlider, 0, SoundMusic, "MusicVolume", 0},
        {ContentId::MusicSlider, 1, SoundMusic, "MusicVolume", 1000},
        {ContentId::SpeechSlider, 0.625f, SoundSpeech, "SpeechVolume", 625},
        {ContentId::EffectsSlider, 120.5f / 240, SoundEffects, "FXVolume", 502},
        {ContentId::EffectsSlider, 0.0005f, SoundEffects, "FXVolume", 0}, // half-way: to even
        {ContentId::EffectsSlider, 0.0015f, SoundEffects, "FXVolume", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + std::string(" ") + std::to_string(c.value));
        // No case uses 0.75, so a volume written to the wrong category shows in the loop below.
        for (float& volume : CategoryVolumes) volume = 0.75f;
        ASSERT_TRUE(VolumeSliders.IsSlider(c.slider));
        VolumeSliders.Moved(c.slider, c.value);
        for (uint32_t category = 0; category < SoundCategoryCount; ++category)
            EXPECT_FLOAT_EQ(CategoryVolumes[category], category == c.category ? c.value : 0.75f);
        // The slider's setting goes through WriteSettingIntegerSoon, which may hold it back; the
        // flush puts it in the file before it is read.
        ASSERT_EQ(FlushSettings(true), 0);
        EXPECT_EQ(Setting(c.key), c.setting);
    }
    // Any other Button is no slider, and its report would set nothing.
    EXPECT_FALSE(VolumeSliders.IsSlider(ContentId::WindowedBox));
    for (float& volume : CategoryVolumes) volume = 0.75f;
    // SetVolumeFromSlider finds no table entry for this button and returns before it touches a
    // volume or a setting.
    VolumeSliders.Moved(ContentId::WindowedBox, 0.5f);
    for (float volume : CategoryVolumes) EXPECT_EQ(volume, 0.75f);
    // The category volumes are globals that SetUp leaves alone, so they go back to full here.
    for (float& volume : CategoryVolumes) volume = 1;
}

TEST_F(MainWindowTest, LetterboxTable) {
    // The smaller of width / 1024 and height / 768 is the scale, and the space left over is halved
    // into the offset. For 1024x600 the scale is 600 / 768 = 0.78125, the picture is 800 wide, the
    // offset is (1024 - 800) / 2 = 112, and the rectangle runs from 113 to 912. For 1920x1080 it
    // is 1.40625, 1440 wide, offset 240, right edge 1680.
    struct Case {
        int32_t width, height;
        float scale, offsetX, offsetY;
        ScreenRect rect;
    } cases[] = {
        {1024, 768, 1.0f, 0, 0, {1, 1, 1024, 768}},
        {1024, 600, 0.78125f, 112, 0, {113, 1, 912, 600}},
        {1920, 1080, 1.40625f, 240, 0, {241, 1, 1680, 1080}},
        {1024, 1024, 1.0f, 0, 128, {1, 129, 1024, 896}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        BackBufferWidth = c.width;
        BackBufferHeight = c.height;
        UpdateLetterbox();
        // Exact comparison works because these scales are binary fractions: 0.78125 is 25/32 and
        // 1.40625 is 45/32.
        EXPECT_EQ(ScreenTransform.ScaleX, c.scale);
        EXPECT_EQ(ScreenTransform.ScaleY, c.scale);
        EXPECT_EQ(ScreenTransform.ScaleZ, 1.0f);
        EXPECT_EQ(ScreenTransform.OffsetX, c.offsetX);
        EXPECT_EQ(ScreenTransform.OffsetY, c.offsetY);
        EXPECT_EQ(ViewportRect.Left, c.rect.Left);
        EXPECT_EQ(ViewportRect.Top, c.rect.Top);
        EXPECT_EQ(ViewportRect.Right, c.rect.Right);
        EXPECT_EQ(ViewportRect.Bottom, c.rect.Bottom);
    }
}

// --windowed and --fullscreen choose the window of one run: the stored setting stays, until the player
// switches the mode in that run, which is stored as always.
TEST_F(MainWindowTest, TheCommandLinesWindowIsForThisRunOnly) {
    WriteConfig("Windowed=0\n");
    WindowModeOverride = 1;
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(WindowedMode, 1);
    EXPECT_FALSE(GetWindowStyle(MainWindow) & WS_POPUP);
    // The mode in use still equals the override, so ApplyWindowMode skips the write and the file
    // keeps its 0.
    EXPECT_EQ(Setting("Windowed"), 0);
    PostMessage(MainWindow, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    DispatchAll();
    EXPECT_EQ(WindowedMode, 0);
    // The stored setting was 0 before the switch as well, so it is the cleared override that shows
    // the command line's choice has ended.
    EXPECT_EQ(WindowModeOverride, -1);
    EXPECT_EQ(Setting("Windowed"), 0);
}

TEST_F(MainWindowTest, TheCommandLinesFullScreenLeavesAWindowedSetting) {
    WriteConfig("Windowed=1\n");
    WindowModeOverride = 0;
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(WindowedMode, 0);
    EXPECT_EQ(GetWindowStyle(MainWindow), WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(Setting("Windowed"), 1);
    // The player's switch in the run is theirs, and stored.
    WindowedMode = 1;
    // ApplyWindowMode notices that the mode (1) differs from the override (0), drops the override,
    // and from then on stores the mode.
    ASSERT_EQ(ApplyWindowMode(), 0);
    EXPECT_EQ(WindowModeOverride, -1);
    EXPECT_EQ(Setting("Windowed"), 1);
    WindowedMode = 0;
    ASSERT_EQ(ApplyWindowMode(), 0);
    // The file held 1 until now, so this 0 proves that switches are written again once the
    // override is gone.
    EXPECT_EQ(Setting("Windowed"), 0);
}

TEST_F(MainWindowTest, TheMaximiseCommandSwitchesToFullScreenAndStoresIt) {
    WriteConfig("Windowed=1\n");
    ASSERT_EQ(Start(), 0);
    ASSERT_EQ(WindowedMode, 1);
    // The window procedure takes this command itself and does not pass it on: it stores the mode,
    // places the window again, resets the device and refits the letterbox.
    PostMessage(MainWindow, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    DispatchAll();
    EXPECT_EQ(WindowedMode, 0);
    EXPECT_EQ(Setting("Windowed"), 0);
    EXPECT_EQ(GetWindowStyle(MainWindow), WS_POPUP | WS_VISIBLE);
    // The made-up 1280x1024 desktop's full screen: a window of its size at its origin.
    int x = -1, y = -1, width = 0, height = 0;
    SDL_GetWindowPosition(GetSdlWindow(MainWindow), &x, &y);
    SDL_GetWindowSize(GetSdlWindow(MainWindow), &width, &height);
    EXPECT_EQ(std::vector<int>({x, y, width, height}), std::vector<int>({0, 0, 1280, 1024}));
    EXPECT_EQ(BackBufferWidth, 1280);
    // The smaller of 1280 / 1024 = 1.25 and 1024 / 768 = 1.33, so the bars lie above and below.
    EXPECT_EQ(ScreenTransform.ScaleX, 1.25f);
    // Minimise and restore follow the commands.
    PostMessage(MainWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    DispatchAll();
    // The flag is set before the command goes on to DefWindowProc; while it is 1, WM_SIZE does not
    // change the back buffer's size.
    EXPECT_EQ(Minimized, 1);
    PostMessage(MainWindow, WM_SYSCOMMAND, SC_RESTORE, 0);
    DispatchAll();
    EXPECT_EQ(Minimized, 0);
}

// The options panel's Windowed box: four sprites whose layer 0 shows checked or unchecked (names made by
// tools/name_solver for the ids the code looks up).
void MakeWindowedBox() {
    static const char* names[] = {"WindowedBox_jmjimnhohkj", "WindowedBox_kkihhhhijohh",
                                  "WindowedBox_ojmimljjkij", "WindowedBox_mnlihjonmmjh"};
    for (const char* name : names) {
        Sprite sprite;
        InitSpriteTemplate(&sprite);
        sprite.Name = const_cast<char*>(name);
        Layer layer;
        InitLayerTemplate(&layer);
        sprite.LayerCount = 1;
        sprite.Layers = &layer;
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_NE(CreateSprite(&sprite), NoId);
    }
}

TEST_F(MainWindowTest, ActivationResetsOnlyInFullScreenAndTheBoxShowsTheMode) {
    WriteConfig("Windowed=1\n");
    ASSERT_EQ(Start(), 0);
    MakeWindowedBox();
    // Resets are compared with this count, not with 0, so that those made during start-up do not
    // matter.
    uint64_t resets = GpuCallsOf(Direct3DDevice, GpuCallReset);
    PostMessage(MainWindow, WM_ACTIVATE, WA_ACTIVE, 0);
    DispatchAll();
    EXPECT_EQ(GpuCallsOf(Direct3DDevice, GpuCallReset), resets); // windowed: nothing to reset
    PostMessage(MainWindow, WM_SYSCOMMAND, SC_MAXIMIZE_CAPTION, 0);
    DispatchAll();
    // The caption's variant of the command takes the same path as SC_MAXIMIZE, with exactly one
    // device reset.
    EXPECT_EQ(GpuCallsOf(Direct3DDevice, GpuCallReset), resets + 1);
    // ResetDevice sets the image on all four looks of the box, so the right one shows whichever
    // look the button has at the moment.
    for (ResourceId box : {ContentId::WindowedBoxNormal, ContentId::WindowedBoxOver,
                           ContentId::WindowedBoxPushed, ContentId::WindowedBoxInactive})
        EXPECT_EQ(GetLayerImage(box, 0), ContentId::CheckBoxUnchecked); // unchecked: full screen
    PostMessage(MainWindow, WM_ACTIVATE, WA_INACTIVE, 0);
    PostMessage(MainWindow, WM_ACTIVATE, WA_ACTIVE, 0);
    DispatchAll();
    // Losing focus only pauses the music; the one further reset comes from getting it back in full
    // screen.
    EXPECT_EQ(GpuCallsOf(Direct3DDevice, GpuCallReset), resets + 2); // back to an active full screen
    // Called outside the message loop, ResetDisplayMode needs the lock taken by hand, since
    // ResetDevice leaves and re-enters it.
    EnterCriticalSection(&EngineLock);
    WindowedMode = 1;
    EXPECT_EQ(ResetDisplayMode(), 0);
    LeaveCriticalSection(&EngineLock);
    EXPECT_EQ(GetLayerImage(ContentId::WindowedBoxNormal, 0),
              ContentId::CheckBoxChecked); // checked: windowed
    // ApplyWindowMode read the windowed size again, and with no Width in the file that is the
    // default 1024.
    EXPECT_EQ(BackBufferWidth, 1024);
    DestroyAllSprites();
}

// Button handlers are plain functions without a context argument, so the count lives at namespace
// scope.
int MenuPresses = 0;
int PressMenu() {
    ++MenuPresses;
    return 0;
}
// Read by the InPlay hook below, a lambda without captures, which could not reach a plain local of
// the test.
int32_t Playing = 0;

TEST_F(MainWindowTest, LosingFocusInPlayPressesTheInGameMenuButton) {
    WriteConfig("Windowed=1\n");
    ASSERT_EQ(Start(), 0);
    ASSERT_EQ(EnableButtons(), 0);
    Button t;
    InitButtonTemplate(&t);
    t.Name = const_cast<char*>("GameMenunojhnjmmlijj"); // the in-game menu button's id
    // The button needs a sprite for each of its four looks; the pointers let one loop make the
    // sprites and fill in their ids.
    ResourceId* looks[4] = {&t.NormalID, &t.OverID, &t.PushedID, &t.InactiveID};
    for (int i = 0; i < 4; ++i) {
        Sprite s;
        InitSpriteTemplate(&s);
        std::string name = "menu look " + std::to_string(i);
        s.Name = name.data();
        *looks[i] = CreateSprite(&s);
    }
    ResourceId menu = CreateButton(&t);
    // The id comes from the button's name and must match the constant that WM_ACTIVATE passes to
    // CallButtonHandler; otherwise the press would go to another id.
    ASSERT_EQ(menu, ContentId::InGameMenuButton);
    SetButtonHandler(menu, PressMenu);
    Hooks.InPlay = [] { return Playing; };
    // It handles nothing, but it has to be there: WM_ACTIVATE presses the menu button only when
    // play is on and a key handler is installed.
    KeyHandler = [](uint32_t, int32_t) -> int32_t { return 0; };
    MenuPresses = 0;
    for (int32_t playing : {0, 1}) {
        Playing = playing;
        PostMessage(MainWindow, WM_ACTIVATE, WA_INACTIVE, 0);
        PostMessage(MainWindow, WM_ACTIVATE, WA_ACTIVE, 0);
        DispatchAll();
        // The count is not cleared between the rounds: 0 after the round out of play, 1 after the
        // round in play. Getting the focus back presses nothing.
        EXPECT_EQ(MenuPresses, playing);
    }
    // SetUp does not clear the hooks, so a hook left here would act in later tests.
    Hooks.InPlay = nullptr;
    KeyHandler = nullptr;
    EXPECT_EQ(DestroyAllButtons(), 0);
    DestroyAllSprites();
}

TEST_F(MainWindowTest, AMoveOfTheWindowIsStored) {
    WriteConfig("Windowed=1\n");
    ASSERT_EQ(Start(), 0);
    // Any flag besides SWP_NOMOVE makes the procedure store the place, so SWP_NOSIZE marks a pure
    // move. The message carries only a pointer to this local, which must live until DispatchAll
    // has run.
    WindowPos pos{300, 200, 1024, 768, SWP_NOSIZE};
    PostMessage(MainWindow, WM_WINDOWPOSCHANGED, 0, intptr_t(&pos));
    DispatchAll();
    FlushSettings(true);
    EXPECT_EQ(WindowLeft, 300);
    EXPECT_EQ(Setting("Left"), 300);
    EXPECT_EQ(Setting("Top"), 200);
    // With SWP_NOMOVE as its only flag the message is ignored; were it not, the 0, 0 here would
    // replace 300, 200.
    WindowPos resize{0, 0, 800, 600, SWP_NOMOVE}; // a resize alone keeps the place
    PostMessage(MainWindow, WM_WINDOWPOSCHANGED, 0, intptr_t(&resize));
    DispatchAll();
    EXPECT_EQ(WindowLeft, 300);
}

TEST_F(MainWindowTest, TextEntryKeepsAllowedCharactersUpTo127) {
    ASSERT_EQ(Start(), 0);
    char name[] = "NameCharacters_ojokokkhjhj";
    // TypeCharacter looks each character up in this text, so only these three can be entered.
    char16_t allowed[] = u"AB\u00e9";
    LocalizedString characters{name, 0, 0, allowed};
    ASSERT_EQ(CreateLocalizedString(&characters), ContentId::NameCharacters);
    TextEntryActive = 1;
    TextEntryBuffer[0] = 0;
    PostMessage(MainWindow, WM_CHAR, u'z', 0); // not allowed: ignored
    // Even steps send the accented letter and odd ones A. 130 is three more than fit, and the
    // surplus is dropped without touching what was typed.
    for (int i = 0; i < 130; ++i) PostMessage(MainWindow, WM_CHAR, i % 2 ? u'A' : u'\u00e9', 0);
    DispatchAll();
    std::u16string typed(TextEntryBuffer);
    EXPECT_EQ(typed.size(), 127u);
    EXPECT_EQ(typed.substr(0, 3), u"\u00e9A\u00e9");
    // Each accepted character writes a NUL behind itself; the last one goes to index 126 and its
    // NUL to the final slot.
    EXPECT_EQ(TextEntryBuffer[127], 0);
    // Without the entry open, characters go nowhere.
    TextEntryActive = 0;
    TextEntryBuffer[0] = 0;
    PostMessage(MainWindow, WM_CHAR, u'A', 0);
    DispatchAll();
    EXPECT_EQ(TextEntryBuffer[0], 0);
}

// Input through the real main loop: the states each screen step saw.
std::vector<int32_t> LeftSeen, RightSeen;
std::vector<uint32_t> KeysSeen;
// Stands in for a screen's step and notes the button states just as a step sees them, after the
// message and the ageing of that turn.
int32_t RecordStep() {
    LeftSeen.push_back(MouseLeftState);
    RightSeen.push_back(MouseRightState);
    return 0;
}
// Packs the release flag into bit 16, above the key code, so that one number tells a press from a
// release.
int32_t RecordKey(uint32_t key, int32_t released) {
    KeysSeen.push_back(key | (uint32_t(released) << 16));
    return 0;
}

TEST_F(MainWindowTest, APressAndAReleaseAreEachSeenByExactlyOneScreenStep) {
    WriteConfig("Windowed=1\n");
    ASSERT_EQ(Start(), 0);
    LeftSeen.clear();
    RightSeen.clear();
    KeysSeen.clear();
    Screens[ScreenBoot] = {RecordKey, RecordStep};
    // Everything arrives at once, between two steps.
    PostMessage(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MakePointParam(10, 20));
    PostMessage(MainWindow, WM_LBUTTONUP, 0, MakePointParam(11, 21));
    PostMessage(MainWindow, WM_RBUTTONDOWN, MK_RBUTTON, MakePointParam(12, 22));
    PostMessage(MainWindow, WM_RBUTTONUP, 0, MakePointParam(12, 22));
    PostMessage(MainWindow, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessage(MainWindow, WM_KEYUP, VK_ESCAPE, 0);
    // Each turn takes one message, so six messages fill six turns and two stay idle. The left
    // button reads 1 (pressed) in the first turn and 3 (released) in the second, and UpdateInput
    // ages it to 0 for the third, when the right button's press arrives.
    for (int i = 0; i < 8; ++i) ASSERT_EQ(StepMainLoop(), 0);
    EXPECT_EQ(std::count(LeftSeen.begin(), LeftSeen.end(), ButtonPressed), 1);
    EXPECT_EQ(std::count(LeftSeen.begin(), LeftSeen.end(), ButtonReleased), 1);
    EXPECT_EQ(std::count(RightSeen.begin(), RightSeen.end(), ButtonPressed), 1);
    EXPECT_EQ(std::count(RightSeen.begin(), RightSeen.end(), ButtonReleased), 1);
    // The right button's release leaves the left button alone.
    EXPECT_EQ(LeftSeen, (std::vector<int32_t>{1, 3, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(RightSeen, (std::vector<int32_t>{0, 0, 1, 3, 0, 0, 0, 0}));
    // Button messages move the pointer too, so it stands where the last one happened.
    EXPECT_EQ(MouseX, 12);
    EXPECT_EQ(MouseY, 22);
    // The first message came before any handler was installed; each key reached the handler once.
    EXPECT_EQ(KeysSeen, (std::vector<uint32_t>{uint32_t(VK_ESCAPE), uint32_t(VK_ESCAPE) | 0x10000u}));
    EXPECT_EQ(AppScreen, ScreenBoot);

    // A close posts the quit, and the step that takes it ends the loop with the lock free.
    PostMessage(MainWindow, WM_CLOSE, 0, 0);
    // This turn handles WM_CLOSE, which only posts the quit; the next turn takes the quit and
    // returns 1 to end the loop.
    EXPECT_EQ(StepMainLoop(), 0);
    EXPECT_EQ(StepMainLoop(), 1);
    EXPECT_TRUE(EngineLock.Mutex.try_lock());
    // The successful try_lock took the mutex, so it is given back.
    EngineLock.Mutex.unlock();
    EXPECT_TRUE(IsWindow(MainWindow)); // the window is not destroyed by the close
}

int32_t ProfilesUp() {
    return 1;
}
int32_t ProfilesDown() {
    return 0;
}

// The cursor trail's emitter is steered to the pointer in virtual-screen units, once the profiles are there.
TEST_F(MainWindowTest, TheCursorTrailFollowsThePointer) {
    ASSERT_EQ(EnableEmiters(), 0);
    Emiter trail;
    InitEmiterTemplate(&trail);
    trail.Name = const_cast<char*>("CursorTrail_mlikjhjhijjj");
    ASSERT_EQ(CreateEmiter(&trail), ContentId::CursorTrail);
    Emiter* e = GetEmiter(ContentId::CursorTrail);
    // Virtual position is (pointer - offset) / scale: (300 - 100) / 0.5 = 400 across and (220 -
    // 20) / 0.5 = 400 down.
    ScreenTransform = {0.5f, 0.5f, 1, 0, 0, 0, 100, 20, 0};
    MouseX = 300;
    MouseY = 220;
    // A missing hook and one that answers 0 count alike as not ready, and the emitter stays where
    // it was made.
    for (auto ready : {static_cast<int32_t (*)()>(nullptr), ProfilesDown}) {
        Hooks.ProfilesReady = ready;
        ASSERT_EQ(UpdateInput(), 0);
        EXPECT_EQ(e->PositionX.Main, 0);
    }
    Hooks.ProfilesReady = ProfilesUp;
    ASSERT_EQ(UpdateInput(), 0);
    EXPECT_EQ(e->PositionX.Main, 400);
    EXPECT_EQ(e->PositionY.Main, 400);
    Hooks.ProfilesReady = nullptr;
    // Back to scale 1 without offset, as SetUp does not reset the transform.
    ScreenTransform = {1, 1, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(DestroyAllEmiters(), 0);
}

// A move to a higher screen runs that screen's step in the same dispatch; a move down waits one step.
std::vector<int32_t> Order;
int32_t MenuStep() {
    Order.push_back(4);
    AppScreen = ScreenStoryMap;
    return 0;
}
int32_t MapStep() {
    Order.push_back(5);
    AppScreen = ScreenMainMenu;
    return 0;
}

// The menu's step notes 4 and moves up to the map, whose step runs in the same call, notes 5 and
// moves back down. The menu then waits for the next call, which is what keeps two screens that
// name each other from looping forever.
TEST_F(MainWindowTest, TheDispatchRunsScreensInAscendingOrder) {
    Screens[ScreenMainMenu] = {nullptr, MenuStep};
    Screens[ScreenStoryMap] = {nullptr, MapStep};
    AppScreen = ScreenMainMenu;
    Order.clear();
    UpdateAppScreen();
    EXPECT_EQ(Order, (std::vector<int32_t>{4, 5}));
    UpdateAppScreen();
    EXPECT_EQ(Order, (std::vector<int32_t>{4, 5, 4, 5}));
}

TEST(CommandLine, LoadModes) {
    // The mode is the character after a capital B minus '0', with no range check: B8 gives 8, BZ
    // gives 90 - 48 = 42, and a bare B gives 0 - 48 = -48 from its terminating NUL. Characters
    // after that one are ignored. A small b, another word, or a second word beside it gives the
    // default 1.
    struct Case {
        std::vector<const char*> args;
        int32_t mode;
    } cases[] = {
        {{"q"}, 1},        {{"q", "b2"}, 1},  {{"q", "B2", "x"}, 1}, {{"q", "x"}, 1},
        {{"q", "B0"}, 0},  {{"q", "B1"}, 1},  {{"q", "B8"}, 8},      {{"q", "B9"}, 9},
        {{"q", "B"}, -48}, {{"q", "BZ"}, 42}, {{"q", "B6x"}, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCommandLine(int(c.args.size()), c.args.data()), c.mode) << c.args.size();
}

TEST(CommandLine, OptionsBesideTheLoadMode) {
    // Options do not count as words, so B0 and B8 still set the mode beside one. Help wins over
    // version in either place, and repeating an option is harmless. Contradicting options or an
    // unknown one starting with '-' are a mistake that names the offending argument and leaves
    // mode 1 and window -1.
    struct Case {
        std::vector<const char*> args;
        CommandAction action;
        int32_t mode, window;
        const char* mistake;
    } cases[] = {
        {{"q", "--help"}, CommandHelp, 1, -1, nullptr},
        {{"q", "--version"}, CommandVersion, 1, -1, nullptr},
        {{"q", "--version", "--help"}, CommandHelp, 1, -1, nullptr},
        {{"q", "--windowed"}, CommandRun, 1, 1, nullptr},
        {{"q", "--fullscreen", "B0"}, CommandRun, 0, 0, nullptr},
        {{"q", "B8", "--windowed"}, CommandRun, 8, 1, nullptr},
        {{"q", "--windowed", "--windowed"}, CommandRun, 1, 1, nullptr},
        {{"q", "--windowed", "--fullscreen"}, CommandMistake, 1, -1, "--fullscreen"},
        {{"q", "--window"}, CommandMistake, 1, -1, "--window"},
        {{"q", "B2", "-h"}, CommandMistake, 1, -1, "-h"},
        {{"q", "-"}, CommandMistake, 1, -1, "-"},
        {{"q", "--windowed", "B2", "x"}, CommandRun, 1, 1, nullptr},
    };
    for (const Case& c : cases) {
        CommandLine command = ReadCommandLine(int(c.args.size()), c.args.data());
        std::string line;
        for (const char* a : c.args) line += std::string(a) + " ";
        EXPECT_EQ(command.Action, c.action) << line;
        EXPECT_EQ(command.LoadMode, c.mode) << line;
        EXPECT_EQ(command.WindowMode, c.window) << line;
        // EXPECT_STREQ takes two null pointers as equal, which covers the cases without a mistake.
        EXPECT_STREQ(command.Mistake, c.mistake) << line;
    }
}

// The last argument limits the length. The first path has 23 characters and fits in 260; the
// second would have 300 + 7 = 307 and is refused with -1, not cut to a path that names something
// else.
TEST(Paths, AFormattedPathThatDoesNotFitIsRefused) {
    char* slot = nullptr;
    EXPECT_EQ(AllocFormattedString(&slot, "%s/config.ini", "/home/player", 260), 0);
    EXPECT_STREQ(slot, "/home/player/config.ini");
    MemFree(&slot);
    std::string longFolder(300, 'a');
    EXPECT_EQ(AllocFormattedString(&slot, "%s/QORVEX", longFolder.c_str(), 260), -1);
    MemFree(&slot);
}

} // namespace
