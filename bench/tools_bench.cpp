// A story board's frame step while a bomb goes off and the colour tool is aimed: the rules' step, the timers,
// the sprite animations, the colour tool's aim with its highlights over every stone of a colour, and the
// bomb's two spark emitters over their 1.5 s, on an 8 x 8 board without drawing; the figure is the time of
// one frame.
#include "content/ids.h"
#include "engine/anim/animation.h"
#include "engine/content/level.h"
#include "engine/core/base.h"
#include "engine/core/input.h"
#include "engine/render/screen.h"
#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"
#include "gameplay/board/board_map.h"
#include "gameplay/story/story.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double Frame = 1.0 / 64;

char* SolvedName(ResourceId id) {
    for (const ContentIdRow& row : ContentIdTable)
        if (row.Id == id) return const_cast<char*>(row.Name);
    return nullptr;
}

ResourceId MakeImage(const char* name, int32_t count) {
    std::vector<Vertex> quad(size_t(count), Vertex{0, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0});
    Image t;
    InitImageTemplate(&t);
    t.Name = const_cast<char*>(name);
    t.VertexCount = count;
    t.Vertices = count ? quad.data() : nullptr;
    return CreateImage(&t);
}

// The bomb's effect as the content has it: a hidden sprite showing the images two spark emitters draw into,
// the sparks born at about the rate of the content's gust.
void MakeBombEffect() {
    ResourceId dot = MakeImage("dot", 6);
    Layer layers[2];
    const char* destinations[2] = {"blast particles", "smoke particles"};
    ResourceId emiters[2] = {ContentId::BombBlast, ContentId::BombSmoke};
    for (int i = 0; i < 2; ++i) {
        InitLayerTemplate(&layers[i]);
        layers[i].Sort = 900u + uint32_t(i);
        layers[i].ImageID = MakeImage(destinations[i], 0);
        Emiter e;
        InitEmiterTemplate(&e);
        e.Name = SolvedName(emiters[i]);
        e.Flags = EmiterGameOwned;
        e.SourceImageID = dot;
        e.DestinationImageID = layers[i].ImageID;
        e.EmitRange = 6.28f;
        e.Gravity = {0, 120, 0, 0};
        e.Number = {150, 0};
        e.Life = {0.7f, 0.3f};
        e.Size = {1.3f, 0.6f};
        e.Velocity = {190, 90};
        e.Weight = {1, 0};
        e.Red = e.Green = e.Blue = e.Alpha = {1, 0};
        CreateEmiter(&e);
    }
    Sprite sprite;
    InitSpriteTemplate(&sprite);
    sprite.Name = SolvedName(ContentId::BombEffect);
    sprite.Flags = SpriteGameOwned;
    sprite.LayerCount = 2;
    sprite.Layers = layers;
    CreateSprite(&sprite);
}

void PointAtCell(int32_t x, int32_t y) {
    MouseX = int32_t(512 + CellCentreX(x));
    MouseY = int32_t(384 + CellCentreY(y));
}

void BM_StoryBoardStepWithABombAndTheColourTool(benchmark::State& state) {
    EnableLevels();
    EnableSprites();
    EnableTimers();
    EnableAnimations();
    EnableEmiters();
    RegistryEnable(&ImageRegistry); // no device: only the vertex work is measured
    ScreenTransform.ScaleX = ScreenTransform.ScaleY = 1;
    ScreenTransform.OffsetX = ScreenTransform.OffsetY = 0;
    MakeBombEffect();
    MapBoard board;
    ReadBoardMap(&board, "......../......../......../......../......../......../......../........");
    uint32_t seed = 7;
    int64_t frames = 0, highlighted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (Block& cell : board.Cells)
            cell = Block{BlockPlayable | BlockEmpty, MapFrame, TilePlain, -1, 0, NoId, NoId, NoId};
        CurrentLevel = &board.Board;
        BoardRandomSeed = seed++;
        RandomSeed = seed;
        DealRandomStones(0);
        CreateBlockSprites();
        ResetLevelRun();
        PlayState = PlayPlaying;
        // The bomb goes off in the board's middle.
        LevelRun.InputMode = InputBomb;
        PointAtCell(4, 4);
        MouseLeftState = ButtonPressed;
        HandleBombTool();
        MouseLeftState = ButtonUp;
        if (IsSpriteVisible(ContentId::BombEffect) != 1 || !BoardHasBusyOrMarked(CurrentLevel)) {
            state.SkipWithError("the bomb did not go off");
            break;
        }
        state.ResumeTiming();
        // Its 1.5 s with the colour tool aimed at a corner stone.
        double end = FrameTime + 1.5;
        while (FrameTime < end) {
            PrevFrameTime = FrameTime;
            FrameTime += Frame;
            DropFinishedSpriteAnimations();
            ProcessTimers();
            Story.ToolHighlightActive = 0;
            UpdateCells();
            ScanMatches();
            DropAndRefill();
            LevelRun.InputMode = InputColour;
            PointAtCell(0, 0);
            HandleColorTool();
            highlighted += Story.ToolHighlightActive;
            UpdateEmiters();
            AnimateSprites();
            ++frames;
        }
        state.PauseTiming();
        ResetTools();
        ReleaseLevelObjects(&board.Board);
        // Destroying every timer closes their registry too: the next round needs it open.
        DestroyAllTimers();
        EnableTimers();
        state.ResumeTiming();
    }
    CurrentLevel = nullptr;
    if (highlighted == 0) state.SkipWithError("the colour tool never aimed");
    // Seconds of wall time per frame stepped.
    state.counters["s_per_frame"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StoryBoardStepWithABombAndTheColourTool)->Unit(benchmark::kMillisecond);

} // namespace
