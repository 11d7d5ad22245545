// Start-up time of the real program, headless: from exec to its first presented frame, and the whole run of
// one frame and its close beside a bare SDL and OpenGL program that makes its window and context, presents
// one cleared frame and closes (the yardstick: what the libraries cost on their own), and beside the least
// program that shows the first splash picture (what any program pays to show a picture). The whole-run
// figure prints the three medians, the game's ratio to the bare program and the picture program's, and the
// game's to the picture program (against_picture), the one start-up is held to.
#include "bench/game_run.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace fs = std::filesystem;

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void ExecToFirstFrame(benchmark::State& state, const char* mode) {
    GameFolder folder("startup");
    for (auto _ : state) {
        double seconds = RunGame(folder, folder.Program(), mode, 1).FirstFrame;
        if (seconds < 0) {
            state.SkipWithError("the program presented no frame");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// The program from its packages, run for one frame and closed, beside the bare program and the least program
// that shows the first splash picture, one after the other in every iteration, so that all three see the same
// load on the machine.
void OneFrameAndCloseAgainstBare(benchmark::State& state) {
    GameFolder folder("startup");
    std::vector<double> game, bare, picture;
    for (auto _ : state) {
        GameRun yardstick = RunGame(folder, QUENDRIL_BARE, nullptr, 1);
        GameRun shown = RunGame(folder, QUENDRIL_PICTURE, "game/Generated/splash_one.png", 1);
        GameRun run = RunGame(folder, folder.Program(), nullptr, 1);
        if (run.Whole < 0 || run.FirstFrame < 0 || yardstick.Whole < 0 || shown.Whole < 0) {
            state.SkipWithError("a run failed");
            return;
        }
        game.push_back(run.Whole);
        bare.push_back(yardstick.Whole);
        picture.push_back(shown.Whole);
        state.SetIterationTime(run.Whole);
    }
    double g = Median(game), b = Median(bare), p = Median(picture);
    state.counters["game_ms"] = g * 1000;
    state.counters["bare_ms"] = b * 1000;
    state.counters["picture_ms"] = p * 1000;
    state.counters["ratio"] = b > 0 ? g / b : 0;
    state.counters["picture_ratio"] = b > 0 ? p / b : 0;
    state.counters["against_picture"] = p > 0 ? g / p : 0;
}

BENCHMARK_CAPTURE(ExecToFirstFrame, text_definitions, "B0")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(ExecToFirstFrame, packages, "B1")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(OneFrameAndCloseAgainstBare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
