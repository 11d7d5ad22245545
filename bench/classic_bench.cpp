// The classic board's per-frame step while a chain of three blasters goes off: a RowBlast whose row reaches
// a ColumnBlast, whose column reaches a ColorBlast, on an 8 x 8 board without drawing; the rules' step at 64
// frames a second with the timers and the sprite animations, from the first blast until the board rests. The
// figure is the time of one step.
#include "engine/anim/animation.h"
#include "engine/content/level.h"
#include "engine/scene/emiter.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"
#include "gameplay/board/board_map.h"
#include "gameplay/board/classic_rules.h"
#include "gameplay/board/deal.h"
#include "gameplay/cells/cells.h"
#include "gameplay/classic/classic.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double Frame = 1.0 / 64;
constexpr int ChainFrames = 128; // two seconds: the chain, its falls and the refill

void Step() {
    FrameTime += Frame;
    DropFinishedSpriteAnimations();
    ProcessTimers();
    UpdateClassicCells();
    ClassicScanMatches();
    ClassicDropAndRefill();
    AnimateSprites();
}

void BM_ClassicStepDuringAChainOfThreeBlasters(benchmark::State& state) {
    EnableLevels();
    EnableSprites();
    EnableTimers();
    EnableAnimations();
    EnableImages();
    EnableEmiters();
    MapBoard board;
    ReadBoardMap(&board, "......../......../......../......../......../......../......../........");
    uint32_t seed = 11;
    int64_t steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (Block& cell : board.Cells)
            cell = Block{BlockPlayable | BlockEmpty, MapFrame, TilePlain, -1, 0, NoId, NoId, NoId};
        board.Board.Flags = LevelClassicBoard;
        CurrentLevel = &board.Board;
        BoardRandomSeed = seed++;
        DealRandomStones(CurrentLevel, &BoardRandomSeed, 0);
        CreateBlockSprites();
        ResetLevelRun();
        PlayState = PlayPlaying;
        Block* row = BoardCell(CurrentLevel, 0, 3);
        Block* column = BoardCell(CurrentLevel, 4, 3);
        Block* colour = BoardCell(CurrentLevel, 4, 6);
        row->Attribute = AttributeRowBlast;
        column->Attribute = AttributeColumnBlast;
        colour->Attribute = AttributeColorBlast;
        SpawnBonusGlows();
        ClassicDestroyStone(CellIndex(0, 3), 0, 0);
        state.ResumeTiming();
        for (int i = 0; i < ChainFrames; ++i) Step();
        steps += ChainFrames;
        state.PauseTiming();
        // Each blaster went off, or the figure would time a shorter chain: a refill makes no blasters.
        bool chained = true;
        for (const Block& cell : board.Cells) chained = chained && !IsBlaster(cell.Attribute);
        ReleaseLevelObjects(&board.Board);
        // Destroying every timer closes their registry too: the next round's chain needs it open.
        DestroyAllTimers();
        EnableTimers();
        if (!chained) {
            state.SkipWithError("a blaster of the chain did not go off");
            break;
        }
        state.ResumeTiming();
    }
    CurrentLevel = nullptr;
    state.counters["s_per_step"] =
        benchmark::Counter(double(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ClassicStepDuringAChainOfThreeBlasters)->Unit(benchmark::kMillisecond);

} // namespace
