// <Sprite> with <Layer> and its blocks, and <Animation> with <Value>, <Key> and the key's pairs.
#include "compiler/compile_test_fixture.h"
#include "engine/anim/animation.h"
#include "engine/scene/sprite.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Compiles short texts and compares the resulting sprites and animations with what was written,
// with what was left out and with what a repeated block keeps. The body of a test goes through
// Compile, which puts it into the root element, and the records are then fetched by the hash of
// their names. Another test feeds texts that must fail and expects a message for each. The last
// one also evaluates a compiled curve, so that its keys are checked in use and not just as stored
// words.
class SceneElementsTest : public CompileTest {
  protected:
    // Hides the base class's Compile, so the tests here pass just the elements and must not write
    // the <OPUX> tags themselves.
    int Compile(const std::string& body) { return CompileTest::Compile("<OPUX>\n" + body + "\n</OPUX>\n"); }
};

TEST_F(SceneElementsTest, SpriteDefaultsAndBlocks) {
    ASSERT_EQ(Compile(R"(<Sprite>Name="plain"</Sprite>
<Sprite>Name="child" ParentID="later" Flags=3
  <Transformation>ScaleX=2F OffsetX=5F</Transformation>
  <Transformation>OffsetX=7F</Transformation>
  <Diffuse>a=0.5F</Diffuse>
  <Specular>r=1.0F</Specular>
  <UserData>x=7 y=0.25F</UserData>
  <Layer></Layer>
  <Layer>Sort=5 ImageID="img"<Transformation>OffsetY=3F</Transformation><Diffuse>g=0F</Diffuse></Layer>
</Sprite>
<Sprite>Name="later"</Sprite>)"),
              0)
        << diagnostic;
    const Sprite* plain = GetSprite(HashName("plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Flags, SpriteVisible);
    EXPECT_EQ(plain->ParentID, NoId);
    EXPECT_EQ(plain->Transformation.ScaleX, 1);
    EXPECT_EQ(plain->Transformation.ScaleZ, 1);
    for (float c : plain->Diffuse) EXPECT_EQ(c, 1);
    for (float c : plain->Specular) EXPECT_EQ(c, 0);
    EXPECT_EQ(plain->LayerCount, 0u);
    EXPECT_EQ(IsSpriteVisible(plain->Id), 1);

    const Sprite* child = GetSprite(HashName("child"));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Flags, 3u);
    // The parent stands further down in the same text. ParentID is the hash of the name, so it can
    // be stored before that sprite exists.
    EXPECT_EQ(child->ParentID, HashName("later"));
    EXPECT_EQ(child->Transformation.ScaleX, 2);
    EXPECT_EQ(child->Transformation.ScaleY, 1);
    EXPECT_EQ(child->Transformation.OffsetX, 7);
    EXPECT_EQ(child->Diffuse[0], 1);
    // The components are stored in the order r, g, b, a. Giving a alone changes index 3 and leaves
    // the default 1 in the others.
    EXPECT_EQ(child->Diffuse[3], 0.5f);
    EXPECT_EQ(child->Specular[0], 1);
    EXPECT_EQ(child->UserData[0], 7u);
    EXPECT_EQ(child->UserData[1], Bits(0.25f));
    ASSERT_EQ(child->LayerCount, 2u);
    EXPECT_EQ(child->Layers[0].ImageID, NoId);
    EXPECT_EQ(child->Layers[0].Sort, 0u);
    EXPECT_EQ(child->Layers[0].Transformation.ScaleX, 1);
    EXPECT_EQ(child->Layers[0].Diffuse[1], 1);
    EXPECT_EQ(child->Layers[1].Sort, 5u);
    EXPECT_EQ(child->Layers[1].ImageID, HashName("img"));
    EXPECT_EQ(child->Layers[1].Transformation.OffsetY, 3);
    EXPECT_EQ(child->Layers[1].Transformation.ScaleX, 1);
    // A given 0 must replace the layer's default of 1, so zero cannot be treated as "not given".
    EXPECT_EQ(child->Layers[1].Diffuse[1], 0);
    EXPECT_EQ(child->Layers[1].Diffuse[0], 1);
    EXPECT_EQ(IsSpriteVisible(child->Id), 1);
}

TEST_F(SceneElementsTest, SceneRefusals) {
    const char* texts[] = {
        R"(<Sprite>Name="s"<Diffuse>r=1</Diffuse></Sprite>)",        // an integer colour
        R"(<Sprite>Name="s"<Ambient>r=1F</Ambient></Sprite>)",       // not a sprite block
        R"(<Sprite>Name="s"<UserData>x="text"</UserData></Sprite>)", // a string user word
        R"(<Sprite>Name="s"<Layer>Name="l"</Layer></Sprite>)",       // a layer has no name
        R"(<Sprite>Name="s"</Sprite><Sprite>Name="s"</Sprite>)",     // the name is taken
        R"(<Animation>Name="a"<Value>Type=1.5F</Value></Animation>)",
        R"(<Animation>Name="a"<Key></Key></Animation>)", // a key outside a curve
        R"(<Animation>Name="a"<Value><Key><Point>Time=1</Point></Key></Value></Animation>)",
    };
    // A failing text can leave earlier good elements behind, as the fifth does with its first "s".
    // A sprite case added after it should use another name, or its -1 may just mean that the name
    // is taken.
    for (const char* text : texts) {
        EXPECT_EQ(Compile(text), -1) << text;
        EXPECT_FALSE(diagnostic.empty()) << text;
    }
}

TEST_F(SceneElementsTest, AnimationCurvesAndKeys) {
    ASSERT_EQ(Compile(R"(<Animation>Name="empty"</Animation>
<Animation>Name="fade" Length=2F LoopStart=0.5F LoopStop=1.5F LoopCount=3 Flags=6
  <Value>Type=29
    <Key>Interpolation=1<Point>Time=0F Value=0F</Point></Key>
    <Key><Point>Time=1F Value=1F</Point><Tangent1>Time=-0.25F Value=2</Tangent1><Tangent2>Time=0.25F</Tangent2></Key>
  </Value>
  <Value>Type=37
    <Key><Point>Time=0F Value="img"</Tangent2></Key>
  </Value>
</Animation>)"),
              0)
        << diagnostic;
    const Animation* empty = GetAnimation(HashName("empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->CurveCount, 0u);
    // Without a <Value> there is no array at all, so readers have to go by CurveCount.
    EXPECT_EQ(empty->Curves, nullptr);
    EXPECT_EQ(empty->Flags, 2u);

    const Animation* fade = GetAnimation(HashName("fade"));
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->Length, 2);
    EXPECT_EQ(fade->LoopStart, 0.5f);
    EXPECT_EQ(fade->LoopStop, 1.5f);
    EXPECT_EQ(fade->LoopCount, 3u);
    EXPECT_EQ(fade->Flags, 6u);
    ASSERT_EQ(fade->CurveCount, 2u);
    const Curve& alpha = fade->Curves[0];
    EXPECT_EQ(alpha.Type, 29u);
    ASSERT_EQ(alpha.KeyCount, 2u);
    EXPECT_EQ(alpha.Keys[0].Interpolation, 1u);
    // The first key gives just its <Point>, so both tangents stay zero.
    EXPECT_EQ(alpha.Keys[0].Tangent1.Time, 0);
    EXPECT_EQ(alpha.Keys[0].Tangent2.Value, 0);
    EXPECT_EQ(alpha.Keys[1].Interpolation, 0u);
    EXPECT_EQ(alpha.Keys[1].Tangent1.Time, -0.25f);
    EXPECT_EQ(Bits(alpha.Keys[1].Tangent1.Value), 2u); // an integer value keeps its word
    EXPECT_EQ(alpha.Keys[1].Tangent2.Time, 0.25f);
    const Curve& image = fade->Curves[1];
    ASSERT_EQ(image.KeyCount, 1u);
    EXPECT_EQ(Bits(image.Keys[0].Point.Value), HashName("img")); // closed by </Tangent2>, still the Point

    // Starts at a value the curve cannot give here, so an evaluation that writes nothing would be
    // noticed.
    float out = -1;
    // Time 0.25 lies between the keys (0, 0) and (1, 1) and before LoopStart=0.5, so the straight
    // line between them gives 0.25.
    ASSERT_EQ(EvaluateAnimation(fade->Id, ChannelDiffuseAlpha, 0.25f, &out), 0);
    EXPECT_FLOAT_EQ(out, 0.25f);
}

} // namespace
