// The real program on its splash, headless (the offscreen driver, whose swap does not wait for a display):
// frames a second and CPU seconds a second over 600 steady frames, and the heap allocations its main thread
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

// A run whose frames from the given one on are measured by a library preloaded into the program; false when
// the figures did not come back.
bool Measure(const GameFolder& folder, int from, int frames, bool allocations, bool vsync, Probe* probe) {
    fs::path report = folder.Root / "probe.txt";
    fs::remove(report);
    GameRun run = RunGame(folder, folder.Program(), nullptr, from + frames + 10,
                          {{"LD_PRELOAD", QUENDRIL_FRAME_PROBE},
                           {"QUENDRIL_PROBE_FROM", std::to_string(from)},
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

// 600 steady frames: at 60 a second, 10 s of the splash.
void SplashFramesForTenSeconds(benchmark::State& state) {
    GameFolder folder("frame");
    for (auto _ : state) {
        Probe probe;
        if (!Measure(folder, 60, 600, false, false, &probe)) {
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

// The same where the swap itself waits for a 60 Hz display, once the lag the first unwaited frames leave has
// melted (frames 300 to 600): the present's own wait should add next to nothing.
void SplashFramesWhereTheSwapWaits(benchmark::State& state) {
    GameFolder folder("frame");
    for (auto _ : state) {
        Probe probe;
        if (!Measure(folder, 300, 300, false, true, &probe)) {
            state.SkipWithError("the run gave no figures");
            return;
        }
        state.SetIterationTime(probe.Seconds);
        state.counters["frames_per_s"] = double(probe.Frames) / probe.Seconds;
        state.counters["paced_sleep_ms_per_frame"] = probe.Slept * 1000 / double(probe.Frames);
    }
}

// 100 steady frames, each allocation of the main thread looked at.
void AllocationsPerSteadyFrame(benchmark::State& state) {
    GameFolder folder("frame");
    for (auto _ : state) {
        Probe probe;
        if (!Measure(folder, 60, 100, true, false, &probe)) {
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

BENCHMARK(SplashFramesForTenSeconds)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(SplashFramesWhereTheSwapWaits)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(AllocationsPerSteadyFrame)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
