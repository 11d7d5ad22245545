// Main-loop steps per second on the main menu of the built packages, with drawing on and with drawing off
// (the headless runs' switch), on a stepped clock of 1/64 s so the menu's animations, emitters and timers run
// as in play. A run copies this program beside the game's content (the program reads its content beside
// itself), boots to the menu there with the intro skipped, then times rounds of steps each way; the figures
// are the medians of the rounds. The presents do not wait for a display's refresh, so drawing on shows what
// drawing costs; on a display it stops at the refresh rate.
#include "bench/boot_inside.h"
#include "bench/game_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace fs = std::filesystem;

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Steps per second of one round.
double Round(int32_t drawing, int steps) {
    SetFrameDrawing(drawing);
    auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i)
        if (BenchStep() != 0) return 0;
    std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - begin;
    return steps / seconds.count();
}

// The boot to the menu in this process, then the rounds; prints the two medians.
int RunInside() {
    if (BootIntoMenu() != 0) return 1;
    for (int i = 0; i < 128; ++i) BenchStep(); // the menu has arrived and its effects run
    std::vector<double> drawn, headless;
    for (int round = 0; round < 7; ++round) {
        drawn.push_back(Round(1, 200));
        headless.push_back(Round(0, 2000));
    }
    printf("%.1f %.1f\n", Median(drawn), Median(headless));
    fflush(stdout);
    SetFrameDrawing(1);
    ShutdownApplication();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--inside") == 0) return RunInside();
    GameFolder folder("main-loop-bench");
    fs::copy_file("/proc/self/exe", folder.Root / "game" / "main_loop_bench");
    std::string command = "cd " + folder.Root.string() +
                          " && XDG_DATA_HOME=" + (folder.Root / "home").string() +
                          " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy QUENDRIL_PRESENT_IMMEDIATE=1 " +
                          (folder.Root / "game" / "main_loop_bench").string() + " --inside 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    double drawn = -1, headless = -1;
    if (!out || fscanf(out, "%lf %lf", &drawn, &headless) != 2) {
        if (out) pclose(out);
        fprintf(stderr, "main_loop_bench: the boot did not reach the main menu\n");
        return 1;
    }
    pclose(out);
    printf("Main-loop steps per second on the main menu, 1024 x 768, median of 7 rounds:\n");
    printf("  drawing on   %10.0f  (each present at once, not paced by a display)\n", drawn);
    printf("  drawing off  %10.0f  (QUENDRIL_DRAW=0)\n", headless);
    printf("  that is %.0f times as many steps; at 1/64 s of game time a step, %.0f times real time\n",
           headless / drawn, headless / 64);
    return 0;
}
