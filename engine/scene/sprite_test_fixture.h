// A test fixture for the scene room: ready Sprite and Animation registries, a fake clock that starts high,
// a 1:1 screen, and small makers of sprites and linear Animations; checks for leaks at the end.
#pragma once

#include "engine/anim/animation.h"
#include "engine/render/screen.h"
#include "engine/scene/sprite.h"
#include "engine/timer/clock.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

struct ChannelKeys {
    uint32_t channel;
    std::vector<std::pair<float, float>> keys; // (time, value); each key linear unless interpolation says
    uint32_t interpolation = 1;
};

class SceneFixture : public ::testing::Test {
  protected:
    uint32_t blocksBefore = LiveBlockCount;
    void SetUp() override {
        EnableSprites();
        EnableAnimations();
        FrameTime = 1000;
        ScreenTransform = {1, 1, 1, 0, 0, 0, 0, 0, 0};
    }
    void TearDown() override {
        EXPECT_EQ(DestroyAllSprites(), 0);
        EXPECT_EQ(DestroyAllAnimations(), 0);
        EXPECT_EQ(LiveBlockCount, blocksBefore);
        ScreenTransform = {1, 1, 1, 0, 0, 0, 0, 0, 0};
    }

  public:
    // A sprite with the given number of default layers.
    static ResourceId MakeSprite(const char* name, ResourceId parent = NoId, uint32_t flags = SpriteVisible,
                                 uint32_t layers = 1) {
        Sprite t;
        InitSpriteTemplate(&t);
        t.Name = const_cast<char*>(name);
        t.ParentID = parent;
        t.Flags = flags;
        std::vector<Layer> list(layers);
        for (Layer& layer : list) InitLayerTemplate(&layer);
        t.LayerCount = layers;
        t.Layers = layers ? list.data() : nullptr;
        return CreateSprite(&t);
    }
    static ResourceId MakeAnimation(const char* name, const std::vector<ChannelKeys>& channels,
                                    float length = 0) {
        Animation t;
        InitAnimationTemplate(&t);
        t.Name = const_cast<char*>(name);
        t.Length = length;
        std::vector<std::vector<CurveKey>> keys;
        std::vector<Curve> curves;
        for (const ChannelKeys& c : channels) {
            std::vector<CurveKey> k;
            for (auto [time, value] : c.keys) k.push_back(CurveKey{{time, value}, {}, {}, c.interpolation});
            keys.push_back(std::move(k));
        }
        for (size_t i = 0; i < channels.size(); ++i)
            curves.push_back(Curve{channels[i].channel, uint32_t(keys[i].size()), keys[i].data()});
        t.CurveCount = uint32_t(curves.size());
        t.Curves = curves.empty() ? nullptr : curves.data();
        return CreateAnimation(&t);
    }
};
