// Text layout on a synthetic monospace font (advance 10, line height 20 at size 20, one kerning pair A-B of
// -2): one table of texts and formats against the glyphs' places, measuring, and the Font's record image.
#include "engine/scene/font.h"

#include "engine/package/package.h"
#include "engine/scene/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Format's default size equals the font's size of 20, so the scale is 1 and these are pixels in
// the tables below. In a box at (100, 50) the first glyph of a left, top line has its corner at
// 100 + 1 = 101 and 50 + 2 = 52.
constexpr float Advance = 10, GlyphW = 8, GlyphH = 16, OffsetX = 1, OffsetY = 2;

class FontTest : public ::testing::Test {
  protected:
    // Taken while the fixture is constructed, before SetUp makes the font and the image, so the
    // count TearDown compares with includes neither.
    uint32_t blocksBefore = LiveBlockCount;
    ResourceId font = NoId, image = NoId;
    std::vector<Character> characters;
    std::vector<KerningPair> pairs;

    void SetUp() override {
        // Both registries must be enabled before MakeFont and MakeImage create records in them.
        // This runs again for each test, so enabling has to return 0 on repeated calls too.
        ASSERT_EQ(EnableFonts(), 0);
        ASSERT_EQ(EnableImageRegistry(), 0);
        // A space and A to Z, ascending; W is wider than the narrow boxes below.
        characters.push_back(Glyph(' '));
        // FindGlyph searches by halving, so the order matters: the space (0x20) comes before A
        // (0x41), and a letter out of place could be missed.
        for (char16_t c = 'A'; c <= 'Z'; ++c) characters.push_back(Glyph(c));
        // The + 1 steps over the space at index 0: 'W' - 'A' + 1 = 23. An advance of 40 passes a
        // box width of 30 with a single character.
        characters['W' - 'A' + 1].xadvance = 40;
        // A key is first code << 16 | second code, so the pairs must ascend by first letter, then
        // by second: A-B before A-V. Nine entries are more than the 7 that SearchAscending scans
        // linearly, so lookups here go through its halving step as well, with P-A at index 4 as
        // the first probe.
        pairs = {{'A' << 16 | 'B', -2}, {'A' << 16 | 'V', -3}, {'F' << 16 | 'A', -1},
                 {'L' << 16 | 'T', -2}, {'P' << 16 | 'A', -1}, {'T' << 16 | 'A', -2},
                 {'V' << 16 | 'A', -3}, {'W' << 16 | 'A', -1}, {'Y' << 16 | 'A', -2}};
        font = MakeFont("test font", characters, pairs);
        ASSERT_NE(font, NoId);
        image = MakeImage();
    }
    // The block count is compared last, because the arrays of the fonts and the vertices of the
    // images count as live blocks until their records are destroyed. EXPECT instead of ASSERT lets
    // the later steps run after a failed one.
    void TearDown() override {
        EXPECT_EQ(DestroyAllFonts(), 0);
        EXPECT_EQ(DestroyAllImages(), 0);
        EXPECT_EQ(LiveBlockCount, blocksBefore);
    }

    // The values follow Character's field order. Dividing the code by 128 gives each letter its
    // own u1, for example 65 / 128 for A, so a quad's texture coordinates tell which glyph it
    // shows.
    static Character Glyph(char16_t c) {
        float u = float(c) / 128;
        return Character{c, GlyphW, GlyphH, u, 0.25f, u + 0.05f, 0.5f, OffsetX, OffsetY, Advance};
    }
    // The template only borrows the name and the vectors' data. CreateFont makes its own copies,
    // so the caller's vectors need not outlive the call.
    static ResourceId MakeFont(const char* name, std::vector<Character>& chars,
                               std::vector<KerningPair>& kerns, float size = 20) {
        Font t;
        InitFontTemplate(&t);
        t.Name = const_cast<char*>(name);
        t.MaterialID = 0x1234;
        t.Size = size;
        t.LineHeight = 20;
        t.CharacterCount = uint32_t(chars.size());
        // An empty vector may return a non-null data(), so null is passed explicitly. CopyOwned
        // accepts a null array only when its count is 0.
        t.Characters = chars.empty() ? nullptr : chars.data();
        t.KerningPairCount = uint32_t(kerns.size());
        t.KerningPairs = kerns.empty() ? nullptr : kerns.data();
        return CreateFont(&t);
    }
    static ResourceId MakeImage(const char* name = "text image") {
        Image t;
        InitImageTemplate(&t);
        t.Name = const_cast<char*>(name);
        return CreateImage(&t);
    }
    // Tracking and Leading keep their defaults of 0. A size of 40 doubles the scale, which doubles
    // advances, offsets and line height but leaves the box as it is.
    static TextFormatting Format(uint32_t flags, float width = 100, float size = 20) {
        return TextFormatting{.Size = size,
                              .Color = 0xFF102030,
                              .X = 100,
                              .Y = 50,
                              .Width = width,
                              .Height = 100,
                              .Flags = flags};
    }
};

struct Place {
    float left, top; // of the glyph's top-left corner; (0, 0) for a character the font lacks
};

struct LayoutCase {
    const char* what;
    std::u16string text;
    TextFormatting format;
    // One place per laid-out character, including spaces kept inside a line. Line breaks, and a
    // space at which wrapping ends a line, have no entry.
    std::vector<Place> glyphs;
    float measured; // the last line's width
};

// Sets both alignment fields, so wrapped lines and lines ended by a break or the text's end are
// all left-aligned: 1 | 1 << 2 = 5.
constexpr uint32_t Left = TextLeft | TextLeft << TextEndAlignShift;

TEST_F(FontTest, PlacesEveryGlyphAsTheFormatSays) {
    auto with = [](TextFormatting f, float tracking, float leading) {
        f.Tracking = tracking;
        f.Leading = leading;
        return f;
    };
    const float shift = 100 - 18; // the spare width beside "AB" (10 + 10 - 2)
    // Some places worked out. Four spread lines have 3 breaks and so 2 gaps: the step is (100 -
    // 20) / 2 = 40 and the tops are 52, 92, 132 and 172. In the justified case D takes the pen to
    // 60, past 50, so the line ends at its last space with width 30 and one inner space. That
    // space gains 50 - 30 = 20, which moves B from 121 to 141. A wide W wraps only if something
    // precedes it in the list, hence the empty line after "A\n" but not at the start.
    const LayoutCase cases[] = {
        {"kerning moves B", u"AB", Format(Left | TextTop), {{101, 52}, {109, 52}}, 18},
        {"no kerning across a break", u"A\nB", Format(Left | TextTop), {{101, 52}, {101, 72}}, 10},
        {"CR LF is one break", u"A\r\nB", Format(Left | TextTop), {{101, 52}, {101, 72}}, 10},
        {"LF CR is two", u"A\n\rB", Format(Left | TextTop), {{101, 52}, {101, 92}}, 10},
        {"scaled to the wanted size", u"AB", Format(Left | TextTop, 100, 40), {{102, 54}, {118, 54}}, 36},
        {"centred both ways", u"AB", Format(TextCentred), {{101 + shift / 2, 92}, {109 + shift / 2, 92}}, 18},
        {"right",
         u"AB",
         Format(TextRight << TextEndAlignShift | TextTop),
         {{101 + shift, 52}, {109 + shift, 52}},
         18},
        // One step fewer than the lines: the last line ends a step below the box.
        {"bottom, one line", u"A", Format(Left | TextBottom), {{101, 152}}, 10},
        {"bottom, two lines", u"A\nB", Format(Left | TextBottom), {{101, 132}, {101, 152}}, 10},
        {"spread, one line", u"A", Format(Left | TextTop | TextBottom), {{101, 52}}, 10},
        {"spread, two lines", u"A\nB", Format(Left | TextTop | TextBottom), {{101, 52}, {101, 132}}, 10},
        {"spread, four lines",
         u"A\nB\nC\nD",
         Format(Left | TextTop | TextBottom),
         {{101, 52}, {101, 92}, {101, 132}, {101, 172}},
         10},
        {"tracking and leading",
         u"AB\nC",
         with(Format(Left | TextTop), 3, 5),
         {{101, 52}, {112, 52}, {101, 77}},
         13},
        // The first line keeps "CDE" (its width excludes the space); what follows starts the second.
        {"wrap at the space",
         u"CDE GHIJ",
         Format(Left | TextTop | TextWrap, 50),
         {{101, 52}, {111, 52}, {121, 52}, {101, 72}, {111, 72}, {121, 72}, {131, 72}},
         40},
        // Wrapped lines justified over their own spaces; the last line left.
        {"justified",
         u"A B CDEF",
         Format(TextJustified | TextLeft << TextEndAlignShift | TextTop | TextWrap, 50),
         {{101, 52}, {111, 52}, {141, 52}, {101, 72}, {111, 72}, {121, 72}, {131, 72}},
         40},
        {"justified line without spaces stays left",
         u"CDE GHIJ",
         Format(TextJustified | TextLeft << TextEndAlignShift | TextTop | TextWrap, 50),
         {{101, 52}, {111, 52}, {121, 52}, {101, 72}, {111, 72}, {121, 72}, {131, 72}},
         40},
        {"a space past the width breaks there",
         u"CDEG HI",
         Format(Left | TextTop | TextWrap, 45),
         {{101, 52}, {111, 52}, {121, 52}, {131, 52}, {101, 72}, {111, 72}},
         20},
        {"a word without space breaks before the character",
         u"CDEGH",
         Format(Left | TextTop | TextWrap, 30),
         {{101, 52}, {111, 52}, {121, 52}, {101, 72}, {111, 72}},
         20},
        {"a wide character first stays on the first line",
         u"W",
         Format(Left | TextTop | TextWrap, 30),
         {{101, 52}},
         40},
        {"a wide character after a break leaves an empty line",
         u"A\nW",
         Format(Left | TextTop | TextWrap, 30),
         {{101, 52}, {101, 92}},
         40},
        // The font has no U+0001: nothing drawn, no room taken, and no kerning from A to B across it.
        {"a character the font lacks",
         u"A\u0001B",
         Format(Left | TextTop),
         {{101, 52}, {0, 0}, {111, 52}},
         20},
        {"a character the font lacks still tracks",
         u"A\u0001B",
         with(Format(Left | TextTop), 3, 0),
         {{101, 52}, {0, 0}, {117, 52}},
         29},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        Image* target = GetImage(image);
        // LayoutText appends, so the shared Image is emptied before each case; otherwise glyph i
        // would not start at vertex 6 * i.
        MemFree(&target->Vertices);
        target->VertexCount = 0;
        ASSERT_EQ(LayoutText(font, image, c.text.c_str(), &c.format), 0);
        // ASSERT, because the loop below indexes the vertices by the expected number of glyphs.
        ASSERT_EQ(target->VertexCount, int32_t(6 * c.glyphs.size()));
        for (size_t i = 0; i < c.glyphs.size(); ++i) {
            const Vertex* quad = &target->Vertices[6 * i];
            EXPECT_FLOAT_EQ(quad[0].x, c.glyphs[i].left) << "glyph " << i;
            EXPECT_FLOAT_EQ(quad[0].y, c.glyphs[i].top) << "glyph " << i;
            // The box starts at x = 100, so a left of 0 can only mean a missing glyph. LayoutText
            // skips its six vertices without writing them, and they must still hold the zero fill
            // of the allocation.
            if (c.glyphs[i].left == 0) {
                Vertex zero{};
                for (int v = 0; v < 6; ++v) EXPECT_EQ(memcmp(&quad[v], &zero, sizeof zero), 0);
            }
        }
        EXPECT_FLOAT_EQ(MeasureText(font, c.text.c_str(), &c.format), c.measured);
    }
}

TEST_F(FontTest, MeasureAgreesWithWhatLayoutPlaces) {
    // With the last line right-aligned, its first glyph stands at the box's right edge less the measure.
    for (const char16_t* text : {u"AB", u"AB\nCDE", u"ABC DEFGH IJ", u"W\nAVA", u"LT TA  B"}) {
        SCOPED_TRACE(std::string(text, text + std::char_traits<char16_t>::length(text)));
        // Only the last line and lines ended by CR or LF are right-aligned; wrapped lines stay
        // left. For "ABC DEFGH IJ" the last line is "H IJ", 46 wide with tracking, so its first
        // corner is at 100 + 55 - 46 + 1 = 110.
        TextFormatting f = Format(TextLeft | TextRight << TextEndAlignShift | TextTop | TextWrap, 55);
        // Tracking is added after the last character too, and both the measure and the right
        // alignment include it: "AB" is 11.5 + 9.5 = 21 wide.
        f.Tracking = 1.5f;
        Image* target = GetImage(image);
        MemFree(&target->Vertices);
        target->VertexCount = 0;
        ASSERT_EQ(LayoutText(font, image, text, &f), 0);
        float measured = MeasureText(font, text, &f);
        // The last line's first glyph: the last one placed on the lowest row.
        float lowest = -1e9f, first = 0;
        for (int32_t v = 0; v < target->VertexCount; v += 6) {
            const Vertex& corner = target->Vertices[v];
            // The strict comparison keeps the first glyph met on a row, since the glyphs of one
            // row share the same top.
            if (corner.y > lowest) lowest = corner.y, first = corner.x;
        }
        // Taking OffsetX off the corner gives the pen's start of the line.
        EXPECT_FLOAT_EQ(first - OffsetX, f.X + f.Width - measured);
    }
}

TEST_F(FontTest, GlyphQuadsCarryTheirCornersColourAndShear) {
    TextFormatting f = Format(Left | TextTop | TextItalic);
    ASSERT_EQ(LayoutText(font, image, u"A", &f), 0);
    const Image* target = GetImage(image);
    ASSERT_EQ(target->VertexCount, 6);
    EXPECT_EQ(target->MaterialID, 0x1234u);
    // The shear is format size x scale x 0.194, here 20 x 1 x 0.194 = 3.88. Tops move right and
    // bottoms left by that much, so the slant across the glyph is twice the shear.
    const float shear = 20 * 1 * 0.194f, u1 = 'A' / 128.0f, u2 = u1 + 0.05f;
    struct Corner {
        float x, y, u, v;
    };
    // Top-left, top-right, bottom-left, top-right, bottom-right, bottom-left; tops right, bottoms left.
    const Corner want[6] = {{101 + shear, 52, u1, 0.25f}, {109 + shear, 52, u2, 0.25f},
                            {101 - shear, 68, u1, 0.5f},  {109 + shear, 52, u2, 0.25f},
                            {109 - shear, 68, u2, 0.5f},  {101 - shear, 68, u1, 0.5f}};
    for (int i = 0; i < 6; ++i) {
        const Vertex& v = target->Vertices[i];
        EXPECT_FLOAT_EQ(v.x, want[i].x) << i;
        EXPECT_FLOAT_EQ(v.y, want[i].y) << i;
        EXPECT_FLOAT_EQ(v.u, want[i].u) << i;
        EXPECT_FLOAT_EQ(v.v, want[i].v) << i;
        EXPECT_EQ(v.Diffuse, 0xFF102030u);
        EXPECT_EQ(v.Specular, 0u);
        EXPECT_EQ(v.z, 0.0f);
    }
    // A second layout appends: both texts show.
    ASSERT_EQ(LayoutText(font, image, u"BC", &f), 0);
    EXPECT_EQ(GetImage(image)->VertexCount, 18);
}

TEST_F(FontTest, RefusalsAndEmptyTexts) {
    TextFormatting f = Format(Left);
    EXPECT_EQ(LayoutText(font, image, nullptr, &f), 0);
    EXPECT_EQ(LayoutText(font, image, u"", &f), 0);
    EXPECT_EQ(GetImage(image)->VertexCount, 0);
    EXPECT_EQ(GetImage(image)->MaterialID, NoId); // nothing laid out, nothing changed
    EXPECT_EQ(LayoutText(HashName("no font"), image, u"A", &f), -1);
    EXPECT_EQ(LayoutText(font, HashName("no image"), u"A", &f), -1);
    EXPECT_FLOAT_EQ(MeasureText(font, nullptr, &f), 0);
    EXPECT_FLOAT_EQ(MeasureText(font, u"", &f), 0);
    float failed = MeasureText(HashName("no font"), u"A", &f);
    uint32_t word;
    // The failure value is a NaN, which equals nothing, so its bits are compared instead of the
    // float.
    memcpy(&word, &failed, sizeof word);
    EXPECT_EQ(word, 0xFFFFFFFFu);
    // More quads than one batch holds: refused, the Image unchanged.
    std::u16string longText(5000, u'A');
    // 5000 characters need 30000 vertices. LayoutText checks that number against the batch limit
    // before it allocates or appends vertices.
    EXPECT_EQ(LayoutText(font, image, longText.c_str(), &f), -1);
    EXPECT_EQ(GetImage(image)->VertexCount, 0);
    // A font of size 0 would divide every layout by zero; a font without characters lays out nothing visible.
    std::vector<Character> none;
    std::vector<KerningPair> nokern;
    // The arrays are the valid ones of the fixture, so the size alone causes the refusal.
    EXPECT_EQ(MakeFont("flat font", characters, pairs, 0), NoId);
    ResourceId empty = MakeFont("empty font", none, nokern);
    ASSERT_NE(empty, NoId);
    ASSERT_EQ(LayoutText(empty, image, u"AB", &f), 0);
    // Missing glyphs still take six vertices each: 2 x 6 = 12. With no advance and no tracking the
    // pen never moves, so the width is 0.
    EXPECT_EQ(GetImage(image)->VertexCount, 12);
    EXPECT_FLOAT_EQ(MeasureText(empty, u"AB", &f), 0);
}

TEST_F(FontTest, SavedFontLoadsBackTheSame) {
    ASSERT_EQ(EnablePackages(), 0);
    ImageWriter first;
    ASSERT_EQ(WriteFontImage(GetFont(font), &first), 0);
    // With 27 characters and 9 pairs this is 40 + 12 + 1080 + 72 = 1204 bytes.
    EXPECT_EQ(first.Length, 40u + 12 + 40 * characters.size() + 8 * pairs.size()); // "test font" padded to 12
    // The layout the package format fixes: the Name at 40, the characters after it, then the pairs.
    ImageReader r;
    InitImageReader(&r, first.Bytes, first.Length);
    EXPECT_EQ(ImageU32(&r, 0), 40u);
    EXPECT_EQ(ImageU32(&r, 28), 52u);
    EXPECT_EQ(ImageU32(&r, 36), 52u + 40 * characters.size());
    // The first character is the space, so A is the second, 40 bytes further on. Its xadvance is
    // the last of ten words, at offset 36 within it.
    EXPECT_EQ(ImageU32(&r, 52 + 40), uint32_t('A'));
    EXPECT_FLOAT_EQ(ImageF32(&r, 52 + 40 + 36), Advance);

    ResourceId p = OpenPackage("font_package.opx", FileCreateAlways, 0);
    ASSERT_NE(p, NoId);
    ASSERT_EQ(SaveFonts(p, font, 2), 0);
    EXPECT_EQ(SaveFonts(p, HashName("no font"), 0), -1);
    ClosePackage(p);
    // The font has to go before it is loaded: a load under an id that is still registered returns
    // NoId, as the second LoadFonts below shows.
    ASSERT_EQ(DestroyFont(font), 0);
    p = OpenPackage("font_package.opx", FileRead, 1);
    ASSERT_NE(p, NoId);
    EXPECT_EQ(LoadFonts(p, font), font);
    EXPECT_EQ(LoadFonts(p, font), NoId); // already there
    ClosePackage(p);
    CloseAllPackages();
    ImageWriter second;
    // The packages are closed by now, so this writes from the copies the record owns, not from
    // package memory.
    ASSERT_EQ(WriteFontImage(GetFont(font), &second), 0);
    ASSERT_EQ(second.Length, first.Length);
    EXPECT_EQ(memcmp(first.Bytes, second.Bytes, size_t(first.Length)), 0);

    // Damaged images are refused: a count past the end, an array offset of 0 with a count, a missing Name.
    auto refused = [&](uint64_t offset, uint32_t value) {
        // Each call damages a fresh copy, so a refusal comes from that one changed word.
        std::vector<uint8_t> bytes(first.Bytes, first.Bytes + first.Length);
        StoreWordLE(&bytes[offset], value);
        ImageReader damaged;
        InitImageReader(&damaged, bytes.data(), bytes.size());
        Font f;
        return ReadFontImage(&damaged, &f) == -1;
    };
    EXPECT_TRUE(refused(24, 1000));
    EXPECT_TRUE(refused(28, 0));
    // 0x40000000 pairs of 8 bytes are 2^33 bytes, a size that would wrap to 0 in 32 bits and seem
    // to fit.
    EXPECT_TRUE(refused(32, 0x40000000));
    EXPECT_TRUE(refused(36, 0));
    EXPECT_TRUE(refused(0, 0));
    // The pair offset is still set, but with a count of 0 no array is required.
    EXPECT_FALSE(refused(32, 0)); // no pairs is a font still
}

// ---- Fuzz seeds -------------------------------------------------------------------------------------------

TEST_F(FontTest, WritesTheFuzzSeeds) {
    std::filesystem::create_directories("font_image_fuzz_seeds");
    std::vector<Character> none;
    std::vector<KerningPair> nokern;
    ResourceId empty = MakeFont("bare font", none, nokern);
    // One seed has characters and kerning pairs, the other has both counts at 0, so the two arrays
    // are covered both filled and empty.
    for (auto [id, name] : {std::pair{font, "font"}, std::pair{empty, "bare"}}) {
        ImageWriter w;
        ASSERT_EQ(WriteFontImage(GetFont(id), &w), 0);
        // Binary mode keeps the image's bytes untranslated on platforms that convert line ends.
        // The temporary stream closes, and so flushes, at the end of the statement.
        std::ofstream(std::string("font_image_fuzz_seeds/") + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(w.Bytes), std::streamsize(w.Length));
    }
}

} // namespace
