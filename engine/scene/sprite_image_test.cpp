// The saved Sprite image: its layout with instances before layers, a round trip, and damaged images refused.
#include "engine/scene/sprite.h"

#include "engine/scene/sprite_animation.h"
#include "engine/scene/sprite_test_fixture.h"

#include "engine/core/image_bytes_test.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Save and Load are a pair without a package between them. A failure comes back as an empty vector
// or as NoId, so a case can compare results directly.
class SpriteImageTest : public SceneFixture {
  protected:
    static std::vector<uint8_t> Save(ResourceId id) {
        ImageWriter w;
        if (WriteSpriteImage(GetSprite(id), &w) != 0) return {};
        // Copied out, since the writer ends with this function.
        return std::vector<uint8_t>(w.Bytes, w.Bytes + w.Length);
    }
    static ResourceId Load(const std::vector<uint8_t>& bytes) {
        ImageReader r;
        InitImageReader(&r, bytes.data(), bytes.size());
        Sprite t;
        // Declared next to the template, because the template points into it until CreateSprite
        // has copied the lists.
        SpriteImageParts parts;
        if (ReadSpriteImage(&r, &t, &parts) != 0) return NoId;
        return CreateSprite(&t);
    }
    // Two layers; one instance on the sprite and two on layer 1.
    static ResourceId MakeTree() {
        // The parent is only named and never made here: a saved sprite carries its parent's id, so
        // it can be written and read while that parent is missing.
        ResourceId id = MakeSprite("Tree", HashName("Root"), SpriteVisible, 2);
        Sprite* s = GetSprite(id);
        s->UserData[2] = 9;
        s->Transformation.OffsetX = 12;
        s->Specular[3] = 0.5f;
        s->Layers[1].Sort = 0xFFFFFFFE;
        s->Layers[1].ImageID = 77;
        s->Layers[1].Diffuse[0] = 0.25f;
        AnimationInstance own{1, 2, 0, 1000.5, 1001.5};
        // The values differ from field to field, so two swapped fields would show. The first is a
        // paused instance, with a PauseTime of 1000.25.
        AnimationInstance a{3, 4, 1000.25, 999, 1010}, b{5, 6, 0, 1, 2};
        AppendAnimationInstance(&s->Instances, &s->InstanceCount, &own);
        AppendAnimationInstance(&s->Layers[1].Instances, &s->Layers[1].InstanceCount, &a);
        AppendAnimationInstance(&s->Layers[1].Instances, &s->Layers[1].InstanceCount, &b);
        // Fills the Current values from the base ones, so the second copy in the image holds
        // something that can be checked.
        AnimateSprite(s);
        return id;
    }
};

TEST_F(SpriteImageTest, LayoutAndRoundTrip) {
    ResourceId id = MakeTree();
    GetSprite(id)->Parent = GetSprite(id); // a cache word is never saved
    std::vector<uint8_t> image = Save(id);
    // Record 204, "Tree" in 8, one instance 32, two layers 320, two layer instances 64.
    ASSERT_EQ(image.size(), 204u + 8 + 32 + 320 + 64);
    // The name lies directly behind the record. With its closing zero it takes 5 bytes, rounded up
    // to 8, so the next block starts at 212.
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 0), 204u);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 4), HashName("Tree"));
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 8), SpriteVisible);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 12), HashName("Root"));
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 16), 0u);
    // UserData starts at 20, so its third word is at 20 + 2 x 4 = 28.
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 28), 9u);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 104), 2u);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 196), 1u);
    // The sprite's instances come before its layers.
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 200), 212u);
    // 212 plus one instance of 32 bytes.
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 108), 244u);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 212), 1u);
    EXPECT_EQ(ImageValueAt<double>(image, 212 + 16),
              1000.5); // a double at an offset that is no multiple of 8
    // The second layer record, at 404.
    const size_t layer1 = 244 + 160;
    EXPECT_EQ(ImageValueAt<uint32_t>(image, layer1), 0xFFFFFFFEu);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, layer1 + 4), 77u);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, layer1 + 76), 0xFFFFFFFEu); // current Sort
    EXPECT_EQ(ImageValueAt<uint32_t>(image, layer1 + 152), 2u);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 244 + 156), 0u); // layer 0 has no instances
    // The layers end at 244 + 320 = 564, where the instances of layer 1 begin. Its second instance
    // is 32 bytes further on.
    EXPECT_EQ(ImageValueAt<uint32_t>(image, layer1 + 156), 564u);
    EXPECT_EQ(ImageValueAt<double>(image, 564 + 8), 1000.25);
    EXPECT_EQ(ImageValueAt<uint32_t>(image, 564 + 32), 5u);

    ASSERT_EQ(DestroySprite(id), 0);
    ResourceId again = Load(image);
    ASSERT_EQ(again, id);
    // Saving the loaded sprite must give the same bytes, which compares each saved field at once,
    // also those not named here.
    EXPECT_EQ(Save(again), image);
    const Sprite* s = GetSprite(again);
    EXPECT_EQ(s->Parent, nullptr);
    EXPECT_EQ(s->Layers[1].Diffuse[0], 0.25f);
    EXPECT_EQ(s->Transformation.OffsetX, 12);
    // No animation step has run since the load, so this value came from the image.
    EXPECT_EQ(s->Current.Transformation.OffsetX, 12);
}

TEST_F(SpriteImageTest, DamagedImagesAreRefused) {
    std::vector<uint8_t> good = Save(MakeTree());
    // The tree was needed for its image alone. With the registry empty, a sprite left behind by a
    // refused image shows in the count at the end.
    ASSERT_EQ(DestroyAllSprites(), 0);
    EnableSprites();
    // Changes one word and leaves the rest good, so a case can fail for its own reason only.
    auto with = [&](size_t at, uint32_t value) { return WithImageWord(good, at, value); };
    // The good image has 628 bytes. Three layers would end at 244 + 480 = 724, and twenty
    // instances at 212 + 640 = 852, as would nine on the layer at 564 + 288. The count 0x80000000
    // times 160 is 0 in 32 bits, so a size worked out without widening would look as if it fitted.
    // Offset 214 is inside the image but no multiple of 4.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"shorter than the record", std::vector<uint8_t>(good.begin(), good.begin() + 203)},
        {"cut inside the last instance", std::vector<uint8_t>(good.begin(), good.end() - 8)},
        {"no name", with(0, 0)},
        {"name past the end", with(0, 4000)},
        {"layer count past the end", with(104, 3)},
        {"layer count that overflows", with(104, 0x80000000u)},
        {"layers without an offset", with(108, 0)},
        {"instances not on a word", with(200, 214)},
        {"instance count past the end", with(196, 20)},
        {"layer instances past the end", with(244 + 160 + 152, 9)},
        {"layer instances without an offset", with(244 + 160 + 156, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(Load(c.bytes), NoId) << c.what;
    EXPECT_EQ(SpriteRegistry.Count, 0u);
}

// The fuzzer of saved Sprite and Animation images starts from these: its first byte picks the kind (0 a
// Sprite, 1 an Animation), the rest is an image the engine wrote.
TEST_F(SpriteImageTest, WritesTheFuzzSeeds) {
    std::filesystem::create_directories("scene_image_fuzz_seeds");
    // The ASSERT leaves this lambda and not the test, so after an empty image the remaining seeds
    // are still written.
    auto put = [](const char* name, uint8_t kind, const std::vector<uint8_t>& image) {
        ASSERT_FALSE(image.empty()) << name;
        std::ofstream out(std::string("scene_image_fuzz_seeds/") + name, std::ios::binary);
        out.put(char(kind));
        out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    };
    put("tree", 0, Save(MakeTree()));
    // The smallest kind of sprite: no layers and no instances, just the record and its name, 212
    // bytes.
    put("bare", 0, Save(MakeSprite("Bare", 0, 0, 0)));

    // Two channels, every interpolation, and a repeated section.
    CurveKey offsets[4] = {{{0, 0}, {}, {0.1f, 2}, 0},
                           {{0.25f, 1}, {-0.1f, 0}, {0.1f, 0}, 1},
                           {{0.5f, 4}, {-0.1f, 1}, {0.1f, -1}, 2},
                           {{1, 2}, {-0.2f, 0}, {}, 3}};
    // Both keys have the same interpolation here, next to the four different ones of the offset
    // curve.
    CurveKey volume[2] = {{{0, 1}, {}, {}, 1}, {{1, 0}, {}, {}, 1}};
    Curve curves[2] = {{ChannelOffsetX, 4, offsets}, {ChannelVolume, 2, volume}};
    Animation t;
    InitAnimationTemplate(&t);
    t.Name = const_cast<char*>("seed curves");
    t.Length = 1;
    // Half a second played three times with a quarter before and after it, which makes 2 seconds
    // from a length of 1.
    t.LoopStart = 0.25f;
    t.LoopStop = 0.75f;
    t.LoopCount = 3;
    t.CurveCount = 2;
    t.Curves = curves;
    ResourceId animation = CreateAnimation(&t);
    ASSERT_NE(animation, NoId);
    ImageWriter w;
    ASSERT_EQ(WriteAnimationImage(GetAnimation(animation), &w), 0);
    put("curves", 1, std::vector<uint8_t>(w.Bytes, w.Bytes + w.Length));
}

} // namespace
