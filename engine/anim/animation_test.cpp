// Animation curves: loops, hold, linear and Bezier keys, the curve cache, and lookups by id.
#include "engine/anim/animation.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

CurveKey Key(float time, float value, uint32_t interpolation = 1, CurvePoint in = {}, CurvePoint out = {}) {
    return CurveKey{{time, value}, in, out, interpolation};
}

// Owns the curves of a template Animation until it is created.
struct AnimationBuilder {
    Animation animation;
    std::vector<std::vector<CurveKey>> keys;
    std::vector<Curve> curves;
    AnimationBuilder() { InitAnimationTemplate(&animation); }
    AnimationBuilder& Add(uint32_t channel, std::vector<CurveKey> k) {
        keys.push_back(std::move(k));
        curves.push_back(Curve{channel, 0, nullptr});
        return *this;
    }
    Animation* Build() {
        for (size_t i = 0; i < curves.size(); ++i) {
            curves[i].KeyCount = uint32_t(keys[i].size());
            curves[i].Keys = keys[i].empty() ? nullptr : keys[i].data();
        }
        animation.CurveCount = uint32_t(curves.size());
        animation.Curves = curves.empty() ? nullptr : curves.data();
        return &animation;
    }
};

class AnimationTest : public ::testing::Test {
  protected:
    uint32_t blocksBefore = LiveBlockCount;
    void SetUp() override { EnableAnimations(); }
    void TearDown() override {
        EXPECT_EQ(DestroyAllAnimations(), 0);
        EXPECT_EQ(LiveBlockCount, blocksBefore);
    }
    ResourceId Create(const char* name, AnimationBuilder& builder) {
        Animation* a = builder.Build();
        a->Name = const_cast<char*>(name);
        return CreateAnimation(a);
    }
};

// A curve whose value is its time shows where the loop remap sends a time.
TEST_F(AnimationTest, LoopRemapTable) {
    struct Case {
        float loopStart, loopStop;
        uint32_t loopCount;
        float time, expected;
    } cases[] = {
        {1, 2, 3, 2.5f, 1.5f},
        {1, 2, 3, 3.5f, 1.5f},
        {1, 2, 3, 4.0f, 1.0f},
        {1, 2, 3, 4.5f, 2.5f},
        {1, 2, 3, 1.5f, 1.5f},
        {1, 2, 0, 2.5f, 2.5f},
        {1, 2, 1, 3.5f, 3.5f},
        // A section of no length, or a reversed one, repeats nothing instead of dividing by zero.
        {1, 1, 3, 2.5f, 2.5f},
        {2, 1, 3, 2.5f, 2.5f},
    };
    AnimationBuilder b;
    b.Add(ChannelOffsetX, {Key(0, 0), Key(100, 100)});
    Animation* a = b.Build();
    for (const Case& c : cases) {
        a->LoopStart = c.loopStart;
        a->LoopStop = c.loopStop;
        a->LoopCount = c.loopCount;
        float out = -1;
        ASSERT_EQ(EvaluateChannel(a, ChannelOffsetX, c.time, &out), 0);
        EXPECT_FLOAT_EQ(out, c.expected)
            << c.loopStart << ".." << c.loopStop << " x" << c.loopCount << " at " << c.time;
    }
}

TEST_F(AnimationTest, KeyEvaluationTable) {
    AnimationBuilder b;
    b.Add(ChannelScaleX, {Key(0, 10), Key(1, 20)})
        .Add(ChannelScaleY, {Key(0, 10, 0), Key(1, 20, 0), Key(2, 30)})
        .Add(ChannelScaleZ, {Key(3, 7)});
    Animation* a = b.Build();
    struct Case {
        uint32_t channel;
        float time, expected;
    } cases[] = {
        {ChannelScaleX, -1, 10},   {ChannelScaleX, 0, 10},
        {ChannelScaleX, 0.5f, 15}, {ChannelScaleX, 1, 20},
        {ChannelScaleX, 5, 20},    {ChannelScaleY, 0.99f, 10},
        {ChannelScaleY, 1, 20},    {ChannelScaleY, 1.5f, 20},
        {ChannelScaleY, 2.5f, 30}, {ChannelScaleZ, -4, 7},
        {ChannelScaleZ, 9, 7},     {ChannelScaleX, NAN, 10}, // a NaN time reads as the first key
    };
    for (const Case& c : cases) {
        float out = -99;
        ASSERT_EQ(EvaluateChannel(a, c.channel, c.time, &out), 0);
        EXPECT_FLOAT_EQ(out, c.expected) << "channel " << c.channel << " at " << c.time;
    }
}

// Tangents that make the time component linear in the weight leave a value curve that can be worked by hand:
// y = 3uw^2 + w^3 with w the fraction of the segment.
TEST_F(AnimationTest, BezierSegments) {
    auto segment = [](float t0, float t1, uint32_t type) {
        float third = (t1 - t0) / 3;
        return std::vector<CurveKey>{Key(t0, 0, type, {}, {third, 0}), Key(t1, 1, 1, {-third, 0}, {})};
    };
    AnimationBuilder b;
    b.Add(ChannelRotateZ, segment(0, 1, 2)).Add(ChannelRotateX, segment(-2, -1, 3));
    Animation* a = b.Build();
    auto expected = [](float w) { return 3 * (1 - w) * w * w + w * w * w; };
    struct Case {
        uint32_t channel;
        float time, fraction;
    } cases[] = {
        {ChannelRotateZ, 0.25f, 0.25f},
        {ChannelRotateZ, 0.5f, 0.5f},
        {ChannelRotateZ, 0.8f, 0.8f},
        // Negative times converge too (the millisecond comparison is signed).
        {ChannelRotateX, -1.75f, 0.25f},
        {ChannelRotateX, -1.5f, 0.5f},
    };
    for (const Case& c : cases) {
        float out = -99;
        ASSERT_EQ(EvaluateChannel(a, c.channel, c.time, &out), 0);
        EXPECT_NEAR(out, expected(c.fraction), 0.003) << "channel " << c.channel << " at " << c.time;
    }
}

// Bezier segments that share their point times but not their tangents, or their times but not their values,
// evaluated in turn over and over on one thread, give exactly what each gives alone on a thread that has
// solved no Bezier before.
TEST_F(AnimationTest, BezierValuesDoNotDependOnWhatWasEvaluatedBefore) {
    AnimationBuilder b;
    const uint32_t channels[] = {ChannelScaleX, ChannelScaleY, ChannelRotateZ, ChannelOffsetX,
                                 ChannelOffsetY};
    const float leads[] = {0.1f, 0.3f, 0.3f, 0.05f, 0.3f};
    const float values[] = {1.0f, 1.0f, -2.0f, 0.5f, 4.0f};
    for (int i = 0; i < 5; ++i)
        b.Add(channels[i], {Key(0, 0, 2, {}, {leads[i], values[i]}), Key(1, values[i], 2, {-0.2f, 0}, {}),
                            Key(1.5f, 0, 1)});
    Animation* a = b.Build();
    constexpr int Steps = 1601;
    auto at = [&](uint32_t channel, int step) {
        float value = -99;
        EvaluateChannel(a, channel, float(step) * 0.00093f, &value);
        return value;
    };
    std::vector<float> warm(5 * Steps), alone(5 * Steps);
    for (int round = 0; round < 3; ++round)
        for (int step = 0; step < Steps; ++step)
            for (int i = 0; i < 5; ++i) warm[size_t(i * Steps + step)] = at(channels[i], step);
    for (int i = 0; i < 5; ++i)
        std::thread([&, i] {
            for (int step = 0; step < Steps; ++step) alone[size_t(i * Steps + step)] = at(channels[i], step);
        }).join();
    for (size_t k = 0; k < warm.size(); ++k)
        ASSERT_EQ(memcmp(&warm[k], &alone[k], sizeof(float)), 0)
            << "channel " << channels[k / Steps] << " step " << k % Steps;
}

// More segments asked for in turn than the solutions kept on a thread, over negative and positive times and
// across whole-second spans, so that kept solutions are given up and taken again, and a few long segments
// asked for at the same millisecond of many stretches of 256 ms: every value is still the one a fresh thread
// gives.
TEST_F(AnimationTest, BezierValuesStayTheSameWhenMoreSegmentsAreAskedForThanAreKept) {
    constexpr int Segments = 300, Times = 40;
    std::vector<AnimationBuilder> builders(Segments);
    std::vector<Animation*> animations;
    for (int i = 0; i < Segments; ++i) {
        float start = float(i % 7) - 3.0f, length = 0.5f + float(i % 5);
        if (i % 100 == 0) start = -51.2f, length = 102.4f;
        float lead = length * (0.05f + 0.003f * float(i));
        builders[size_t(i)].Add(ChannelOffsetX, {Key(start, 0, 2, {}, {lead, 1}),
                                                 Key(start + length, 2, 1, {-lead * 0.5f, 0}, {})});
        animations.push_back(builders[size_t(i)].Build());
    }
    auto at = [&](int segment, int step) {
        const CurveKey* keys = animations[size_t(segment)]->Curves[0].Keys;
        float t0 = keys[0].Point.Time, t1 = keys[1].Point.Time;
        float value = -99;
        EvaluateChannel(animations[size_t(segment)], ChannelOffsetX, t0 + (t1 - t0) * float(step) / Times,
                        &value);
        return value;
    };
    std::vector<float> warm(size_t(Segments) * Times), alone(warm.size());
    for (int round = 0; round < 2; ++round)
        for (int step = 0; step < Times; ++step)
            for (int i = 0; i < Segments; ++i) warm[size_t(i * Times + step)] = at(i, step);
    for (int i = 0; i < Segments; ++i)
        std::thread([&, i] {
            for (int step = 0; step < Times; ++step) alone[size_t(i * Times + step)] = at(i, step);
        }).join();
    for (size_t k = 0; k < warm.size(); ++k)
        ASSERT_EQ(memcmp(&warm[k], &alone[k], sizeof(float)), 0)
            << "segment " << k / Times << " step " << k % Times;
}

// Tangents that fold the time back, or that are not numbers, end the bisection instead of hanging.
TEST_F(AnimationTest, BezierThatNeverMeetsItsTimeTerminates) {
    AnimationBuilder b;
    b.Add(ChannelOffsetX, {Key(0, 0, 2, {}, {5, 3}), Key(1, 1, 1, {-5, -3}, {})})
        .Add(ChannelOffsetY, {Key(0, 0, 2, {}, {NAN, 0}), Key(1, 1)})
        .Add(ChannelOffsetZ, {Key(0, 0, 2, {}, {1e30f, 0}), Key(1, 1, 1, {-1e30f, 0}, {})});
    Animation* a = b.Build();
    for (uint32_t channel : {ChannelOffsetX, ChannelOffsetY, ChannelOffsetZ})
        for (float t : {0.001f, 0.3f, 0.5f, 0.999f}) {
            float out = -99;
            EXPECT_EQ(EvaluateChannel(a, channel, t, &out), 0);
        }
}

TEST_F(AnimationTest, ChannelResults) {
    AnimationBuilder b;
    b.Add(ChannelDiffuseAlpha, {}).Add(ChannelSort, {Key(0, 1, 7), Key(1, 2)});
    Animation* a = b.Build();
    float out = 42;
    EXPECT_EQ(EvaluateChannel(a, ChannelDiffuseAlpha, 0.5f, &out), 0); // no keys: untouched
    EXPECT_EQ(out, 42);
    EXPECT_EQ(EvaluateChannel(a, ChannelSort, 0.5f, &out), -1); // interpolation 7
    EXPECT_EQ(EvaluateChannel(a, ChannelCount, 0.5f, &out), -1);
    EXPECT_EQ(EvaluateChannel(nullptr, 0, 0.5f, &out), -1);
    AnimationBuilder empty;
    EXPECT_EQ(EvaluateChannel(empty.Build(), 0, 0.5f, &out), -1);

    // A channel the Animation lacks is searched once: turning a Curve into that channel afterwards is not
    // seen.
    EXPECT_EQ(EvaluateChannel(a, ChannelVolume, 0.5f, &out), -2);
    EXPECT_EQ(a->CurveCache[ChannelVolume], CurveAbsent);
    a->Curves[0].Type = ChannelVolume;
    EXPECT_EQ(EvaluateChannel(a, ChannelVolume, 0.5f, &out), -2);
    EXPECT_EQ(out, 42);
}

TEST_F(AnimationTest, ByIdLeavesThePresetOutputForWhatIsMissing) {
    AnimationBuilder b;
    b.Add(ChannelVolume, {Key(0, 0), Key(1, 1)});
    ResourceId id = Create("SoundFadeIn", b);
    ASSERT_NE(id, NoId);
    AnimationBuilder none;
    ResourceId curveless = Create("NoCurves", none);
    ASSERT_NE(curveless, NoId);

    float out = 0.75f;
    EXPECT_EQ(EvaluateAnimation(HashName("Nothing"), ChannelVolume, 0.5f, &out), 0);
    EXPECT_EQ(EvaluateAnimation(id, ChannelPan, 0.5f, &out), 0);
    EXPECT_EQ(EvaluateAnimation(curveless, ChannelVolume, 0.5f, &out), 0);
    EXPECT_EQ(out, 0.75f);
    EXPECT_EQ(EvaluateAnimation(id, ChannelCount, 0.5f, &out), -1);
    EXPECT_EQ(EvaluateAnimation(id, ChannelVolume, 0.25f, &out), 0);
    EXPECT_FLOAT_EQ(out, 0.25f);

    Curve* curve = FindCurve(id, ChannelVolume);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->Type, uint32_t(ChannelVolume));
    EXPECT_EQ(GetAnimation(id)->CurveCache[ChannelVolume], reinterpret_cast<uintptr_t>(curve));
    // A fruitless FindCurve leaves the cache alone; EvaluateChannel's marks it absent.
    EXPECT_EQ(FindCurve(id, ChannelPan), nullptr);
    EXPECT_EQ(GetAnimation(id)->CurveCache[ChannelPan], 0u);
    EXPECT_EQ(FindCurve(id, ChannelCount), nullptr);
    EXPECT_EQ(FindCurve(HashName("Nothing"), ChannelVolume), nullptr);
}

TEST_F(AnimationTest, CreateDeepCopiesAndStartsWithAnEmptyCache) {
    AnimationBuilder b;
    b.Add(ChannelOffsetX, {Key(0, 1), Key(2, 3)});
    Animation* t = b.Build();
    t->CurveCache[ChannelOffsetX] = 12345;
    t->Length = 2;
    ResourceId id = Create("Move", b);
    ASSERT_EQ(id, HashName("Move"));
    Animation* a = GetAnimation(id);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->Curves, b.curves.data());
    EXPECT_NE(a->Curves[0].Keys, b.keys[0].data());
    EXPECT_EQ(a->CurveCache[ChannelOffsetX], 0u);
    b.keys[0][0].Point.Value = 100;
    float out = 0;
    ASSERT_EQ(EvaluateAnimation(id, ChannelOffsetX, 0, &out), 0);
    EXPECT_EQ(out, 1);

    // Counts without their arrays are refused without leaking.
    AnimationBuilder broken;
    broken.Add(ChannelOffsetX, {Key(0, 1)});
    Animation* bt = broken.Build();
    bt->Curves[0].Keys = nullptr;
    bt->Name = const_cast<char*>("Broken");
    EXPECT_EQ(CreateAnimation(bt), NoId);
    EXPECT_EQ(DestroyAnimation(id), 0);
}

// The audio thread evaluates sound curves while the main thread evaluates sprite curves of the same
// Animations, both filling the curve cache and the registry's last hit (ThreadSanitizer checks the words).
TEST_F(AnimationTest, TwoThreadsFillOneCache) {
    std::vector<AnimationBuilder> builders(8);
    std::vector<ResourceId> ids;
    for (size_t i = 0; i < builders.size(); ++i) {
        builders[i].Add(ChannelVolume, {Key(0, 0), Key(1, 1)}).Add(ChannelOffsetX, {Key(0, 0), Key(1, 2)});
        std::string name = "Shared " + std::to_string(i);
        ids.push_back(Create(name.c_str(), builders[i]));
    }
    auto evaluate = [&](uint32_t channel, float expected, bool* ok) {
        *ok = true;
        for (int round = 0; round < 200; ++round)
            for (ResourceId id : ids)
                for (uint32_t c : {channel, uint32_t(ChannelPan), uint32_t(ChannelSort)}) {
                    float out = -1;
                    if (EvaluateAnimation(id, c, 0.5f, &out) != 0) *ok = false;
                    if (c == channel && out != expected) *ok = false;
                    if (EvaluateChannel(GetAnimation(id), c, 0.5f, &out) == -1) *ok = false;
                }
    };
    bool audioOk = false, mainOk = false;
    std::thread audio(evaluate, ChannelVolume, 0.5f, &audioOk);
    evaluate(ChannelOffsetX, 1.0f, &mainOk);
    audio.join();
    EXPECT_TRUE(audioOk);
    EXPECT_TRUE(mainOk);
}

TEST(AnimationPlayLength, AddsTheRepeats) {
    Animation a;
    InitAnimationTemplate(&a);
    a.Length = 2;
    a.LoopStart = 0.5f;
    a.LoopStop = 1.5f;
    for (auto [count, expected] : {std::pair{0u, 2.0}, {1u, 2.0}, {3u, 4.0}}) {
        a.LoopCount = count;
        EXPECT_DOUBLE_EQ(GetAnimationPlayLength(&a), expected);
    }
}

TEST(AnimationInstances, AppendAndRemoveKeepOrderAndFreeTheLast) {
    uint32_t blocksBefore = LiveBlockCount;
    AnimationInstance* list = nullptr;
    uint32_t count = 0;
    for (uint32_t id = 0; id < 3; ++id) {
        AnimationInstance instance{id, 7, 0, 1, 2};
        ASSERT_EQ(AppendAnimationInstance(&list, &count, &instance), 0);
    }
    EXPECT_EQ(RemoveAnimationInstanceAt(&list, &count, 3), -1);
    EXPECT_EQ(RemoveAnimationInstanceAt(&list, &count, 0), 0);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(list[0].Id, 1u);
    EXPECT_EQ(list[1].Id, 2u);
    EXPECT_EQ(RemoveAnimationInstanceAt(&list, &count, 1), 0);
    EXPECT_EQ(RemoveAnimationInstanceAt(&list, &count, 0), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(LiveBlockCount, blocksBefore);
}

static_assert(sizeof(CurveKey) == 28);
static_assert(sizeof(AnimationInstance) == 32);

} // namespace
