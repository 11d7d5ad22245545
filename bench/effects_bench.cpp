// The story board kept busy with effects beside the main menu, in one run of the real program on the built
// packages (1024 x 768, the offscreen driver, presents not paced): twenty stones always in flight to their
// jars, score, time and combo popups, tile breaks and cell bursts started every half second. Prints the
// whole process's CPU time per presented frame (every thread: the software rasteriser's draw in threads of
// their own) on the main menu, on the idle board and on the busy board, the busy board's frames also drawn
// whole every time (rounds one after the other, so the machine's load weighs on both alike), and the busy
// board's step with drawing off (the game's own work: rules, timers, animations and emitters).
#include "bench/game_run.h"
#include "bench/player_inside.h"
#include "engine/scene/render_list.h"
#include "engine/scene/sprite.h"
#include "frontend/screens/game_entry.h"
#include "gameplay/effects/effects.h"
#include "gameplay/story/story.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

double ProcessCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double WallNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void StepFor(double seconds) {
    for (int i = 0; i < int(seconds * 64); ++i) BenchStep();
}

// The playable cells' places on the board.
std::vector<std::pair<float, float>> CellPlaces() {
    std::vector<std::pair<float, float>> places;
    for (int32_t i = 0; i < CurrentLevel->Width * CurrentLevel->Height; ++i) {
        const Block& b = CurrentLevel->Blocks[i];
        const Sprite* sprite = GetSprite(b.SpriteId);
        if ((b.Flags & BlockPlayable) && sprite)
            places.push_back({sprite->Transformation.OffsetX, sprite->Transformation.OffsetY});
    }
    return places;
}

// Every half second of game time: five stones leave for their jars (each lives 2.2 s, so about twenty are in the
// air), and a score, a time and a combo popup, a tile break and a cell burst start.
struct Busy {
    std::vector<std::pair<float, float>> Places;
    int Next = 0;
    double Due = 0;
    void Keep() {
        if (FrameTime < Due || Places.empty()) return;
        Due = FrameTime + 0.5;
        auto place = [&] { return Places[size_t(Next++) % Places.size()]; };
        for (int i = 0; i < 5; ++i) {
            auto [x, y] = place();
            FlyStoneToJar(x, y, Next % 7, 0.05f * i);
        }
        auto [x, y] = place();
        ShowScorePopup(x, y, 50, 0, 1);
        ShowTimePopup(x, y - 50, 5, 0.1f);
        ShowComboPopup(x + 30, y, 0, 3 + Next % 7);
        ShowTileBreak(x, y, 0, ContentId::TileBreakGlass, ContentId::TileGlass);
        SpawnCellBurst(ContentId::LockBurst, x, y, 0.1f);
    }
};

// The process's CPU milliseconds per step over the steps, with drawing on or off; the busy board is kept
// busy meanwhile. With rate, the steps a wall second go there.
double CpuPerStep(int32_t drawing, int steps, Busy* busy, std::vector<double>* rate = nullptr) {
    SetFrameDrawing(drawing);
    double cpu = ProcessCpu(), wall = WallNow();
    for (int i = 0; i < steps; ++i) {
        if (busy) busy->Keep();
        if (BenchStep() != 0) return -1;
    }
    if (rate) rate->push_back(steps / (WallNow() - wall));
    return (ProcessCpu() - cpu) * 1000 / steps;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int RunInside() {
    if (BootIntoMenu() != 0) return 1;
    StepFor(2.0); // the menu has arrived and its effects run
    std::vector<double> menu, menuRate, busyRate;
    for (int round = 0; round < 5; ++round) menu.push_back(CpuPerStep(1, 120, nullptr, &menuRate));

    // A player, the map, Play: the first story board.
    if (NewPlayerOnTheMap(1) != 0) return 2;
    CallButtonHandler(ContentId::MapPlayButton);
    for (int i = 0; i < 64 * 15 && PlayState != PlayPlaying; ++i) BenchStep();
    if (PlayState != PlayPlaying || !CurrentLevel) return 3;
    StepFor(3.0);
    std::vector<double> idle;
    for (int round = 0; round < 5; ++round) idle.push_back(CpuPerStep(1, 120, nullptr));

    Busy busy{CellPlaces()};
    for (int i = 0; i < 3 * 64; ++i) {
        busy.Keep();
        BenchStep();
    }
    std::vector<double> drawn, whole, headless;
    for (int round = 0; round < 5; ++round) {
        drawn.push_back(CpuPerStep(1, 120, &busy, &busyRate));
        DrawFramesWhole = 1;
        whole.push_back(CpuPerStep(1, 120, &busy));
        DrawFramesWhole = 0;
        headless.push_back(CpuPerStep(0, 640, &busy));
    }
    int flights = 0;
    for (uint32_t i = 0; i < AnimationRegistry.Count; ++i)
        flights += (AnimationRegistry.Entries[i].Rec->Flags & AnimationRunTime) != 0;
    printf("%.3f %.3f %.3f %.4f %d %.1f %.1f %.3f\n", Median(menu), Median(idle), Median(drawn),
           Median(headless), flights, Median(menuRate), Median(busyRate), Median(whole));
    fflush(stdout);
    SetFrameDrawing(1);
    ShutdownApplication();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--inside") == 0) return RunInside();
    GameFolder folder("effects-bench");
    fs::copy_file("/proc/self/exe", folder.Root / "game" / "effects_bench");
    std::string command = "cd " + folder.Root.string() +
                          " && XDG_DATA_HOME=" + (folder.Root / "home").string() +
                          " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy QUENDRIL_PRESENT_IMMEDIATE=1 " +
                          (folder.Root / "game" / "effects_bench").string() + " --inside 2>/dev/null";
    double started = WallNow();
    FILE* out = popen(command.c_str(), "r");
    double menu = -1, idle = -1, busy = -1, step = -1, menuRate = 0, busyRate = 0, whole = -1;
    int flights = 0;
    if (!out || fscanf(out, "%lf %lf %lf %lf %d %lf %lf %lf", &menu, &idle, &busy, &step, &flights, &menuRate,
                       &busyRate, &whole) != 8) {
        if (out) pclose(out);
        fprintf(stderr, "effects_bench: the run did not reach a busy story board\n");
        return 1;
    }
    pclose(out);
    printf(
        "CPU time of the whole process per presented frame, 1024 x 768, median of 5 rounds of 120 frames:\n");
    printf("  main menu                 %8.2f ms  (%.1f frames a second)\n", menu, menuRate);
    printf("  story board, idle         %8.2f ms  (%.2f x the menu)\n", idle, idle / menu);
    printf(
        "  story board, busy         %8.2f ms  (%.2f x the menu; goal at most 1.2 x; %.1f frames a second)\n",
        busy, busy / menu, busyRate);
    printf(
        "  story board, busy, whole  %8.2f ms  (%.2f x the menu: every frame drawn whole, not only where it "
        "changed)\n",
        whole, whole / menu);
    printf(
        "  (busy: %d stones in flight to their jars at the end, popups, banners, tile breaks and bursts)\n",
        flights);
    printf("The busy board's step with drawing off, median of 5 rounds of 640 steps:\n");
    printf("  %.3f ms a step\n", step);
    double load[3] = {};
    if (getloadavg(load, 3) < 1) load[0] = -1;
    printf("(%.0f s in all, at a load average of %.1f on %ld cores)\n", WallNow() - started, load[0],
           sysconf(_SC_NPROCESSORS_ONLN));
    return 0;
}
