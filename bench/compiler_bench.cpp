// Definition compiler throughput in MB/s over generated text: tokens only, items only, and the full compile
// into the registries; and the cost of many elements of one kind.
#include "compiler/definition.h"
#include "compiler/reader.h"
#include "engine/core/memory.h"
#include "engine/render/material.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

uint32_t Seed = 12345;
uint32_t Next() {
    Seed = Seed * 1664525u + 1013904223u;
    return Seed >> 8;
}

// About bytes of definition text: defines, comments, includes of a shared fragment, and Materials with
// their passes and user words, each element about the given size.
std::string Generate(size_t bytes, size_t elementBytes, DefinitionFileSet* files) {
    (*files)["common.inc"] = "; shared settings\n#define Common = 0x20\n";
    std::string text = "; generated definitions\n#include \"common.inc\"\n";
    for (int i = 0; i < 50; ++i)
        text += "#define Pass" + std::to_string(i) + " = \"pass_" + std::to_string(i) + "\"\n";
    text += "<OPUX>\n";
    size_t n = 0;
    while (text.size() < bytes) {
        size_t start = text.size();
        text += "<Material>\n  Name = \"material_" + std::to_string(n++) + "\"\n";
        text += "  Flags = " + std::to_string(Next() % 8) + " ; the flags\n";
        for (int p = 0; p < 8; ++p) {
            uint32_t pick = Next() % 3;
            text += "  Pass" + std::to_string(p) + " = ";
            if (pick == 0)
                text += "Pass" + std::to_string(Next() % 50) + "\n";
            else if (pick == 1)
                text += "\"pass_" + std::to_string(Next()) + "\"\n";
            else
                text += std::to_string(Next()) + "\n";
        }
        text += "  <UserData>x = " + std::to_string(Next()) + " y = 0x" + std::to_string(Next() % 10000) +
                " z = 1.25F w = Common</UserData>\n";
        if (n % 64 == 0) text += "  #include \"common.inc\"\n";
        while (text.size() - start < elementBytes)
            text += "  ; a comment line that pads the element to the size of a realistic one\n";
        text += "</Material>\n";
    }
    text += "</OPUX>\n";
    (*files)["bench.inc"] = text;
    return text;
}

struct Text {
    DefinitionFileSet Files;
    DefinitionFileSource Source = MemoryDefinitionFiles(&Files);
    size_t Bytes = 0;
    Text(size_t bytes, size_t elementBytes) { Bytes = Generate(bytes, elementBytes, &Files).size(); }
};

void Silent(const char*) {}

void Tokens(benchmark::State& state) {
    Text text(size_t(state.range(0)) << 20, 1024);
    SetDefinitionFileSource(&text.Source);
    uint64_t tokens = 0;
    for (auto _ : state) {
        if (OpenDefinitionSource("bench.inc") != 0) {
            state.SkipWithError("cannot open");
            break;
        }
        void* slot = nullptr;
        while (ReadToken(&slot) != TokenEnd) ++tokens;
        MemFree(&slot);
        CloseDefinitionSource();
    }
    SetDefinitionFileSource(nullptr);
    state.SetBytesProcessed(int64_t(state.iterations() * text.Bytes));
    state.counters["tokens/s"] = benchmark::Counter(double(tokens), benchmark::Counter::kIsRate);
}

void Items(benchmark::State& state) {
    Text text(size_t(state.range(0)) << 20, 1024);
    SetDefinitionFileSource(&text.Source);
    for (auto _ : state) {
        if (OpenDefinitionSource("bench.inc") != 0) {
            state.SkipWithError("cannot open");
            break;
        }
        DefinitionItem item{};
        while (ReadDefinitionItem(&item) == 0) {
        }
        MemFree(&item.Name);
        MemFree(&item.Value);
        CloseDefinitionSource();
    }
    SetDefinitionFileSource(nullptr);
    state.SetBytesProcessed(int64_t(state.iterations() * text.Bytes));
}

// range(0): MB of text; range(1): bytes per element (so the number of elements is their ratio).
void Compile(benchmark::State& state) {
    Text text(size_t(state.range(0)) << 20, size_t(state.range(1)));
    SetDefinitionFileSource(&text.Source);
    SetDefinitionDiagnosticSink(Silent);
    ResetDefinitionRegistries();
    uint64_t elements = 0;
    for (auto _ : state) {
        if (ParseDefinitionFile("bench.inc") != 0) {
            state.SkipWithError("the generated text does not compile");
            break;
        }
        state.PauseTiming();
        elements += MaterialRegistry.Count;
        ResetDefinitionRegistries();
        state.ResumeTiming();
    }
    SetDefinitionDiagnosticSink(nullptr);
    SetDefinitionFileSource(nullptr);
    state.SetBytesProcessed(int64_t(state.iterations() * text.Bytes));
    state.counters["elements/s"] = benchmark::Counter(double(elements), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(Tokens)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(Items)->Arg(16)->Unit(benchmark::kMillisecond);
// 16 MB as 16000 elements of 1 KB; then the same element count at three sizes, which shows the cost the
// registry adds per element as their number grows.
BENCHMARK(Compile)
    ->Args({16, 1024})
    ->Args({16, 4096})
    ->Args({1, 1024})
    ->Args({4, 1024})
    ->Unit(benchmark::kMillisecond);
