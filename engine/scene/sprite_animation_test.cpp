// Sprite animation instances on a fake clock: delays and ends, pause and resume, how instances combine,
// instance ids, and an orphan that must not stop the others.
#include "engine/scene/sprite_animation.h"

#include "engine/scene/sprite_test_fixture.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

using SpriteAnimationTest = SceneFixture;

// Offset X follows the instance's own clock: 0 at its start, 2 at two seconds.
ResourceId MakeClockAnimation(const char* name = "Clock", float length = 2) {
    // The two keys make the value equal the time, so an offset read back is the seconds played.
    // The keys run to 10, well past the default length of 2, so a wrong clock shows up as a wrong
    // number and is not hidden by the last key.
    return SceneFixture::MakeAnimation(name, {{ChannelOffsetX, {{0, 0}, {10, 10}}}}, length);
}

// Works out this one sprite again at the present FrameTime before reading it, because Current
// holds the result of the last animation step and does not follow the clock by itself.
float OffsetX(ResourceId sprite) {
    AnimateSprite(GetSprite(sprite));
    return GetSprite(sprite)->Current.Transformation.OffsetX;
}

// The clock starts at 1000, so a delay of 0.5 gives a start of 1000.5, and a duration of 0 takes
// the animation's length of 2, giving an end of 1002.5. The steps sit on both sides of each limit:
// before the start the instance is listed but moves nothing, at exactly 1002.5 it still acts with
// its full offset of 2, and at 1002.6 it is gone.
TEST_F(SpriteAnimationTest, DelayedPlayRunsItsLengthThenIsDropped) {
    ResourceId anim = MakeClockAnimation();
    ResourceId s = MakeSprite("A");
    uint32_t id = PlaySpriteAnimation(s, anim, 0.5f, 0);
    ASSERT_NE(id, 0xFFFFFFFFu);
    // Read before the loop below, whose last drop empties the list this reference points into.
    const AnimationInstance& in = GetSprite(s)->Instances[0];
    EXPECT_DOUBLE_EQ(in.StartTime, 1000.5);
    EXPECT_DOUBLE_EQ(in.EndTime, 1002.5);
    struct Step {
        double time;
        float offset;
        uint32_t listed;
    } steps[] = {{1000.4, 0, 1}, {1000.6, 0.1f, 1}, {1002.5, 2, 1}, {1002.6, 0, 0}};
    // The drop comes before the animation step, so at 1002.6 the sprite is worked out without the
    // finished instance and its offset falls back to the base value 0 in that same frame.
    for (const Step& step : steps) {
        FrameTime = step.time;
        DropFinishedSpriteAnimations();
        AnimateSprites();
        EXPECT_NEAR(GetSprite(s)->Current.Transformation.OffsetX, step.offset, 1e-4) << step.time;
        EXPECT_EQ(GetSprite(s)->InstanceCount, step.listed) << step.time;
    }
    EXPECT_EQ(IsSpriteAnimating(s), 0);
}

// The section from 0.5 to 1.5 lasts one second and LoopCount 3 is the total number of passes, so
// the whole run is 0.5 + 3 + 0.5 = 4 seconds and ends at 1004. A delay of -1 moves that to 1003. A
// duration other than positive zero is taken as it stands: 0.25 ends at 1000.25, -1 at 999, before
// the start, and -0.0f at 1000, although it compares equal to 0 as a float.
TEST_F(SpriteAnimationTest, EndTimesFromDurationsAndLoops) {
    ResourceId looped = MakeClockAnimation("Looped");
    Animation* a = GetAnimation(looped);
    a->LoopStart = 0.5f;
    a->LoopStop = 1.5f;
    a->LoopCount = 3;
    ResourceId s = MakeSprite("A");
    struct Case {
        float delay, duration;
        double end;
    } cases[] = {{0, 0, 1004}, {-1, 0, 1003}, {0, 0.25f, 1000.25}, {0, -0.0f, 1000}, {0, -1, 999}};
    for (const Case& c : cases) {
        ASSERT_NE(PlaySpriteAnimation(s, looped, c.delay, c.duration), 0xFFFFFFFFu);
        // No drop runs here, so the instances of earlier cases stay in the list and the one just
        // played is the last.
        const Sprite* sprite = GetSprite(s);
        EXPECT_DOUBLE_EQ(sprite->Instances[sprite->InstanceCount - 1].EndTime, c.end) << c.duration;
    }
    // Three ways to be refused: an animation that does not exist, a sprite that does not exist,
    // and a layer index past the sprite's single layer. 0xFFFFFFFF is the answer for each, which
    // is why no instance may carry it as its id.
    EXPECT_EQ(PlaySpriteAnimation(s, HashName("Nothing"), 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(PlaySpriteAnimation(HashName("Nobody"), looped, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(PlayLayerAnimation(s, 1, looped, 0, 0), 0xFFFFFFFFu);
}

// The drop walks the sprites only once the earliest running end has passed, so each way an instance can
// arrive, or come back from a pause, must be seen: each is listed just before its end and gone just after.
TEST_F(SpriteAnimationTest, EachInstanceIsDroppedJustAfterItsEndHoweverItArrived) {
    struct Case {
        const char* how;
        // Returns the sprite whose instance ends at `end`; the clock is at 1000 and may be moved on.
        ResourceId (*arrange)(ResourceId anim, double* end);
    } cases[] = {
        {"played after one that ends later",
         [](ResourceId anim, double* end) {
             ResourceId s = MakeSprite("A");
             // This instance ends at 1050. With the drop that follows, the earliest known end lies
             // far ahead, so the play after it has to bring that time down to 1002 or its instance
             // would be left standing.
             PlaySpriteAnimation(MakeSprite("Long"), anim, 0, 50);
             DropFinishedSpriteAnimations();
             PlaySpriteAnimation(s, anim, 0, 0);
             *end = 1002;
             return s;
         }},
        {"resumed after a drop passed it by",
         [](ResourceId anim, double* end) {
             ResourceId s = MakeSprite("A");
             PlaySpriteAnimation(MakeSprite("Long"), anim, 0, 50);
             uint32_t id = PlaySpriteAnimation(s, anim, 0, 0);
             PauseSpriteAnimation(s, id);
             // The end, 1002, has passed, but a paused instance is left alone by the drop. The
             // resume then moves it by the 3 seconds it was held, to an end of 1005, which must be
             // taken into account again.
             FrameTime = 1003;
             DropFinishedSpriteAnimations();
             ResumeSpriteAnimation(s, id);
             *end = 1005;
             return s;
         }},
        {"brought by the sprite's template",
         [](ResourceId anim, double* end) {
             PlaySpriteAnimation(MakeSprite("Long"), anim, 0, 50);
             DropFinishedSpriteAnimations();
             Sprite t;
             InitSpriteTemplate(&t);
             t.Name = const_cast<char*>("A");
             // Written straight into the template and never passed through a play call, so
             // creating the sprite is the one chance to notice that it ends at 1001.
             AnimationInstance instance{7, anim, 0, 1000, 1001};
             t.InstanceCount = 1;
             t.Instances = &instance;
             *end = 1001;
             return CreateSprite(&t);
         }},
        {"brought by an added layer",
         [](ResourceId anim, double* end) {
             PlaySpriteAnimation(MakeSprite("Long"), anim, 0, 50);
             DropFinishedSpriteAnimations();
             // Made without layers, so the instance brought by the added layer is the only one the
             // sprite has. IsSpriteAnimating must therefore look into the layers too.
             ResourceId s = MakeSprite("A", NoId, SpriteVisible, 0);
             Layer layer;
             InitLayerTemplate(&layer);
             AnimationInstance instance{7, anim, 0, 1000, 1001.5};
             layer.InstanceCount = 1;
             layer.Instances = &instance;
             AddLayer(s, &layer);
             *end = 1001.5;
             return s;
         }},
    };
    ResourceId anim = MakeClockAnimation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // An arrange function or the checks of the case before may have moved the clock on, and
        // the expected ends are counted from 1000.
        FrameTime = 1000;
        double end = 0;
        ResourceId s = c.arrange(anim, &end);
        ASSERT_EQ(IsSpriteAnimating(s), 1);
        // The end itself still belongs to the instance: a drop at exactly that time keeps it, and
        // one a hundredth of a second later takes it.
        FrameTime = end;
        DropFinishedSpriteAnimations();
        EXPECT_EQ(IsSpriteAnimating(s), 1);
        FrameTime = end + 0.01;
        DropFinishedSpriteAnimations();
        EXPECT_EQ(IsSpriteAnimating(s), 0);
        // Removes the long instance as well, so that each case begins with an empty registry and
        // no end left over from the one before.
        ASSERT_EQ(DestroyAllSprites(), 0);
        ASSERT_EQ(EnableSprites(), 0);
    }
}

// The start is set to 999, so at 1000 one second has already been played and the offset is 1 in
// the first frame.
TEST_F(SpriteAnimationTest, NegativeDelayShowsTheAnimationAlreadyUnderway) {
    ResourceId anim = MakeClockAnimation();
    ResourceId s = MakeSprite("A");
    PlaySpriteAnimation(s, anim, -1, 0);
    EXPECT_FLOAT_EQ(OffsetX(s), 1);
}

// Start 1000, end 1002, paused at 1000.5. While paused, the instance is worked out at its
// PauseTime, so the offset stays 0.5 even at 1010. The resume adds the time held, 1010 - 1000.5 =
// 9.5, to both start and end, giving 1009.5 and 1011.5; the offset goes on from 0.5 without a
// jump. A PauseTime of 0 means running.
TEST_F(SpriteAnimationTest, PauseHoldsPastTheEndAndResumePlaysTheRest) {
    ResourceId anim = MakeClockAnimation();
    ResourceId s = MakeSprite("A");
    uint32_t id = PlaySpriteAnimation(s, anim, 0, 0);
    FrameTime = 1000.5;
    ASSERT_EQ(PauseSpriteAnimation(s, id), 0);
    FrameTime = 1001;
    ASSERT_EQ(PauseSpriteAnimation(s, id), 0); // a second pause keeps the first time
    EXPECT_DOUBLE_EQ(GetSprite(s)->Instances[0].PauseTime, 1000.5);
    FrameTime = 1010;
    DropFinishedSpriteAnimations();
    ASSERT_EQ(GetSprite(s)->InstanceCount, 1u);
    EXPECT_FLOAT_EQ(OffsetX(s), 0.5f);
    ASSERT_EQ(ResumeSpriteAnimation(s, id), 0);
    const AnimationInstance& in = GetSprite(s)->Instances[0];
    EXPECT_DOUBLE_EQ(in.StartTime, 1009.5);
    EXPECT_DOUBLE_EQ(in.EndTime, 1011.5);
    EXPECT_EQ(in.PauseTime, 0);
    EXPECT_FLOAT_EQ(OffsetX(s), 0.5f);
    FrameTime = 1011.5;
    EXPECT_FLOAT_EQ(OffsetX(s), 2);
    EXPECT_EQ(ResumeSpriteAnimation(s, id), 0); // not paused: unchanged
    EXPECT_DOUBLE_EQ(GetSprite(s)->Instances[0].StartTime, 1009.5);
    // An id that is not in the list is an error, unlike a second pause or a needless resume, which
    // succeed and change nothing.
    EXPECT_EQ(PauseSpriteAnimation(s, id + 1), -1);
}

TEST_F(SpriteAnimationTest, ACurveWithoutKeysDrivesNothing) {
    // The keyed curve comes first, so a value left over from it would show in the empty ones.
    ResourceId anim =
        MakeAnimation("Sparse", {ChannelKeys{ChannelDiffuseAlpha, {{0, 0.5f}, {10, 0.5f}}, 0},
                                 ChannelKeys{ChannelScaleX, {}}, ChannelKeys{ChannelOffsetX, {}},
                                 ChannelKeys{ChannelDiffuseRed, {}}, ChannelKeys{ChannelSort, {}}});
    ResourceId s = MakeSprite("A");
    // Played on the sprite and on its layer, as both must leave a channel at its base value when
    // its curve is empty: 1 for scale and red, 0 for offset and Sort. A 0.5 in one of them would
    // be the alpha carried over, and a scale of 0 would make the sprite vanish.
    PlaySpriteAnimation(s, anim, 0, 1);
    PlayLayerAnimation(s, 0, anim, 0, 1);
    AnimateSprites();
    const Sprite* sprite = GetSprite(s);
    const Transformation* both[] = {&sprite->Current.Transformation,
                                    &sprite->Layers[0].Current.Transformation};
    for (const Transformation* values : both) {
        EXPECT_EQ(values->ScaleX, 1.0f);
        EXPECT_EQ(values->OffsetX, 0.0f);
    }
    EXPECT_EQ(sprite->Current.Diffuse[0], 1.0f);
    EXPECT_EQ(sprite->Current.Diffuse[3], 0.5f);
    EXPECT_EQ(sprite->Layers[0].Current.Diffuse[0], 1.0f);
    EXPECT_EQ(sprite->Layers[0].Current.Sort, 0u);
}

// Each kind of channel has its own rule. Scales multiply, 2 x 3 = 6. Rotations add, 1 + 0.5 = 1.5.
// Alpha is replaced by the last instance that drives it, so 0.75 stands, not the product 0.1875.
// An image set by the first instance survives the second, which has no curve for it.
TEST_F(SpriteAnimationTest, InstancesCombineInListOrder) {
    auto constant = [](uint32_t channel, float value) {
        return ChannelKeys{channel, {{0, value}, {10, value}}, 0};
    };
    // Image ids and Sort travel through a curve as the raw bits of a float. 0xFFFFFFFE is a NaN
    // when seen as a number, so arithmetic or a numeric conversion on the way would spoil it.
    uint32_t imageWord = 0x1234ABCD, sortWord = 0xFFFFFFFE;
    float image, sort;
    memcpy(&image, &imageWord, 4);
    memcpy(&sort, &sortWord, 4);
    ResourceId first =
        MakeAnimation("First", {constant(ChannelScaleX, 2), constant(ChannelDiffuseAlpha, 0.25f),
                                constant(ChannelRotateZ, 1), constant(ChannelImageID, image)});
    ResourceId second =
        MakeAnimation("Second", {constant(ChannelScaleX, 3), constant(ChannelDiffuseAlpha, 0.75f),
                                 constant(ChannelRotateZ, 0.5f), constant(ChannelSort, sort)});
    ResourceId gone = MakeAnimation("Gone", {constant(ChannelScaleX, 100)});
    ResourceId s = MakeSprite("A");
    // The one to be destroyed is played between the other two. If it still acted, the scale would
    // be 600, and if it stopped the walk, the second instance would be missing.
    for (ResourceId anim : {first, gone, second}) {
        PlaySpriteAnimation(s, anim, 0, 1);
        PlayLayerAnimation(s, 0, anim, 0, 1);
    }
    ASSERT_EQ(DestroyAnimation(gone), 2);
    AnimateSprites();
    const Sprite* sprite = GetSprite(s);
    EXPECT_FLOAT_EQ(sprite->Current.Transformation.ScaleX, 6);
    EXPECT_FLOAT_EQ(sprite->Current.Transformation.RotateZ, 1.5f);
    EXPECT_FLOAT_EQ(sprite->Current.Diffuse[3], 0.75f);
    const Layer& layer = sprite->Layers[0];
    EXPECT_FLOAT_EQ(layer.Current.Transformation.ScaleX, 6);
    EXPECT_FLOAT_EQ(layer.Current.Diffuse[3], 0.75f);
    EXPECT_EQ(layer.Current.ImageID, imageWord);
    EXPECT_EQ(layer.Current.Sort, sortWord);
    // Base values are untouched.
    EXPECT_EQ(sprite->Transformation.ScaleX, 1);
    EXPECT_EQ(layer.ImageID, NoId);
}

// An Animation with two Curves of one channel acts through the first only, as EvaluateChannel reads it.
TEST_F(SpriteAnimationTest, OnlyTheFirstCurveOfAChannelActs) {
    // The scale must be 2: neither 3, from the later curve, nor 6, from both. The third curve has
    // a channel number beyond ChannelCount and must be passed over without effect.
    ResourceId twice = MakeAnimation("Twice", {{ChannelScaleX, {{0, 2}, {10, 2}}, 0},
                                               {ChannelScaleX, {{0, 3}, {10, 3}}, 0},
                                               {ChannelCount + 5, {{0, 3}, {10, 3}}, 0}});
    ResourceId s = MakeSprite("A");
    PlaySpriteAnimation(s, twice, 0, 1);
    AnimateSprites();
    EXPECT_FLOAT_EQ(GetSprite(s)->Current.Transformation.ScaleX, 2);
}

// After 0xFFFFFFFE the next number would be the failure value, so the counter steps over it to 0,
// which is an ordinary id that can be stopped like another. Stopping it a second time finds
// nothing and gives -1.
TEST_F(SpriteAnimationTest, InstanceIdsSkipMinusOne) {
    ResourceId anim = MakeClockAnimation();
    ResourceId s = MakeSprite("A");
    NextInstanceId = 0xFFFFFFFE;
    EXPECT_EQ(PlaySpriteAnimation(s, anim, 0, 0), 0xFFFFFFFEu);
    EXPECT_EQ(PlayLayerAnimation(s, 0, anim, 0, 0), 0u);
    EXPECT_EQ(NextInstanceId, 1u);
    EXPECT_EQ(StopLayerAnimation(s, 0, 0), 0);
    EXPECT_EQ(StopLayerAnimation(s, 0, 0), -1);
    EXPECT_EQ(StopSpriteAnimation(s, 0xFFFFFFFE), 0);
    EXPECT_EQ(IsSpriteAnimating(s), 0);
}

// An orphan, and a sprite that is its own ancestor, lying before a good sprite in registry order: the good
// one is still animated every frame.
TEST_F(SpriteAnimationTest, AnOrphanDoesNotStopLaterSprites) {
    ResourceId anim = MakeClockAnimation();
    ResourceId orphan = MakeSprite("Orphan", HashName("Nobody"));
    ResourceId self = MakeSprite("Child", HashName("Child"));
    ResourceId good = MakeSprite("Parent");
    // The names were picked for their hashes. If these two did not come first, the good sprite
    // would be reached before the broken ones and the check would prove nothing.
    ASSERT_LT(orphan, good);
    ASSERT_LT(self, good);
    PlaySpriteAnimation(good, anim, -1, 0);
    // The failure is still reported, but after the walk has gone on to the rest.
    EXPECT_EQ(AnimateSprites(), -1);
    EXPECT_FLOAT_EQ(GetSprite(good)->Current.Transformation.OffsetX, 1);
}

// The last argument chooses between the sprite alone (0) and its descendants too (1). A and B are
// each other's parent, so a walk down from either would never end without a stop for sprites
// already reached.
TEST_F(SpriteAnimationTest, SubtreeOperationsReachDescendantsAndEndOnCycles) {
    ResourceId anim = MakeClockAnimation();
    ResourceId parent = MakeSprite("Parent", NoId, SpriteVisible, 2);
    ResourceId kid = MakeSprite("Kid", parent);
    ResourceId kid2 = MakeSprite("Kid2", kid);
    ResourceId a = MakeSprite("A", HashName("B"));
    ResourceId b = MakeSprite("B", HashName("A"));
    for (ResourceId s : {parent, kid, kid2, a, b}) {
        PlaySpriteAnimation(s, anim, 0, 0);
        PlayLayerAnimation(s, 0, anim, 0, 0);
    }
    PlayLayerAnimation(parent, 1, anim, 0, 0);
    FrameTime = 1000.25;
    ASSERT_EQ(PauseSpriteAnimations(parent, 1), 0);
    for (ResourceId s : {parent, kid, kid2}) {
        EXPECT_DOUBLE_EQ(GetSprite(s)->Instances[0].PauseTime, 1000.25);
        EXPECT_DOUBLE_EQ(GetSprite(s)->Layers[0].Instances[0].PauseTime, 1000.25);
    }
    EXPECT_DOUBLE_EQ(GetLayer(parent, 1)->Instances[0].PauseTime, 1000.25);
    EXPECT_EQ(GetSprite(a)->Instances[0].PauseTime, 0);
    ASSERT_EQ(PauseSpriteAnimations(a, 1), 0);
    EXPECT_DOUBLE_EQ(GetSprite(b)->Instances[0].PauseTime, 1000.25);
    FrameTime = 1001.25;
    // The parent was held for one second, so its start moves from 1000 to 1001, while the kid, not
    // asked for, keeps its PauseTime.
    ASSERT_EQ(ResumeSpriteAnimations(parent, 0), 0);
    EXPECT_DOUBLE_EQ(GetSprite(parent)->Instances[0].StartTime, 1001);
    EXPECT_DOUBLE_EQ(GetSprite(kid)->Instances[0].PauseTime, 1000.25);
    // Works on the one layer: the instance on the kid itself stays paused.
    ASSERT_EQ(ResumeLayerAnimations(kid, 0), 0);
    EXPECT_EQ(GetSprite(kid)->Layers[0].Instances[0].PauseTime, 0);
    ASSERT_EQ(PauseLayerAnimations(kid, 0), 0);
    ASSERT_EQ(ResumeSpriteAnimations(a, 1), 0);
    EXPECT_EQ(GetSprite(b)->Instances[0].PauseTime, 0);

    // At this point the kid's instances are still paused, so stopping must take held instances as
    // well as running ones.
    ASSERT_EQ(StopAllSpriteAnimations(parent, 1), 0);
    for (ResourceId s : {parent, kid, kid2}) EXPECT_EQ(IsSpriteAnimating(s), 0);
    EXPECT_EQ(StopAllSpriteAnimations(a, 1), 0);
    EXPECT_EQ(IsSpriteAnimating(b), 0);
    EXPECT_EQ(StopAllSpriteAnimations(HashName("Nobody"), 1), -1);
    EXPECT_EQ(IsLayerAnimating(parent, 5), -1);
}

// The instance is found by its address in the list, not by its contents. One that lies elsewhere
// is refused and the list stays as it was; taking the first of two leaves one.
TEST_F(SpriteAnimationTest, RemoveByAddress) {
    ResourceId anim = MakeClockAnimation();
    ResourceId s = MakeSprite("A");
    PlaySpriteAnimation(s, anim, 0, 0);
    PlaySpriteAnimation(s, anim, 0, 0);
    Sprite* sprite = GetSprite(s);
    AnimationInstance stray{};
    EXPECT_EQ(RemoveSpriteInstance(sprite, &stray), -1);
    EXPECT_EQ(RemoveSpriteInstance(sprite, &sprite->Instances[0]), 0);
    EXPECT_EQ(sprite->InstanceCount, 1u);
    PlayLayerAnimation(s, 0, anim, 0, 0);
    Layer* layer = GetLayer(s, 0);
    EXPECT_EQ(RemoveLayerInstance(layer, &layer->Instances[0]), 0);
    EXPECT_EQ(IsLayerAnimating(s, 0), 0);
}

} // namespace
