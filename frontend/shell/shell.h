// The application shell: command line, start-up in its fixed order, where content comes from, the main loop
// with its screen dispatch, shut-down, and the fatal exits.
//
// The shell is the lowest front-end room: the screens, the profiles and the gameplay sit above it and use its
// state. What the shell calls of them goes through the screen table and the hooks below, which the program's
// main fills; a step whose room has not filled its place does nothing.
#pragma once

#include "engine/core/base.h"
#include "platform/system.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Where content comes from: the text definitions, the packages, or (2 to 8, the command line's B2 to B8)
// build one package and exit; B6 builds the language's.
extern int32_t LoadMode;
constexpr int32_t LoadFromDefinitions = 0, LoadFromPackages = 1, FirstBuildMode = 2, BuildLanguageMode = 6,
                  LastBuildMode = 8;
// The current top-level screen: 0 before the first step, 1 boot, 3 intro, 4 main menu, 5 story map, 6 game.
extern int32_t AppScreen;
constexpr int32_t ScreenNone = 0, ScreenBoot = 1, ScreenIntro = 3, ScreenMainMenu = 4, ScreenStoryMap = 5,
                  ScreenGame = 6;

// A screen's key handler: the virtual-key code and 0 for a press, 1 for a release; its result is ignored.
using KeyHandlerFn = int32_t (*)(uint32_t key, int32_t released);
using ScreenStepFn = int32_t (*)();
extern KeyHandlerFn KeyHandler; // the current screen's, installed by every dispatch; null before the first

struct ScreenEntry {
    KeyHandlerFn KeyHandler;
    ScreenStepFn Step;
};
// By AppScreen value (1, 3, 4, 5, 6 are screens).
constexpr int ScreenCount = 7;
extern ScreenEntry Screens[ScreenCount];

// What the shell and the window procedure call in the rooms above; each may be null.
struct ShellHooks {
    int32_t (*StartBoot)();
    int32_t (*UpdateCurrentProfile)(); // CurrentProfile from CurrentProfileId when the profile table is ready
    int32_t (*ProfilesReady)();        // non-zero once the profile table is loaded
    int32_t (*InPlay)();               // non-zero in a game (AppScreen 6) that is being played
    int32_t (*PauseGame)(int32_t withPanel);
    int32_t (*HandleGameKey)(uint32_t key, int32_t released);
    int32_t (*IntroRunning)();
    uint32_t (*CurrentMusic)(); // the game's music; NoId for none
    int32_t (*SaveProfilesSnapshot)();
    int32_t (*WriteProfilesFile)();
    int32_t (*ShutdownGameplay)();
    int32_t (*DestroyAllProfiles)();
    int32_t (*ShutdownMenus)();
};
extern ShellHooks Hooks;

extern int32_t QuitRequested; // the main loop ends at its next step
extern int32_t Minimized;     // while set the main loop does not draw
// 1 (the default): every main-loop step draws the render list and presents it. 0: headless runs (the
// environment's QUENDRIL_DRAW=0, or SetFrameDrawing) step the clock, the timers, the screens, the animations
// and the emitters as before, but draw nothing, present nothing and never sleep in place of drawing, so a
// scripted run goes as fast as the machine does. A frame asked for as a picture (CaptureFramePath) is drawn
// even so.
extern int32_t FrameDrawing;
void SetFrameDrawing(int32_t on);
extern void* AppInstance;
extern CriticalSection ProfilesLock;

// The settings folder and its files (ConfigPath is in engine/core/settings.h), 260-byte heap blocks.
extern char* SettingsFolder;
extern char* ProfilesPath;
extern char* ScoresPath;
// [0] the strings file, [1] data, [2] menu, [3] common, [4] cave, [5] intro, [6] splash, [7] the language's.
extern char* DefinitionFiles[8];
// [0] data, [1] menu, [2] common, [3] cave, [4] intro, [5] splash, [6] the language's.
extern char* PackageFiles[7];
// Package ids by role: data, menu, common, cave, language, intro, splash; NoId when not open.
enum PackageRole {
    PackageData,
    PackageMenu,
    PackageCommon,
    PackageCave,
    PackageLanguage,
    PackageIntro,
    PackageSplash
};
extern ResourceId PackageHandles[7];

// What a command line asks: a run, the usage (--help), the version (--version), or a mistake (an option not
// known, or --windowed with --fullscreen), which prints the usage on stderr and ends with status 2. Besides
// the options, one argument "B" and a character gives the load mode, that character minus '0'; anything else
// leaves the packages. --windowed and --fullscreen choose the window for this run only.
enum CommandAction { CommandRun, CommandHelp, CommandVersion, CommandMistake };
struct CommandLine {
    CommandAction Action;
    int32_t LoadMode;
    int32_t WindowMode;  // -1 as the settings say, 0 full screen, 1 windowed
    const char* Mistake; // the argument not understood
};
CommandLine ReadCommandLine(int argc, const char* const* argv);
// The load mode of a command line alone.
int32_t ParseCommandLine(int argc, const char* const* argv);
extern const char* const ProgramVersion; // the build's version, "0.1.0"
// The usage, the options and where the player's files and the packages are.
void PrintUsage(FILE* out);

// The folders the content is looked for in, in order: the program's own (the build tree), the installed
// packages' folder relative to it, then games/quendril under each system data folder ($XDG_DATA_DIRS).
std::vector<std::string> ContentFolders();
// Where the run of the load mode takes its content from: the first of those folders that holds it (the
// splash package, or the splash definitions a run falls back to; those alone for B0), or "" when none does.
// A build reads and writes beside the program.
std::string FindContentFolder(int32_t loadMode);
// The folders looked in, as one line.
std::string ContentFoldersText();
// The whole life of the program; its exit status.
int RunApplication(int argc, const char* const* argv);
// 0, or -1 when start-up failed. Builds and fatal exits end the process inside.
int InitApplication();
// One main-loop step: 1 when the program is to end, else 0.
int StepMainLoop();
// The screen dispatch, with the EngineLock held.
void UpdateAppScreen();
// 0, or -1 at the first step that failed (the audio thread is stopped whatever failed before).
int ShutdownApplication();
// True once start-up reached the window title: the window, device, engine and audio are all in place.
bool StartupComplete();

// Opens one of the game's packages to load from (OpenPackage's FileRead): the file stays open and an item's
// bytes are read from it when the item is read, rather than the whole file lying in memory for the whole
// run, most of it (the pictures made on first use, the streamed sounds) read seldom or never. The package
// id, or NoId.
ResourceId OpenContentPackage(const char* path);

// Loads every group of an open package in directory order, skipping those that fail, with a main-loop step
// first and after every 15 Texture groups, which also moves the loading picture (layer 1 of sprite
// LoadingPicture) to the next of ProgressImages. 0; 1 when a step reported that the program is to end
// (QuitRequested is set and loading stops); -1 for a package that is not open; -2 at the first group that
// does not load (the package's reader names it on stderr), where the load ends. The step is the main loop's
// unless a test gives its own.
int LoadPackageWithProgress(ResourceId package, int (*step)() = StepMainLoop);
constexpr uint32_t ProgressImageCount = 4;
extern const ResourceId ProgressImages[ProgressImageCount];
// Texture groups loaded since the last step, and the next picture; they run on across calls, since the boot
// flow loads two packages one after the other.
extern uint32_t ProgressTextureCount;
extern uint32_t ProgressImageIndex;

[[noreturn]] void FailLoadData(const char* detail = nullptr);
// A content file that did not load ends the start: a line on stderr naming the file and what was wrong, and
// "Can't load data!" with that line.
[[noreturn]] void FailLoadingFile(const char* path, const char* what);
[[noreturn]] void FailCreateDevice();
[[noreturn]] void FailCreateSound();

// Allocates a zero-filled block of size bytes into the slot and formats into it with one argument (%s or %d).
// 0, or -1 when the block cannot be had or the text does not fit.
int AllocFormattedString(char** slot, const char* format, const char* argument, size_t size);

// Every Texture but KeptOnDisk is to be carried in the package; every Sound too, decoded on its first play
// and kept (a few effects are heard on any one screen, and a screen's effects are decoded once), and a stream's
// ring and decoder given back 10 s after it was last heard (each chapter's tune and air plays on its own
// boards only).
void EmbedTextureFiles();
void EmbedSoundFiles();
