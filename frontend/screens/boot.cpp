// The boot flow's chain of one-shot timers, the content loaded by load mode at each stage, and its failures.
#include "frontend/screens/boot.h"

#include "compiler/definition.h"
#include "content/ids.h"
#include "engine/content/label.h"
#include "engine/package/package.h"
#include "engine/render/texture.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"
#include "frontend/profiles/profiles.h"
#include "frontend/screens/intro.h"
#include "frontend/screens/menu.h"
#include "frontend/screens/story_map.h"
#include "frontend/shell/main_window.h"
#include "frontend/shell/shell.h"

#include <chrono>
#include <cstdio>

BootCalls BootHooks = {};
double BootLoadSeconds[3] = {};

namespace {

constexpr float ShowDelay = 0.26f;  // a picture shown, then its content loads
constexpr float SplashDelay = 2.5f; // a splash shows this long from the start of its load
constexpr float FadeDelay = 0.25f;  // the fade out of a splash or the loading picture

// The wall clock, not the game's: the loading times are measured for the benchmark, whatever clock runs.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Opens a package of the boot and loads every group of it; a package that cannot be opened or loaded ends
// the program. The package stays open: streamed sounds and textures made on first use read from it.
void LoadPackageOrFail(PackageRole role, int file) {
    ResourceId package = OpenContentPackage(PackageFiles[file]);
    if (package == NoId) FailLoadingFile(PackageFiles[file], "the package could not be opened");
    PackageHandles[role] = package;
    // The group that failed is named by the package's reader.
    if (LoadGroups(package, nullptr) == -1)
        FailLoadingFile(PackageFiles[file], "a group of the package did not load");
}

// A definition file that fails does not stop the boot: what it made before the failure stays (the reader
// has said where it failed).
void ParseOrGoOn(int file) {
    ParseDefinitionFile(DefinitionFiles[file]);
}

// A pumped main-loop step of the data load runs with the EngineLock let go, which the timer pass around the
// loading step holds: the audio thread takes it in between and keeps the streams it plays filled.
int StepWithEngineLockFree() {
    int depth = LeaveCriticalSectionFully(&EngineLock);
    int result = StepMainLoop();
    for (int i = 0; i < depth; ++i) EnterCriticalSection(&EngineLock);
    return result;
}

// Opens a package of the main loading stage and loads it with the main loop stepping in between: 0, 1 when
// the player asked to quit meanwhile; a package that is not open ends the program.
int LoadWithProgressOrFail(PackageRole role, int file) {
    ResourceId package = OpenContentPackage(PackageFiles[file]);
    if (package == NoId) FailLoadingFile(PackageFiles[file], "the package could not be opened");
    PackageHandles[role] = package;
    int result = LoadPackageWithProgress(package, StepWithEngineLockFree);
    if (result == -1) FailLoadingFile(PackageFiles[file], "the package is not open");
    if (result == -2) FailLoadingFile(PackageFiles[file], "a group of the package did not load");
    return result;
}

int32_t ShowFirstSplash() {
    ShowSprite(ContentId::SplashOne, 1);
    PlaySpriteAnimation(ContentId::SplashOne, ContentId::SplashFadeIn, 0, 0);
    AddTimer(LoadCommonPackages, ShowDelay);
    return 0;
}

} // namespace

int StartBoot() {
    HideOsCursor();
    ShowFirstSplash();
    return 0;
}

int UpdateBootScreen() {
    return 0;
}

int32_t OnBootKey(uint32_t, int32_t) {
    return 0;
}

int FinishBoot() {
    StartIntro();
    return 0;
}

int32_t LoadCommonPackages(uint32_t) {
    double started = Now();
    if (LoadMode == LoadFromPackages) {
        LoadPackageOrFail(PackageCommon, 2);
        LoadPackageOrFail(PackageCave, 3);
    } else {
        ParseOrGoOn(3);
        ParseOrGoOn(4);
    }
    RefreshLabels();
    BootLoadSeconds[0] = Now() - started;
    AddTimer(FadeOutFirstSplash, SplashDelay);
    return 0;
}

int32_t FadeOutFirstSplash(uint32_t) {
    PlaySpriteAnimation(ContentId::SplashOne, ContentId::SplashFadeOut, 0, 0);
    AddTimer(ShowSecondSplash, FadeDelay);
    return 0;
}

int32_t ShowSecondSplash(uint32_t) {
    ShowSprite(ContentId::SplashOne, 0);
    ShowSprite(ContentId::SplashTwo, 1);
    PlaySpriteAnimation(ContentId::SplashTwo, ContentId::SplashFadeIn, 0, 0);
    AddTimer(LoadIntroPackage, ShowDelay);
    return 0;
}

int32_t LoadIntroPackage(uint32_t) {
    double started = Now();
    if (LoadMode == LoadFromPackages)
        LoadPackageOrFail(PackageIntro, 4);
    else
        ParseOrGoOn(5);
    RefreshLabels();
    BootLoadSeconds[1] = Now() - started;
    AddTimer(FadeOutSecondSplash, SplashDelay);
    return 0;
}

int32_t FadeOutSecondSplash(uint32_t) {
    PlaySpriteAnimation(ContentId::SplashTwo, ContentId::SplashFadeOut, 0, 0);
    AddTimer(EndSplashScreens, FadeDelay);
    return 0;
}

int32_t EndSplashScreens(uint32_t) {
    ShowSprite(ContentId::SplashTwo, 0);
    // Neither splash is shown again, and nothing is shown yet: their pictures, a screen's worth each, are let
    // go now, not two seconds into the intro beside the intro's own as those are made. The samplers let go of
    // the last one drawn first, or it would pass for a picture still on the screen.
    for (uint32_t sampler = 0; sampler < 8; ++sampler) SetTextureCached(NoId, sampler);
    ReleaseTexturesUnusedAfter(FrameTime);
    FinishBoot();
    return 0;
}

int32_t LoadMenuPackages(uint32_t) {
    double started = Now();
    if (LoadMode == LoadFromPackages) {
        // A quit asked for meanwhile ends the step: nothing more loads, the profiles are neither read nor
        // written, and the main loop ends at its next step.
        if (LoadWithProgressOrFail(PackageData, 0) == 1) return 0;
        if (LoadWithProgressOrFail(PackageMenu, 1) == 1) return 0;
    } else {
        // Each Button and its sprites live in one file, so the order of the two does not matter to them.
        ParseOrGoOn(2);
        ParseOrGoOn(1);
    }
    RefreshLabels();
    BootLoadSeconds[2] = Now() - started;
    AddTimer(StartGameModules, 0);
    return 0;
}

int32_t StartGameModules(uint32_t) {
    // The results are not looked at: a missing profiles file, for one, leaves an empty profile table.
    EnableProfiles();
    BindButtonHandlers();
    InitStoryMap();
    // Waits for the gameplay: its InitAnimationNames fills the place.
    if (BootHooks.InitAnimationNames) BootHooks.InitAnimationNames();
    LoadProfilesFile();
    PlaySpriteAnimation(ContentId::LoadingPicture, ContentId::SplashFadeOut, 0, 0);
    AddTimer(EnterMainMenuFromBoot, FadeDelay);
    return 0;
}

int32_t EnterMainMenuFromBoot(uint32_t) {
    ShowSprite(ContentId::LoadingPicture, 0);
    ResourceId splash = PackageHandles[PackageSplash];
    if (splash != NoId) {
        UnloadGroups(splash, nullptr);
        ClosePackage(splash);
        PackageHandles[PackageSplash] = NoId;
    }
    EnterMainMenu();
    return 0;
}
