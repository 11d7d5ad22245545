// The engine's start-up and shut-down order, and its per-frame steps.
#include "engine/lifecycle.h"

#include "engine/anim/animation.h"
#include "engine/package/package.h"
#include "engine/render/device.h"
#include "engine/render/material.h"
#include "engine/render/pass.h"
#include "engine/render/texture.h"
#include "engine/resources.h"
#include "engine/scene/emiter.h"
#include "engine/scene/font.h"
#include "engine/scene/image.h"
#include "engine/scene/raw.h"
#include "engine/scene/sprite_animation.h"
#include "engine/scene/strings.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"

namespace {
using Step = int (*)();

int RunInOrder(const Step* steps, int count) {
    for (int i = 0; i < count; ++i)
        if (steps[i]() != 0) return -1;
    return 0;
}
} // namespace

int InitEngine() {
    // Each kind's Enable in its fixed place; a kind not built yet leaves its place empty.
    static const Step steps[] = {
        EnablePackagesAndKinds,
        EnableTimers,
        EnableRenderDevices,
        EnableSprites,
        EnableImages, // creates the batch vertex buffer: the main window has made the device
        EnableFonts,

        EnableMaterials,
        EnableTextures,
        EnableEmiters,
        EnablePasses, // writes the default device states

        EnableAnimations,
        EnableRaws,
        EnableLocalizedStrings,
    };
    if (RunInOrder(steps, int(sizeof steps / sizeof *steps)) != 0) return -1;
    return StartClock();
}

int ShutdownEngine() {
    static const Step steps[] = {
        DestroyAllLocalizedStrings,
        DestroyAllRaws,
        DestroyAllAnimations,
        DestroyAllEmiters,
        DestroyAllPasses,
        DestroyAllTextures,
        DestroyAllMaterials,
        DestroyAllFonts,

        DestroyAllImages,
        DestroyAllSprites,
        DestroyAllRenderDevices,

        CloseAllPackages,
        DestroyAllTimers,
    };
    return RunInOrder(steps, int(sizeof steps / sizeof *steps));
}

int BeginFrame() {
    PrevFrameTime = FrameTime;
    double now;
    if (ReadClock(&now) == 0) FrameTime = now;
    DropFinishedSpriteAnimations();
    ReleaseIdleTextures();

    EnterCriticalSection(&EngineLock);
    int result = ProcessTimers();
    LeaveCriticalSection(&EngineLock);
    return result;
}

int UpdateFrame() {
    AnimateSprites();
    UpdateEmiters();
    return 0;
}
