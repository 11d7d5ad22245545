// The boot flow end to end: the real program's start-up, boot and intro, stepped on a fake clock up to the
// main menu. The program reads its content beside itself, so each scenario copies this test program into a
// folder of its own with the built content (changed as the scenario needs), and runs it there: the copy runs
// the scenario's inside half (a disabled test of InsideTheProgram), which steps the main loop itself.
#include "content/ids.h"
#include "engine/audio/sound.h"
#include "engine/content/speech.h"
#include "engine/package/package.h"
#include "engine/render/texture.h"
#include "engine/scene/emiter.h"
#include "engine/scene/sprite.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"
#include "frontend/profiles/profiles.h"
#include "frontend/program/install_rooms.h"
#include "frontend/screens/boot.h"
#include "frontend/screens/intro.h"
#include "frontend/shell/main_window.h"
#include "frontend/shell/shell.h"
#include "platform/system.h"
#include "platform/window.h"

#include "bmp_pixel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace ContentId;

namespace {

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- The inside half: the program in this process, on a stepped clock ----------------------------------

// 1/32 s a step: every delay of the boot and the intro that is a multiple of a quarter second falls on a step.
constexpr int64_t StepNanoseconds = 1000000000 / 32;
std::atomic<int64_t> FakeCounter{int64_t(1000000000)};
int64_t FakeClock() {
    return FakeCounter.load();
}

double Seconds() {
    return double(FakeCounter.load() - 1000000000) / 1e9;
}

bool Ended = false; // the main loop reported that the program is to end

// One main-loop step, the clock a step further.
void Step() {
    FakeCounter += StepNanoseconds;
    if (StepMainLoop() != 0) Ended = true;
}

// Steps until the condition holds, at most the seconds given; whether it held.
bool StepUntil(const std::function<bool()>& condition, double seconds) {
    for (double end = Seconds() + seconds; Seconds() < end && !Ended;) {
        if (condition()) return true;
        Step();
    }
    return condition();
}

void StepFor(double seconds) {
    StepUntil([] { return false; }, seconds);
}

void Key(uint32_t key) {
    PostMessage(MainWindow, WM_KEYDOWN, key, 0);
    Step();
    PostMessage(MainWindow, WM_KEYUP, key, 0);
    Step();
}

void Click(int32_t x, int32_t y) {
    PostMessage(MainWindow, WM_MOUSEMOVE, 0, MakePointParam(x, y));
    Step();
    PostMessage(MainWindow, WM_LBUTTONDOWN, 0, MakePointParam(x, y));
    Step();
    PostMessage(MainWindow, WM_LBUTTONUP, 0, MakePointParam(x, y));
    Step();
}

// Starts the program as its main does, windowed at 1024 x 768, with the settings in a folder beside it.
void StartProgram(int32_t loadMode) {
    fs::path folder = GetModuleFolder();
    fs::create_directories(folder / "home/QORVEX");
    std::ofstream(folder / "home/QORVEX/config.ini") << "[Settings]\nWindowed=1\nWidth=1024\nHeight=768\n";
    setenv("XDG_DATA_HOME", (folder / "home").c_str(), 1);
    SetTimeSource(FakeClock, 1000000000);
    // Nothing is drawn but the frames captured: the two minutes of the intro cost only the game's own work.
    SetFrameDrawing(0);
    InstallRooms();
    LoadMode = loadMode;
    ASSERT_EQ(InitApplication(), 0);
    ReadClock(&FrameTime);
    EnterCriticalSection(&EngineLock);
    StartBoot();
    LeaveCriticalSection(&EngineLock);
}

// The frame of the next step as pixels: the step writes it to a BMP file, read back here.
std::string CaptureFrame(const char* name) {
    std::string path = (fs::path(GetModuleFolder()) / name).string();
    CaptureFramePath = path.c_str();
    Step();
    CaptureFramePath = nullptr;
    std::string bytes = Slurp(path);
    // The README's pictures are made from these frames (tools/screenshots.sh).
    if (const char* shots = getenv("QUENDRIL_SHOTS"))
        fs::copy_file(path, fs::path(shots) / name, fs::copy_options::overwrite_existing);
    return bytes;
}

// Everything the intro shows or starts, by kind.
const ResourceId IntroSprites[] = {IntroFrame,      IntroCurtain,      IntroStonesShine, IntroGreatHall,
                                   IntroMiners,     IntroColdWind,     IntroEmptyHall,   IntroDust,
                                   IntroKeeper,     IntroKeeperMemory, IntroKeeperHands, IntroKeeperLantern,
                                   IntroMatchThree, IntroMagicReturns, IntroSparkles,    MapPicture,
                                   MapFinalLook1,   MapChapterLook1,   MapSecond,        MapChapterLook2,
                                   MapChapterLook3, MapFinalLook2,     MapFinalLook3,    MapTrailA,
                                   MapTrailB,       IntroMapStone1,    IntroMapStone7,   IntroMapStone12};
const ResourceId IntroEmiters[] = {IntroMotes,     IntroMinerLights, IntroMinerDust, MapEmbers,
                                   MapMist,        MapSparkles,      IntroMapGlow,   IntroMagicRed,
                                   IntroMagicBlue, IntroMagicGreen,  IntroMagicGold};

// Nothing of the intro is on the screen or sounding: no sprite of it visible, no emitter of it shown, its
// music stopped and no line of any speech playing (the black overlay is the menu's too, and not looked at).
void ExpectNothingOfTheIntro() {
    for (ResourceId sprite : IntroSprites) EXPECT_NE(IsSpriteVisible(sprite), 1) << std::hex << sprite;
    for (ResourceId emiter : IntroEmiters) EXPECT_NE(IsEmiterShown(emiter), 1) << std::hex << emiter;
    if (Sound* music = GetSound(IntroMusic)) {
        EXPECT_EQ(music->Playing, 0u);
    }
    for (uint32_t i = 0; i < SpeechRegistry.Count; ++i)
        EXPECT_EQ(SpeechRegistry.Entries[i].Rec->CurrentVoice, -1) << SpeechRegistry.Entries[i].Rec->Name;
    EXPECT_EQ(IsSpriteVisible(NarratorBalloon) == 1 && GetSprite(NarratorBalloon)->Current.Diffuse[3] > 0.01f,
              false);
}

// The splash screens in turn, keys and clicks doing nothing: the intro starts when the chain says, not
// earlier. The screen is the boot's until then. Returns the clock when the intro started.
double ThroughTheSplashScreens(bool pressKeys) {
    EXPECT_EQ(AppScreen, 0);
    Step();
    EXPECT_EQ(AppScreen, ScreenBoot);
    StepFor(1.0);
    EXPECT_EQ(IsSpriteVisible(SplashOne), 1);
    EXPECT_EQ(IsSpriteVisible(SplashTwo), 0);
    if (pressKeys) {
        for (uintptr_t key : {VK_RETURN, VK_ESCAPE, VK_SPACE, uintptr_t('A')}) Key(key);
        Click(944, 730);
    }
    EXPECT_TRUE(StepUntil([] { return IsSpriteVisible(SplashTwo) == 1; }, 3.0));
    EXPECT_EQ(IsSpriteVisible(SplashOne), 0);
    // One frame drawn makes the second splash's picture on the device.
    Texture* splashPicture = GetTexture(HashName("SplashTwoPictureTexture"));
    EXPECT_NE(splashPicture, nullptr);
    SetFrameDrawing(1);
    Step();
    SetFrameDrawing(0);
    EXPECT_TRUE(splashPicture && splashPicture->DeviceTexture);
    if (pressKeys) {
        for (uintptr_t key : {VK_RETURN, VK_ESCAPE, VK_SPACE}) Key(key);
        Click(512, 384);
    }
    // 0.26 + 2.5 + 0.25, then 0.26 + 2.5 + 0.25: the intro starts six seconds in, a step or two per timer late.
    EXPECT_TRUE(StepUntil([] { return AppScreen == ScreenIntro; }, 8.0));
    EXPECT_GE(Seconds(), 6.0);
    EXPECT_LE(Seconds(), 6.0 + 8 * StepNanoseconds / 1e9);
    EXPECT_EQ(IntroRunning, 1);
    EXPECT_EQ(IsSpriteVisible(SplashTwo), 0);
    // Let go as the intro came, before the intro's own pictures are made beside it.
    EXPECT_TRUE(splashPicture && !splashPicture->DeviceTexture);
    return Seconds();
}

// From the end of the intro: the loading picture while the menu and game content load, then the menu, with
// the splash and intro packages unloaded and closed.
void FromTheIntroToTheMenu(bool packages) {
    EXPECT_TRUE(StepUntil([] { return IsSpriteVisible(LoadingPicture) == 1; }, 2.0));
    ExpectNothingOfTheIntro();
    // The loading picture's lantern glows warm at the top of the screen, through the last of the black: no
    // intro picture over it. The load itself takes no time of the stepped clock.
    StepFor(0.25);
    std::string loading = CaptureFrame("loading.bmp");
    uint32_t warmest = 0; // red over blue
    for (int y = 230; y < 290; y += 2)
        for (int x = 480; x < 545; x += 2) {
            uint32_t p = BmpPixel(loading, x, y);
            uint32_t red = p >> 16 & 0xFF, blue = p & 0xFF;
            if (red > blue && red - blue > warmest) warmest = red - blue;
        }
    EXPECT_GT(warmest, 0x10u);
    EXPECT_TRUE(StepUntil([] { return AppScreen == ScreenMainMenu; }, 10.0));
    EXPECT_NE(IsSpriteVisible(LoadingPicture), 1);
    ExpectNothingOfTheIntro();
    EXPECT_EQ(PackageHandles[PackageSplash], NoId);
    EXPECT_EQ(PackageHandles[PackageIntro], NoId);
    EXPECT_EQ(PackageRegistry.Count, packages ? 5u : 0u); // data, menu, common, cave and the language's
    if (packages) {
        EXPECT_EQ(GetSprite(SplashOne), nullptr); // unloaded with its package
    }
    EXPECT_EQ(ProfilesLoaded, 1);
    StepFor(1.0);
    EXPECT_FALSE(Ended);
    if (!packages) return;
    // What the menu does not play is not decoded: the map's loops and the board's effects wait for their
    // first play, while the menu's tune streams.
    for (ResourceId waiting : {MapRiverLoop, LevelCompleteSound}) {
        ASSERT_NE(GetSound(waiting), nullptr);
        EXPECT_EQ(GetSound(waiting)->Buffer, nullptr) << std::hex << waiting;
    }
    ASSERT_NE(GetSound(MenuMusic), nullptr);
    EXPECT_NE(GetSound(MenuMusic)->Buffer, nullptr);
    EXPECT_EQ(GetSound(MenuMusic)->Playing, 1u);
}

void EndProgram() {
    PostMessage(MainWindow, WM_CLOSE, 0, 0);
    EXPECT_TRUE(StepUntil([] { return false; }, 1.0) || Ended);
    EXPECT_TRUE(Ended);
    EXPECT_EQ(ShutdownApplication(), 0);
}

// The inside halves, run by the outside tests below in a folder of their own.

TEST(InsideTheProgram, DISABLED_WatchingTheWholeIntro) {
    StartProgram(LoadFromPackages);
    double started = ThroughTheSplashScreens(false);
    // A scene of the intro: scene 8's stones, with the particles of its magic.
    EXPECT_TRUE(StepUntil([&] { return Seconds() >= started + 70; }, 80));
    EXPECT_EQ(IsSpriteVisible(IntroGreatHall), 1);
    std::string scene = CaptureFrame("intro.bmp");
    EXPECT_NE(BmpPixel(scene, 512, 384), BmpPixel(scene, 100, 100));
    EXPECT_TRUE(StepUntil([] { return IntroRunning == 0; }, 60));
    // Without any input the intro ends 121.25 s after it started, at most a step late for each of its timers.
    EXPECT_GE(Seconds() - started, 121.25 - 1e-9);
    EXPECT_LE(Seconds() - started, 121.25 + 30 * StepNanoseconds / 1e9);
    FromTheIntroToTheMenu(true);
    EndProgram();
}

TEST(InsideTheProgram, DISABLED_SkippingTheIntroWithSpace) {
    StartProgram(LoadFromPackages);
    double started = ThroughTheSplashScreens(true);
    // In the first scene, with its narrated line playing.
    EXPECT_TRUE(StepUntil([&] { return Seconds() >= started + 4; }, 5));
    Speech* line = GetSpeech(IntroLine1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->CurrentVoice, 0);
    PostMessage(MainWindow, WM_KEYDOWN, VK_SPACE, 0);
    Step();
    EXPECT_EQ(IntroRunning, 0);
    EXPECT_EQ(line->CurrentVoice, -1);
    EXPECT_EQ(GetSound(IntroMusic)->Playing, 0u);
    EXPECT_EQ(IntroStepTimer, NoId);
    // A second press does nothing.
    PostMessage(MainWindow, WM_KEYUP, VK_SPACE, 0);
    Step();
    Key(VK_SPACE);
    FromTheIntroToTheMenu(true);
    EndProgram();
}

// The end's fade starts from where the opening fade stands: a skip 0.3 s in darkens from 0.45 s into the fade
// to black, and the unload follows 0.3 s later; a skip later fades from the start and unloads 0.75 s later.
TEST(InsideTheProgram, DISABLED_TheEndsFadeFollowsTheOpeningFade) {
    StartProgram(LoadFromDefinitions);
    double started = ThroughTheSplashScreens(false);
    StepUntil([&] { return Seconds() >= started + 0.3 - 1e-9; }, 1);
    ASSERT_NEAR(Seconds() - started, 0.3125, 1e-9); // the first step at or after 0.3 s
    EnterCriticalSection(&EngineLock);
    EndIntro();
    Sprite* overlay = GetSprite(BlackOverlay);
    ASSERT_EQ(overlay->InstanceCount, 1u);
    EXPECT_EQ(overlay->Instances[0].AnimationID, FadeToBlack);
    EXPECT_NEAR(FrameTime - overlay->Instances[0].StartTime, 0.75 - 0.3125, 1e-6);
    uint32_t unload = NoId;
    for (uint32_t i = 0; i < TimerRegistry.Count; ++i)
        if (TimerRegistry.Entries[i].Rec->Callback == UnloadIntro) unload = TimerRegistry.Entries[i].Key;
    ASSERT_NE(unload, NoId);
    EXPECT_NEAR(GetTimer(unload)->FireTime - FrameTime, 0.3125, 1e-6);
    LeaveCriticalSection(&EngineLock);
    EXPECT_TRUE(StepUntil([] { return IsSpriteVisible(LoadingPicture) == 1; }, 0.5));
    EXPECT_NEAR(Seconds() - started, 0.625, 1e-9);
    EndProgram();
}

// In load mode 0 nothing is unloaded, so only the tear-down keeps the intro off the loading picture and the
// menu; a broken menu.inc does not stop the boot.
TEST(InsideTheProgram, DISABLED_TextDefinitionsWithABrokenMenuFileReachTheMenu) {
    StartProgram(LoadFromDefinitions);
    double started = ThroughTheSplashScreens(false);
    // Skipped in scene 8, whose emitters and sparkles only its own end would stop.
    EXPECT_TRUE(StepUntil([&] { return Seconds() >= started + 70; }, 80));
    EXPECT_EQ(IsEmiterShown(IntroMagicRed), 1);
    Key(VK_ESCAPE);
    EXPECT_EQ(IntroRunning, 0);
    FromTheIntroToTheMenu(false);
    EXPECT_NE(GetSprite(IntroSparkles), nullptr); // still registered: nothing was unloaded
    EndProgram();
}

// A close while the data loads ends the program there: the menu is never reached, no profiles are read or
// written.
TEST(InsideTheProgram, DISABLED_ClosingTheWindowDuringTheDataLoadEndsTheProgram) {
    StartProgram(LoadFromPackages);
    ThroughTheSplashScreens(false);
    Key(VK_RETURN);
    auto loadIsDue = [] {
        for (uint32_t i = 0; i < TimerRegistry.Count; ++i) {
            Timer* timer = TimerRegistry.Entries[i].Rec;
            if (timer->Callback == LoadMenuPackages &&
                timer->FireTime <= FrameTime + StepNanoseconds / 1e9 + 1e-9)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(StepUntil(loadIsDue, 2));
    // Handled by the first main-loop step the load pumps.
    PostMessage(MainWindow, WM_CLOSE, 0, 0);
    Step();
    EXPECT_EQ(QuitRequested, 1);
    Step();
    EXPECT_TRUE(Ended);
    EXPECT_NE(AppScreen, ScreenMainMenu);
    EXPECT_EQ(ProfilesLoaded, 0);
    EXPECT_EQ(ShutdownApplication(), 0);
    EXPECT_FALSE(fs::exists(fs::path(GetModuleFolder()) / "home/QORVEX/profiles.bin"));
}

// Without intro.opx the second splash is shown, and then the program ends with "Can't load data!" and 1.
TEST(InsideTheProgram, DISABLED_AMissingIntroPackageEndsAfterTheSecondSplash) {
    StartProgram(LoadFromPackages);
    EXPECT_TRUE(StepUntil([] { return IsSpriteVisible(SplashTwo) == 1; }, 5.0));
    printf("the second splash is shown\n");
    fflush(stdout);
    StepFor(3.0); // the fatal exit ends the process in here
    ADD_FAILURE() << "the program went on without its intro";
}

// ---- The outside half ------------------------------------------------------------------------------------

struct Outcome {
    int ExitCode = -1;
    std::string Stdout, Stderr;
};

// A folder with a copy of this program and the built content beside it.
struct Scenario {
    fs::path Folder;

    explicit Scenario(const std::string& name) {
        Folder = fs::temp_directory_path() / ("quendril-boot-" + std::to_string(getpid()) + "-" + name);
        fs::remove_all(Folder);
        fs::create_directories(Folder);
        fs::copy_file("/proc/self/exe", Folder / "boot_flow_test");
        fs::permissions(Folder / "boot_flow_test", fs::perms::owner_all);
        for (const auto& entry : fs::directory_iterator(QUENDRIL_CONTENT)) {
            std::string file = entry.path().filename().string();
            if (file == "quendril") continue;
            fs::copy(entry.path(), Folder / file, fs::copy_options::recursive);
        }
    }
    ~Scenario() { fs::remove_all(Folder); }

    // Runs the inside half; a run that does not end in time is killed and gives -1.
    Outcome Run(const std::string& inside, double seconds = 400) {
        pid_t pid = fork();
        if (pid == 0) {
            if (!freopen((Folder / "stdout.txt").c_str(), "w", stdout) ||
                !freopen((Folder / "stderr.txt").c_str(), "w", stderr))
                _exit(126);
            std::string program = (Folder / "boot_flow_test").string();
            std::string filter = "--gtest_filter=InsideTheProgram.DISABLED_" + inside;
            execl(program.c_str(), program.c_str(), filter.c_str(), "--gtest_also_run_disabled_tests",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        Outcome outcome;
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (waitpid(pid, &status, WNOHANG) != pid) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (status != -1) outcome.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        outcome.Stdout = Slurp(Folder / "stdout.txt");
        outcome.Stderr = Slurp(Folder / "stderr.txt");
        return outcome;
    }

    // A passing inside half.
    void Pass(const std::string& inside) {
        Outcome outcome = Run(inside);
        EXPECT_EQ(outcome.ExitCode, 0) << outcome.Stdout << outcome.Stderr;
    }
};

TEST(BootFlow, WatchingTheWholeIntroReachesTheMenu) {
    Scenario("watch").Pass("WatchingTheWholeIntro");
}

TEST(BootFlow, SkippingTheIntroWithSpaceReachesTheMenu) {
    Scenario("skip").Pass("SkippingTheIntroWithSpace");
}

TEST(BootFlow, TheEndsFadeFollowsTheOpeningFade) {
    Scenario("fade").Pass("TheEndsFadeFollowsTheOpeningFade");
}

TEST(BootFlow, TextDefinitionsWithABrokenMenuFileReachTheMenu) {
    Scenario scenario("broken");
    for (const auto& entry : fs::directory_iterator(scenario.Folder))
        if (entry.path().extension() == ".opx") fs::remove(entry.path());
    // Half of the file, cut inside an element.
    std::string menu = Slurp(scenario.Folder / "menu.inc");
    std::ofstream(scenario.Folder / "menu.inc", std::ios::binary) << menu.substr(0, menu.size() / 2);
    Outcome outcome = scenario.Run("TextDefinitionsWithABrokenMenuFileReachTheMenu");
    EXPECT_EQ(outcome.ExitCode, 0) << outcome.Stdout << outcome.Stderr;
    EXPECT_NE(outcome.Stderr.find("menu.inc:"), std::string::npos) << outcome.Stderr;
}

TEST(BootFlow, ClosingTheWindowDuringTheDataLoadEndsTheProgram) {
    Scenario("close").Pass("ClosingTheWindowDuringTheDataLoadEndsTheProgram");
}

TEST(BootFlow, AMissingIntroPackageCannotLoadDataAfterTheSecondSplash) {
    Scenario scenario("nointro");
    fs::remove(scenario.Folder / "intro.opx");
    Outcome outcome = scenario.Run("AMissingIntroPackageEndsAfterTheSecondSplash", 60);
    EXPECT_EQ(outcome.ExitCode, 1) << outcome.Stdout << outcome.Stderr;
    EXPECT_NE(outcome.Stdout.find("the second splash is shown"), std::string::npos) << outcome.Stdout;
    EXPECT_NE(outcome.Stderr.find("intro.opx"), std::string::npos) << outcome.Stderr;
    EXPECT_NE(outcome.Stderr.find("Can't load data!"), std::string::npos) << outcome.Stderr;
}

} // namespace
