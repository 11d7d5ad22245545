// Text layout of 2000 characters (words, spaces and line breaks, wrapped and justified in a 600-pixel box)
// with a font of the 95 printable ASCII characters and 400 kerning pairs: LayoutText into an emptied Image,
// and MeasureText of the same text.
#include "engine/core/memory.h"
#include "engine/scene/font.h"
#include "engine/scene/image.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// Lays out and measures one fixed text with a made-up font. Fixture builds the font, an empty
// image and the text once, and both benchmarks share them. BM_LayoutText writes vertices into the
// image and so empties it before each call, while BM_MeasureText passes no image and needs no
// reset.
constexpr size_t TextLength = 2000;

struct Text {
    ResourceId font = NoId, image = NoId;
    std::u16string text;
    TextFormatting format{.Size = 24,
                          .Color = 0xFFFFFFFF,
                          .X = 200,
                          .Y = 100,
                          .Width = 600,
                          .Height = 500,
                          .Flags = TextJustified | TextLeft << 2 | TextWrap,
                          .Tracking = 0.5f,
                          .Leading = 2};

    Text() {
        EnableFonts();
        EnableImageRegistry(); // no device: nothing is drawn here
        std::vector<Character> characters;
        // Codes 32 to 126. The last field cycles through 8 to 14, so the characters differ: 'A' is
        // 65 and gets 8 + 2 = 10.
        for (char16_t c = 32; c < 127; ++c)
            characters.push_back(Character{c, 10, 20, 0, 0, 0.1f, 0.1f, 1, 2, float(8 + c % 7)});
        std::vector<KerningPair> pairs;
        for (uint32_t first = 'A'; first <= 'Z'; ++first)
            for (uint32_t second = 'a'; second <= 'z' && pairs.size() < 400; ++second)
                if ((first + second) % 2 == 0) pairs.push_back(KerningPair{first << 16 | second, -1.5f});
        Font f;
        InitFontTemplate(&f);
        f.Name = const_cast<char*>("bench font");
        f.Size = 20;
        f.LineHeight = 24;
        f.CharacterCount = uint32_t(characters.size());
        f.Characters = characters.data();
        f.KerningPairCount = uint32_t(pairs.size());
        f.KerningPairs = pairs.data();
        font = CreateFont(&f);
        Image i;
        InitImageTemplate(&i);
        i.Name = const_cast<char*>("bench text");
        image = CreateImage(&i);
        const std::u16string words[] = {u"Quendril ", u"stones ", u"Swap ",    u"a ",     u"Chapter ",
                                        u"Level ",    u"Tools: ", u"hammer, ", u"bolt. ", u"Mix\n"};
        // Steps of 7 through ten words visit them all before repeating: 0, 7, 4, 1 and so on. A
        // round has 62 characters and one line break. The last word may overshoot, and the resize
        // cuts it.
        for (size_t n = 0; text.size() < TextLength; ++n) text += words[n * 7 % std::size(words)];
        text.resize(TextLength);
    }
};

// Built on the first call and kept, since the library may call a benchmark function several times.
Text& Fixture() {
    static Text text;
    return text;
}

void BM_LayoutText(benchmark::State& state) {
    Text& t = Fixture();
    for (auto _ : state) {
        Image* target = GetImage(t.image);
        MemFree(&target->Vertices);
        // Cleared together with the array, so that count and pointer agree when the layout starts.
        target->VertexCount = 0;
        if (LayoutText(t.font, t.image, t.text.c_str(), &t.format) != 0)
            state.SkipWithError("LayoutText failed");
        benchmark::DoNotOptimize(target->Vertices);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(TextLength));
    state.counters["vertices"] = double(GetImage(t.image)->VertexCount);
}
BENCHMARK(BM_LayoutText)->Unit(benchmark::kMicrosecond);

void BM_MeasureText(benchmark::State& state) {
    Text& t = Fixture();
    for (auto _ : state) benchmark::DoNotOptimize(MeasureText(t.font, t.text.c_str(), &t.format));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(TextLength));
}
BENCHMARK(BM_MeasureText)->Unit(benchmark::kMicrosecond);

} // namespace
