// What the real program holds in memory, headless at 1024 x 768 on the built packages, in a copy of itself:
// the resident and peak memory at the main menu, on the first story board, and after a hundred levels
// started and left one after another (story boards, scenes and classic boards in the story's order), each
// against the peak of a bare SDL and OpenGL program; with what the game holds by kind (the textures made on
// the device, the sound buffers, the levels, the package bytes in memory and the rest), and how much of it is
// the heap's, in use and held free; and what the first play of a sound costs, decoded on the main thread.
// The measured run is a later start: starts to the menu, the first of which is printed too, fill the
// driver's and the program's caches before it, until a start adds nothing to them.
#include "bench/game_run.h"
#include "bench/player_inside.h"
#include "engine/audio/sound.h"
#include "engine/content/level.h"
#include "engine/package/package.h"
#include "engine/render/texture.h"
#include "frontend/screens/game_entry.h"
#include "gameplay/game_buttons.h"
#include "gameplay/level/game.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A field of a /proc/self file in kB lines, in MB ("VmRSS" of status, "Anonymous" of smaps_rollup).
double ProcFieldMb(const char* file, const char* field) {
    std::ifstream in(file);
    std::string line;
    size_t n = strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::stod(line.substr(n + 1)) / 1024.0;
    return -1;
}
double StatusMb(const char* field) {
    return ProcFieldMb("/proc/self/status", field);
}

// What the game's own records hold, in MB: the device textures with their mip levels, the sound buffers' bytes,
// the levels' cells, the packages' bytes held in memory (whole files read in and items unpacked and kept).
struct Kinds {
    double Textures = 0, Sounds = 0, Levels = 0, Packages = 0;
    int TextureCount = 0, SoundCount = 0;
};
Kinds HeldByKind() {
    Kinds k;
    for (uint32_t i = 0; i < TextureRegistry.Count; ++i) {
        const Texture* t = TextureRegistry.Entries[i].Rec;
        if (!t->DeviceTexture) continue;
        uint32_t texel = GpuGetTextureFormat(t->DeviceTexture) == GpuFormatA8R8G8B8 ||
                                 GpuGetTextureFormat(t->DeviceTexture) == GpuFormatX8R8G8B8
                             ? 4
                         : GpuGetTextureFormat(t->DeviceTexture) == GpuFormatA8L8 ? 2
                                                                                  : 1;
        for (uint32_t level = 0; level < GpuGetLevelCount(t->DeviceTexture); ++level) {
            uint32_t w = 0, h = 0;
            if (GpuGetLevelDesc(t->DeviceTexture, level, &w, &h) == 0) k.Textures += double(w) * h * texel;
        }
        ++k.TextureCount;
    }
    for (uint32_t i = 0; i < SoundRegistry.Count; ++i) {
        const Sound* s = SoundRegistry.Entries[i].Rec;
        if (!s->Buffer) continue;
        k.Sounds += s->BufferBytes;
        ++k.SoundCount;
    }
    for (uint32_t i = 0; i < LevelRegistry.Count; ++i) {
        const Level* l = LevelRegistry.Entries[i].Rec;
        k.Levels += double(sizeof(Level)) + double(l->Width) * l->Height * sizeof(Block);
    }
    for (uint32_t i = 0; i < PackageRegistry.Count; ++i) {
        const Package* p = PackageRegistry.Entries[i].Rec;
        if (p->Image) k.Packages += p->FileSize;
        for (uint32_t g = 0; g < p->GroupCount; ++g)
            for (uint32_t j = 0; j < p->Groups[g].ItemCount; ++j) {
                const PackageItem& item = p->Groups[g].Items[j];
                if (item.Data) k.Packages += item.UnpackedSize;
                if (item.Packed) k.Packages += item.StoredSize;
            }
    }
    k.Textures /= 1048576.0;
    k.Packages /= 1048576.0;
    k.Sounds /= 1048576.0;
    k.Levels /= 1048576.0;
    return k;
}

void StepFor(double seconds) {
    for (int i = 0; i < int(seconds * 64); ++i) BenchStep();
}

void Report(const char* where) {
    Kinds k = HeldByKind();
    struct mallinfo2 heap = mallinfo2();
    printf("%s %.1f %.1f %.1f %d %.1f %d %.2f %.1f %.1f %.1f %.1f\n", where, StatusMb("VmRSS"),
           StatusMb("VmHWM"), k.Textures, k.TextureCount, k.Sounds, k.SoundCount, k.Levels, k.Packages,
           ProcFieldMb("/proc/self/smaps_rollup", "Anonymous"),
           double(heap.uordblks + heap.hblkhd) / 1048576.0, double(heap.fordblks) / 1048576.0);
    fflush(stdout);
}

// What a sound's first play costs the main thread, where it is decoded whole into its buffer: every sound that
// does not stream, its buffer given back first, made again from its package item as a first play makes it.
// The effects are decoded once and kept; the voiced lines are given back when idle, so each play after a
// pause decodes again. One line for each: how many, the median and the worst in ms, and the worst's length.
void TimeFirstPlays() {
    EngineLockHold hold;
    for (uint32_t idle : {0u, uint32_t(SoundReleaseIdle)}) {
        std::vector<double> times;
        double worst = 0, worstSeconds = 0;
        std::string worstName = "-";
        for (uint32_t i = 0; i < SoundRegistry.Count; ++i) {
            Sound* sound = SoundRegistry.Entries[i].Rec;
            if ((sound->Flags & SoundMayStream) || (sound->Flags & SoundReleaseIdle) != idle) continue;
            StopSound(sound->Id, 0);
            if (ReleaseIdleSound(sound) != 0) continue;
            auto start = std::chrono::steady_clock::now();
            int made = CreateSoundBuffer(sound->Id);
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (made != 0) continue;
            times.push_back(ms);
            if (ms > worst) {
                worst = ms;
                worstSeconds = sound->Duration;
                worstName = sound->Name;
            }
        }
        if (times.empty()) continue;
        std::sort(times.begin(), times.end());
        printf("decode %s %zu %.2f %.2f %.2f %s\n", idle ? "lines" : "effects", times.size(),
               times[times.size() / 2], worst, worstSeconds, worstName.c_str());
    }
}

// From the map: the player's step, Play, and a few seconds of the level as it is shown.
bool PlayStep(int32_t step) {
    for (int i = 0; i < 64 * 10 && AppScreen != ScreenStoryMap; ++i) BenchStep();
    if (AppScreen != ScreenStoryMap || !CurrentProfile) return false;
    CurrentProfile->StoryLevel = step;
    CurrentProfile->StoryFresh = 1;
    CallButtonHandler(ContentId::MapPlayButton);
    for (int i = 0; i < 64 * 15 && AppScreen != ScreenGame; ++i) BenchStep();
    StepFor(2.0);
    return AppScreen == ScreenGame;
}

int RunInside(bool firstStart) {
    if (BootIntoMenu() != 0) return 1;
    StepFor(3.0); // the menu has arrived and its effects run
    Report(firstStart ? "first" : "menu");
    if (firstStart) {
        ShutdownApplication();
        return 0;
    }

    // A player, the map, Play: the first story board.
    if (NewPlayerOnTheMap(1, 0) != 0) return 2;
    if (!PlayStep(1)) return 3;
    StepFor(3.0);
    Report("board");

    // A hundred levels, each left as the pause panel's Main menu and Yes leave it, for the map.
    int played = 0;
    for (int i = 0; i < 100; ++i) {
        EnterCriticalSection(&EngineLock);
        OnLeaveGameYes();
        LeaveCriticalSection(&EngineLock);
        if (PlayStep(1 + i % 97)) ++played;
        fprintf(stderr, "level %d screen %d type %d\n", i, AppScreen, LevelType);
    }
    printf("played %d\n", played);
    Report("hundred");
    TimeFirstPlays();
    ShutdownApplication();
    return 0;
}

std::string Fixed(double value) {
    char text[32];
    snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The bytes of the files below a folder.
uintmax_t FolderBytes(const fs::path& folder) {
    uintmax_t bytes = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::end(it);
         it.increment(error))
        if (it->is_regular_file(error)) bytes += it->file_size(error);
    return bytes;
}

// The peak resident memory of a program run headless to its end, in MB.
double PeakOf(const std::string& program) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(program.c_str(), program.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss / 1024.0 : -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--inside") == 0) return RunInside(false);
    if (argc == 2 && strcmp(argv[1], "--first-start") == 0) return RunInside(true);
    double bare = PeakOf(QUENDRIL_BARE);
    GameFolder folder("memory-bench");
    fs::copy_file("/proc/self/exe", folder.Root / "game" / "memory_bench");
    // The caches (the driver's and the program's) start empty in a folder of the run's own. A start leaves
    // some of what it compiled to the driver's cache unwritten, so starts to the menu go on until one adds
    // nothing; the measured run then starts as a player's later starts do.
    std::string command = "cd " + folder.Root.string() +
                          " && XDG_DATA_HOME=" + (folder.Root / "home").string() +
                          " XDG_CACHE_HOME=" + (folder.Root / "cache").string() +
                          " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy QUENDRIL_PRESENT_IMMEDIATE=1 " +
                          (folder.Root / "game" / "memory_bench").string();
    char firstStart[256] = "";
    int starts = 0;
    bool settled = false;
    for (uintmax_t cached = 0; starts < 12 && !settled;) {
        FILE* first = popen((command + " --first-start 2>/dev/null").c_str(), "r");
        if (!first) return 1;
        char row[256];
        double rss = 0, hwm, heapUsed = 0, skip;
        int count;
        if (fgets(row, sizeof row, first) && starts == 0 &&
            sscanf(row, "first %lf %lf %lf %d %lf %d %lf %lf %lf %lf", &rss, &hwm, &skip, &count, &skip,
                   &count, &skip, &skip, &skip, &heapUsed) == 10)
            snprintf(
                firstStart, sizeof firstStart,
                "The main menu at a first start, the caches empty: %.1f MB resident (%.2fx), %.1f MB of the "
                "heap in use",
                rss, rss / bare, heapUsed);
        pclose(first);
        ++starts;
        uintmax_t now = FolderBytes(folder.Root / "cache");
        settled = now == cached;
        cached = now;
    }
    FILE* out = popen((command + " --inside 2>/dev/null").c_str(), "r");
    if (!out) return 1;
    char line[256];
    int rows = 0;
    printf("Memory of the program, 1024 x 768 headless, against a bare SDL and OpenGL program's peak of %.1f "
           "MB:\n",
           bare);
    printf("  %-22s %8s %8s %7s  %-18s %-16s %-8s %-8s %-8s\n", "where", "resident", "peak", "x bare",
           "textures", "sounds", "levels", "packages", "the rest");
    const char* names[] = {"main menu (goal 1.5x)", "a story board (2x)", "after 100 levels"};
    std::string heaps, firstPlays;
    while (fgets(line, sizeof line, out)) {
        char where[32];
        double rss, hwm, tex, snd, lev, pkg, anon, heapUsed, heapFree;
        int texCount, sndCount, played;
        char kind[16], sound[128];
        size_t decoded;
        double median, worst, seconds;
        if (sscanf(line, "decode %15s %zu %lf %lf %lf %127s", kind, &decoded, &median, &worst, &seconds,
                   sound) == 6) {
            firstPlays += "  " +
                          std::string(strcmp(kind, "lines") == 0 ? "voiced lines, given back idle"
                                                                 : "effects, kept once made") +
                          ": " + std::to_string(decoded) + " sounds, median " + Fixed(median) +
                          " ms, worst " + Fixed(worst) + " ms (" + sound + ", " + Fixed(seconds) + " s)\n";
            continue;
        }
        if (sscanf(line, "played %d", &played) == 1) {
            printf("  (%d of the hundred levels came into play)\n", played);
            continue;
        }
        if (sscanf(line, "%31s %lf %lf %lf %d %lf %d %lf %lf %lf %lf %lf", where, &rss, &hwm, &tex, &texCount,
                   &snd, &sndCount, &lev, &pkg, &anon, &heapUsed, &heapFree) != 12)
            continue;
        const char* name = names[rows < 3 ? rows : 2];
        printf("  %-22s %5.1f MB %5.1f MB %6.2fx  %5.1f MB in %4d  %5.1f MB in %3d  %5.2f MB %5.1f MB %5.1f "
               "MB\n",
               name, rss, hwm, rss / bare, tex, texCount, snd, sndCount, lev, pkg,
               rss - tex - snd - lev - pkg);
        char row[200];
        snprintf(row, sizeof row,
                 "  %-22s %5.1f MB not backed by a file, %5.1f MB of the heap in use, %5.1f MB free in it\n",
                 name, anon, heapUsed, heapFree);
        heaps += row;
        ++rows;
    }
    pclose(out);
    printf("Of the resident memory (the textures live in the driver's heap, the sounds in the mixer's):\n%s",
           heaps.c_str());
    printf("The first play of a sound that does not stream, decoded whole on the main thread:\n%s",
           firstPlays.c_str());
    if (settled)
        printf("%s; the caches stopped growing at start %d\n", firstStart, starts);
    else
        printf("%s; the caches still grew at start %d\n", firstStart, starts);
    if (rows != 3) {
        fprintf(stderr, "memory_bench: the run did not reach the menu, a board and the hundredth level\n");
        return 1;
    }
    return 0;
}
