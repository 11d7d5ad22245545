// Loading the groups of the built splash and cave packages on a real device, as the boot does, with the
// pictures decoded ahead on worker threads and, for comparison, one after the other in the loads (the kinds'
// read-ahead taken out of the table): most of the splash's time is the decoding of its pictures. Each run
// opens the package whole, loads every group, then unloads them and closes it.
#include "engine/audio/audio.h"
#include "engine/content/button.h"
#include "engine/content/label.h"
#include "engine/content/level.h"
#include "engine/content/lipsync.h"
#include "engine/content/speech.h"
#include "engine/lifecycle.h"
#include "engine/package/package.h"
#include "engine/render/device.h"
#include "engine/resources.h"
#include "platform/gpu.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_LoadPackageGroups(benchmark::State& state, const char* file, bool ahead) {
    SDL_Window* window = CreateHeadlessGpuWindow(1024, 768);
    DeviceDescription d{};
    d.Window = window;
    d.Flags = DeviceCreate;
    if (!window || CreateRenderDevice("Main Window View", &d) < 0 || InitEngine() != 0 ||
        (AudioThreadEnabled = 0, InitAudio(nullptr)) != 0 || EnableButtons() != 0 || EnableLabels() != 0 ||
        EnableLevels() != 0 || EnableLipsyncs() != 0 || EnableSpeeches() != 0) {
        state.SkipWithError("no device");
        return;
    }
    std::vector<ResourceKindRow> rows(ResourceKindTable, ResourceKindTable + ResourceKindTableCount);
    for (ResourceKindRow& row : rows)
        if (!ahead) row.ReadAhead = nullptr;
    SetResourceKinds(rows.data(), uint32_t(rows.size()));
    std::string path = std::string(QUENDRIL_GAME) + "/" + file;
    for (auto _ : state) {
        ResourceId p = OpenPackage(path.c_str(), FileRead, 1);
        if (p == NoId || LoadGroups(p, nullptr) != 0) {
            state.SkipWithError("the package did not load");
            break;
        }
        state.PauseTiming();
        UnloadGroups(p, nullptr);
        ClosePackage(p);
        state.ResumeTiming();
    }
    InstallResourceKinds();
    ShutdownAudio();
    ShutdownEngine();
    DestroyHeadlessGpuWindow(window);
}

BENCHMARK_CAPTURE(BM_LoadPackageGroups, splash_ahead, "splash.opx", true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LoadPackageGroups, splash_in_turn, "splash.opx", false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LoadPackageGroups, cave_ahead, "cave.opx", true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LoadPackageGroups, cave_in_turn, "cave.opx", false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
