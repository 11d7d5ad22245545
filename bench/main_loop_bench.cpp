// Main-loop steps per second on the main menu of the built packages, with drawing on and with drawing off
// (the headless runs' switch), on a stepped clock of 1/64 s so the menu's animations, emitters and timers run
// as in play; then a minute of play with drawing off through the whole main loop on the first story board
// and on the first classic board (a scripted player pressing its swaps through window messages whenever the
// board rests, at most one every 1.5 s), as game seconds per wall second. A run copies this program beside
// the game's content (the program reads its content beside itself), boots to the menu there with the intro skipped, then times rounds of steps each way; the figures
// are the medians of the rounds. The presents do not wait for a display's refresh, so drawing on shows what
// drawing costs; on a display it stops at the refresh rate. For a profiler, `--play-inside story|classic N`
// run from a copy of the program in a copy of build/game plays N minutes one after another with drawing off
// throughout, so that the profile holds the play and not the boards' arrivals.
#include "bench/boot_inside.h"
#include "bench/game_run.h"

#include "engine/render/screen.h"
#include "engine/scene/sprite.h"
#include "frontend/profiles/profiles.h"
#include "frontend/screens/game_entry.h"
#include "frontend/screens/menu.h"
#include "gameplay/board/board.h"
#include "gameplay/board/deal.h"
#include "gameplay/board/moves.h"
#include "gameplay/level/game.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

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

// A cell's centre in client pixels, from its sprite's offsets and its parents'.
bool CellPixel(int x, int y, intptr_t* point) {
    Block* cell = CurrentLevel ? BoardCell(CurrentLevel, x, y) : nullptr;
    if (!cell || cell->SpriteId == NoId) return false;
    float cx = 0, cy = 0;
    for (Sprite* s = GetSprite(cell->SpriteId); s;
         s = s->ParentID == NoId ? nullptr : GetSprite(s->ParentID)) {
        cx += s->Transformation.OffsetX;
        cy += s->Transformation.OffsetY;
    }
    *point = MakePointParam(int32_t(cx * ScreenTransform.ScaleX + ScreenTransform.OffsetX),
                            int32_t(cy * ScreenTransform.ScaleY + ScreenTransform.OffsetY));
    return true;
}

// A minute of a board with drawing off, a swap pressed whenever the board rests and 1.5 s have passed
// since the last, by a player who has turned the tips off (a tip holds the board until it is closed); game
// seconds per wall second, or 0 when the board did not come into play, and per second of the main thread's
// own processor time (which a loaded machine does not stretch), and the game seconds the board was in play
// (the first boards are won within the minute, and their results panel holds the rest of it). The first story
// board, or the first classic board.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
bool DrawingOffThroughout = false; // for a profiler, which should see the play, not the boards' arrivals
double MinuteOfPlay(int32_t mode, int* moves, double* perCpuSecond, double* inPlay) {
    Profile player;
    InitProfileTemplate(&player);
    player.Name = const_cast<char*>(mode == GameModeStory ? "Bench" : "Classic");
    player.Lives = 3;
    player.StoryLevel = mode == GameModeStory ? 1 : 29;
    player.StoryFresh = 1;
    player.ClassicLevel = 0;
    player.ShowTips = 0;
    ProfileSlots[mode] = CurrentProfileId = CreateProfile(&player);
    UpdateCurrentProfile();
    if (!CurrentProfile) return 0;
    BoardRandomSeed = 20261224;
    // The menu is left first, as the game always does before a board (the classic game 0.75 s before its
    // start): a menu left standing keeps its buttons taking input, and the board's clicks would press them.
    EnterCriticalSection(&EngineLock);
    LeaveMainMenuToGame();
    LeaveCriticalSection(&EngineLock);
    for (int i = 0; i < 48; ++i) BenchStep();
    EnterCriticalSection(&EngineLock);
    int32_t started = StartGame(mode);
    LeaveCriticalSection(&EngineLock);
    for (int i = 0; i < 64 * 10 && PlayState != PlayPlaying; ++i) BenchStep();
    if (started != 0 || PlayState != PlayPlaying) return 0;
    SetFrameDrawing(0);
    uint32_t seed = 7;
    std::vector<intptr_t> pending; // the press and release messages of the move under way, one a step
    double begin = FrameTime, next = FrameTime;
    auto wall = std::chrono::steady_clock::now();
    double cpu = ThreadSeconds();
    *inPlay = 0;
    while (FrameTime < begin + 60) {
        if (PlayState == PlayPlaying) *inPlay += 1.0 / 64;
        if (!pending.empty()) {
            uint32_t message = pending.size() % 2 == 0 ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            PostMessage(MainWindow, WM_MOUSEMOVE, 0, pending.front());
            PostMessage(MainWindow, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, pending.front());
            pending.erase(pending.begin());
        } else if (FrameTime >= next && PlayState == PlayPlaying && IsBoardSettled(CurrentLevel)) {
            BoardMove list[256];
            int count = ListMoves(CurrentLevel, list, 256);
            if (count > 0) {
                const BoardMove& move = list[DrawRandom(&seed, uint32_t(std::min(count, 256)))];
                int bx = move.X + (move.Dir == DirRight), by = move.Y + (move.Dir == DirDown);
                intptr_t a, b;
                if (CellPixel(move.X, move.Y, &a) && CellPixel(bx, by, &b)) {
                    pending = {a, a, b, b};
                    ++*moves;
                    next = FrameTime + 1.5;
                }
            }
        }
        if (BenchStep() != 0) return 0;
    }
    std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - wall;
    *perCpuSecond = (FrameTime - begin) / (ThreadSeconds() - cpu);
    SetFrameDrawing(DrawingOffThroughout ? 0 : 1);
    return (FrameTime - begin) / seconds.count();
}

// The boot to the menu in this process, then the rounds; prints the two medians and the story minute.
int RunInside() {
    if (BootIntoMenu() != 0) return 1;
    for (int i = 0; i < 128; ++i) BenchStep(); // the menu has arrived and its effects run
    std::vector<double> drawn, headless;
    for (int round = 0; round < 7; ++round) {
        drawn.push_back(Round(1, 200));
        headless.push_back(Round(0, 2000));
    }
    SetFrameDrawing(1);
    int moves = 0, classicMoves = 0;
    double perCpu = 0, classicPerCpu = 0, inPlay = 0, classicInPlay = 0;
    double story = MinuteOfPlay(GameModeStory, &moves, &perCpu, &inPlay);
    if (GameEntries.LeaveGame) GameEntries.LeaveGame();
    for (int i = 0; i < 64 * 2; ++i) BenchStep();
    double classic = MinuteOfPlay(GameModeClassic, &classicMoves, &classicPerCpu, &classicInPlay);
    printf("%.1f %.1f %.1f %.1f %d %.1f %.1f %.1f %d %.1f\n", Median(drawn), Median(headless), story, perCpu,
           moves, inPlay, classic, classicPerCpu, classicMoves, classicInPlay);
    fflush(stdout);
    ShutdownApplication();
    return 0;
}

// Only minutes of play, for a profiler: story or classic, that many minutes one after another.
int PlayInside(const char* board, int minutes) {
    if (BootIntoMenu() != 0) return 1;
    for (int i = 0; i < 128; ++i) BenchStep();
    DrawingOffThroughout = true;
    SetFrameDrawing(0);
    int32_t mode = strcmp(board, "classic") == 0 ? GameModeClassic : GameModeStory;
    for (int i = 0; i < minutes; ++i) {
        int moves = 0;
        double perCpu = 0, inPlay = 0, perWall = MinuteOfPlay(mode, &moves, &perCpu, &inPlay);
        printf("%.1f %.1f %d %.1f\n", perWall, perCpu, moves, inPlay);
        if (GameEntries.LeaveGame) GameEntries.LeaveGame();
        for (int j = 0; j < 64 * 2; ++j) BenchStep();
        DestroyProfile(CurrentProfileId);
    }
    ShutdownApplication();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--inside") == 0) return RunInside();
    if (argc == 4 && strcmp(argv[1], "--play-inside") == 0) return PlayInside(argv[2], atoi(argv[3]));
    GameFolder folder("main-loop-bench");
    fs::copy_file("/proc/self/exe", folder.Root / "game" / "main_loop_bench");
    std::string command = "cd " + folder.Root.string() +
                          " && XDG_DATA_HOME=" + (folder.Root / "home").string() +
                          " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy QUENDRIL_PRESENT_IMMEDIATE=1 " +
                          (folder.Root / "game" / "main_loop_bench").string() + " --inside 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    double drawn = -1, headless = -1, story = -1, perCpu = -1, classic = -1, classicPerCpu = -1;
    double inPlay = 0, classicInPlay = 0;
    int moves = 0, classicMoves = 0;
    if (!out || fscanf(out, "%lf %lf %lf %lf %d %lf %lf %lf %d %lf", &drawn, &headless, &story, &perCpu,
                       &moves, &inPlay, &classic, &classicPerCpu, &classicMoves, &classicInPlay) != 10) {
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
    printf("A minute of play with drawing off through the whole main loop, swaps pressed through window\n"
           "messages, in game seconds per wall second (goal: 500) and per second of the main thread's "
           "processor\n"
           "time:\n");
    printf("  story board LEVEL_01    %6.0f  %6.0f  (%d swaps, %.1f s of the minute in play)\n", story,
           perCpu, moves, inPlay);
    printf("  classic board 1         %6.0f  %6.0f  (%d swaps, %.1f s of the minute in play)\n", classic,
           classicPerCpu, classicMoves, classicInPlay);
    return story > 0 && classic > 0 ? 0 : 1;
}
