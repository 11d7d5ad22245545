// <Font> with its lists, and the <TextFormatting> block that clears itself at each occurrence.
#include "compiler/compile_test_fixture.h"
#include "compiler/reader.h"
#include "compiler/rules.h"
#include "engine/scene/font.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the font rules in two ways. FontOf compiles a complete definition and looks the font up
// in the registry, whereas FormatOf opens a source itself and calls ParseTextFormatting directly,
// because that block never stands alone as a resource. Both leave the error text in diagnostic,
// which the refusal tests search or print. The tests cover the filled lists and their use by
// MeasureText, refused input, and the clearing of a block at each occurrence.
class FontElementTest : public CompileTest {
  protected:
    // The name is fixed so that the lookup can find the font again; a null result stands for a
    // refused definition.
    const Font* FontOf(const std::string& items) {
        int result = Compile("<OPUX><Font>Name=\"menu font\" " + items + "</Font></OPUX>");
        return result == 0 ? GetFont(HashName("menu font")) : nullptr;
    }
    // Reads the blocks of the text one after another into the same TextFormatting, as a parent would.
    int FormatOf(const std::string& text, TextFormatting* block) {
        files["format.inc"] = text;
        // This path bypasses Compile, so the messages on stderr have to be captured here to reach
        // diagnostic.
        testing::internal::CaptureStderr();
        int result = OpenDefinitionSource("format.inc");
        // Zeroed at the start because the loop may never fill it when the source fails to open,
        // and its Name is still handed to MemFree below.
        DefinitionItem item{};
        while (result == 0 && ReadDefinitionItem(&item) == 0) result = ParseTextFormatting(block);
        // The same item is used for every read, so its name is released once, after the loop,
        // whether the loop ended by a refusal or by running out of items.
        MemFree(&item.Name);
        CloseDefinitionSource();
        diagnostic = testing::internal::GetCapturedStderr();
        return result;
    }
};

TEST_F(FontElementTest, FillsTheFontAndItsLists) {
    const Font* font =
        FontOf("MaterialID=\"glyphs\" Size=20F LineHeight=24.5F "
               "<Character>char=32 xadvance=6F</Character>"
               "<Character>char=65 wx=11F wy=18F u1=0.25F v1=0.5F u2=0.375F v2=0.75F xoffset=1F "
               "yoffset=-2F xadvance=12F</Character>"
               "<KerningPair>Characters=4259906 offset=-1.5F</KerningPair>");
    ASSERT_NE(font, nullptr) << diagnostic;
    // No Flags are given in the text, so the 2 comes from the font template.
    EXPECT_EQ(font->Flags, 2u);
    EXPECT_EQ(font->MaterialID, HashName("glyphs"));
    EXPECT_FLOAT_EQ(font->Size, 20);
    EXPECT_FLOAT_EQ(font->LineHeight, 24.5f);
    ASSERT_EQ(font->CharacterCount, 2u);
    EXPECT_EQ(font->Characters[0].Char, 32u);
    EXPECT_FLOAT_EQ(font->Characters[0].xadvance, 6);
    const Character& a = font->Characters[1];
    EXPECT_EQ(a.Char, 65u);
    // The expected values stand in the same order as got, so both arrays must be changed together.
    const float want[9] = {11, 18, 0.25f, 0.5f, 0.375f, 0.75f, 1, -2, 12};
    const float got[9] = {a.wx, a.wy, a.u1, a.v1, a.u2, a.v2, a.xoffset, a.yoffset, a.xadvance};
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << i;
    ASSERT_EQ(font->KerningPairCount, 1u);
    // 65 * 65536 + 66 is 4259906, the number written in the definition.
    EXPECT_EQ(font->KerningPairs[0].Characters, uint32_t('A' << 16 | 'B'));
    EXPECT_FLOAT_EQ(font->KerningPairs[0].offset, -1.5f);
    // The compiled font measures: "A A" at size 40 is 12 + 6 + 12, doubled.
    TextFormatting f{.Size = 40, .Color = 0, .X = 0, .Y = 0, .Width = 1000, .Height = 100, .Flags = TextLeft};
    EXPECT_FLOAT_EQ(MeasureText(font->Id, u"A A", &f), 60);
}

TEST_F(FontElementTest, Refusals) {
    struct Case {
        const char* items;
        const char* words;
    } cases[] = {
        {"Size=20F <Character>char=65F</Character>", "integer"},
        {"Size=20F <Character>wx=12</Character>", "real"},
        {"Size=20F <KerningPair>offset=1</KerningPair>", "real"},
        {"Size=20 ", "real"},
        {"Size=20F <TextFormatting></TextFormatting>", "<TextFormatting>"},
        {"LineHeight=20F", ""}, // no Size: every layout would divide by zero
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FontOf(c.items), nullptr) << c.items;
        EXPECT_NE(diagnostic.find(c.words), std::string::npos) << diagnostic;
        // A refused font must not stay behind in the registry, not even when its lists were
        // already partly read.
        EXPECT_EQ(FontRegistry.Count, 0u);
    }
}

TEST_F(FontElementTest, EachTextFormattingReplacesTheWholeBlock) {
    TextFormatting block{};
    ASSERT_EQ(
        FormatOf("<TextFormatting>Color=0xFF00FF00 Flags=0x45 Size=18F X=10F Y=20F Width=300F Height=40F "
                 "Leading=2F Tracking=0.5F</TextFormatting>",
                 &block),
        0)
        << diagnostic;
    EXPECT_EQ(block.Color, 0xFF00FF00u);
    EXPECT_EQ(block.Flags, 0x45u);
    // Tracking stands before Leading in both arrays, the reverse of the text, so 0.5 pairs with
    // Tracking and 2 with Leading.
    const float want[7] = {18, 10, 20, 300, 40, 0.5f, 2};
    const float got[7] = {block.Size,   block.X,        block.Y,      block.Width,
                          block.Height, block.Tracking, block.Leading};
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << i;

    // The second block keeps nothing of the first: without Color the text is transparent black.
    ASSERT_EQ(
        FormatOf("<TextFormatting>Size=1F</TextFormatting><TextFormatting>Width=5F</TextFormatting>", &block),
        0)
        << diagnostic;
    const TextFormatting second{.Size = 0, .Color = 0, .X = 0, .Y = 0, .Width = 5, .Height = 0, .Flags = 0};
    // Comparing the bytes also covers Leading and Tracking, which the initialiser above leaves out
    // and which are therefore 0.
    EXPECT_EQ(memcmp(&block, &second, sizeof block), 0);

    // The first text gives an integer where a real is needed; the second uses a word that is not
    // an attribute of the block.
    EXPECT_EQ(FormatOf("<TextFormatting>Size=1</TextFormatting>", &block), -1);
    EXPECT_EQ(FormatOf("<TextFormatting>Font=1</TextFormatting>", &block), -1);
}

} // namespace
