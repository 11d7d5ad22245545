// The game as the build made it, copied into a folder of its own and run headless, for the benchmarks that
// start the real program. QUENDRIL_GAME names the build's game folder.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

// The program, packages, definitions and generated files, with a settings home beside them.
struct GameFolder {
    std::filesystem::path Root;
    explicit GameFolder(const std::string& name)
        : Root(std::filesystem::temp_directory_path() /
               ("quendril-" + name + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root / "home");
        std::filesystem::copy(QUENDRIL_GAME, Root / "game", std::filesystem::copy_options::recursive);
    }
    ~GameFolder() { std::filesystem::remove_all(Root); }
    std::string Program() const { return (Root / "game" / "quendril").string(); }
};

struct GameRun {
    double FirstFrame = -1; // seconds from exec to the first frame; -1 when none was presented
    double Whole = -1;      // seconds from exec to the end of the process; -1 when it failed
    double Cpu = 0;         // user and system seconds of the process and its threads
};

// One run of a program with the headless drivers, ended by QUENDRIL_FRAMES after that many presented frames;
// "first frame" on its stdout marks the first. env adds to the environment.
inline GameRun RunGame(const GameFolder& folder, const std::string& program, const char* argument, int frames,
                       const std::vector<std::pair<std::string, std::string>>& env = {}) {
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
        setenv("QUENDRIL_FRAMES", std::to_string(frames).c_str(), 1);
        for (auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        if (chdir(folder.Root.c_str()) != 0) _exit(126);
        execl(program.c_str(), program.c_str(), argument, (char*)nullptr);
        _exit(127);
    }
    close(out[1]);
    GameRun run;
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
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        run.Whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        run.Cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    return run;
}
