// Sprites and layers: visibility through ancestors and cycles, colour packing, world matrices, destroying
// subtrees, and layers that own their instance lists.
#include "engine/scene/sprite.h"

#include "engine/render/screen.h"
#include "engine/scene/sprite_animation.h"
#include "engine/scene/sprite_test_fixture.h"
#include "engine/timer/clock.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using SpriteTest = SceneFixture;

// The answers are 1 for shown, 0 for hidden and -1 when the chain of parents cannot be followed to
// a root, because one is missing or the chain returns to itself. The sprite C is hidden itself and
// hangs under a cycle: it gives 0, since its own flag settles the matter before the walk.
TEST_F(SpriteTest, VisibilityThroughAncestors) {
    ResourceId root = MakeSprite("Root");
    ResourceId child = MakeSprite("Child", root);
    ResourceId grandchild = MakeSprite("Grandchild", child);
    ResourceId orphan = MakeSprite("Orphan", HashName("Nobody"));
    ResourceId self = MakeSprite("Self", HashName("Self"));
    ResourceId a = MakeSprite("A", HashName("B"));
    ResourceId b = MakeSprite("B", HashName("A"));
    ResourceId hiddenInCycle = MakeSprite("C", HashName("A"), 0);
    struct Case {
        ResourceId id;
        int expected;
    } before[] = {{root, 1},  {child, 1}, {grandchild, 1}, {orphan, -1},
                  {self, -1}, {a, -1},    {b, -1},         {hiddenInCycle, 0}};
    // The same question asked by id and by record must get the same answer.
    for (const Case& c : before) {
        EXPECT_EQ(IsSpriteVisible(c.id), c.expected) << std::hex << c.id;
        EXPECT_EQ(IsSpriteRecordVisible(GetSprite(c.id)), c.expected) << std::hex << c.id;
    }
    // The orphan's cache stays empty; the caches of the others are filled.
    EXPECT_EQ(GetSprite(orphan)->Parent, nullptr);
    EXPECT_EQ(GetSprite(grandchild)->Parent, GetSprite(child));

    ASSERT_EQ(ShowSprite(root, 0), 0);
    EXPECT_EQ(IsSpriteVisible(grandchild), 0);
    EXPECT_EQ(IsSpriteRecordVisible(GetSprite(grandchild)), 0);
    // Hiding the root leaves the flags below it alone, so the grandchild shows again as soon as
    // the root does. Its visibility is worked out from its ancestors, not stored.
    EXPECT_EQ(GetSprite(grandchild)->Flags & SpriteVisible, SpriteVisible);
    EXPECT_EQ(IsSpriteVisible(HashName("Nobody")), -1);

    // A cycle also stops the colour product and the matrices instead of looping.
    float colour[4];
    Matrix4 m;
    // The three calls that follow fail for different chains: a pair that forms a cycle, a sprite
    // that is its own parent, and one whose parent is missing.
    EXPECT_EQ(ComputeSpriteColor(GetSprite(a), colour), -1);
    EXPECT_EQ(GetLayerWorldMatrix(GetSprite(self), 0, &m), -1);
    EXPECT_EQ(GetLayerHitMatrix(orphan, 0, &m), -1);
}

// A component is held to 0..1, scaled by 255 and rounded. 0.5 gives 127.5 and so 128, 0.002 gives
// 0.51 and so 1, 0.0019 gives 0.4845 and so 0. NaN must come out as 0, although it passes no
// comparison.
TEST(PackColorTest, RoundsAndClampsEachComponent) {
    struct Case {
        float value;
        uint32_t byte;
    } cases[] = {{-0.1f, 0}, {-1e9f, 0},  {NAN, 0},     {0, 0},      {0.5f, 128},
                 {1, 255},   {1.2f, 255}, {1e30f, 255}, {0.002f, 1}, {0.0019f, 0}};
    for (const Case& c : cases) {
        float rgba[4] = {c.value, 0, 0, 0};
        // The first component, red, lies in bits 16 to 23.
        EXPECT_EQ(PackColor(rgba), c.byte << 16) << c.value;
    }
    float rgba[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    // Alpha is on top, then red, green and blue: 0.8 x 255 = 204 = CC, 0.2 gives 33, 0.4 gives 66
    // and 0.6 gives 99.
    EXPECT_EQ(PackColor(rgba), 0xCC336699u);
    // Every float near each byte's halfway mark rounds as nearbyint rounds (halves to even).
    for (uint32_t k = 0; k < 255; ++k) {
        float value = (float(k) + 0.5f) / 255.0f;
        // Steps 300 floats down from the halfway mark, so that the 600 checks of the next loop run
        // across it from below to above.
        for (int i = 0; i < 300; ++i) value = std::nextafter(value, 0.0f);
        for (int i = 0; i < 600; ++i, value = std::nextafter(value, 1.0f)) {
            // Blue is the lowest byte, so the packed colour can be compared with the rounded
            // number without a shift.
            float component[4] = {0, 0, value, 0};
            ASSERT_EQ(PackColor(component), uint32_t(std::nearbyint(value * 255.0f))) << value;
        }
    }
}

TEST_F(SpriteTest, LayerColoursMultiplyDiffuseUpTheTreeAndSpecularOnlyOwn) {
    ResourceId root = MakeSprite("Root");
    ResourceId child = MakeSprite("Child", root);
    Sprite* r = GetSprite(root);
    Sprite* c = GetSprite(child);
    float half[4] = {0.5f, 1, 1, 0.5f};
    float quarter[4] = {1, 0.5f, 1, 1};
    ASSERT_EQ(SetSpriteColor(root, half), 0);
    ASSERT_EQ(SetSpriteColor(child, quarter), 0);
    for (float& s : r->Specular) s = 1;
    for (float& s : c->Specular) s = 0.5f;
    Layer* layer = GetLayer(child, 0);
    for (float& s : layer->Specular) s = 1;
    layer->Diffuse[2] = -0.2f; // a product below 0 packs as 0, not 255
    // Brings the base values set above into Current before the colours are asked for.
    AnimateSprites();

    uint32_t diffuse = 0, specular = 0;
    ASSERT_EQ(GetLayerDiffuse(c, 0, &diffuse), 0);
    EXPECT_EQ(diffuse, 0x80808000u);
    ASSERT_EQ(GetLayerSpecular(c, 0, &specular), 0);
    EXPECT_EQ(specular, 0x80808080u);
    EXPECT_EQ(GetLayerDiffuse(c, 1, &diffuse), -1);
}

// A point through a layer offset, a child's scale, its parent's quarter turn, the root's offset and the
// 1920x1080 letterbox (scale 1.40625, 240 pixels of bar at each side), worked by hand.
TEST_F(SpriteTest, WorldMatrixOfAThreeLevelTree) {
    ResourceId root = MakeSprite("Root");
    ResourceId child = MakeSprite("Child", root);
    ResourceId grandchild = MakeSprite("Grandchild", child);
    // The nine floats are scale, rotation in radians and offset, three of each.
    float t[9] = {1, 1, 1, 0, 0, 0, 100, 50, 0};
    ASSERT_EQ(SetSpriteTransform(root, t), 0);
    float turn[9] = {1, 1, 1, 0, 0, float(M_PI / 2), 0, 0, 0};
    ASSERT_EQ(SetSpriteTransform(child, turn), 0);
    float scale[9] = {2, 2, 1, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(SetSpriteTransform(grandchild, scale), 0);
    float offset[9] = {1, 1, 1, 0, 0, 0, 10, 0, 0};
    ASSERT_EQ(SetLayerTransform(grandchild, 0, offset), 0);
    // Set by hand, so the result depends on these numbers and not on a real window.
    ScreenTransform = {1.40625f, 1.40625f, 1, 0, 0, 0, 240, 0, 0};
    AnimateSprites();

    Matrix4 world, hit;
    ASSERT_EQ(GetLayerWorldMatrix(GetSprite(grandchild), 0, &world), 0);
    // The hit matrix is found by id and the world matrix by record. They have to agree, or a click
    // would land beside what is drawn.
    ASSERT_EQ(GetLayerHitMatrix(grandchild, 0, &hit), 0);
    Vector3 point{1, 0, 0}, out;
    TransformCoord(&out, &point, &world);
    // (1 + 10) x 2 = 22 along x, turned to y = 22; moved to (100, 72); letterboxed.
    EXPECT_NEAR(out.x, 100 * 1.40625 + 240, 1e-3);
    // The expected point is (380.625, 101.25). The tolerance allows for a quarter turn that is not
    // exact in floats.
    EXPECT_NEAR(out.y, 72 * 1.40625, 1e-3);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(world.m[i][j], hit.m[i][j]);
}

// A layer's world matrix and diffuse are kept between frames: after each change below, and the animation
// step, they are what a fresh working out gives (and no longer what they were).
TEST_F(SpriteTest, AKeptWorldMatrixAndColourFollowEveryChangeUnderThem) {
    // moves and tints say whether the change must alter the matrix and the colour. A case thus
    // fails both when a kept value is out of date and when the change had no effect that could
    // have been noticed.
    struct Case {
        const char* change;
        void (*apply)(ResourceId root, ResourceId other, ResourceId child);
        bool moves, tints;
    } cases[] = {
        {"the root's offset",
         [](ResourceId root, ResourceId, ResourceId) {
             float t[9] = {1, 1, 1, 0, 0, 0, 30, 0, 0};
             SetSpriteTransform(root, t);
         },
         true, false},
        {"the layer's own scale",
         [](ResourceId, ResourceId, ResourceId child) {
             float t[9] = {3, 1, 1, 0, 0, 0, 0, 0, 0};
             SetLayerTransform(child, 0, t);
         },
         true, false},
        {"an animation on the root",
         [](ResourceId root, ResourceId, ResourceId) {
             // The delay of -0.5 puts the slide halfway, about 4 down, at the present clock. With
             // a delay of 0 the offset would still be 0 and nothing would have moved.
             PlaySpriteAnimation(root, MakeAnimation("Slide", {{ChannelOffsetY, {{0, 0}, {1, 8}}}}, 1), -0.5f,
                                 0);
         },
         true, false},
        {"a new parent",
         [](ResourceId, ResourceId other, ResourceId child) { SetSpriteParent(child, other); }, true, true},
        {"the screen transform",
         [](ResourceId, ResourceId, ResourceId) { ScreenTransform = {2, 2, 1, 0, 0, 0, 64, 0, 0}; }, true,
         false},
        {"the root's colour",
         [](ResourceId root, ResourceId, ResourceId) {
             float half[4] = {0.5f, 0.5f, 0.5f, 1};
             SetSpriteColor(root, half);
         },
         false, true},
        {"a fade on the layer",
         [](ResourceId, ResourceId, ResourceId child) {
             // A single key holds alpha at 0.25 from the first moment, so the colour differs
             // without moving the clock.
             PlayLayerAnimation(child, 0, MakeAnimation("Fade", {{ChannelDiffuseAlpha, {{0, 0.25f}}}}), 0, 1);
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        ResourceId root = MakeSprite("Root");
        ResourceId other = MakeSprite("Other");
        ResourceId child = MakeSprite("Child", root);
        // The other parent is turned, shifted and dimmed in green, so that changing to it must
        // alter both the matrix and the colour.
        float away[9] = {1, 1, 1, 0, 0, 0.5f, -40, 12, 0};
        ASSERT_EQ(SetSpriteTransform(other, away), 0);
        float dim[4] = {1, 0.2f, 1, 1};
        ASSERT_EQ(SetSpriteColor(other, dim), 0);
        float turn[9] = {1, 1, 1, 0, 0, 0.25f, 5, 7, 0};
        ASSERT_EQ(SetSpriteTransform(child, turn), 0);
        AnimateSprites();
        Sprite* sprite = GetSprite(child);
        Matrix4 before, kept, hit, fresh;
        uint32_t diffuseBefore = 0, diffuseKept = 0, diffuseFresh = 0;
        // These two reads work out the values and leave them kept in the layer; without them there
        // would be nothing that could go out of date.
        ASSERT_EQ(GetLayerWorldMatrix(sprite, 0, &before), 0);
        ASSERT_EQ(GetLayerDiffuse(sprite, 0, &diffuseBefore), 0);

        c.apply(root, other, child);
        // Values are kept from one frame to the next, so a change counts once the animation step
        // has brought it into Current.
        AnimateSprites();
        ASSERT_EQ(GetLayerWorldMatrix(sprite, 0, &kept), 0);
        ASSERT_EQ(GetLayerHitMatrix(child, 0, &hit), 0);
        ASSERT_EQ(GetLayerDiffuse(sprite, 0, &diffuseKept), 0);
        // Throws away what the layer has kept, so the next read works from the beginning. It is
        // done again before the colour, so that this too is fresh.
        ForgetLayerLook(&sprite->Layers[0]);
        ASSERT_EQ(GetLayerWorldMatrix(sprite, 0, &fresh), 0);
        ForgetLayerLook(&sprite->Layers[0]);
        ASSERT_EQ(GetLayerDiffuse(sprite, 0, &diffuseFresh), 0);
        // Compared bit by bit: a kept matrix must be the very one a new calculation gives, not
        // just a close one.
        EXPECT_EQ(memcmp(&kept, &fresh, sizeof fresh), 0);
        EXPECT_EQ(memcmp(&hit, &fresh, sizeof fresh), 0);
        EXPECT_EQ(memcmp(&before, &fresh, sizeof fresh) != 0, c.moves);
        EXPECT_EQ(diffuseKept, diffuseFresh);
        EXPECT_EQ(diffuseBefore != diffuseFresh, c.tints);
        ASSERT_EQ(DestroyAllSprites(), 0);
        ASSERT_EQ(EnableSprites(), 0);
        // The screen transform is shared by all the cases, and one of them changes it.
        ScreenTransform = {1, 1, 1, 0, 0, 0, 0, 0, 0};
    }
}

TEST_F(SpriteTest, DestroyTakesEveryDescendantWhereverItLies) {
    // Kid and Kid2 hash below Parent, so their entries lie before it.
    ResourceId parent = MakeSprite("Parent");
    ResourceId kid = MakeSprite("Kid", parent);
    ResourceId kid2 = MakeSprite("Kid2", kid);
    // These two guard the choice of names: the walk must find descendants that lie in the registry
    // before the sprite it started from.
    ASSERT_LT(kid, parent);
    ASSERT_LT(kid2, parent);
    ResourceId other = MakeSprite("Root");
    // A pair that forms a cycle, left alone by the first destroy because it does not hang under
    // Parent.
    MakeSprite("A", HashName("B"));
    MakeSprite("B", HashName("A"));
    // The result is the number of sprites left, not the number destroyed: Root, A and B remain
    // here. Destroying A then takes B as well and leaves 1, and an id that is no longer there
    // gives -1.
    EXPECT_EQ(DestroySprite(parent), 3);
    EXPECT_EQ(GetSprite(kid), nullptr);
    EXPECT_EQ(GetSprite(kid2), nullptr);
    EXPECT_NE(GetSprite(other), nullptr);
    // A cycle ends once both are gone.
    EXPECT_EQ(DestroySprite(HashName("A")), 1);
    EXPECT_EQ(DestroySprite(HashName("A")), -1);
}

// A layer taken from a sprite with running instances is copied with a list of its own: destroying both
// sprites frees each block once (ASan sees a double free otherwise, the leak count a lost block).
TEST_F(SpriteTest, AddLayerCopiesTheInstanceList) {
    ResourceId anim = MakeAnimation("Fade", {{ChannelDiffuseAlpha, {{0, 0}, {1, 1}}}});
    ResourceId first = MakeSprite("A");
    ResourceId second = MakeSprite("B");
    ASSERT_NE(PlayLayerAnimation(first, 0, anim, 0, 0), 0xFFFFFFFFu);
    // A plain copy of the struct, so its Instances still points to the list owned by the first
    // sprite. AddLayer has to make a new list, or two layers would free the same one.
    Layer copy = *GetLayer(first, 0);
    // Returns the index of the new layer, 1 behind the single layer the sprite was made with.
    ASSERT_EQ(AddLayer(second, &copy), 1);
    Layer* added = GetLayer(second, 1);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->InstanceCount, 1u);
    EXPECT_NE(added->Instances, GetLayer(first, 0)->Instances);
    EXPECT_EQ(added->Instances[0].AnimationID, anim);
    EXPECT_EQ(AddLayer(HashName("Nobody"), &copy), -1);
    // A sprite's own layer added to it again: the layer array grows under the argument.
    for (uint32_t i = 1; i < 9; ++i) ASSERT_EQ(AddLayer(first, GetLayer(first, 0)), int64_t(i));
    // Each of the eight copies must hold the right instance in a list of its own, which would fail
    // if the source were read after the array had moved.
    for (uint32_t i = 1; i < 9; ++i) {
        EXPECT_EQ(GetLayer(first, i)->InstanceCount, 1u) << i;
        EXPECT_EQ(GetLayer(first, i)->Instances[0].AnimationID, anim) << i;
        EXPECT_NE(GetLayer(first, i)->Instances, GetLayer(first, 0)->Instances) << i;
    }
    EXPECT_EQ(DestroySprite(first), 1);
    EXPECT_EQ(DestroySprite(second), 0);
}

// SpriteFixed closes the setters, those of the layers included, and a refused call leaves the
// values alone: green stays 1 where the colour offered had 0. Playing an animation is still
// allowed, as it changes Current and not the base values.
TEST_F(SpriteTest, FixedSpritesRefuseSettersButStillAnimate) {
    ResourceId anim = MakeAnimation("Fade", {{ChannelDiffuseAlpha, {{0, 0}, {1, 1}}}});
    ResourceId fixed = MakeSprite("A", NoId, SpriteVisible | SpriteFixed);
    float rgba[4] = {1, 0, 0, 1};
    float t[9] = {2, 2, 2, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(SetSpriteColor(fixed, rgba), -1);
    EXPECT_EQ(SetLayerColor(fixed, 0, rgba), -1);
    EXPECT_EQ(SetSpriteTransform(fixed, t), -1);
    EXPECT_EQ(SetLayerTransform(fixed, 0, t), -1);
    EXPECT_EQ(SetLayerImage(fixed, 0, 7), -1);
    EXPECT_EQ(ShowSprite(fixed, 0), -1);
    EXPECT_EQ(GetSprite(fixed)->Diffuse[1], 1);
    EXPECT_NE(PlaySpriteAnimation(fixed, anim, 0, 0), 0xFFFFFFFFu);

    ResourceId loose = MakeSprite("B");
    EXPECT_EQ(SetLayerImage(loose, 0, 7), 0);
    EXPECT_EQ(GetLayerImage(loose, 0), 7u);
    // The sprite has one layer, so index 1 is refused by the setter, and the getter, which has no
    // error code, answers NoId.
    EXPECT_EQ(SetLayerImage(loose, 1, 7), -1);
    EXPECT_EQ(GetLayerImage(loose, 1), NoId);
    ResourceId current = 0;
    // The image was set as a base value; it reaches Current with this step.
    AnimateSprites();
    EXPECT_EQ(GetLayerCurrentImage(loose, 0, &current), 0);
    EXPECT_EQ(current, 7u);
    float out[9];
    EXPECT_EQ(SetLayerTransform(loose, 0, t), 0);
    EXPECT_EQ(GetLayerTransform(loose, 0, out), 0);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(GetSpriteTransform(HashName("Nobody"), out), -1);
}

// The template stays the caller's: CreateSprite makes its own layer array and instance lists, so
// these local arrays may go when the function ends.
TEST_F(SpriteTest, CreateDeepCopiesLayersAndInstances) {
    Sprite t;
    InitSpriteTemplate(&t);
    t.Name = const_cast<char*>("Deep");
    Layer layers[2];
    InitLayerTemplate(&layers[0]);
    InitLayerTemplate(&layers[1]);
    AnimationInstance instances[1] = {{5, 6, 0, 1, 2}};
    layers[1].InstanceCount = 1;
    layers[1].Instances = instances;
    t.LayerCount = 2;
    t.Layers = layers;
    t.InstanceCount = 1;
    // The same array serves the layer and the sprite, so each must receive a separate copy.
    t.Instances = instances;
    t.Parent = &t; // never copied
    ResourceId id = CreateSprite(&t);
    ASSERT_NE(id, NoId);
    Sprite* s = GetSprite(id);
    EXPECT_EQ(s->Parent, nullptr);
    EXPECT_NE(s->Layers, layers);
    EXPECT_NE(s->Instances, instances);
    EXPECT_NE(s->Layers[1].Instances, instances);
    EXPECT_EQ(s->Layers[1].Instances[0].Id, 5u);
    // A layer without instances has a null list, not an empty block.
    EXPECT_EQ(s->Layers[0].Instances, nullptr);

    t.Name = const_cast<char*>("Broken");
    t.Layers = nullptr; // a count without its array
    // LayerCount is still 2 from above, so copying would have to read through null; the template
    // is refused as a whole.
    EXPECT_EQ(CreateSprite(&t), NoId);
}

} // namespace
