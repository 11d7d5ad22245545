// <Button>: its defaults, and its sprites, which must come before it in the text.
#include "compiler/compile_test_fixture.h"
#include "engine/content/button.h"
#include "engine/scene/sprite.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ButtonElementTest : public CompileTest {
  protected:
    // The names match the ids in Looks, and a sprite needs no more than its Name here.
    static std::string Sprites() {
        std::string text;
        for (const char* name : {"n", "o", "p", "i"})
            text += std::string("<Sprite>Name=\"") + name + "\"</Sprite>";
        return text;
    }
    // The trailing space lets a test append further attributes directly.
    static constexpr const char* Looks = "NormalID=\"n\" OverID=\"o\" PushedID=\"p\" InactiveID=\"i\" ";
};

TEST_F(ButtonElementTest, AButtonAfterItsSprites) {
    ASSERT_EQ(Compile("<OPUX>" + Sprites() + "<Button>Name=\"play\" " + Looks + "</Button>" +
                      "<Button>Name=\"quit\" Flags=6 " + Looks +
                      "ClickSoundID=\"click\" OverSoundID=7</Button></OPUX>"),
              0)
        << diagnostic;
    // The first button writes no Flags and no sounds, so these checks pin the defaults.
    const Button* play = GetButton(HashName("play"));
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->Flags, ButtonShown);
    EXPECT_EQ(play->State, uint32_t(ButtonNormal));
    EXPECT_EQ(play->OverID, HashName("o"));
    EXPECT_EQ(play->ClickSoundID, NoId);
    EXPECT_EQ(play->OverSoundID, NoId);
    EXPECT_EQ(play->Handler, nullptr);
    const Button* quit = GetButton(HashName("quit"));
    ASSERT_NE(quit, nullptr);
    // Flags=6 stands for both flags together.
    EXPECT_EQ(quit->Flags, ButtonShown | ButtonTakesInput);
    // No sound called "click" is defined in the text: a sound id, unlike a sprite id, need not
    // name an existing record.
    EXPECT_EQ(quit->ClickSoundID, HashName("click"));
    // A bare number is taken as the id itself, while a quoted name goes through HashName.
    EXPECT_EQ(quit->OverSoundID, 7u);
    // The creation gave the sprites the Normal look.
    EXPECT_FLOAT_EQ(GetSprite(HashName("n"))->Diffuse[3], 1);
    // Index 3 is alpha: the Normal sprite is opaque and the Over sprite fully transparent.
    EXPECT_FLOAT_EQ(GetSprite(HashName("o"))->Diffuse[3], 0);
}

// Each text breaks one rule, and words is a piece of the reason expected on stderr.
TEST_F(ButtonElementTest, Refusals) {
    struct Case {
        std::string text;
        const char* words;
    } cases[] = {
        // The Over sprite comes after the Button: the Button fails at its closing tag.
        {"<Sprite>Name=\"n\"</Sprite><Button>Name=\"b\" " + std::string(Looks) + "</Button>" + Sprites(),
         "its OverID"},
        {Sprites() + "<Button>Name=\"b\" NormalID=\"n\" OverID=\"o\" PushedID=\"p\"</Button>",
         "its InactiveID"},
        {Sprites() + "<Button>Name=\"b\" " + Looks + "State=1</Button>", "State"},
        {Sprites() + "<Button>Name=\"b\" " + Looks + "Flags=2F</Button>", "integer"},
        {Sprites() + "<Button>Name=\"b\" " + Looks + "<Layer></Layer></Button>", "<Layer>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compile("<OPUX>" + c.text + "</OPUX>"), -1) << c.text;
        // Without this check a case could pass by failing for some unrelated reason.
        EXPECT_NE(diagnostic.find(c.words), std::string::npos) << diagnostic;
        EXPECT_EQ(ButtonRegistry.Count, 0u);
        // Sprites created before the failing Button stay registered, so they must go before the
        // next case defines the same names again.
        ASSERT_EQ(ResetDefinitionRegistries(), 0);
    }
}

} // namespace
