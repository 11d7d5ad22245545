// A saved board at a save point: WriteLevelState with flags 7 of a 9 x 9 story board, and ReadLevelState of
// it from a file, as profiles.bin is built and read.
#include "engine/content/level.h"
#include "engine/core/memory.h"
#include "platform/system.h"

#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// Fills 81 blocks for the 9 x 9 board, two of their fields cycling with the index: block 10 gets 1
// (10 % 3) and 3 (10 % 7).
ResourceId MakeBoard(const char* name) {
    std::vector<Block> blocks(81);
    for (uint32_t i = 0; i < 81; ++i)
        blocks[i] = Block{1, int32_t(i % 3), 0, int32_t(i % 7), 0, NoId, NoId, NoId};
    Level level;
    InitLevelTemplate(&level);
    level.Name = const_cast<char*>(name);
    level.Flags = LevelStoryBoard;
    level.Width = level.Height = 9;
    level.BlockCount = 81;
    level.Blocks = blocks.data();
    return CreateLevel(&level);
}

void WriteLevelState9x9(benchmark::State& state) {
    EnableLevels();
    ResourceId id = MakeBoard("U1_STORY");
    void* buffer = nullptr;
    // The buffer is given back once after the loop, so freeing it is not timed.
    for (auto _ : state) benchmark::DoNotOptimize(WriteLevelState(&buffer, id, 7));
    MemFree(&buffer);
    DestroyAllLevels();
}
BENCHMARK(WriteLevelState9x9);

void ReadLevelState9x9(benchmark::State& state) {
    EnableLevels();
    ResourceId id = MakeBoard("U1_STORY");
    void* buffer = nullptr;
    int64_t length = WriteLevelState(&buffer, id, 7);
    // A file held in memory, so the timed reads wait for no disk; it goes when closed.
    int file = memfd_create("profiles", MFD_CLOEXEC);
    WriteFileAt(file, 0, buffer, size_t(length));
    MemFree(&buffer);
    for (auto _ : state) {
        state.PauseTiming();
        // Untimed, so that each read meets no board left from the pass before; reusing id counts
        // on the read bringing the level back under it.
        DestroyLevel(id);
        state.ResumeTiming();
        // Made anew each pass to start at 0, where the state was written.
        RecordFile records{file, 0};
        benchmark::DoNotOptimize(ReadLevelState(&records));
    }
    close(file);
    DestroyAllLevels();
}
BENCHMARK(ReadLevelState9x9);

} // namespace
