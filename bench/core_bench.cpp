// The registry's find over 100000 entries and ProcessTimers over 10000 due timers.
#include "engine/core/registry.h"
#include "engine/timer/clock.h"
#include "engine/timer/timer.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

struct Item {
    char* Name;
    ResourceId Id;
    uint32_t Flags;
};
struct ItemKind {
    using Record = Item;
    static constexpr uint32_t Limit = 1000000;
    static constexpr uint32_t FindThreshold = 3;
};

void RegistryFindOver100000(benchmark::State& state) {
    Registry<ItemKind> items;
    RegistryEnable(&items);
    // Keys inserted in ascending order, so building the table is linear; creation's duplicate scan would
    // make it quadratic and measure nothing of interest here.
    std::vector<ResourceId> keys;
    for (uint32_t i = 0; i < 100000; ++i) {
        Item* record = nullptr;
        MemAlloc(&record, sizeof(Item));
        ResourceId key = i * 42949u + 7;
        record->Id = key;
        RegistryInsert(&items, key, record);
        keys.push_back(key);
    }
    uint32_t at = 0;
    for (auto _ : state) {
        // A different key each time, so the last hit never answers.
        at = (at + 7919) % 100000;
        benchmark::DoNotOptimize(RegistryFind(&items, keys[at]));
    }
    state.SetItemsProcessed(state.iterations());
    RegistryDestroyAll(&items);
}
BENCHMARK(RegistryFindOver100000);

int32_t Nothing(uint32_t) {
    return 0;
}

void ProcessTimersOver10000Due(benchmark::State& state) {
    EnableTimers();
    FrameTime = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 10000; ++i) AddTimer(Nothing, 0);
        state.ResumeTiming();
        ProcessTimers();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    DestroyAllTimers();
}
BENCHMARK(ProcessTimersOver10000Due)->Unit(benchmark::kMillisecond);

} // namespace
