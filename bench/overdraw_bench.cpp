// How much of the screen each frame fills, in one run of the real program on the built packages (1024 x 768,
// the offscreen driver): the pixels the drawn layers cover, as screens' worth, blended and opaque, on the
// main menu, the idle story board and the busy one, and the layers that fill the most.
#include "bench/game_run.h"
#include "bench/player_inside.h"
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
    int Entries = 0, Clear = 0, Runs = 0;
};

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
        fill.Clear += (diffuse >> 24) == 0;
        if ((diffuse >> 24) == 0) fill.ClearPixels += pixels / screen;
        fill.Runs += i == 0 || RenderEntries.Entries[i - 1].Pass != e.Pass;
        rows.push_back({pixels, &e, diffuse, blend});
    }
    printf("  %-20s %5d layers (%d clear, %.2f screens; %d runs of one Pass)  %6.2f screens blended  %5.2f "
           "opaque\n",
           where, fill.Entries, fill.Clear, fill.ClearPixels, fill.Runs, fill.Blended, fill.Opaque);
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

int RunInside(bool list) {
    if (BootIntoMenu() != 0) return 1;
    BenchStepFor(3.0);
    MeasureFrame("main menu", list);

    if (NewPlayerOnTheMap(1, 0) != 0) return 2;
    MeasureFrame("story map", list);
    CallButtonHandler(ContentId::MapPlayButton);
    for (int i = 0; i < 64 * 15 && PlayState != PlayPlaying; ++i) BenchStep();
    if (PlayState != PlayPlaying || !CurrentLevel) return 3;
    BenchStepFor(3.0);
    MeasureFrame("story board, idle", list);
    for (int i = 0; i < 3 * 64; ++i) {
        if (i % 32 == 0) {
            const Block& b =
                CurrentLevel->Blocks[(i / 32 * 7) % (CurrentLevel->Width * CurrentLevel->Height)];
            const Sprite* s = GetSprite(b.SpriteId);
            float x = s ? s->Transformation.OffsetX : 0, y = s ? s->Transformation.OffsetY : 0;
            for (int k = 0; k < 5; ++k) FlyStoneToJar(x, y, k, 0.05f * k);
            ShowScorePopup(x, y, 50, 0, 1);
            ShowComboPopup(x + 30, y, 0, 4);
            ShowTileBreak(x, y, 0, ContentId::TileBreakGlass, ContentId::TileGlass);
            SpawnCellBurst(ContentId::LockBurst, x, y, 0.1f);
        }
        BenchStep();
    }
    MeasureFrame("story board, busy", list);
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
                          " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                          (folder.Root / "game" / "overdraw_bench").string() + " --inside" +
                          (list ? " list" : "") + " 2>/dev/null";
    printf("The screen's pixels each frame's layers cover, in screens of 1024 x 768:\n");
    fflush(stdout);
    return system(command.c_str()) == 0 ? 0 : 1;
}
