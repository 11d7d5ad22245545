// Start-up time of the real program: from exec to its first presented frame, headless, from the text content.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path Root = fs::temp_directory_path() / ("quendril-startup-" + std::to_string(getpid()));
    Folder() {
        fs::remove_all(Root);
        fs::create_directories(Root / "game");
        fs::copy(QUENDRIL_CONTENT, Root / "game", fs::copy_options::recursive);
        fs::copy_file(QUENDRIL_PROGRAM, Root / "game" / "quendril");
    }
    ~Folder() { fs::remove_all(Root); }
};

// One run: exec, wait for "first frame" on its stdout, then for its end. The seconds to the first frame, or
// a negative value when it never came.
double RunOnce(const Folder& folder, const char* mode) {
    int out[2];
    if (pipe(out) != 0) return -1;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        setenv("XDG_DATA_HOME", (folder.Root / "home").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("QUENDRIL_FRAMES", "1", 1);
        std::string program = (folder.Root / "game" / "quendril").string();
        execl(program.c_str(), program.c_str(), mode, (char*)nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string seen;
    char buffer[64];
    double seconds = -1;
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        seen.append(buffer, size_t(n));
        if (seen.find("first frame") != std::string::npos && seen.find('\n') != std::string::npos) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return seconds;
}

void ExecToFirstFrame(benchmark::State& state, const char* mode) {
    Folder folder;
    for (auto _ : state) {
        double seconds = RunOnce(folder, mode);
        if (seconds < 0) {
            state.SkipWithError("the program presented no frame");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

BENCHMARK_CAPTURE(ExecToFirstFrame, text_definitions, "B0")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(ExecToFirstFrame, packages, "B1")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
