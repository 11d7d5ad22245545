// The real program at its start, headless (the offscreen driver, whose swap does not wait for a display):
// frames a second and CPU seconds a second over 600 frames, and the heap allocations its main thread
// makes in a steady frame.
#include "bench/game_run.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct Probe {
    unsigned long long Frames = 0, Own = 0, Driver = 0;
    double Seconds = 0, Cpu = 0, Slept = 0;
};

// A run in which frames from the given seconds after the first on are measured by a library preloaded into
// the program; false when the figures did not come back.
bool Measure(const GameFolder& folder, double after, int frames, bool allocations, bool vsync, Probe* probe) {
    fs::path report = folder.Root / "probe.txt";
    fs::remove(report);
    GameRun run = RunGame(folder, folder.Program(), nullptr, int(after * 120) + frames + 30,
                          {{"LD_PRELOAD", QUENDRIL_FRAME_PROBE},
                           {"QUENDRIL_PROBE_AFTER", std::to_string(after)},
                           {"QUENDRIL_PROBE_FRAMES", std::to_string(frames)},
                           {"QUENDRIL_PROBE_ALLOCATIONS", allocations ? "1" : "0"},
                           {"QUENDRIL_PROBE_VSYNC", vsync ? "1" : "0"},
                           {"QUENDRIL_PROBE_REPORT", report.string()}});
    std::ifstream in(report);
    return run.Whole >= 0 &&
           in >> probe->Frames >> probe->Seconds >> probe->Cpu >> probe->Own >> probe->Driver >>
               probe->Slept &&
           probe->Frames > 0 && probe->Seconds > 0;
}

// 600 frames from 1 s on: at 60 a second, the 10 s of the game's start (the splash screens, the loading,
// the intro).
void GameStartForTenSeconds(benchmark::State& state) {
    GameFolder folder("frame");
    for (auto _ : state) {
        Probe probe;
        if (!Measure(folder, 1, 600, false, false, &probe)) {
            state.SkipWithError("the run gave no figures");
            return;
        }
        state.SetIterationTime(probe.Seconds);
        state.counters["frames_per_s"] = double(probe.Frames) / probe.Seconds;
        state.counters["cpu_s_per_s"] = probe.Cpu / probe.Seconds;
        state.counters["cpu_ms_per_frame"] = probe.Cpu * 1000 / double(probe.Frames);
        state.counters["paced_sleep_ms_per_frame"] = probe.Slept * 1000 / double(probe.Frames);
    }
}

// The same where the swap itself waits for a 60 Hz display (300 frames from 5 s on): the present's own wait
// should add next to nothing.
void GameStartWhereTheSwapWaits(benchmark::State& state) {
    GameFolder folder("frame");
    for (auto _ : state) {
        Probe probe;
        if (!Measure(folder, 5, 300, false, true, &probe)) {
            state.SkipWithError("the run gave no figures");
            return;
        }
        state.SetIterationTime(probe.Seconds);
        state.counters["frames_per_s"] = double(probe.Frames) / probe.Seconds;
        state.counters["paced_sleep_ms_per_frame"] = probe.Slept * 1000 / double(probe.Frames);
    }
}

// 60 frames of the still splash from 1 s on (the loading begins later), each allocation of the main thread
// looked at.
void AllocationsPerSplashFrame(benchmark::State& state) {
    GameFolder folder("frame");
    for (auto _ : state) {
        Probe probe;
        if (!Measure(folder, 1, 60, true, false, &probe)) {
            state.SkipWithError("the run gave no figures");
            return;
        }
        state.SetIterationTime(probe.Seconds);
        // The program's own, which a steady frame must not make, and those inside the GL driver (llvmpipe
        // allocates for its own uploads, draws and blits), which it cannot help.
        state.counters["allocations_per_frame"] = double(probe.Own) / double(probe.Frames);
        state.counters["driver_allocations_per_frame"] = double(probe.Driver) / double(probe.Frames);
    }
}

BENCHMARK(GameStartForTenSeconds)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(GameStartWhereTheSwapWaits)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(AllocationsPerSplashFrame)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
