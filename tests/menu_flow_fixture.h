// The program in this process, headless, from the packages the build made, on a clock the test steps: the
// menu is entered as the boot does, and window messages are fed in as the player would make them.
#pragma once

#include "content/ids.h"
#include "engine/content/button.h"
#include "engine/core/input.h"
#include "engine/package/package.h"
#include "engine/render/screen.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"
#include "frontend/profiles/profiles.h"
#include "frontend/program/install_rooms.h"
#include "frontend/screens/boot.h"
#include "frontend/screens/intro.h"
#include "frontend/screens/menu.h"
#include "frontend/screens/story_map.h"
#include "frontend/shell/main_window.h"
#include "frontend/shell/shell.h"
#include "platform/gpu.h"
#include "platform/image.h"
#include "platform/system.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace menu_flow {

namespace fs = std::filesystem;

// The clock: 1/64 s a step, exactly representable, so every delay of the menu lands on a step.
inline int64_t Ticks = int64_t(1) << 20;
inline int64_t SteppedClock() {
    return Ticks;
}
constexpr int64_t TicksPerSecond = 64 * 1024;
constexpr double StepSeconds = 1.0 / 64;

inline std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct MenuFlow : ::testing::Test {
    fs::path Home;
    // A small window keeps the frames cheap to draw; a test that keeps a frame asks for the full screen.
    int WindowWidth = 640, WindowHeight = 480;
    std::vector<ResourceId> Opened;
    // Nothing is drawn but the frames a test captures (Capture draws its frame whatever this says): minutes
    // of play on the stepped clock cost only the game's own work. A fixture that watches the drawing itself
    // sets it to 1.
    int32_t Drawing = 0;

    void SetUp() override {
        // The program reads its content beside itself: the packages the build made are copied there, each
        // under a name of this process's first and then renamed, so tests running beside this one never
        // read half a file.
        fs::path folder = GetModuleFolder();
        for (const auto& entry : fs::directory_iterator(QUENDRIL_GAME)) {
            if (entry.path().extension() != ".opx") continue;
            fs::path target = folder / entry.path().filename();
            if (fs::exists(target) && fs::file_size(target) == entry.file_size() &&
                fs::last_write_time(target) >= entry.last_write_time())
                continue;
            fs::path temporary = target;
            temporary += "." + std::to_string(getpid());
            fs::copy_file(entry.path(), temporary, fs::copy_options::overwrite_existing);
            fs::rename(temporary, target);
        }
        MakeHome();
        setenv("XDG_DATA_HOME", Home.c_str(), 1);
        fs::create_directories(Home / "QORVEX");
        std::ofstream(Home / "QORVEX" / "config.ini")
            << "[Settings]\nWindowed=1\nWidth=" << WindowWidth << "\nHeight=" << WindowHeight << "\n";
        // Tests of one process follow each other: what one left must not steer the next.
        QuitRequested = 0;
        AppScreen = ScreenNone;
        MenuInputState = MenuNoInput;
        CurrentProfileId = NoId;
        for (ResourceId& slot : ProfileSlots) slot = NoId;
        TextEntryActive = 0;
        TextEntryBuffer[0] = 0;
        SetTimeSource(SteppedClock, TicksPerSecond);
        SetFrameDrawing(Drawing);
        // Every start of the program in this process decodes the same pictures: the first start's are kept.
        KeepImageDecodes(1);
        // The stepped clock sets the pace: the presents do not wait for a display's refresh.
        GpuHooks.Sleep = [](int64_t) {};
        SetDesktopSizeOverride(1600, 1200);
        LoadMode = LoadFromPackages;
        // The program's own installation, so the fixture cannot drift from what the program runs.
        InstallRooms();
        ASSERT_EQ(InitApplication(), 0);
        EnterBoot();
    }
    // The player's folder, empty, of this process and test; a run that goes on from another process's
    // folder takes that one as it is.
    virtual void MakeHome() {
        // A parameterised test's name holds a '/', which would make the home a folder inside another.
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '-');
        Home = fs::temp_directory_path() / ("quendril-menu-" + std::to_string(getpid()) + "-" + test);
        fs::remove_all(Home);
        fs::create_directories(Home);
    }
    // The menu takes input 0.75 s after its entry, and its buttons have grown to their size a little later.
    void WaitForMenu() { StepFor(1.0); }

    void TearDown() override {
        ShutdownApplication();
        SetTimeSource(nullptr);
        GpuHooks.Sleep = nullptr;
        SetDesktopSizeOverride(0, 0);
        SetFrameDrawing(1);
        if (!KeepHome) fs::remove_all(Home);
    }
    // A home that another process made, or goes on with, outlives this program.
    bool KeepHome = false;

    // The program's own boot: the splash screens, the intro (skipped by a key once it runs), the loading of
    // the game's packages, then the menu once it takes input.
    uint32_t IntroSkipKey = VK_ESCAPE;
    void BootIntoMenu() {
        EnterCriticalSection(&EngineLock);
        StartBoot();
        LeaveCriticalSection(&EngineLock);
        for (int i = 0; i < 64 * 30 && !(AppScreen == ScreenIntro && IntroRunning); ++i) Step();
        ASSERT_EQ(AppScreen, ScreenIntro);
        StepFor(1.0);
        Key(IntroSkipKey);
        for (int i = 0; i < 64 * 30 && !(AppScreen == ScreenMainMenu && MenuInputState == MenuTakesInput);
             ++i)
            Step();
        ASSERT_EQ(MenuInputState, MenuTakesInput);
    }
    bool FromBoot = true;

    // What the boot does before the menu, for a test that starts there: the game's packages, the profile
    // table and its file, the bindings, then the menu itself.
    virtual void EnterBoot() {
        if (FromBoot) return BootIntoMenu();
        EnterCriticalSection(&EngineLock);
        for (const char* package : {"common.opx", "cave.opx", "data.opx", "menu.opx"}) {
            ResourceId id = OpenContentPackage(package);
            ASSERT_NE(id, NoId) << package;
            ASSERT_EQ(LoadGroups(id, nullptr), 0) << package;
        }
        ASSERT_EQ(EnableProfiles(), 0);
        BindButtonHandlers();
        LoadProfilesFile();
        EnterMainMenu();
        LeaveCriticalSection(&EngineLock);
    }

    // Called after every step, for a flow that watches the game as it goes.
    void (*AfterStep)(MenuFlow&) = nullptr;
    // One main-loop step; its result.
    int Step() {
        Ticks += TicksPerSecond / 64;
        int result = StepMainLoop();
        if (AfterStep) AfterStep(*this);
        return result;
    }
    void StepFor(double seconds) {
        for (int i = 0; i < int(seconds / StepSeconds + 0.5); ++i) Step();
    }
    // Panels take input once their buttons have arrived and grown to their size.
    void Settle() { StepFor(0.6); }

    // The next frame drawn, as a BMP file.
    void Capture(const fs::path& path) {
        std::string file = path.string();
        CaptureFramePath = file.c_str();
        Step();
        CaptureFramePath = nullptr;
    }

    void Post(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
        PostMessage(MainWindow, message, wParam, lParam);
        Step();
    }
    void Key(uint32_t key) {
        Post(WM_KEYDOWN, key);
        Post(WM_KEYUP, key);
    }
    void Type(const std::u16string& text) {
        for (char16_t c : text) Post(WM_CHAR, c);
    }
    // The pointer at a place of the virtual screen, in client pixels.
    void MoveTo(float x, float y) {
        Post(WM_MOUSEMOVE, 0,
             MakePointParam(int32_t(x * ScreenTransform.ScaleX + ScreenTransform.OffsetX),
                            int32_t(y * ScreenTransform.ScaleY + ScreenTransform.OffsetY)));
    }
    // The middle of the Button's Normal sprite in virtual units (its own offset and its parents').
    void ButtonCentre(ResourceId id, float* x, float* y) {
        Button* button = GetButton(id);
        ASSERT_NE(button, nullptr);
        *x = *y = 0;
        for (Sprite* sprite = GetSprite(button->NormalID); sprite;
             sprite = sprite->ParentID == NoId ? nullptr : GetSprite(sprite->ParentID)) {
            *x += sprite->Transformation.OffsetX;
            *y += sprite->Transformation.OffsetY;
        }
    }
    void Click(ResourceId id) {
        float x = 0, y = 0;
        ButtonCentre(id, &x, &y);
        MoveTo(x, y);
        Post(WM_LBUTTONDOWN, 1, 0);
        Post(WM_LBUTTONUP, 0, 0);
        StepFor(0.3);
    }

    // A button the pointer can press now.
    static bool TakesInput(ResourceId button) {
        int64_t flags = GetButtonFlags(button);
        return flags >= 0 && (flags & ButtonTakesInput);
    }
    // The pointer on the button until it lights up under it, then a press; false when it never did. A
    // button that takes input may still wait for the board behind it to fade before it answers.
    bool PressWhenReady(ResourceId button, double seconds) {
        float x = 0, y = 0;
        ButtonCentre(button, &x, &y);
        MoveTo(x, y);
        for (int i = 0; i < int(seconds * 64) && !(TakesInput(button) && HoveredButton == button); ++i)
            Step();
        if (!TakesInput(button) || HoveredButton != button) return false;
        Click(button);
        return true;
    }

    // The menu's panels that stand visible.
    std::vector<ResourceId> VisiblePanels() {
        using namespace MenuIds;
        std::vector<ResourceId> shown;
        for (ResourceId panel :
             {ContentId::MainPanel, ContentId::GameTypePanel, ContentId::ClassicLockedPanel,
              ContentId::OptionsPanel, ContentId::HighScoresPanel, ContentId::InfoPanel, ContentId::QuitPanel,
              ContentId::ProfilesPanel, ContentId::NameEntryPanel, ContentId::DeletePanel,
              ContentId::RenamePanel})
            if (IsSpriteVisible(panel) == 1) shown.push_back(panel);
        return shown;
    }

    // Play, a name, OK: the first profile, from a menu without one. A new profile is shown the tutorial
    // tips, whose boxes pause play; a flow about something else plays with them off.
    void CreateFirstProfile(const std::u16string& name, bool tips = false) {
        Click(ContentId::PlayButton);
        Settle();
        Type(name);
        Click(ContentId::NameEntryOkButton);
        Settle();
        if (CurrentProfile && !tips) CurrentProfile->ShowTips = 0;
    }
    fs::path ProfilesFile() const { return Home / "QORVEX" / "profiles.bin"; }
    std::vector<uint32_t> ProfilesHeader() {
        std::string bytes = Slurp(ProfilesFile());
        std::vector<uint32_t> words(4, 0xDEADBEEFu);
        if (bytes.size() >= 16) memcpy(words.data(), bytes.data(), 16);
        return words;
    }
};

} // namespace menu_flow
