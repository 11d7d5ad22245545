// A minute of story board play without drawing: the rules' per-frame step at 64 frames a second, the timers
// and the sprite animations, with a scripted swap whenever the board rests (at most one every 1.5 s); the
// figure is game seconds per wall second.
#include "engine/anim/animation.h"
#include "engine/content/level.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"
#include "gameplay/board/board_map.h"
#include "gameplay/board/deal.h"
#include "gameplay/board/moves.h"
#include "gameplay/story/story.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double Minute = 60.0, Frame = 1.0 / 64;

void PlayAMinute(uint32_t seed) {
    double end = FrameTime + Minute, nextMove = FrameTime;
    while (FrameTime < end) {
        FrameTime += Frame;
        DropFinishedSpriteAnimations();
        ProcessTimers();
        UpdateCells();
        ScanMatches();
        DropAndRefill();
        CheckNoMoves();
        if (FrameTime >= nextMove && PlayState == PlayPlaying && IsBoardSettled(CurrentLevel)) {
            BoardMove moves[256];
            int count = ListMoves(CurrentLevel, moves, 256);
            if (count > 0) {
                const BoardMove& move = moves[DrawRandom(&seed, uint32_t(count < 256 ? count : 256))];
                TrySwap(move.X, move.Y, move.Dir);
                nextMove = FrameTime + 1.5;
            }
        }
        AnimateSprites();
    }
}

void BM_StoryBoardMinuteOfPlay(benchmark::State& state) {
    EnableLevels();
    EnableSprites();
    EnableTimers();
    EnableAnimations();
    MapBoard board;
    ReadBoardMap(&board, "......../......../......../......../......../......../......../........");
    uint32_t seed = 7;
    for (auto _ : state) {
        state.PauseTiming();
        for (Block& cell : board.Cells)
            cell = Block{BlockPlayable | BlockEmpty, MapFrame, TilePlain, -1, 0, NoId, NoId, NoId};
        CurrentLevel = &board.Board;
        BoardRandomSeed = seed;
        DealRandomStones(0);
        CreateBlockSprites();
        ResetLevelRun();
        PlayState = PlayPlaying;
        state.ResumeTiming();
        PlayAMinute(seed++);
        state.PauseTiming();
        ReleaseLevelObjects(&board.Board);
        // Destroying every timer closes their registry too: the next round needs it open.
        DestroyAllTimers();
        EnableTimers();
        state.ResumeTiming();
    }
    CurrentLevel = nullptr;
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(Minute, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StoryBoardMinuteOfPlay)->Unit(benchmark::kMillisecond);

} // namespace
