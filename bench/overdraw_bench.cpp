// How much of the screen each frame fills, in one run of the real program on the built packages (1024 x 768,
// the offscreen driver, presents not paced): the pixels the drawn layers cover, as screens' worth, blended
// and opaque, on the main menu, the idle story board and the busy one, and the layers that fill the most;
// how much of the screen changes from frame to frame there and what the frame drawing redraws, with the CPU
// a frame drawn whole and drawn again only where it changed; then what drawing costs on the main menu and the
// busy board: the whole process's CPU per frame with every layer and with the layers of the Passes that
// fill the most left out in turn.
#include "bench/game_run.h"
#include "bench/player_inside.h"
#include "engine/render/device.h"
#include "engine/render/pass.h"
#include "engine/render/screen.h"
#include "engine/scene/image.h"
#include "engine/scene/render_list.h"
#include "engine/scene/sprite.h"
#include "frontend/screens/game_entry.h"
#include "gameplay/effects/effects.h"
#include "gameplay/story/story.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The pixels the Image's triangles cover on the back buffer, each clipped to the screen by its bounding box.
double CoveredPixels(const Image* image, const Matrix4& world) {
    if (image->Type != 4) return 0;
    double area = 0;
    const double w = BackBufferWidth, h = BackBufferHeight;
    for (int32_t v = 0; v + 2 < image->VertexCount; v += 3) {
        double x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            const Vertex& p = image->Vertices[v + k];
            x[k] = p.x * world.m[0][0] + p.y * world.m[1][0] + p.z * world.m[2][0] + world.m[3][0];
            y[k] = p.x * world.m[0][1] + p.y * world.m[1][1] + p.z * world.m[2][1] + world.m[3][1];
        }
        double full = std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0])) / 2;
        double left = std::min({x[0], x[1], x[2]}), right = std::max({x[0], x[1], x[2]});
        double top = std::min({y[0], y[1], y[2]}), bottom = std::max({y[0], y[1], y[2]});
        double box = (right - left) * (bottom - top);
        double seen = std::max(0.0, std::min(right, w) - std::max(left, 0.0)) *
                      std::max(0.0, std::min(bottom, h) - std::max(top, 0.0));
        area += box > 0 ? full * seen / box : 0;
    }
    return area;
}

struct Fill {
    double Blended = 0, Opaque = 0, ClearPixels = 0;
    int Entries = 0, Clear = 0, Runs = 0, FullColour = 0;
    uint32_t MostAlpha = 0; // the highest alpha a blended layer's vertex is drawn with
};

// The alpha a layer's vertices are drawn with at most: the vertex's times the layer's, byte by byte, >> 8,
// as the batch writes them (255 x 255 gives 254).
uint32_t MostDrawnAlpha(const Image* image, uint32_t diffuse) {
    uint32_t most = 0;
    for (int32_t v = 0; v < image->VertexCount; ++v)
        most = std::max(most, ModulateBytes(image->Vertices[v].Diffuse, diffuse) >> 24);
    return most;
}

// One frame's render list measured; the largest layers printed when asked.
Fill MeasureFrame(const char* where, bool list) {
    Fill fill;
    BuildRenderList();
    SortRenderList();
    struct Row {
        double Pixels;
        const RenderEntry* Entry;
        uint32_t Diffuse;
        bool Blend;
    };
    std::vector<Row> rows;
    const double screen = double(BackBufferWidth) * BackBufferHeight;
    auto image_ok = [](const Image* image) { return image && image->Vertices && image->VertexCount > 0; };
    for (uint32_t i = 0; i < RenderEntries.Count; ++i) {
        const RenderEntry& e = RenderEntries.Entries[i];
        Matrix4 world;
        uint32_t diffuse = 0;
        if (GetLayerWorldMatrix(e.Sprite, e.Layer, &world) != 0 ||
            GetLayerDiffuse(e.Sprite, e.Layer, &diffuse) != 0)
            continue;
        const Pass* pass = GetPass(e.Pass);
        bool blend = pass && pass->RenderStates[RenderStateSlots[GpuRsAlphaBlendEnable]] != 0;
        double pixels = CoveredPixels(e.Image, world);
        (blend ? fill.Blended : fill.Opaque) += pixels / screen;
        ++fill.Entries;
        if (blend && image_ok(e.Image)) {
            fill.FullColour += (diffuse >> 24) == 255;
            fill.MostAlpha = std::max(fill.MostAlpha, MostDrawnAlpha(e.Image, diffuse));
        }
        fill.Clear += (diffuse >> 24) == 0;
        if ((diffuse >> 24) == 0) fill.ClearPixels += pixels / screen;
        fill.Runs += i == 0 || RenderEntries.Entries[i - 1].Pass != e.Pass;
        rows.push_back({pixels, &e, diffuse, blend});
    }
    printf("  %-20s %5d layers (%d clear, %.2f screens; %d runs of one Pass)  %6.2f screens blended  %5.2f "
           "opaque\n",
           where, fill.Entries, fill.Clear, fill.ClearPixels, fill.Runs, fill.Blended, fill.Opaque);
    printf("  %-20s %5d blended layers at full colour; the most alpha a blended layer is drawn with: %u of "
           "255%s\n",
           "", fill.FullColour, fill.MostAlpha, fill.MostAlpha < 255 ? " (none hides what is under it)" : "");
    if (list) {
        std::vector<ResourceId> seen;
        for (const Row& r : rows) {
            if ((r.Diffuse >> 24) != 0 || std::find(seen.begin(), seen.end(), r.Entry->Pass) != seen.end())
                continue;
            seen.push_back(r.Entry->Pass);
            const Pass* p = GetPass(r.Entry->Pass);
            auto rs = [&](uint32_t state) { return p->RenderStates[RenderStateSlots[state]]; };
            auto ts = [&](uint32_t stage, uint32_t state) {
                return p->TextureStageStates[stage][StageStateSlots[state]];
            };
            printf("    clear pass %s: blend %u src %u dst %u op %u sep %u; stage 0 alpha %u (%u, %u) colour "
                   "%u, "
                   "stage 1 alpha %u colour %u\n",
                   p->Name, rs(GpuRsAlphaBlendEnable), rs(GpuRsSrcBlend), rs(GpuRsDestBlend),
                   rs(GpuRsBlendOp), rs(GpuRsSeparateAlphaBlendEnable), ts(0, GpuTssAlphaOp),
                   ts(0, GpuTssAlphaArg1), ts(0, GpuTssAlphaArg2), ts(0, GpuTssColorOp), ts(1, GpuTssAlphaOp),
                   ts(1, GpuTssColorOp));
        }
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.Pixels > b.Pixels; });
        for (size_t i = 0; i < rows.size() && i < 14; ++i)
            printf("      %5.2f  %-8s alpha %3u sort %08x  %s/%u (%s)\n", rows[i].Pixels / screen,
                   rows[i].Blend ? "blended" : "opaque", rows[i].Diffuse >> 24, rows[i].Entry->Sort,
                   rows[i].Entry->Sprite->Name ? rows[i].Entry->Sprite->Name : "?", rows[i].Entry->Layer,
                   rows[i].Entry->Image->Name ? rows[i].Entry->Image->Name : "?");
    }
    return fill;
}

double ProcessCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int Steps = 0;

// Every half second of game time on the story board: five stones leave for their jars, a score and a combo
// popup, a tile break and a cell burst start.
void KeepBusy(int step) {
    if (step % 32 != 0) return;
    const Block& b = CurrentLevel->Blocks[(step / 32 * 7) % (CurrentLevel->Width * CurrentLevel->Height)];
    const Sprite* s = GetSprite(b.SpriteId);
    float x = s ? s->Transformation.OffsetX : 0, y = s ? s->Transformation.OffsetY : 0;
    for (int k = 0; k < 5; ++k) FlyStoneToJar(x, y, k, 0.05f * k);
    ShowScorePopup(x, y, 50, 0, 1);
    ShowComboPopup(x + 30, y, 0, 4);
    ShowTileBreak(x, y, 0, ContentId::TileBreakGlass, ContentId::TileGlass);
    SpawnCellBurst(ContentId::LockBurst, x, y, 0.1f);
}

// How much of the screen changes from one frame to the next, as the frame drawing found it: the union of its
// changed boxes (screens), beside what it redrew (its areas, or the whole screen) and its draws a frame.
void MeasureChanges(const char* where, int frames, bool busy) {
    const int32_t w = BackBufferWidth, h = BackBufferHeight;
    const double screen = double(w) * h;
    std::vector<uint8_t> mask(size_t(w) * h);
    double changed = 0, redrawn = 0, draws = 0;
    int wholeFrames = 0;
    for (int f = 0; f < frames; ++f) {
        if (busy) KeepBusy(Steps);
        ++Steps;
        uint64_t drawsBefore = GpuCallsOf(Direct3DDevice, GpuCallDrawPrimitive);
        BenchStep();
        draws += double(GpuCallsOf(Direct3DDevice, GpuCallDrawPrimitive) - drawsBefore);
        redrawn += double(RedrawnPixels) / screen;
        wholeFrames += RedrawnPixels == uint64_t(w) * uint64_t(h);
        std::fill(mask.begin(), mask.end(), 0);
        for (const GpuRect& r : ChangedBoxes) // on the back buffer already
            for (int32_t y = r.top; y < r.bottom; ++y)
                std::fill(mask.begin() + size_t(y) * w + r.left, mask.begin() + size_t(y) * w + r.right, 1);
        for (uint8_t m : mask) changed += m / screen;
    }
    printf(
        "  %-20s changed each frame %.2f screens; redrawn %.2f screens (%d of %d frames whole), %.1f draws a "
        "frame\n",
        where, changed / frames, redrawn / frames, wholeFrames, frames, draws / frames);
    fflush(stdout);
}

ResourceId LeftOutPass = NoId; // every layer when NoId
int LeaveOut(const RenderEntry* entry) {
    return LeftOutPass == NoId || entry->Pass == LeftOutPass;
}

double CpuPerFrame(int frames, bool busy) {
    double cpu = ProcessCpu();
    for (int i = 0; i < frames; ++i) {
        if (busy) KeepBusy(Steps);
        ++Steps;
        BenchStep();
    }
    return (ProcessCpu() - cpu) * 1000 / frames;
}

// The CPU a frame's layers cost, all of them and those of each of the Passes that fill the most, by rounds
// of frames drawn whole and with them left out, one after the other, so that a change in the machine's load
// weighs on both alike. Every frame is drawn whole: drawn in part, a layer left out would cost its removal
// once and then nothing.
void Weigh(const char* where, bool busy) {
    DrawFramesWhole = 1;
    BuildRenderList();
    SortRenderList();
    struct Share {
        ResourceId Pass;
        double Pixels;
    };
    std::vector<Share> passes;
    for (uint32_t i = 0; i < RenderEntries.Count; ++i) {
        const RenderEntry& e = RenderEntries.Entries[i];
        Matrix4 world;
        uint32_t diffuse = 0;
        if (GetLayerWorldMatrix(e.Sprite, e.Layer, &world) != 0 ||
            GetLayerDiffuse(e.Sprite, e.Layer, &diffuse) != 0 || (diffuse >> 24) == 0)
            continue;
        double pixels = CoveredPixels(e.Image, world) / (double(BackBufferWidth) * BackBufferHeight);
        auto at =
            std::find_if(passes.begin(), passes.end(), [&](const Share& p) { return p.Pass == e.Pass; });
        if (at == passes.end())
            passes.push_back({e.Pass, pixels});
        else
            at->Pixels += pixels;
    }
    std::sort(passes.begin(), passes.end(),
              [](const Share& a, const Share& b) { return a.Pixels > b.Pixels; });
    if (passes.size() > 6) passes.resize(6);
    passes.insert(passes.begin(), Share{NoId, 0});
    printf("  %s, CPU ms a frame (median of 8 rounds of 16 frames each way):\n", where);
    for (const Share& p : passes) {
        std::vector<double> whole, without;
        LeftOutPass = p.Pass;
        for (int round = 0; round < 8; ++round) {
            LeaveOutEntryHook = nullptr;
            whole.push_back(CpuPerFrame(16, busy));
            LeaveOutEntryHook = LeaveOut;
            without.push_back(CpuPerFrame(16, busy));
        }
        LeaveOutEntryHook = nullptr;
        const Pass* pass = GetPass(p.Pass);
        if (p.Pass == NoId)
            printf("    %-32s %6.2f   (the frame drawn whole %.2f, without a layer %.2f)\n", "every layer",
                   Median(whole) - Median(without), Median(whole), Median(without));
        else
            printf("    %-32s %6.2f   %.2f screens\n", pass && pass->Name ? pass->Name : "?",
                   Median(whole) - Median(without), p.Pixels);
        fflush(stdout);
    }
    LeaveOutEntryHook = nullptr;
    DrawFramesWhole = 0;
}

// Frames drawn whole against frames drawn again only where they changed, by rounds one after the other.
void WeighDrawingInPart(const char* where, bool busy) {
    std::vector<double> whole, part;
    for (int round = 0; round < 8; ++round) {
        DrawFramesWhole = 1;
        whole.push_back(CpuPerFrame(16, busy));
        DrawFramesWhole = 0;
        part.push_back(CpuPerFrame(16, busy));
    }
    printf("  %-20s CPU ms a frame drawn whole %.2f, drawn again where it changed %.2f\n", where,
           Median(whole), Median(part));
    fflush(stdout);
}

int RunInside(bool list) {
    if (BootIntoMenu() != 0) return 1;
    BenchStepFor(3.0);
    MeasureFrame("main menu", list);
    MeasureChanges("main menu", 128, false);
    WeighDrawingInPart("main menu", false);
    Weigh("main menu", false);

    if (NewPlayerOnTheMap(1, 0) != 0) return 2;
    MeasureFrame("story map", list);
    CallButtonHandler(ContentId::MapPlayButton);
    for (int i = 0; i < 64 * 15 && PlayState != PlayPlaying; ++i) BenchStep();
    if (PlayState != PlayPlaying || !CurrentLevel) return 3;
    BenchStepFor(3.0);
    MeasureFrame("story board, idle", list);
    MeasureChanges("story board, idle", 128, false);
    WeighDrawingInPart("story board, idle", false);
    for (int i = 0; i < 3 * 64; ++i) {
        KeepBusy(Steps++);
        BenchStep();
    }
    MeasureFrame("story board, busy", list);
    MeasureChanges("story board, busy", 128, true);
    WeighDrawingInPart("story board, busy", true);
    printf("What drawing costs:\n");
    fflush(stdout);
    Weigh("story board, busy", true);
    ShutdownApplication();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && strcmp(argv[1], "--inside") == 0) return RunInside(argc == 3);
    bool list = argc == 2 && strcmp(argv[1], "--list") == 0;
    GameFolder folder("overdraw-bench");
    fs::copy_file("/proc/self/exe", folder.Root / "game" / "overdraw_bench");
    std::string command = "cd " + folder.Root.string() +
                          " && XDG_DATA_HOME=" + (folder.Root / "home").string() +
                          " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy QUENDRIL_PRESENT_IMMEDIATE=1 " +
                          (folder.Root / "game" / "overdraw_bench").string() + " --inside" +
                          (list ? " list" : "") + " 2>/dev/null";
    printf("The screen's pixels each frame's layers cover, in screens of 1024 x 768:\n");
    fflush(stdout);
    return system(command.c_str()) == 0 ? 0 : 1;
}
