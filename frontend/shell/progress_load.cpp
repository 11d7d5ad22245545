// The game's packages opened to load from, and the boot flow's load of a large package, group by group, with
// main-loop steps in between so the window stays responsive and the loading picture cycles.
#include "content/ids.h"
#include "frontend/shell/shell.h"

#include "engine/core/resource_type.h"
#include "engine/package/package.h"
#include "engine/scene/sprite.h"
#include "engine/timer/clock.h"

#include <chrono>

const ResourceId ProgressImages[ProgressImageCount] = {
    ContentId::LoadingProgress1, ContentId::LoadingProgress2, ContentId::LoadingProgress3,
    ContentId::LoadingProgress4};
uint32_t ProgressTextureCount = 0;
uint32_t ProgressImageIndex = 1;

namespace {
constexpr uint32_t TexturesPerProgressStep = 15;

// The load runs inside a timer callback, with the EngineLock held, and a group of a large package takes a
// while: every 20 ms between two groups the lock is let go for a millisecond, so the audio thread, waiting
// on it, refills the streams it plays and none of them starves.
void LetTheAudioThreadIn() {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point last = Clock::now();
    if (Clock::now() - last < std::chrono::milliseconds(20)) return;
    int depth = LeaveCriticalSectionFully(&EngineLock);
    if (depth > 0) SleepMilliseconds(1);
    for (int i = 0; i < depth; ++i) EnterCriticalSection(&EngineLock);
    last = Clock::now();
}
} // namespace

ResourceId OpenContentPackage(const char* path) {
    return OpenPackage(path, FileRead, 0);
}

int LoadPackageWithProgress(ResourceId package, int (*step)()) {
    // A quit asked for during the first step counts as much as one during a later step.
    if (step() == 1) {
        QuitRequested = 1;
        return 1;
    }
    Package* p = GetPackage(package);
    if (!p) return -1;
    for (uint32_t g = 0; g < p->GroupCount; ++g) {
        PackageGroupKey key{p->Groups[g].Id, p->Groups[g].Type};
        if (key.Type == TextureType && ++ProgressTextureCount >= TexturesPerProgressStep) {
            ProgressTextureCount = 0;
            if (step() == 1) {
                QuitRequested = 1;
                return 1;
            }
            SetLayerImage(ContentId::LoadingPicture, 1, ProgressImages[ProgressImageIndex]);
            ProgressImageIndex = (ProgressImageIndex + 1) % ProgressImageCount;
        }
        // The content is whole or the load ends: the group that failed has been named on stderr.
        if (LoadGroup(package, key.Id, key.Type) != 0) return -2;
        LetTheAudioThreadIn();
        // A pumped step may have closed packages; the directory is only read again if this one is still open.
        p = GetPackage(package);
        if (!p) return 0;
    }
    return 0;
}
