// The saved Animation image: its layout, a round trip, and damaged images refused.
#include "engine/anim/animation.h"

#include "engine/core/image_bytes_test.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Builds a small Animation, saves it to bytes and loads it back, to pin the saved layout and the
// refusal of damaged input. MakeFade registers the sample, Save turns a registered Animation into
// bytes, and Load reads bytes into a template and registers that. The tests share one global
// registry, so each starts by enabling it and ends by emptying it and comparing the block count.
class AnimationImageTest : public ::testing::Test {
  protected:
    // Read while the fixture is constructed, before SetUp, so blocks that EnableAnimations takes
    // count as leaks too unless they are given back.
    uint32_t blocksBefore = LiveBlockCount;
    void SetUp() override { EnableAnimations(); }
    void TearDown() override {
        EXPECT_EQ(DestroyAllAnimations(), 0);
        EXPECT_EQ(LiveBlockCount, blocksBefore);
    }
    static std::vector<uint8_t> Save(ResourceId id) {
        ImageWriter w;
        // A failed write yields an empty vector, which the size check in the layout test then
        // catches.
        if (WriteAnimationImage(GetAnimation(id), &w) != 0) return {};
        return std::vector<uint8_t>(w.Bytes, w.Bytes + w.Length);
    }
    static ResourceId Load(const std::vector<uint8_t>& bytes) {
        ImageReader r;
        InitImageReader(&r, bytes.data(), bytes.size());
        Animation t;
        AnimationImageParts parts;
        // A refused read and a refused create both come back as NoId.
        if (ReadAnimationImage(&r, &t, &parts) != 0) return NoId;
        return CreateAnimation(&t);
    }
    ResourceId MakeFade() {
        CurveKey alpha[2] = {{{0, 0}, {}, {0.25f, 0}, 2}, {{1, 1}, {-0.25f, 0}, {}, 1}};
        CurveKey image[1] = {{{0, 7}, {}, {}, 0}};
        // The middle curve has no keys, to cover the null array. These arrays may live on the
        // stack because CreateAnimation copies curves and keys.
        Curve curves[3] = {{29, 2, alpha}, {38, 0, nullptr}, {37, 1, image}};
        Animation t;
        InitAnimationTemplate(&t);
        t.Name = const_cast<char*>("Fade");
        t.Length = 1;
        t.LoopStart = 0.25f;
        t.LoopStop = 0.75f;
        t.LoopCount = 2;
        t.CurveCount = 3;
        t.Curves = curves;
        // The last reserved byte, which must land on the last byte of the 292-byte record.
        t.Reserved[87] = 0x5A;
        return CreateAnimation(&t);
    }
};

TEST_F(AnimationImageTest, LayoutAndRoundTrip) {
    ResourceId id = MakeFade();
    float out;
    ASSERT_EQ(EvaluateChannel(GetAnimation(id), ChannelDiffuseAlpha, 0.5f, &out), 0); // fills the cache
    std::vector<uint8_t> image = Save(id);
    // Record 292, "Fade" and its NUL in 8, three curves of 12, three keys of 28.
    ASSERT_EQ(image.size(), 292u + 8 + 36 + 84);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 0), 292u);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 4), HashName("Fade"));
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 8), 2u);
    EXPECT_EQ(ImageValueAt<float>(image, 12), 1);
    EXPECT_EQ(ImageValueAt<float>(image, 16), 0.25f);
    EXPECT_EQ(ImageValueAt<float>(image, 20), 0.75f);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 24), 2u);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 28), 3u);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 32), 300u);
    for (size_t at = 36; at < 204; at += 4)
        EXPECT_EQ(ImageValueAt<uint32_t>(image, at), 0u) << at; // the cache is never saved
    EXPECT_EQ(image[291], 0x5A);
    EXPECT_STREQ(reinterpret_cast<const char*>(image.data() + 292), "Fade");
    // The curves start at 292 + 8 = 300 and take 12 bytes each: type, key count, keys offset.
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 300), 29u);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 304), 2u);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 308), 336u);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 320), 0u); // a curve without keys has no keys offset
    // The third curve's keys follow the two 28-byte keys of the first: 336 + 56 = 392.
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 332), 336u + 56);
    EXPECT_EQ(ImageValueAt<float>(image, 336 + 16), 0.25f);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 336 + 24), 2u);
    EXPECT_EQ(ImageValueAt<float>(image, 392 + 4), 7);

    ASSERT_EQ(DestroyAnimation(id), 0);
    ResourceId again = Load(image);
    ASSERT_EQ(again, id);
    EXPECT_EQ(Save(again), image);
    // The second pass over 0.25..0.75 adds 0.5, so time 2 reads the curve at 1.5, beyond its last
    // key, whose value 1 holds.
    ASSERT_EQ(EvaluateAnimation(again, ChannelDiffuseAlpha, 2, &out), 0); // past the repeats
    EXPECT_EQ(out, 1);
}

TEST_F(AnimationImageTest, DamagedImagesAreRefused) {
    std::vector<uint8_t> good = Save(MakeFade());
    // Emptied so that the count of 0 checked below speaks only for the damaged loads.
    ASSERT_EQ(DestroyAllAnimations(), 0);
    EnableAnimations();
    // Words 304 and 308 are the first curve's key count and keys offset.
    auto with = [&](size_t at, uint32_t value) { return WithImageWord(good, at, value); };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"shorter than the record", std::vector<uint8_t>(good.begin(), good.begin() + 291)},
        {"cut inside the keys", std::vector<uint8_t>(good.begin(), good.end() - 4)},
        {"no name", with(0, 0)},
        {"name past the end", with(0, 4000)},
        {"curves past the end", with(28, 1000)},
        {"curve count that overflows", with(28, 0xFFFFFFFF)},
        {"curves without an offset", with(32, 0)},
        {"keys offset not on a word", with(308, 338)},
        {"key count past the end", with(304, 100)},
        {"keys without an offset", with(308, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(Load(c.bytes), NoId) << c.what;
    EXPECT_EQ(AnimationRegistry.Count, 0u);
    // Saving refuses a missing name just as loading does.
    Animation nameless;
    InitAnimationTemplate(&nameless);
    ImageWriter w;
    EXPECT_EQ(WriteAnimationImage(&nameless, &w), -1);
}

} // namespace
