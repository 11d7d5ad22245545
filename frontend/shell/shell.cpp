// The application shell: start-up, content by load mode, builds, the main loop and its dispatch, shut-down.
//
// Calls into pieces that are not built yet are marked "Waits for": each names the call that goes in its
// place.
#include "frontend/shell/shell.h"

#include "compiler/definition.h"
#include "content/ids.h"
#include "engine/audio/audio.h"
#include "engine/audio/sound.h"
#include "engine/content/button.h"
#include "engine/content/label.h"
#include "engine/content/level.h"
#include "engine/content/lipsync.h"
#include "engine/content/speech.h"
#include "engine/core/base.h"
#include "engine/core/memory.h"
#include "engine/core/settings.h"
#include "engine/lifecycle.h"
#include "engine/package/package.h"
#include "engine/render/device.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/resources.h"
#include "engine/scene/emiter.h"
#include "engine/scene/sprite.h"
#include "engine/scene/strings.h"
#include "engine/timer/clock.h"
#include "frontend/shell/main_window.h"
#include "platform/window.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

int32_t LoadMode = LoadFromPackages;
int32_t AppScreen = ScreenNone;
KeyHandlerFn KeyHandler = nullptr;
ScreenEntry Screens[ScreenCount] = {};
ShellHooks Hooks = {};
int32_t QuitRequested = 0;
int32_t Minimized = 0;
int32_t FrameDrawing = 1;
void* AppInstance = nullptr;
CriticalSection ProfilesLock;

char* SettingsFolder = nullptr;
char* ProfilesPath = nullptr;
char* ScoresPath = nullptr;
char* DefinitionFiles[8] = {};
char* PackageFiles[7] = {};
ResourceId PackageHandles[7] = {NoId, NoId, NoId, NoId, NoId, NoId, NoId};

namespace {

constexpr size_t PathBlock = 260;
constexpr uint32_t BuildItemFlags = 2; // packed, neither scrambled nor checked

// Diagnostics for smoke tests and the start-up benchmark, from the environment: QUENDRIL_FRAMES=n ends the
// run after n presented frames (and says "first frame", the window's title and the settings in use on
// stdout when the first is presented), or after n steps while drawing is off; QUENDRIL_SCREENSHOT=file.bmp
// writes the last of them to a file, which is then drawn whether drawing is on or not.
int32_t FrameLimit = 0;
int32_t PresentedFrames = 0; // or steps, while drawing is off
const char* ScreenshotPath = nullptr;

// A frame presented, or a step while drawing is off, counted against QUENDRIL_FRAMES.
void CountFrame() {
    if (FrameLimit <= 0) return;
    if (++PresentedFrames == 1) {
        printf("first frame, window \"%s\", %s %dx%d, language %s, volumes %g %g %g\n",
               GetWindowTitle(MainWindow).c_str(), WindowedMode ? "windowed" : "full screen", BackBufferWidth,
               BackBufferHeight, LanguageName, double(CategoryVolumes[0]), double(CategoryVolumes[1]),
               double(CategoryVolumes[2]));
        fflush(stdout);
    }
    if (PresentedFrames >= FrameLimit) QuitRequested = 1;
}

// QUENDRIL_STEPPED_CLOCK=1: every main-loop step moves the clock on by 1/64 s, however long it took, so a
// headless run comes through the boot and the intro as fast as the machine steps and the same every time.
bool SteppedClock = false;
constexpr int64_t SteppedTicksPerSecond = 64 * 1024;
std::atomic<int64_t> SteppedTicks{SteppedTicksPerSecond}; // read by the audio thread too
int64_t SteppedTime() {
    return SteppedTicks.load();
}

bool Started = false;  // start-up reached the window title
bool AudioUp = false;  // the audio thread runs
bool EngineUp = false; // InitEngine succeeded

const char* const FixedDefinitionFiles[8] = {nullptr,    "data.inc",  "menu.inc",   "common.inc",
                                             "cave.inc", "intro.inc", "splash.inc", nullptr};
const char* const FixedPackageFiles[7] = {"data.opx",  "menu.opx",   "common.opx", "cave.opx",
                                          "intro.opx", "splash.opx", nullptr};

// The text of a fatal message, and the process ends with the code: nothing may keep it from ending.
[[noreturn]] void ExitWithMessage(const char* text, int code) {
    MessageBox(NoWindow, text, "Error", MB_ICONERROR);
    fflush(nullptr);
    _exit(code);
}

// Makes a folder and the folders above it that are missing; the result of the last.
int CreateFolders(const char* path) {
    std::string p = path;
    for (size_t i = 1; i < p.size(); ++i)
        if (p[i] == '/') CreateFolder(p.substr(0, i).c_str());
    return CreateFolder(path);
}

void LoadStringsOrFail() {
    if (LoadStringsFile(DefinitionFiles[0]) == -1)
        FailLoadingFile(DefinitionFiles[0], "the strings did not load");
}

// Content by load mode 0: the splash definitions, the strings, the language's definitions.
void LoadTextDefinitions() {
    LoadMode = LoadFromDefinitions;
    if (ParseDefinitionFile(DefinitionFiles[6]) == -1) FailLoadData();
    LoadStringsOrFail();
    if (ParseDefinitionFile(DefinitionFiles[7]) == -1) FailLoadData();
}

// Content by load mode 1: the splash and language packages. Only a missing splash package chooses the
// definition files: a damaged one would otherwise hide behind them, or blame splash.inc.
void LoadPackages() {
    struct stat info;
    if (stat(NativePath(PackageFiles[5]).c_str(), &info) != 0 && errno == ENOENT) {
        LoadTextDefinitions();
        return;
    }
    ResourceId splash = OpenContentPackage(PackageFiles[5]);
    if (splash == NoId) FailLoadingFile(PackageFiles[5], "the package could not be opened");
    PackageHandles[PackageSplash] = splash;
    ResourceId language = OpenContentPackage(PackageFiles[6]);
    if (language == NoId) FailLoadingFile(PackageFiles[6], "the package could not be opened");
    PackageHandles[PackageLanguage] = language;
    if (LoadGroups(splash, nullptr) == -1)
        FailLoadingFile(PackageFiles[5], "the package's groups did not load");
    if (LoadGroups(language, nullptr) == -1)
        FailLoadingFile(PackageFiles[6], "the package's groups did not load");
}

// The first of the files this run takes the language's content from that is missing, or "": its package
// when the run loads packages, else its strings and definitions (the language's own build needs these too).
std::string MissingLanguageFile(const char* language) {
    std::vector<std::string> files;
    if (LoadMode == LoadFromPackages && FileExists(FixedPackageFiles[5])) {
        files.push_back(std::string(language) + ".opx");
    } else if (LoadMode == LoadFromDefinitions || LoadMode == LoadFromPackages ||
               LoadMode == BuildLanguageMode) {
        files.push_back(std::string("Data\\Localization\\") + language + "\\strings.txt");
        files.push_back(std::string(language) + ".inc");
    }
    for (const std::string& file : files)
        if (!FileExists(file.c_str())) return file;
    return "";
}

// A language whose files are missing gives way to english, which every installation has; when english is
// missing too, the load that follows names the file.
void ChooseLanguage() {
    if (strcmp(LanguageName, "english") == 0) return;
    std::string missing = MissingLanguageFile(LanguageName);
    if (missing.empty()) return;
    fprintf(stderr, "%s is missing: the language english is used instead of %s\n", missing.c_str(),
            LanguageName);
    strcpy(LanguageName, "english");
}

// A settings file the profile calls cannot take whole would read as empty and be lost to the first write:
// it is set aside first, and the settings start from their defaults.
void SetAsideUnreadableSettings() {
    if (CheckProfileFile(ConfigPath) == 0) return;
    if (SetFileAside(ConfigPath) == 0)
        fprintf(stderr,
                "%s cannot be read whole: set aside as %s.bad, the settings start from their defaults\n",
                ConfigPath, ConfigPath);
    else
        fprintf(stderr, "%s cannot be read whole, nor set aside\n", ConfigPath);
}

// A save cut short between its temporary file's creation and the rename leaves that file behind; nothing
// writes the player's files this early, so what is there now is such a leftover.
void RemoveStaleTemporaryFiles() {
    for (const char* path : {ConfigPath, ProfilesPath, ScoresPath}) {
        std::string temporary = NativePath(path) + ".tmp";
        remove(temporary.c_str());
    }
}

struct BuildMode {
    int DefinitionFile; // index into DefinitionFiles
    int PackageFile;    // index into PackageFiles
};

BuildMode BuildFor(int32_t mode) {
    switch (mode) {
    case 3:
        return {2, 1};
    case 4:
        return {3, 2};
    case 5:
        return {4, 3};
    case 6:
        return {7, 6};
    case 7:
        return {5, 4};
    case 8:
        return {6, 5};
    default:
        return {1, 0};
    }
}

// Builds one package from its definitions and ends the process: 0 when the package was written, 1 when the
// definitions or the strings did not load or the package could not be written (a build tool must see it).
[[noreturn]] void BuildPackage() {
    // A build has no message loop that could deliver a close: an interrupt ends it at once, as any tool's.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    BuildMode build = BuildFor(LoadMode);
    if (LoadMode == BuildLanguageMode) LoadStringsOrFail();
    if (ParseDefinitionFile(DefinitionFiles[build.DefinitionFile]) == -1) FailLoadData();
    EmbedTextureFiles();
    EmbedSoundFiles();
    const char* path = PackageFiles[build.PackageFile];
    ResourceId package = OpenPackage(path, FileCreateAlways, 0);
    if (package == NoId) {
        // Whatever file is there was never opened by this build: it stays as it is.
        fprintf(stderr, "%s: the package could not be created\n", path);
        fflush(nullptr);
        _exit(1);
    }
    int written = SaveResources(package, nullptr, BuildItemFlags);
    if (ClosePackage(package) == -1) written = -1;
    if (written != 0) {
        // A half-written package is not left where the game would open it.
        unlink(NativePath(path).c_str());
        fprintf(stderr, "%s: the package could not be written\n", path);
        fflush(nullptr);
        _exit(1);
    }
    fflush(nullptr);
    _exit(0);
}

// The pictures of a screen the player has left wait 15 s for their idle release, and meanwhile the next
// screen's are made: two seconds after the next screen came, what has not been drawn in the second before is
// let go (the first second leaves the old screen's fade out its time).
constexpr double LeftScreenSeconds = 2.0, LeftScreenFade = 1.0;
int32_t ShownScreen = ScreenNone;
double ShownSince = 0;
bool LeftScreenPictures = false;

void ReleaseLeftScreenPictures() {
    if (AppScreen != ShownScreen) {
        ShownScreen = AppScreen;
        ShownSince = FrameTime;
        LeftScreenPictures = true;
    } else if (LeftScreenPictures && FrameTime >= ShownSince + LeftScreenSeconds) {
        ReleaseTexturesUnusedAfter(ShownSince + LeftScreenFade);
        LeftScreenPictures = false;
    }
}

} // namespace

int AllocFormattedString(char** slot, const char* format, const char* argument, size_t size) {
    if (!slot || !format || !MemAlloc(slot, size)) return -1;
    int length = snprintf(*slot, size, format, argument ? argument : "");
    if (length < 0 || size_t(length) >= size) {
        (*slot)[0] = 0;
        return -1;
    }
    return 0;
}

bool StartupComplete() {
    return Started;
}

int InitApplication() {
    TuneProcessHeap();
    // The content is opened by relative paths from the folder that holds it: beside the program in the build
    // tree, else where it was installed.
    std::string folder = FindContentFolder(LoadMode);
    if (folder.empty()) {
        std::string text = "Can't load data! No splash.opx or splash.inc in " + ContentFoldersText();
        ExitWithMessage(text.c_str(), 1);
    }
    ChangeFolder(folder.c_str()); // a failure leaves the current folder
    SeedRandom();
    static int instance;
    AppInstance = &instance;
    std::string documents = GetDocumentsFolder();
    if (documents.empty()) return -1;
    CreateFolders(documents.c_str());
    // A path too long for its block is a start-up failure rather than a cut name.
    if (AllocFormattedString(&SettingsFolder, "%s/QORVEX", documents.c_str(), PathBlock) != 0 ||
        AllocFormattedString(&ConfigPath, "%s/config.ini", SettingsFolder, PathBlock) != 0 ||
        AllocFormattedString(&ProfilesPath, "%s/profiles.bin", SettingsFolder, PathBlock) != 0 ||
        AllocFormattedString(&ScoresPath, "%s/scores.bin", SettingsFolder, PathBlock) != 0)
        return -1;
    CreateFolder(SettingsFolder);
    RemoveStaleTemporaryFiles();
    SetAsideUnreadableSettings();
    // The programs the device links are kept as the driver's binaries, so that later starts skip the GLSL
    // compiler and the memory its first use holds for the rest of the run.
    std::string cache = GetCacheFolder() + "/QORVEX";
    if (CreateFolders(cache.c_str()) == 0) GpuSetProgramCacheFile((cache + "/programs.bin").c_str());

    int window = InitMainWindow();
    if (window == -2) FailCreateDevice();
    if (window != 0) return -1;
    ChooseLanguage();

    for (int i = 1; i <= 6; ++i)
        AllocFormattedString(&DefinitionFiles[i], "%s", FixedDefinitionFiles[i], PathBlock);
    for (int i = 0; i <= 5; ++i)
        AllocFormattedString(&PackageFiles[i], "%s", FixedPackageFiles[i], PathBlock);
    if (AllocFormattedString(&DefinitionFiles[7], "%s.inc", LanguageName, PathBlock) != 0 ||
        AllocFormattedString(&DefinitionFiles[0], "Data\\Localization\\%s\\strings.txt", LanguageName,
                             PathBlock) != 0 ||
        AllocFormattedString(&PackageFiles[6], "%s.opx", LanguageName, PathBlock) != 0)
        return -1;

    if (InitEngine() != 0) return -1;
    EngineUp = true;
    if (InitAudio(GetSdlWindow(MainWindow)) == -1) FailCreateSound();
    AudioUp = true;

    EnterCriticalSection(&EngineLock);
    if (EnableButtons() != 0 || EnableLevels() != 0 || EnableSpeeches() != 0 || EnableLipsyncs() != 0 ||
        EnableLabels() != 0) {
        LeaveCriticalSection(&EngineLock);
        return -1;
    }
    ButtonSliders = VolumeSliders;
    if (LoadMode == LoadFromDefinitions)
        LoadTextDefinitions();
    else if (LoadMode == LoadFromPackages)
        LoadPackages();
    else
        BuildPackage();
    Started = true;
    const char16_t* title = GetText(ContentId::WindowTitle);
    int result = 0;
    if (title)
        SetWindowText(MainWindow, title);
    else
        result = -1; // the window keeps its creation title
    LeaveCriticalSection(&EngineLock);
    return result;
}

void UpdateAppScreen() {
    if (Hooks.UpdateCurrentProfile) Hooks.UpdateCurrentProfile();
    if (AppScreen == ScreenNone) AppScreen = ScreenBoot;
    // Ascending, one test after the other: a step that moves to a higher screen lets that screen run now.
    static const int32_t order[] = {ScreenBoot, ScreenIntro, ScreenMainMenu, ScreenStoryMap, ScreenGame};
    for (int32_t screen : order) {
        if (AppScreen != screen) continue;
        KeyHandler = Screens[screen].KeyHandler;
        if (Screens[screen].Step) Screens[screen].Step();
    }
    UpdateInput();
}

int StepMainLoop() {
    if (QuitRequested) return 1;
    if (SteppedClock) SteppedTicks += SteppedTicksPerSecond / 64;
    BeginFrame();
    EnterCriticalSection(&EngineLock);
    WindowMessage message;
    if (PeekMessage(&message)) {
        if (GetMessage(&message) == 0) {
            LeaveCriticalSection(&EngineLock);
            return 1;
        }
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    UpdateAppScreen();
    LeaveCriticalSection(&EngineLock);
    if (FrameLimit > 0 && PresentedFrames + 1 >= FrameLimit) CaptureFramePath = ScreenshotPath;
    // Particle quads of a frame nothing draws would only be written over by the next.
    EmiterQuadsWanted = FrameDrawing || CaptureFramePath ? 1 : 0;
    UpdateFrame();
    if (!FrameDrawing && !CaptureFramePath) {
        CountFrame();
    } else {
        bool usable = Direct3DDevice && GpuTestCooperativeLevel(Direct3DDevice) == 0;
        bool presented = !Minimized && usable && RenderFrame() != -1;
        // The present itself keeps frames to the display's refresh.
        if (presented)
            CountFrame();
        else
            SleepMilliseconds(50);
    }
    ReleaseLeftScreenPictures();
    FlushSettings(false);
    return 0;
}

void SetFrameDrawing(int32_t on) {
    FrameDrawing = on ? 1 : 0;
}

int ShutdownApplication() {
    int result = 0;
    auto step = [&](int (*fn)()) {
        if (result == 0 && fn && fn() != 0) result = -1;
    };
    if (Hooks.ShutdownGameplay && result == 0 && Hooks.ShutdownGameplay() != 0) result = -1;
    step(DestroyAllLabels);
    step(DestroyAllLipsyncs);
    step(DestroyAllSpeeches);
    step(DestroyAllLevels);
    // The Buttons go with the game-level kinds: nothing uses them after the screens have stopped.
    step(DestroyAllButtons);
    if (Hooks.DestroyAllProfiles && result == 0 && Hooks.DestroyAllProfiles() != 0) result = -1;
    if (Hooks.ShutdownMenus && result == 0 && Hooks.ShutdownMenus() != 0) result = -1;
    // The audio thread is stopped whatever failed before: it would otherwise run on into the process's exit
    // and the last profiles image would never be written. With it stopped, that image is written here.
    if (AudioUp) {
        if (ShutdownAudio() != 0) result = -1;
        AudioUp = false;
    }
    if (Hooks.WriteProfilesFile) Hooks.WriteProfilesFile();
    if (EngineUp) {
        step(ShutdownEngine);
        if (result == 0) EngineUp = false;
    }
    if (MainWindow != NoWindow) step(DestroyMainWindow);
    FlushSettings(true);
    if (result == 0) MemFree(&ConfigPath);
    return result;
}

// A content file that did not load ends the start, naming the file (what the loader found wrong it has said
// already).
void FailLoadingFile(const char* path, const char* what) {
    std::string line = std::string(path) + ": " + what + (FileExists(path) ? "" : " (the file is missing)");
    fprintf(stderr, "%s\n", line.c_str());
    FailLoadData(line.c_str());
}

void FailLoadData(const char* detail) {
    // A fatal exit from a timer callback or from start-up holds the EngineLock, on which the audio thread may
    // wait: let go of it before shut-down waits for that thread.
    LeaveCriticalSectionFully(&EngineLock);
    ShutdownApplication();
    DestroyWindow(MainWindow); // refused when shut-down destroyed it already
    std::string text = std::string("Can't load data!") + (detail ? std::string(" ") + detail : std::string());
    ExitWithMessage(text.c_str(), 1);
}

void FailCreateDevice() {
    DestroyWindow(MainWindow);
    FlushSettings(true);
    ExitWithMessage(
        "Can't create DirectX device.\r\nMake sure your computer meets the minimum system requirements.", 2);
}

void FailCreateSound() {
    DestroyWindow(MainWindow);
    FlushSettings(true);
    ExitWithMessage(
        "Can't create DirectSound device.\r\nMake sure your computer meets the minimum system requirements.",
        2);
}

void EmbedTextureFiles() {
    for (uint32_t i = 0; i < TextureRegistry.Count; ++i)
        if (TextureRegistry.Entries[i].Key != ContentId::KeptOnDisk)
            TextureRegistry.Entries[i].Rec->Flags |= TextureEmbedded;
}

void EmbedSoundFiles() {
    for (uint32_t i = 0; i < SoundRegistry.Count; ++i) {
        Sound* sound = SoundRegistry.Entries[i].Rec;
        sound->Flags |= SoundInPackage | SoundNoBuffer;
        if (sound->Flags & SoundMayStream) sound->Flags |= SoundReleaseIdle;
    }
}

int RunApplication(int argc, const char* const* argv) {
    CommandLine command = ReadCommandLine(argc, argv);
    switch (command.Action) {
    case CommandHelp:
        PrintUsage(stdout);
        return 0;
    case CommandVersion:
        printf("quendril %s\n", ProgramVersion);
        return 0;
    case CommandMistake:
        fprintf(stderr, "quendril: %s is not an option here\n", command.Mistake);
        PrintUsage(stderr);
        return 2;
    case CommandRun:
        break;
    }
    LoadMode = command.LoadMode;
    WindowModeOverride = command.WindowMode;
    if (const char* stepped = getenv("QUENDRIL_STEPPED_CLOCK"); stepped && strcmp(stepped, "0") != 0) {
        SteppedClock = true;
        SetTimeSource(SteppedTime, SteppedTicksPerSecond);
    }
    if (const char* frames = getenv("QUENDRIL_FRAMES")) FrameLimit = atoi(frames);
    if (const char* draw = getenv("QUENDRIL_DRAW")) SetFrameDrawing(strcmp(draw, "0") != 0);
    ScreenshotPath = getenv("QUENDRIL_SCREENSHOT");
    int started = InitApplication();
    if (!Started) {
        // Nothing usable is in place (no window, device or engine): the main loop must not run. What did
        // start is stopped again, the audio thread first.
        (void)started;
        ShutdownApplication();
        fprintf(stderr, "Quendril could not start.\n");
        return 1;
    }
    if (LoadMode >= FirstBuildMode) return 1; // a build that got this far failed before it could build
    double now;
    if (ReadClock(&now) == 0) FrameTime = now;
    EnterCriticalSection(&EngineLock);
    if (Hooks.StartBoot) Hooks.StartBoot();
    LeaveCriticalSection(&EngineLock);
    while (StepMainLoop() == 0) {
    }
    StopEmiter(ContentId::CursorTrail);
    ShowEmiter(ContentId::CursorTrail, 0);
    ShowSprite(ContentId::CursorTrailSprite, 0);
    ShutdownApplication();
    return 0;
}
