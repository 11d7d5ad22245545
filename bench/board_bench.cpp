// The board's rules without presentation: one board step with its refill plan and a swap's whole cascade on
// 8 x 8, and the move search on 10 x 10 (the no-moves test's full walk, and the hint's list of every move).
#include "gameplay/board/board_map.h"
#include "gameplay/board/deal.h"
#include "gameplay/board/moves.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A dealt board of side n, seven colours, from a fixed seed.
void DealBoard(MapBoard* board, int n, uint32_t seed) {
    std::string map;
    for (int y = 0; y < n; ++y) map += std::string(size_t(n), '.') + (y + 1 < n ? "/" : "");
    ReadBoardMap(board, map.c_str());
    DealRandomStones(&board->Board, &seed, 0);
}

// The 8 x 8 board just after a swap: its first legal move played and the run marked and hit.
void PlayFirstMove(MapBoard* board, uint32_t* seed, ComboState* combo) {
    BoardMove move;
    FindAnyMove(&board->Board, &move);
    SwapTest test;
    SwapStones(&board->Board, move.X, move.Y, move.Dir, &test);
    MarkSwapRuns(&board->Board);
    BoardStep step;
    StepBoard(&board->Board, seed, combo, 10.0, &step);
}

void BoardStep8x8(benchmark::State& state) {
    MapBoard board;
    DealBoard(&board, 8, 11);
    uint32_t seed = 5;
    ComboState combo = FreshCombo();
    PlayFirstMove(&board, &seed, &combo);
    // The step that empties the destroyed cells and plans their refill, the cascade's busiest step.
    std::vector<Block> start = board.Cells;
    int moves = 0;
    for (auto _ : state) {
        memcpy(board.Cells.data(), start.data(), start.size() * sizeof(Block));
        uint32_t s = seed;
        ComboState c = combo;
        BoardStep step;
        StepBoard(&board.Board, &s, &c, 10.5, &step);
        moves = step.Moves;
        benchmark::DoNotOptimize(step);
    }
    state.counters["refilled"] = moves;
}
BENCHMARK(BoardStep8x8);

void SwapCascade8x8(benchmark::State& state) {
    MapBoard board;
    DealBoard(&board, 8, 11);
    std::vector<Block> start = board.Cells;
    int steps = 0;
    for (auto _ : state) {
        memcpy(board.Cells.data(), start.data(), start.size() * sizeof(Block));
        uint32_t seed = 5;
        ComboState combo = FreshCombo();
        PlayFirstMove(&board, &seed, &combo);
        steps = SettleBoard(&board.Board, &seed, &combo, 10.5, 1000);
        benchmark::DoNotOptimize(board.Cells.data());
    }
    state.counters["steps"] = steps;
}
BENCHMARK(SwapCascade8x8);

void NoMovesSearch10x10(benchmark::State& state) {
    // Colours by diagonal: no swap makes a run, so the search walks every cell and both neighbours.
    std::string map;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) map += "RGB"[(x + y) % 3];
        if (y < 9) map += '/';
    }
    MapBoard board;
    ReadBoardMap(&board, map.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(FindAnyMove(&board.Board));
    state.counters["moves"] = ListMoves(&board.Board, nullptr, 0);
}
BENCHMARK(NoMovesSearch10x10);

void HintList10x10(benchmark::State& state) {
    MapBoard board;
    DealBoard(&board, 10, 23);
    BoardMove moves[256];
    int count = 0;
    uint32_t seed = 1;
    for (auto _ : state) {
        count = ListMoves(&board.Board, moves, 256);
        benchmark::DoNotOptimize(PickHintMove(moves, count, &seed));
    }
    state.counters["moves"] = count;
}
BENCHMARK(HintList10x10);

} // namespace
