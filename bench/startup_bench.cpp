// Start-up time of the real program, headless: from exec to its first presented frame, and the whole run of
// one frame and its close beside a bare SDL and OpenGL program that makes its window and context, presents
// one cleared frame and closes (the yardstick: what the libraries cost on their own). The whole-run figure
// prints both medians and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The game as the build made it (program, packages, definitions, generated files) in a folder of its own,
// with its own settings home.
struct Folder {
    fs::path Root = fs::temp_directory_path() / ("quendril-startup-" + std::to_string(getpid()));
    Folder() {
        fs::remove_all(Root);
        fs::create_directories(Root / "home");
        fs::copy(QUENDRIL_GAME, Root / "game", fs::copy_options::recursive);
    }
    ~Folder() { fs::remove_all(Root); }
};

struct Run {
    double FirstFrame = -1; // seconds from exec to the first frame; -1 when none was presented
    double Whole = -1;      // seconds from exec to the end of the process; -1 when it failed
};

// One run of a program with the headless drivers; "first frame" on its stdout marks the first frame.
Run RunOnce(const Folder& folder, const std::string& program, const char* argument) {
    int out[2];
    if (pipe(out) != 0) return {};
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        setenv("XDG_DATA_HOME", (folder.Root / "home").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("QUENDRIL_FRAMES", "1", 1);
        if (chdir(folder.Root.c_str()) != 0) _exit(126);
        execl(program.c_str(), program.c_str(), argument, (char*)nullptr);
        _exit(127);
    }
    close(out[1]);
    Run run;
    std::string seen;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        seen.append(buffer, size_t(n));
        if (run.FirstFrame < 0 && seen.find("first frame") != std::string::npos)
            run.FirstFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        run.Whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

std::string GameProgram(const Folder& folder) {
    return (folder.Root / "game" / "quendril").string();
}

void ExecToFirstFrame(benchmark::State& state, const char* mode) {
    Folder folder;
    for (auto _ : state) {
        double seconds = RunOnce(folder, GameProgram(folder), mode).FirstFrame;
        if (seconds < 0) {
            state.SkipWithError("the program presented no frame");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// The program from its packages, run for one frame and closed, and the bare program, one after the other
// in every iteration, so that both see the same load on the machine.
void OneFrameAndCloseAgainstBare(benchmark::State& state) {
    Folder folder;
    std::vector<double> game, bare;
    for (auto _ : state) {
        Run yardstick = RunOnce(folder, QUENDRIL_BARE, nullptr);
        Run run = RunOnce(folder, GameProgram(folder), nullptr);
        if (run.Whole < 0 || run.FirstFrame < 0 || yardstick.Whole < 0) {
            state.SkipWithError("a run failed");
            return;
        }
        game.push_back(run.Whole);
        bare.push_back(yardstick.Whole);
        state.SetIterationTime(run.Whole);
    }
    double g = Median(game), b = Median(bare);
    state.counters["game_ms"] = g * 1000;
    state.counters["bare_ms"] = b * 1000;
    state.counters["ratio"] = b > 0 ? g / b : 0;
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
