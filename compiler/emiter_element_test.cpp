// <Emiter> with its vectors and property elements: defaults, storage order, overrides and refusals, and an
// Emiter through a built package.
#include "compiler/compile_test_fixture.h"
#include "engine/package/package.h"
#include "engine/resources.h"
#include "engine/scene/emiter.h"
#include "engine/scene/image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compiles small <Emiter> definitions and checks the record that GetEmiter returns for the hashed
// name. Compile returns 0, or -1 for text that is refused, and the inherited diagnostic then holds
// the message. The tests go from the defaults to a filled record, then to refused texts, and last
// to a save and reload through a package file. In that last test the registries are emptied
// between saving and loading, so the emiter found at the end must come from the file.
class EmiterElementTest : public CompileTest {
  protected:
    // Hides the base Compile and adds the <OPUX> root around the body. The call has to be
    // qualified: a plain Compile here would call this method again without end.
    int Compile(const std::string& body) { return CompileTest::Compile("<OPUX>\n" + body + "\n</OPUX>\n"); }
};

TEST_F(EmiterElementTest, DefaultsWithNoPropertyElements) {
    ASSERT_EQ(Compile(R"(<Emiter>Name="plain"</Emiter>)"), 0) << diagnostic;
    const Emiter* e = GetEmiter(HashName("plain"));
    ASSERT_NE(e, nullptr);
    // The text gives no Flags, so this value comes from the defaults that are in place before the
    // attributes are read.
    EXPECT_EQ(e->Flags, EmiterRunning);
    for (ResourceId id :
         {e->MainAnimID, e->VariationAnimID, e->OverLifeAnimID, e->SourceImageID, e->DestinationImageID})
        EXPECT_EQ(id, NoId);
    for (float v : {e->Wind.x, e->Wind.y, e->Wind.z, e->Gravity.x, e->Gravity.y, e->Gravity.z, e->EmitAngle,
                    e->EmitRange})
        EXPECT_EQ(v, 0);
    // EmiterProperties holds pointers to members, so a property added to that list is checked here
    // without a change to the test.
    for (auto property : EmiterProperties) {
        EXPECT_EQ((e->*property).Main, 0);
        EXPECT_EQ((e->*property).Variation, 0);
    }
    EXPECT_EQ(e->ParticleCount, 0u);
}

TEST_F(EmiterElementTest, FillsTheRecordFieldByField) {
    ASSERT_EQ(Compile(R"(<Emiter>Name="sparks" Flags=14 MainAnimID="spark main" VariationAnimID=77
  OverLifeAnimID="spark life" SourceImageID="spark" DestinationImageID="spark trail"
  EmitAngle=0.5F EmitRange=1.25F
  <Wind>y=-10F</Wind>
  <Gravity>x=1F y=2F z=3F</Gravity>
  <Gravity>y=20F</Gravity>
  <Size>Main=2F Variation=0.5F</Size>
  <Angle>Main=4F</Angle>
  <Number>Main=30F</Number>
  <Number>Variation=5F</Number>
  <Alpha>Main=1F Variation=-0.25F</Alpha>
</Emiter>)"),
              0)
        << diagnostic;
    const Emiter* e = GetEmiter(HashName("sparks"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Flags, 14u);
    // An id attribute takes either form: quoted text is stored as its HashName, while a plain
    // integer such as 77 is stored as it stands.
    EXPECT_EQ(e->MainAnimID, HashName("spark main"));
    EXPECT_EQ(e->VariationAnimID, 77u);
    EXPECT_EQ(e->OverLifeAnimID, HashName("spark life"));
    EXPECT_EQ(e->SourceImageID, HashName("spark"));
    EXPECT_EQ(e->DestinationImageID, HashName("spark trail"));
    EXPECT_EQ(e->EmitAngle, 0.5f);
    EXPECT_EQ(e->EmitRange, 1.25f);
    // A vector keeps the components it is not given; a second block overrides only what it gives.
    EXPECT_EQ(e->Wind.x, 0);
    EXPECT_EQ(e->Wind.y, -10);
    EXPECT_EQ(e->Wind.z, 0);
    EXPECT_EQ(e->Gravity.x, 1);
    // The first <Gravity> gives 1, 2, 3 and the second only y=20, so the result is 1, 20, 3.
    EXPECT_EQ(e->Gravity.y, 20);
    EXPECT_EQ(e->Gravity.z, 3);
    // <Size> is tested before <Angle> but stored after it.
    EXPECT_EQ(e->Size.Main, 2);
    EXPECT_EQ(e->Size.Variation, 0.5f);
    EXPECT_EQ(e->Angle.Main, 4);
    EXPECT_EQ(e->Angle.Variation, 0);
    // Main=30 comes from the first <Number> and Variation=5 from the second, which leaves Main
    // alone.
    EXPECT_EQ(e->Number.Main, 30);
    EXPECT_EQ(e->Number.Variation, 5);
    EXPECT_EQ(e->Alpha.Variation, -0.25f);
    // No <Red> is written, so a value here would mean that another property was stored at the
    // wrong offset.
    EXPECT_EQ(e->Red.Main, 0);
}

TEST_F(EmiterElementTest, RefusesWhatTheRulesRefuse) {
    const char* bad[] = {
        R"(<Emiter>Name="a"<Number>Main=1F Main=2F</Number></Emiter>)", // a name twice in one element
        R"(<Emiter>Name="b" EmitAngle=1</Emiter>)",                     // an integer for a real
        R"(<Emiter>Name="c"<Wind>x=1</Wind></Emiter>)",
        R"(<Emiter>Name="d"<Life>Main=1F</Number></Emiter>)", // closed by another tag
        R"(<Emiter>Name="e"<Wind>w=1F</Wind></Emiter>)",      // the fourth word is not the text's
        R"(<Emiter>Name="f" MainAnimID=0.5F</Emiter>)",
        R"(<Emiter>Name="g"<Colour>Main=1F</Colour></Emiter>)",
    };
    // Each text has to fail by itself and leave a message; the text is printed on failure to show
    // which row it was.
    for (const char* text : bad) {
        EXPECT_EQ(Compile(text), -1) << text;
        EXPECT_FALSE(diagnostic.empty()) << text;
    }
}

TEST_F(EmiterElementTest, ABuiltPackageCarriesTheEmiterBetweenImagesAndMaterials) {
    ASSERT_EQ(EnablePackagesAndKinds(), 0);
    ASSERT_EQ(Compile(R"(<Material>Name="m"</Material>
<Emiter>Name="smoke" SourceImageID="puff" Flags=10 <Number>Main=12F Variation=3F</Number>
  <Gravity>y=98F</Gravity></Emiter>
<Image>Name="puff" MaterialID="m"</Image>)"),
              0)
        << diagnostic;
    ResourceId package = OpenPackage("emiter_element.opx", FileCreateAlways, 0);
    ASSERT_NE(package, NoId);
    ASSERT_EQ(SaveResources(package, nullptr, 2), 0);
    std::vector<uint32_t> types;
    // The group types are read before ClosePackage, while the package can still be looked up. The
    // source order is Material, Emiter, Image, yet the image group comes first in the file.
    for (uint32_t g = 0; g < GetPackage(package)->GroupCount; ++g)
        types.push_back(GetPackage(package)->Groups[g].Type);
    EXPECT_EQ(types, (std::vector<uint32_t>{ImageType, EmiterType, 2}));
    ClosePackage(package);
    // Without this reset the lookup below could find the compiled emiter instead of the loaded
    // one.
    ASSERT_EQ(ResetDefinitionRegistries(), 0);

    package = OpenPackage("emiter_element.opx", FileRead, 1);
    ASSERT_NE(package, NoId);
    ASSERT_EQ(LoadGroups(package, nullptr), 0);
    const Emiter* e = GetEmiter(HashName("smoke"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Flags, 10u);
    EXPECT_EQ(e->SourceImageID, HashName("puff"));
    EXPECT_EQ(e->Number.Variation, 3);
    EXPECT_EQ(e->Gravity.y, 98);
    EXPECT_EQ(UnloadGroups(package, nullptr), 0);
    // Unloading has to take the emiter out of its registry again.
    EXPECT_EQ(GetEmiter(HashName("smoke")), nullptr);
    CloseAllPackages();
}

} // namespace
