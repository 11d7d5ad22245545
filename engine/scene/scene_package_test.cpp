// Sprites and Animations through a package file: saved as groups, loaded back the same, refused when missing.
#include "engine/package/package.h"
#include "engine/scene/sprite_animation.h"
#include "engine/scene/sprite_test_fixture.h"

#include <gtest/gtest.h>

namespace {

// Sprites and an animation are written to a package, destroyed, and read back from the reopened
// file under their old ids. The checks then cover layer data, the parent link and playback, so
// each load must rebuild a working record.
class ScenePackageTest : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        EnablePackages();
    }
    void TearDown() override {
        CloseAllPackages();
        SceneFixture::TearDown();
    }
};

TEST_F(ScenePackageTest, SavedGroupsLoadBack) {
    ResourceId anim = MakeAnimation("Fade", {{ChannelDiffuseAlpha, {{0, 1}, {1, 0}}}}, 1);
    ResourceId parent = MakeSprite("Parent", NoId, SpriteVisible, 2);
    ResourceId kid = MakeSprite("Kid", parent);
    GetLayer(parent, 1)->Sort = 42;
    // The second pass saves the records that the first one loaded, so a loss in either direction
    // carries over.
    for (uint32_t flags : {0u, 2u}) {
        ResourceId p = OpenPackage("scene_package.opx", FileCreateAlways, 0);
        ASSERT_NE(p, NoId);
        ASSERT_EQ(SaveSprites(p, parent, flags), 0);
        ASSERT_EQ(SaveSprites(p, kid, flags), 0);
        ASSERT_EQ(SaveAnimations(p, anim, flags), 0);
        // These refused saves come before the close, so the groups already written must still load
        // afterwards.
        EXPECT_EQ(SaveSprites(p, HashName("nobody"), flags), -1);
        EXPECT_EQ(SaveAnimations(p, HashName("nothing"), flags), -1);
        ClosePackage(p);
        // Destroying the parent also destroys the kid, whose ParentID names it; otherwise loading
        // the kid below would be refused as already there.
        ASSERT_EQ(DestroySprite(parent), 0);
        ASSERT_EQ(DestroyAnimation(anim), 0);

        p = OpenPackage("scene_package.opx", FileRead, 1);
        ASSERT_NE(p, NoId);
        EXPECT_EQ(LoadSprites(p, parent), parent);
        EXPECT_EQ(LoadSprites(p, kid), kid);
        EXPECT_EQ(LoadAnimations(p, anim), anim);
        EXPECT_EQ(LoadSprites(p, parent), NoId); // already there
        EXPECT_EQ(LoadSprites(p, anim), NoId);   // no Sprite group of that id
        ClosePackage(p);
        EXPECT_EQ(GetLayer(parent, 1)->Sort, 42u);
        EXPECT_EQ(GetSprite(kid)->ParentID, parent);
        ASSERT_NE(PlaySpriteAnimation(kid, anim, -0.5f, 0), 0xFFFFFFFFu);
        AnimateSprites();
        // Alpha runs from 1 to 0, so halfway gives 0.5; Current is only filled in by
        // AnimateSprites.
        EXPECT_FLOAT_EQ(GetSprite(kid)->Current.Diffuse[3], 0.5f);
    }
}

} // namespace
