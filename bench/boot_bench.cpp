// The boot's three loading steps on the built packages, in seconds of the wall clock: common and cave behind
// the first splash, intro behind the second, data and menu behind the loading picture (with the main-loop
// steps that load pumps). Each must end well inside the 2.5 s its splash shows. A run copies this program
// beside the game's content (the program reads its content beside itself) and runs the boot there on a
// stepped clock, skipping the intro; the figures are the medians of the runs.
#include "bench/boot_inside.h"
#include "bench/game_run.h"
#include "frontend/screens/boot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace fs = std::filesystem;

namespace {

// The boot in this process, the intro skipped as soon as it starts; prints the three times.
int RunInside() {
    if (BootIntoMenu() != 0) return 1;
    printf("%.6f %.6f %.6f\n", BootLoadSeconds[0], BootLoadSeconds[1], BootLoadSeconds[2]);
    fflush(stdout);
    ShutdownApplication();
    return 0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--inside") == 0) return RunInside();
    constexpr int Runs = 5;
    GameFolder folder("boot-bench");
    fs::copy_file("/proc/self/exe", folder.Root / "game" / "boot_bench");
    std::vector<double> steps[3];
    for (int run = 0; run < Runs; ++run) {
        std::string command = "cd " + folder.Root.string() +
                              " && XDG_DATA_HOME=" + (folder.Root / "home").string() +
                              " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                              (folder.Root / "game" / "boot_bench").string() + " --inside 2>/dev/null";
        FILE* out = popen(command.c_str(), "r");
        double a = -1, b = -1, c = -1;
        if (!out || fscanf(out, "%lf %lf %lf", &a, &b, &c) != 3) {
            if (out) pclose(out);
            fprintf(stderr, "boot_bench: the boot did not reach the main menu\n");
            return 1;
        }
        pclose(out);
        steps[0].push_back(a), steps[1].push_back(b), steps[2].push_back(c);
    }
    const char* names[3] = {"common and cave", "intro", "data and menu"};
    printf("The boot's loading steps on the built packages, median of %d runs (each shows behind 2.5 s):\n",
           Runs);
    for (int i = 0; i < 3; ++i) printf("  %-16s %8.1f ms\n", names[i], Median(steps[i]) * 1000);
    return 0;
}
