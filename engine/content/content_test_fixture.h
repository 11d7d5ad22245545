// Test fixture for speeches, lip-syncs and labels: a pulled sound card and a fake clock (from the audio
// fixture), a monospace font, strings, a balloon sprite whose layer 0 shows a text Image, the speaker's
// mouth sprite, and the balloon and mouth Animations under the ids the engine asks for.
#pragma once

#include "content/ids.h"
#include "engine/anim/animation.h"
#include "engine/audio/audio_fixture.h"
#include "engine/content/label.h"
#include "engine/content/lipsync.h"
#include "engine/content/speech.h"
#include "engine/scene/font.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_animation.h"
#include "engine/scene/strings.h"

#include <string>
#include <vector>

class ContentTest : public AudioTest {
  protected:
    static constexpr float Advance = 10; // every glyph of the test font
    ResourceId font = NoId;
    ResourceId balloon = NoId, balloonText = NoId;
    std::vector<Character> characters;

    void SetUp() override {
        AudioTest::SetUp();
        ASSERT_EQ(EnableSprites(), 0);
        ASSERT_EQ(EnableImageRegistry(), 0);
        ASSERT_EQ(EnableFonts(), 0);
        ASSERT_EQ(EnableLocalizedStrings(), 0);
        ASSERT_EQ(EnableSpeeches(), 0);
        ASSERT_EQ(EnableLipsyncs(), 0);
        ASSERT_EQ(EnableLabels(), 0);
        characters.push_back(Glyph(' '));
        for (char16_t c = 'A'; c <= 'Z'; ++c) characters.push_back(Glyph(c));
        Font t;
        InitFontTemplate(&t);
        t.Name = const_cast<char*>("subtitle font");
        t.MaterialID = 0x1234;
        t.Size = 20;
        t.LineHeight = 20;
        t.CharacterCount = uint32_t(characters.size());
        t.Characters = characters.data();
        font = CreateFont(&t);
        ASSERT_NE(font, NoId);
        balloonText = MakeImage("balloon text");
        balloon = MakeSprite("balloon", {balloonText}, false);
        MakeAnimation(ContentId::BalloonAppear, 0.25f, {0, 0}, {0.25f, 1});
        MakeAnimation(ContentId::BalloonDisappear, 0.25f, {0, 1}, {0.25f, 0});
    }
    void TearDown() override {
        EXPECT_EQ(DestroyAllSpeeches(), 0);
        EXPECT_EQ(DestroyAllLipsyncs(), 0);
        EXPECT_EQ(DestroyAllLabels(), 0);
        EXPECT_EQ(DestroyAllSprites(), 0);
        EXPECT_EQ(DestroyAllImages(), 0);
        EXPECT_EQ(DestroyAllFonts(), 0);
        EXPECT_EQ(DestroyAllLocalizedStrings(), 0);
        AudioTest::TearDown();
    }

    static Character Glyph(char16_t c) { return Character{c, 8, 16, 0, 0, 0.05f, 0.5f, 1, 2, Advance}; }
    static ResourceId MakeImage(const char* name) {
        Image t;
        InitImageTemplate(&t);
        t.Name = const_cast<char*>(name);
        return CreateImage(&t);
    }
    static ResourceId MakeSprite(const char* name, std::vector<ResourceId> images, bool visible = true) {
        std::vector<Layer> layers(images.size());
        for (size_t i = 0; i < images.size(); ++i) {
            InitLayerTemplate(&layers[i]);
            layers[i].ImageID = images[i];
        }
        Sprite t;
        InitSpriteTemplate(&t);
        t.Name = const_cast<char*>(name);
        if (!visible) t.Flags &= ~SpriteVisible;
        t.LayerCount = uint32_t(layers.size());
        t.Layers = layers.empty() ? nullptr : layers.data();
        return CreateSprite(&t);
    }
    // A sprite under a given id, for the sprites the engine finds by theirs.
    static ResourceId MakeSpriteAs(ResourceId id, std::vector<ResourceId> images) {
        std::string name = "sprite " + std::to_string(id);
        ResourceId made = MakeSprite(name.c_str(), images);
        RegistryEntry<Sprite>* entry = FindSprite(made);
        entry->Key = id;
        entry->Rec->Id = id;
        SortSprites();
        return id;
    }
    // An Animation under a given id with one linear curve on the diffuse alpha through the keys.
    static ResourceId MakeAnimation(ResourceId id, float length, std::vector<CurvePoint> points) {
        return MakeCurveAnimation(id, length, ChannelDiffuseAlpha, points);
    }
    static ResourceId MakeAnimation(ResourceId id, float length, CurvePoint a, CurvePoint b) {
        return MakeAnimation(id, length, std::vector<CurvePoint>{a, b});
    }
    static ResourceId MakeString(const char* name, const char16_t* text) {
        LocalizedString t{const_cast<char*>(name), 0, 0, const_cast<char16_t*>(text)};
        return CreateLocalizedString(&t);
    }
    static int32_t VertexCount(ResourceId image) {
        const Image* record = GetImage(image);
        return record ? record->VertexCount : -1;
    }
    // The clock just after start + seconds (so a timer due then fires whatever the float delays round to),
    // then one main-loop step and one audio tick.
    void StepAt(double seconds) {
        FakeCounterValue = counterStart + int64_t(seconds * 1e9) + 10000;
        Step();
    }
};
