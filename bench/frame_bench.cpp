// The real program on its splash, headless (the offscreen driver, whose swap does not wait for a display):
// frames a second and CPU seconds a second over about 10 s of frames, and the heap allocations its main
// thread makes in a steady frame.
#include "bench/game_run.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Two runs that differ by 600 frames, so that start-up and shut-down drop out of the difference: at 60
// frames a second the longer one shows its splash 10 s longer.
void SplashFramesForTenSeconds(benchmark::State& state) {
    GameFolder folder("frame");
    constexpr int Extra = 600;
    for (auto _ : state) {
        GameRun shorter = RunGame(folder, folder.Program(), nullptr, 60);
        GameRun longer = RunGame(folder, folder.Program(), nullptr, 60 + Extra);
        if (shorter.FirstFrame < 0 || shorter.Whole < 0 || longer.FirstFrame < 0 || longer.Whole < 0) {
            state.SkipWithError("a run failed");
            return;
        }
        double wall = longer.Whole - shorter.Whole, cpu = longer.Cpu - shorter.Cpu;
        state.SetIterationTime(wall);
        state.counters["frames_per_s"] = Extra / wall;
        state.counters["cpu_s_per_s"] = cpu / wall;
        state.counters["cpu_ms_per_frame"] = cpu * 1000 / Extra;
    }
}

// Frames 60 to 160 of a run, counted by a library preloaded into the program.
void AllocationsPerSteadyFrame(benchmark::State& state) {
    GameFolder folder("frame");
    fs::path report = folder.Root / "allocations.txt";
    for (auto _ : state) {
        GameRun run = RunGame(folder, folder.Program(), nullptr, 170,
                              {{"LD_PRELOAD", QUENDRIL_ALLOC_COUNTER},
                               {"QUENDRIL_ALLOC_FROM", "60"},
                               {"QUENDRIL_ALLOC_FRAMES", "100"},
                               {"QUENDRIL_ALLOC_REPORT", report.string()}});
        unsigned long long own = 0, driver = 0, frames = 0;
        std::ifstream in(report);
        if (run.Whole < 0 || !(in >> own >> driver >> frames) || frames == 0) {
            state.SkipWithError("no count came back");
            return;
        }
        state.SetIterationTime(run.Whole);
        // The program's own, which a steady frame must not make, and those inside the GL driver (llvmpipe
        // allocates for its own uploads, draws and blits), which it cannot help.
        state.counters["allocations_per_frame"] = double(own) / double(frames);
        state.counters["driver_allocations_per_frame"] = double(driver) / double(frames);
    }
}

BENCHMARK(SplashFramesForTenSeconds)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(AllocationsPerSteadyFrame)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
