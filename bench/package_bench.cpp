// Package benchmarks: loading a 64 MB package of packed items against zlib alone on the same items, and
// building a package group by group, as builds do (the directory held back and written once) and with the
// directory rewritten after every item (AppendItem on its own, which keeps the file whole after each).
#include "engine/package/package.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

constexpr uint32_t ItemBytes = 1u << 20;
constexpr uint64_t PackageBytes = 64ull << 20;

// Bytes about as compressible as content: 16 symbols in runs, so deflate packs them to roughly half.
std::vector<uint8_t> ContentLike(uint32_t seed) {
    std::vector<uint8_t> bytes(ItemBytes);
    uint32_t state = seed * 2654435761u + 1;
    uint8_t symbol = 0;
    for (auto& b : bytes) {
        state = state * 1664525u + 1013904223u;
        if ((state >> 28) < 10) symbol = uint8_t((state >> 20) & 15) * 17;
        b = symbol;
    }
    return bytes;
}

struct LoadFixture {
    std::string path = "/tmp/package_bench_" + std::to_string(getpid()) + ".opx";
    std::vector<ResourceId> ids;
    std::vector<std::vector<uint8_t>> packed; // the same items as zlib alone sees them
    uint64_t unpackedTotal = 0;
    LoadFixture() {
        EnablePackages();
        ResourceId p = OpenPackage(path.c_str(), FileCreateAlways, 0);
        for (uint32_t i = 0; GetPackage(p)->EndOfData < PackageBytes; ++i) {
            std::vector<uint8_t> data = ContentLike(i);
            ResourceId id = 1000 + i;
            AppendGroup(p, id, 19);
            AppendItem(p, id, 19, data.data(), ItemBytes, ItemPacked);
            ids.push_back(id);
            uLongf length = compressBound(ItemBytes);
            std::vector<uint8_t> out(length);
            compress(out.data(), &length, data.data(), ItemBytes);
            out.resize(length);
            packed.push_back(std::move(out));
            unpackedTotal += ItemBytes;
        }
        ClosePackage(p);
    }
    ~LoadFixture() { remove(path.c_str()); }
};

void BM_LoadPackageAgainstZlibAlone(benchmark::State& state) {
    static LoadFixture fixture;
    double packageTime = 0, zlibTime = 0;
    std::vector<uint8_t> sink(ItemBytes);
    for (auto _ : state) {
        auto t0 = Clock::now();
        ResourceId p = OpenPackage(fixture.path.c_str(), FileRead, 1);
        for (ResourceId id : fixture.ids) {
            void* data = nullptr;
            uint32_t size = 0;
            if (ReadItem(p, id, 19, 0, &data, &size) != 0) state.SkipWithError("item failed");
            benchmark::DoNotOptimize(data);
            MemFree(&data);
        }
        ClosePackage(p);
        auto t1 = Clock::now();
        for (const auto& item : fixture.packed) {
            // zlib alone still needs a block of its own for every item, as a loader does.
            std::vector<uint8_t> out(ItemBytes);
            uLongf length = ItemBytes;
            uncompress(out.data(), &length, item.data(), uLong(item.size()));
            benchmark::DoNotOptimize(out.data());
        }
        auto t2 = Clock::now();
        packageTime += Seconds(t0, t1);
        zlibTime += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    double n = double(state.iterations());
    state.counters["package_ms"] = 1000 * packageTime / n;
    state.counters["zlib_ms"] = 1000 * zlibTime / n;
    state.counters["ratio"] = packageTime / zlibTime;
    state.counters["file_MB"] = double(std::filesystem::file_size(fixture.path)) / 1e6;
    state.counters["unpacked_MB"] = double(fixture.unpackedTotal) / 1e6;
}

// range(0): groups; range(1): 1 to hold the directory back as builds do, 0 to write it after every item.
void BM_BuildPackageOfGroups(benchmark::State& state) {
    EnablePackages();
    const uint32_t groups = uint32_t(state.range(0));
    const bool held = state.range(1) != 0;
    std::string path = "/tmp/package_bench_build_" + std::to_string(getpid()) + ".opx";
    std::vector<uint8_t> record(64, 0);
    double total = 0, lastTenth = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        ResourceId p = OpenPackage(path.c_str(), FileCreateAlways, 0);
        if (held) HoldPackageDirectory(p);
        for (uint32_t g = 0; g < groups; ++g) {
            if (g == groups - groups / 10) lastTenth -= Seconds(start, Clock::now());
            record[4] = uint8_t(g);
            AppendGroup(p, g + 1, 2);
            AppendItem(p, g + 1, 2, record.data(), uint32_t(record.size()), ItemPacked);
        }
        ClosePackage(p);
        total += Seconds(start, Clock::now());
        lastTenth += Seconds(start, Clock::now());
    }
    double n = double(state.iterations());
    state.counters["groups"] = groups;
    state.counters["total_ms"] = 1000 * total / n;
    state.counters["us_per_group"] = 1e6 * total / n / groups;
    // The cost of one more group near the end: a directory rewritten behind each item grows with it.
    state.counters["us_per_group_last_tenth"] = 1e6 * lastTenth / n / (groups / 10);
    remove(path.c_str());
}

} // namespace

BENCHMARK(BM_LoadPackageAgainstZlibAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BuildPackageOfGroups)
    ->ArgNames({"groups", "held"})
    ->Args({500, 1})
    ->Args({5000, 1})
    ->Args({50000, 1})
    ->Args({500, 0})
    ->Args({1000, 0})
    ->Args({2000, 0})
    ->Args({5000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
