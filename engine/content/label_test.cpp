// Labels: texts laid out into their images, images shared and refreshed without growing, a change of
// language shown by RefreshLabels, and the record image.
#include "engine/content/content_test_fixture.h"

#include <gtest/gtest.h>

namespace {

// Checks Labels through the Images they fill and the bytes they are saved as. MakeLabel and TextOf
// build Labels on the fixture's font, and the layout tests then count vertices, six for each
// letter, to tell which texts an Image holds. The record test instead reads words at fixed
// offsets, so it fails if the saved layout moves even when reader and writer still agree.
class LabelTest : public ContentTest {
  protected:
    ResourceId MakeLabel(const char* name, std::vector<Text> texts) {
        Label t;
        InitLabelTemplate(&t);
        t.Name = const_cast<char*>(name);
        t.TextCount = uint32_t(texts.size());
        t.Texts = texts.empty() ? nullptr : texts.data();
        return CreateLabel(&t);
    }
    Text TextOf(ResourceId string, ResourceId image, float y = 0) {
        return Text{string, font, image,
                    TextFormatting{.Size = 20,
                                   .Color = 0xFF000000,
                                   .X = 0,
                                   .Y = y,
                                   .Width = 500,
                                   .Height = 40,
                                   .Flags = TextLeft | TextTop}};
    }
};

TEST_F(LabelTest, TextsSharingAnImageAllShowAndARefreshDoesNotGrowIt) {
    ResourceId title = MakeString("title", u"PLAY");
    ResourceId hint = MakeString("hint", u"CLICK");
    // An id with no string behind it, so its Image must stay at zero vertices while the refresh as
    // a whole succeeds.
    ResourceId missing = HashName("not loaded");
    ResourceId shared = MakeImage("shared"), alone = MakeImage("alone"), unused = MakeImage("unused");
    ResourceId id = MakeLabel("menu", {TextOf(title, shared), TextOf(hint, shared, 40), TextOf(title, alone),
                                       TextOf(missing, unused)});
    // The second pass shows that a refresh replaces the glyphs: the shared Image stays at 54
    // vertices, where adding without emptying would give 108.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(RefreshLabel(id), 0);
        EXPECT_EQ(VertexCount(shared), 6 * (4 + 5)) << pass;
        EXPECT_EQ(VertexCount(alone), 6 * 4) << pass;
        EXPECT_EQ(VertexCount(unused), 0) << pass;
    }
    EXPECT_EQ(GetImage(shared)->MaterialID, 0x1234u); // the font's
    EXPECT_EQ(RefreshLabel(0x1234), -1);
}

TEST_F(LabelTest, RefreshLabelsAfterAChangeOfLanguageShowsTheNewTexts) {
    ResourceId play = MakeString("play", u"PLAY");
    ResourceId quit = MakeString("quit", u"QUIT");
    ResourceId a = MakeImage("a"), b = MakeImage("b");
    MakeLabel("first", {TextOf(play, a)});
    MakeLabel("second", {TextOf(quit, b)});
    RefreshLabels();
    EXPECT_EQ(VertexCount(a), 24);
    EXPECT_EQ(VertexCount(b), 24);
    // Another language's strings.txt: the same ids, other texts, one of them now without text.
    ASSERT_EQ(SetText(play, u"SPIELEN"), 0);
    // The Label keeps the id of the destroyed string, so the next refresh empties the Image and
    // lays nothing out.
    ASSERT_GE(DestroyLocalizedString(quit), 0);
    EXPECT_EQ(VertexCount(a), 24); // until the labels are refreshed
    RefreshLabels();
    // SPIELEN has seven letters, so 42 vertices replace the 24 of PLAY.
    EXPECT_EQ(VertexCount(a), 6 * 7);
    EXPECT_EQ(VertexCount(b), 0);
    // Making the string again under the same name restores the id the Label holds, so the Label
    // itself needs no change.
    ASSERT_NE(MakeString("quit", u"ENDE"), NoId);
    RefreshLabels();
    EXPECT_EQ(VertexCount(b), 24);
}

TEST_F(LabelTest, TheImageHoldsTheTextsWithTheirFormatting) {
    // These ids name nothing: creating and writing a Label copies ids without looking them up.
    ResourceId id = MakeLabel("caption", {TextOf(0x11, 0x22, 7), TextOf(0x33, 0x44)});
    ImageWriter w;
    ASSERT_EQ(WriteLabelImage(GetLabel(id), &w), 0);
    // The header, "caption" with its terminator, and two Texts: 124 bytes in all.
    ASSERT_EQ(w.Length, 20u + 8 + 2 * 48);
    auto word = [&](uint64_t at) {
        uint32_t v;
        memcpy(&v, w.Bytes + at, 4);
        return v;
    };
    EXPECT_EQ(word(12), 2u);
    EXPECT_EQ(word(16), 28u);
    EXPECT_EQ(word(28 + 4), font);
    EXPECT_EQ(word(28 + 8), 0x22u);
    EXPECT_EQ(word(28 + 12 + 4), 0xFF000000u); // the Color
    float y;
    // The first Text starts at 28, its formatting 12 bytes later, and Y is 12 bytes into that.
    memcpy(&y, w.Bytes + 28 + 12 + 12, 4);
    EXPECT_EQ(y, 7.0f);
    EXPECT_EQ(word(28 + 48), 0x33u);
    ImageReader r;
    InitImageReader(&r, w.Bytes, w.Length);
    Label back;
    std::vector<Text> texts;
    ASSERT_EQ(ReadLabelImage(&r, &back, &texts), 0);
    ASSERT_EQ(back.TextCount, 2u);
    EXPECT_EQ(back.Texts[0].Format.Y, 7.0f);
    EXPECT_EQ(back.Texts[1].ImageID, 0x44u);
    // Three Texts from offset 28 would need 172 bytes, more than the 124 there are, so the read
    // must fail.
    uint32_t count = 3;
    memcpy(w.Bytes + 12, &count, 4);
    // The reader is set up again so that the second read starts afresh on the patched bytes.
    InitImageReader(&r, w.Bytes, w.Length);
    EXPECT_EQ(ReadLabelImage(&r, &back, &texts), -1);
}

} // namespace
