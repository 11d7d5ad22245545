// Emitters on a seeded Random and a stepped clock (1/64 s, so the spawn arithmetic is exact): spawning at a
// rate, motion under wind and gravity, over-life scaling, quads, clones, pause and the record image.
#include "engine/scene/emiter.h"

#include "engine/package/package.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite_test_fixture.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr double Tick = 1.0 / 64;
constexpr float Pi = 3.14159265f;

class EmiterTest : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        ASSERT_EQ(EnableImageRegistry(), 0);
        ASSERT_EQ(EnableEmiters(), 0);
        RandomSeed = 12345;
        PrevFrameTime = FrameTime = 1000;
        // A unit square of two triangles, white, as the particle's look.
        MakeImage("dot", {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}}, 0xFFFFFFFF);
        MakeImage("trail", {});
        overLife = MakeAnimation("steady", {{ChannelParticleAlpha, {{0, 1}}}});
    }
    void TearDown() override {
        EXPECT_EQ(DestroyAllEmiters(), 0);
        EXPECT_EQ(DestroyAllImages(), 0);
        SceneFixture::TearDown();
    }

  public:
    ResourceId overLife = NoId;

    static ResourceId MakeImage(const char* name, const std::vector<std::pair<float, float>>& corners,
                                uint32_t diffuse = 0xFFFFFFFF) {
        Image t;
        InitImageTemplate(&t);
        t.Name = const_cast<char*>(name);
        t.MaterialID = 0x1234;
        std::vector<Vertex> v;
        for (auto [x, y] : corners) v.push_back(Vertex{x, y, 0.5f, diffuse, 0x01020304, x, y, 7});
        t.VertexCount = int32_t(v.size());
        t.Vertices = v.empty() ? nullptr : v.data();
        return CreateImage(&t);
    }
    // A running, shown emitter from "dot" into "trail" with a long life and the steady over-life; the caller
    // changes what its case needs.
    Emiter Template(const char* name) const {
        Emiter e;
        InitEmiterTemplate(&e);
        e.Name = const_cast<char*>(name);
        e.Flags = EmiterRunning | EmiterShown;
        e.SourceImageID = HashName("dot");
        e.DestinationImageID = HashName("trail");
        e.OverLifeAnimID = overLife;
        e.Life = {100, 0};
        e.Size = {1, 0};
        e.Red = e.Green = e.Blue = e.Alpha = {1, 0};
        return e;
    }
    static ResourceId Start(Emiter e) {
        ResourceId id = CreateEmiter(&e);
        EXPECT_NE(id, NoId);
        EXPECT_EQ(StartEmiter(id), 0);
        return id;
    }
    // Frames of the main loop: the clock moves one tick, then the emitters update.
    static int Step(int frames = 1) {
        int result = 0;
        for (int i = 0; i < frames; ++i) {
            PrevFrameTime = FrameTime;
            FrameTime += Tick;
            if (UpdateEmiters() != 0) result = -1;
        }
        return result;
    }
};

TEST_F(EmiterTest, SpawnsAtItsRateWithTheFractionCarried) {
    struct Case {
        float number;
        int frames;
        uint32_t particles;
        float carry;
    } cases[] = {
        {2, 31, 0, 31.0f / 32}, // the first of two a second is due in frame 32
        {2, 32, 1, 0},
        {2, 64, 2, 0},
        {10, 64, 10, 0}, // ten over one second
        {2.5f, 64, 2, 0.5f},
        {-3, 10, 0, -30.0f / 64}, // a negative rate leaves a negative carry and spawns nothing
    };
    for (const Case& c : cases) {
        Emiter t = Template("rate");
        t.Number = {c.number, 0};
        ResourceId id = Start(t);
        EXPECT_EQ(Step(c.frames), 0);
        EXPECT_EQ(GetEmiter(id)->ParticleCount, c.particles) << c.number << " for " << c.frames;
        EXPECT_FLOAT_EQ(GetEmiter(id)->SpawnCarry, c.carry) << c.number << " for " << c.frames;
        DestroyEmiter(id);
    }
}

TEST_F(EmiterTest, BirthsSpreadOverTheFrameAndTheDeadAreDroppedAfterTheirLife) {
    Emiter t = Template("spread");
    t.Number = {256, 0}; // four a frame
    t.Life = {2 * float(Tick), 0};
    ResourceId id = Start(t);
    double before = FrameTime;
    Step();
    Emiter* e = GetEmiter(id);
    ASSERT_EQ(e->ParticleCount, 4u);
    for (uint32_t k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(e->Particles[k].Birth, before + (k + 1) * Tick / 4);
    // The first frame whose time passes birth + life drops a particle: the last of the first four is born at
    // the frame's end and lives through two more frames.
    e->Number = {0, 0};
    Step(2);
    EXPECT_EQ(e->ParticleCount, 1u);
    EXPECT_EQ(GetImage(HashName("trail"))->VertexCount, 6);
    Step();
    EXPECT_EQ(e->ParticleCount, 0u);
    EXPECT_EQ(e->Particles, nullptr);
    // Running with none alive, it shows none: the last quad does not stay behind.
    EXPECT_EQ(GetImage(HashName("trail"))->VertexCount, 0);
}

TEST_F(EmiterTest, AParticleMovesUnderItsVelocityWindAndGravity) {
    Emiter t = Template("fall");
    t.Number = {64, 0}; // one in the first frame, born at its end
    t.PositionX = {100, 0};
    t.PositionY = {200, 0};
    t.Velocity = {64, 0}; // straight up: EmitAngle 0 and no range
    t.Weight = {1, 0};
    t.Wind = {10, 0, 0, 0};
    t.Gravity = {0, 128, 0, 0};
    ResourceId id = Start(t);
    Step();
    Emiter* e = GetEmiter(id);
    e->Number = {0, 0};
    Step(63);
    ASSERT_EQ(e->ParticleCount, 1u);
    const Particle& p = e->Particles[0];
    // After 64 steps of 1/64 s: x = 100 + 10; y = 200 - 64 + 128 x (0 + 1 + ... + 63) / 64^2 = 200 - 64 + 63.
    EXPECT_FLOAT_EQ(p.x, 110);
    EXPECT_FLOAT_EQ(p.y, 199);
    EXPECT_FLOAT_EQ(p.GravityVelocity[1], 128);
}

TEST_F(EmiterTest, DirectionComesFromEmitAngleAndTheMainAnimationOnly) {
    MakeAnimation("turned", {{ChannelEmitAngle, {{0, 0.5f}}}});
    MakeAnimation("ignored", {{ChannelEmitAngle, {{0, 1}}}, {ChannelEmitRange, {{0, 3}}}});
    for (uint32_t flags : {0u, EmiterAlignToMotion}) {
        Emiter t = Template("aim");
        t.Flags |= flags;
        t.Number = {640, 0};
        t.Velocity = {2, 0};
        t.EmitAngle = 0.25f;
        t.MainAnimID = HashName("turned");
        t.VariationAnimID = HashName("ignored");
        ResourceId id = Start(t);
        Step();
        Emiter* e = GetEmiter(id);
        ASSERT_EQ(e->ParticleCount, 10u);
        for (uint32_t i = 0; i < e->ParticleCount; ++i) {
            const Particle& p = e->Particles[i];
            EXPECT_FLOAT_EQ(p.Spawn.Velocity[0], 2 * std::sin(0.75f));
            EXPECT_FLOAT_EQ(p.Spawn.Velocity[1], -2 * std::cos(0.75f));
            if (flags) {
                EXPECT_NEAR(p.Angle, 0.75f, 1e-5f); // the direction of its first step
            }
        }
        DestroyEmiter(id);
    }
}

TEST_F(EmiterTest, PropertiesAddOrMultiplyTheirCurvesWithADrawOfVariation) {
    MakeAnimation("main", {{ChannelOffsetX, {{0, 1}}}, {ChannelLife, {{0, 3}}}});
    MakeAnimation("spread", {{ChannelOffsetX, {{0, 2}}}, {ChannelLife, {{0, 0.5f}}}});
    Emiter t = Template("mix");
    t.Number = {64 * 200, 0};
    t.MainAnimID = HashName("main");
    t.VariationAnimID = HashName("spread");
    t.PositionX = {10, 4}; // additive: (10 + 1) + (4 + 2) r
    t.Life = {2, 1};       // multiplicative: 2 x 3 + 1 x 0.5 r
    t.PositionY = {5, 1};  // no curves: 5 + r either way
    t.Size = {3, 0};       // no curves: 3
    ResourceId id = Start(t);
    Step(); // nothing moves: no velocity, wind or gravity
    Emiter* e = GetEmiter(id);
    ASSERT_EQ(e->ParticleCount, 200u);
    float lowX = 1e9f, highX = -1e9f;
    for (uint32_t i = 0; i < e->ParticleCount; ++i) {
        const Particle& p = e->Particles[i];
        EXPECT_GE(p.x, 11);
        EXPECT_LE(p.x, 17);
        EXPECT_GE(p.Life, 6);
        EXPECT_LE(p.Life, 6.5f);
        EXPECT_GE(p.y, 5);
        EXPECT_LE(p.y, 6);
        EXPECT_FLOAT_EQ(p.Size, 3);
        lowX = std::fmin(lowX, p.x);
        highX = std::fmax(highX, p.x);
    }
    EXPECT_GT(highX - lowX, 4); // the draws spread over the range
}

TEST_F(EmiterTest, OverLifeScalesColourAndSizeByAge) {
    MakeAnimation("fade", {{ChannelParticleRed, {{0, 1}, {1, 0}}},
                           {ChannelParticleAlpha, {{0, 1}, {0.5f, -0.5f}}},
                           {ChannelSize, {{0, 1}, {1, 3}}}});
    Emiter t = Template("fading");
    t.Number = {64, 0};
    t.Life = {2, 0};
    t.Blue = {0, 0};
    t.OverLifeAnimID = HashName("fade");
    ResourceId id = Start(t);
    Step();
    Emiter* e = GetEmiter(id);
    e->Number = {0, 0};
    Step(64); // one second of a two-second life: the age fraction is 0.5
    ASSERT_EQ(e->ParticleCount, 1u);
    const Particle& p = e->Particles[0];
    // Red 0.5 packs as 128 (127.5, ties to even); an alpha driven below 0 packs as 0, never as opaque.
    EXPECT_EQ(p.Color, 0x0080FF00u);
    EXPECT_FLOAT_EQ(p.Size, 2);
    Image* trail = GetImage(HashName("trail"));
    ASSERT_EQ(trail->VertexCount, 6);
    EXPECT_EQ(trail->Vertices[0].Diffuse, 0x007FFE00u); // the white source vertex tinted, (255 x c) >> 8
}

// The turn gives, bit for bit, the rotation with the library's cosine and sine, for the vectors of no length
// it turns without them (zeros of either sign) as for others: at every angle a draw gives and at every float
// near the edges of the quadrants.
TEST(ParticleTurn, IsTheRotationBitForBit) {
    std::vector<float> angles = {0.0f, -0.0f, -1.0f, 7.0f, 1e6f, NAN, INFINITY};
    for (uint32_t k = 0; k <= 65535; ++k) angles.push_back(6.283185307179586f * (float(k) / 65535.0f));
    for (double edge : {Pi / 2.0, double(Pi), 3.0 * Pi / 2.0, 2.0 * Pi}) {
        float near = float(edge);
        for (int i = 0; i < 1000; ++i) near = std::nextafter(near, 0.0f);
        for (int i = 0; i < 2000; ++i, near = std::nextafter(near, 10.0f)) angles.push_back(near);
    }
    const float vectors[][2] = {{0.0f, 0.0f},  {-0.0f, 0.0f},  {0.0f, -0.0f}, {-0.0f, -0.0f},
                                {3.0f, -0.0f}, {-0.0f, -2.5f}, {1e-30f, 4.0f}};
    for (const auto& vector : vectors)
        for (float angle : angles) {
            float turned[4] = {vector[0], vector[1], 9.0f, 0.0f};
            TurnParticleVector(turned, angle);
            float c = std::cos(angle), s = std::sin(angle);
            const float expected[4] = {vector[0] * c - vector[1] * s, vector[0] * s + vector[1] * c, 9.0f,
                                       1.0f};
            ASSERT_EQ(memcmp(turned, expected, sizeof turned), 0)
                << "(" << vector[0] << ", " << vector[1] << ") by " << angle;
        }
}

TEST_F(EmiterTest, QuadsAreTurnedScaledPlacedAndTinted) {
    Emiter t = Template("quad");
    ResourceId id = CreateEmiter(&t);
    Emiter* e = GetEmiter(id);
    Particle one{};
    one.x = 50;
    one.y = 60;
    one.Angle = Pi / 2;
    one.Size = 2;
    one.Color = 0x80FF4000;
    ASSERT_TRUE(MemAlloc(&e->Particles, sizeof one));
    e->Particles[0] = one;
    e->ParticleCount = 1;
    ASSERT_EQ(BuildParticleQuads(id, HashName("trail")), 0);
    Image* trail = GetImage(HashName("trail"));
    ASSERT_EQ(trail->VertexCount, 6);
    EXPECT_EQ(trail->MaterialID, 0x1234u);
    // (1, -1) turned a quarter clockwise on the y-down screen is (1, 1); twice as large, about (50, 60).
    const Vertex& v = trail->Vertices[1];
    EXPECT_NEAR(v.x, 52, 1e-5);
    EXPECT_NEAR(v.y, 62, 1e-5);
    EXPECT_EQ(v.z, 0.5f);
    EXPECT_EQ(v.Diffuse, 0x7FFE3F00u);
    EXPECT_EQ(v.Specular, 0x01020304u);
    EXPECT_EQ(v.u, 1);
    EXPECT_EQ(v.v, -1);
    EXPECT_EQ(v.Flags, 7u);
    // No particles: the destination keeps what it shows.
    StopEmiter(id);
    ASSERT_EQ(BuildParticleQuads(id, HashName("trail")), 0);
    EXPECT_EQ(trail->VertexCount, 6);
    // A missing source or destination, or one Image as both, is refused.
    EXPECT_EQ(BuildParticleQuads(id, HashName("nothing")), -1);
    e->DestinationImageID = e->SourceImageID;
    EXPECT_EQ(BuildParticleQuads(id, e->SourceImageID), -1);
}

TEST_F(EmiterTest, TheParticleCountStopsAtWhatTheDestinationCanDraw) {
    Emiter t = Template("flood");
    t.Number = {1e7f, 0};
    ResourceId id = Start(t);
    Step(2);
    Emiter* e = GetEmiter(id);
    EXPECT_EQ(EmiterParticleLimit(e), BatchVertexLimit / 6);
    EXPECT_EQ(e->ParticleCount, BatchVertexLimit / 6);
    EXPECT_EQ(GetImage(HashName("trail"))->VertexCount, int32_t(BatchVertexLimit));
    // A larger look given to a full emitter: the quads still fit one batch.
    MakeImage("big", std::vector<std::pair<float, float>>(12, {0, 0}));
    e->SourceImageID = HashName("big");
    Step();
    EXPECT_EQ(e->ParticleCount, BatchVertexLimit / 6);
    EXPECT_EQ(GetImage(HashName("trail"))->VertexCount, int32_t(BatchVertexLimit / 12 * 12));
}

// A steady emitter stops resizing its particle block once it has grown to what the emitter keeps alive, so
// its frames allocate nothing; a flood never takes more room than the destination can draw.
TEST_F(EmiterTest, TheParticleBlockGrowsByDoublingAndThenStays) {
    Emiter t = Template("steady");
    t.Number = {640, 0}; // ten a frame
    t.Life = {1, 0};     // about 640 alive
    ResourceId id = Start(t);
    Emiter* e = GetEmiter(id);
    uint32_t resizes = 0, room = 0;
    for (int frame = 0; frame < 400; ++frame) {
        Step();
        ASSERT_GE(e->ParticleRoom, e->ParticleCount);
        if (e->ParticleRoom != room) {
            EXPECT_LT(frame, 80) << "still resizing at frame " << frame;
            room = e->ParticleRoom;
            ++resizes;
        }
    }
    EXPECT_GE(e->ParticleCount, 630u);
    EXPECT_LE(resizes, 7u); // 16, 32, ... 1024
    EXPECT_EQ(StopEmiter(id), 0);
    EXPECT_EQ(e->ParticleRoom, 0u);

    Emiter flood = Template("flood");
    flood.Number = {1e6f, 0};
    ResourceId f = Start(flood);
    for (int frame = 0; frame < 3; ++frame) {
        Step();
        EXPECT_LE(GetEmiter(f)->ParticleRoom, EmiterParticleLimit(GetEmiter(f)));
    }
    EXPECT_EQ(GetEmiter(f)->ParticleCount, EmiterParticleLimit(GetEmiter(f)));
}

TEST_F(EmiterTest, ABrokenOverLifeDoesNotStopTheNextEmitter) {
    MakeAnimation("bad", {{ChannelParticleAlpha, {{0, 1}, {1, 0}}, 9}}); // an Interpolation out of range
    for (const char* overLife : {"missing", "bad"}) {
        MakeImage("second trail", {});
        // Whichever of the two names comes first in registry order is the broken one.
        const char* names[2] = {"emiter one", "emiter two"};
        if (HashName(names[1]) < HashName(names[0])) std::swap(names[0], names[1]);
        Emiter broken = Template(names[0]);
        broken.Number = {640, 0};
        broken.Velocity = {64, 0};
        broken.OverLifeAnimID = HashName(overLife);
        Emiter next = Template(names[1]);
        next.Number = {640, 0};
        next.DestinationImageID = HashName("second trail");
        ResourceId a = Start(broken), b = Start(next);
        int result = Step(2);
        EXPECT_EQ(result, strcmp(overLife, "missing") == 0 ? -1 : 0) << overLife;
        EXPECT_EQ(GetEmiter(b)->ParticleCount, 20u) << overLife;
        EXPECT_EQ(GetImage(HashName("second trail"))->VertexCount, 120) << overLife;
        // The broken one runs too, unscaled: it spawns, moves and draws its particles at their spawn colour.
        Emiter* e = GetEmiter(a);
        ASSERT_EQ(e->ParticleCount, 20u) << overLife;
        EXPECT_LT(e->Particles[0].y, 0) << overLife;
        EXPECT_EQ(e->Particles[0].Color, 0xFFFFFFFFu) << overLife;
        EXPECT_EQ(GetImage(HashName("trail"))->VertexCount, 120) << overLife;
        DestroyEmiter(a);
        DestroyEmiter(b);
        DestroyImage(HashName("second trail"));
    }
}

TEST_F(EmiterTest, ACloneRunsOnItsOwn) {
    Emiter t = Template("template");
    t.Number = {640, 0};
    ResourceId original = Start(t);
    Step(3);
    ASSERT_EQ(GetEmiter(original)->ParticleCount, 30u);
    // Gameplay's copy: the whole record, a new Name, its own destination and its ownership flags.
    MakeImage("clone trail", {});
    Emiter copy = *GetEmiter(original);
    copy.Name = const_cast<char*>("clone");
    copy.DestinationImageID = HashName("clone trail");
    copy.Flags |= EmiterGameOwned | EmiterRunTime;
    ResourceId clone = CreateEmiter(&copy);
    ASSERT_NE(clone, NoId);
    Emiter* c = GetEmiter(clone);
    EXPECT_EQ(c->ParticleCount, 0u);
    EXPECT_EQ(c->Particles, nullptr);
    EXPECT_EQ(c->StartTime, GetEmiter(original)->StartTime);

    c->Number = {1280, 0}; // a direct write steers the clone alone
    EXPECT_EQ(StopEmiter(original), 0);
    Step();
    EXPECT_EQ(GetEmiter(original)->ParticleCount, 0u);
    EXPECT_EQ(c->ParticleCount, 20u);
    EXPECT_EQ(GetImage(HashName("clone trail"))->VertexCount, 120);
    EXPECT_EQ(GetImage(HashName("trail"))->VertexCount, 180); // stopped and shown: its last quads stay
    EXPECT_EQ(GetEmiter(original)->Number.Main, 640);
    // The template may go; the clone runs on.
    EXPECT_EQ(DestroyEmiter(original), 1);
    Step();
    EXPECT_EQ(GetEmiter(clone)->ParticleCount, 40u);
}

TEST_F(EmiterTest, PauseShiftsEveryBirthAndHideEmptiesTheDestination) {
    Emiter t = Template("paused");
    t.Number = {64, 0};
    t.Life = {0.5f, 0};
    ResourceId id = Start(t);
    Step(16);
    Emiter* e = GetEmiter(id);
    ASSERT_EQ(e->ParticleCount, 16u);
    double firstBirth = e->Particles[0].Birth, start = e->StartTime;
    ASSERT_EQ(PauseEmiter(id), 0);
    double pausedAt = FrameTime;
    Step(3 * 64);
    ASSERT_EQ(PauseEmiter(id), 0); // a second pause keeps the first pause time
    EXPECT_EQ(e->PauseTime, pausedAt);
    EXPECT_EQ(e->ParticleCount, 16u); // frozen
    ASSERT_EQ(ResumeEmiter(id), 0);
    EXPECT_DOUBLE_EQ(e->Particles[0].Birth, firstBirth + 3);
    EXPECT_DOUBLE_EQ(e->StartTime, start + 3);
    EXPECT_EQ(e->PauseTime, 0);
    Step();
    EXPECT_EQ(e->ParticleCount, 17u); // none died of the pause

    // Hiding empties the destination and keeps the particles; stopping keeps the quads shown.
    Image* trail = GetImage(HashName("trail"));
    EXPECT_EQ(trail->VertexCount, 17 * 6);
    ASSERT_EQ(ShowEmiter(id, 0), 0);
    EXPECT_EQ(IsEmiterShown(id), 0);
    EXPECT_EQ(trail->VertexCount, 0);
    EXPECT_EQ(trail->Vertices, nullptr);
    EXPECT_EQ(e->ParticleCount, 17u);
    ASSERT_EQ(ShowEmiter(id, 1), 0);
    Step();
    ASSERT_EQ(StopEmiter(id), 0);
    EXPECT_EQ(e->ParticleCount, 0u);
    EXPECT_EQ(trail->VertexCount, 18 * 6);

    // A fixed emitter refuses to be shown or given a Main animation; a missing one refuses everything.
    e->Flags |= EmiterFixed;
    EXPECT_EQ(ShowEmiter(id, 0), -1);
    EXPECT_EQ(SetEmiterMainAnimID(id, overLife), -1);
    EXPECT_EQ(StartEmiter(id), 0);
    for (auto op : {StartEmiter, StopEmiter, PauseEmiter, ResumeEmiter, IsEmiterShown})
        EXPECT_EQ(op(0x77777777), -1);
}

// Frames whose quads nobody wants (a headless run) leave the destination as it was; whatever comes next, a
// wanted frame, a stop, a restart or the emitter's end, leaves it as drawing every frame would have.
TEST_F(EmiterTest, QuadsSkippedForUndrawnFramesCatchUpBeforeTheyAreSeen) {
    using Ending = void (*)(ResourceId);
    struct Case {
        const char* name;
        Ending end;
    };
    const Case cases[] = {
        {"a wanted frame", [](ResourceId) { Step(); }},
        {"stop", [](ResourceId id) { EXPECT_EQ(StopEmiter(id), 0); }},
        {"restart", [](ResourceId id) { EXPECT_EQ(StartEmiter(id), 0); }},
        {"destroy", [](ResourceId id) { EXPECT_EQ(DestroyEmiter(id), 0); }},
    };
    auto run = [this](Ending end, int32_t wanted, int32_t* verticesWhileSkipped) {
        RandomSeed = 12345;
        PrevFrameTime = FrameTime = 1000;
        Image* trail = GetImage(HashName("trail"));
        MemFree(&trail->Vertices);
        trail->VertexCount = 0;
        Emiter t = Template("skipping");
        t.Number = {64, 0};
        t.Velocity = {40, 10};
        t.Spin = {2, 1};
        t.Size = {3, 2};
        ResourceId id = Start(t);
        Step(10);
        EmiterQuadsWanted = wanted;
        Step(20);
        *verticesWhileSkipped = trail->VertexCount;
        EmiterQuadsWanted = 1;
        end(id);
        std::vector<Vertex> quads(trail->Vertices, trail->Vertices + trail->VertexCount);
        if (GetEmiter(id)) DestroyEmiter(id);
        return quads;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t drawnCount = 0, skippedCount = 0;
        std::vector<Vertex> drawn = run(c.end, 1, &drawnCount);
        std::vector<Vertex> skipped = run(c.end, 0, &skippedCount);
        EXPECT_EQ(drawnCount, 30 * 6);
        EXPECT_EQ(skippedCount, 10 * 6); // the undrawn frames wrote nothing
        ASSERT_EQ(drawn.size(), skipped.size());
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(memcmp(drawn.data(), skipped.data(), drawn.size() * sizeof(Vertex)), 0);
    }
}

// ---- The record image ------------------------------------------------------------------------------------

TEST_F(EmiterTest, TheSavedImageKeepsItsOffsetsAndLoadsWithoutParticles) {
    Emiter t = Template("saved");
    t.Number = {64, 0};
    t.Size = {5, 6};
    t.Angle = {4, 0.25f};
    t.Wind = {1, 2, 3, 0};
    t.Gravity = {-1, -2, -3, 0};
    ResourceId id = Start(t);
    Step(3);
    Emiter* e = GetEmiter(id);
    ASSERT_EQ(e->ParticleCount, 3u);

    ImageWriter w;
    ASSERT_EQ(WriteEmiterImage(e, &w), 0);
    ASSERT_EQ(w.Length, EmiterImageSize + 8 + 3 * ParticleImageSize);
    auto word = [&](uint32_t at) { return LoadWordLE(w.Bytes + at); };
    auto real = [&](uint32_t at) {
        float f;
        memcpy(&f, w.Bytes + at, 4);
        return f;
    };
    EXPECT_EQ(word(0), EmiterImageSize);
    EXPECT_STREQ(reinterpret_cast<const char*>(w.Bytes + 244), "saved");
    EXPECT_EQ(word(4), id);
    EXPECT_EQ(word(20), overLife);
    EXPECT_EQ(real(28 + 4), 2);
    EXPECT_EQ(real(44 + 8), -3);
    EXPECT_EQ(word(60), HashName("dot"));
    EXPECT_EQ(real(72 + 8 * 4), 4);     // Angle is stored before Size
    EXPECT_EQ(real(72 + 8 * 5 + 4), 6); // Size's Variation
    EXPECT_EQ(real(72 + 8 * 16), 1);    // Alpha last
    double start;
    memcpy(&start, w.Bytes + 212, 8);
    EXPECT_EQ(start, e->StartTime);
    EXPECT_EQ(word(236), 3u);
    uint32_t particles = word(240);
    EXPECT_EQ(particles, EmiterImageSize + 8);
    double birth;
    memcpy(&birth, w.Bytes + particles + ParticleImageSize + 28, 8);
    EXPECT_EQ(birth, e->Particles[1].Birth);

    // Through a package: the record comes back, the particles do not.
    EnablePackages();
    ResourceId package = OpenPackage("emiter_test.opx", FileCreateAlways, 0);
    ASSERT_NE(package, NoId);
    ASSERT_EQ(SaveEmiters(package, id, 7), 0);
    EXPECT_EQ(SaveEmiters(package, HashName("nobody"), 7), -1);
    ASSERT_EQ(DestroyEmiter(id), 0);
    EXPECT_EQ(LoadEmiters(package, id), id);
    EXPECT_EQ(LoadEmiters(package, id), NoId); // already there
    CloseAllPackages();
    Emiter* back = GetEmiter(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ParticleCount, 0u);
    EXPECT_EQ(back->Size.Variation, 6);
    EXPECT_EQ(back->Gravity.z, -3);
    EXPECT_EQ(back->StartTime, start);
}

TEST_F(EmiterTest, ABadImageIsRefused) {
    Emiter t = Template("refused");
    ImageWriter w;
    ASSERT_EQ(WriteEmiterImage(&t, &w), 0);
    std::vector<uint8_t> good(w.Bytes, w.Bytes + w.Length);
    struct Case {
        const char* what;
        uint32_t length;
        uint32_t at, word;
    } cases[] = {
        {"shorter than the record", EmiterImageSize - 1, 0, EmiterImageSize},
        {"no Name", uint32_t(good.size()), 0, 0},
        {"a Name past the end", uint32_t(good.size()), 0, 4096},
        {"a Name off its word", uint32_t(good.size()), 0, EmiterImageSize + 2},
        {"a Name without its NUL", EmiterImageSize + 4, 0, EmiterImageSize},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        StoreWordLE(bad.data() + c.at, c.word);
        ImageReader r;
        InitImageReader(&r, bad.data(), c.length);
        Emiter back;
        EXPECT_EQ(ReadEmiterImage(&r, &back), -1) << c.what;
    }
    // A particle count and block that do not fit are never read.
    std::vector<uint8_t> lying = good;
    StoreWordLE(lying.data() + 236, 0xFFFFFFFF);
    StoreWordLE(lying.data() + 240, 0xFFFFFFF0);
    ImageReader r;
    InitImageReader(&r, lying.data(), lying.size());
    Emiter back;
    ASSERT_EQ(ReadEmiterImage(&r, &back), 0);
    EXPECT_EQ(back.ParticleCount, 0u);
    EXPECT_EQ(back.Particles, nullptr);
}

// ---- Fuzz seeds
// --------------------------------------------------------------------------------------------

// The fuzzer's input is a byte of options (bit 0: its own Images and Animation, bit 1: start) and an image.
TEST_F(EmiterTest, WritesTheFuzzSeeds) {
    std::filesystem::create_directories("emiter_image_fuzz_seeds");
    auto seed = [](const char* name, uint8_t options, const Emiter* e) {
        ImageWriter w;
        ASSERT_EQ(WriteEmiterImage(e, &w), 0);
        std::ofstream out(std::string("emiter_image_fuzz_seeds/") + name, std::ios::binary);
        out.put(char(options));
        out.write(reinterpret_cast<const char*>(w.Bytes), std::streamsize(w.Length));
    };
    Emiter plain;
    InitEmiterTemplate(&plain);
    plain.Name = const_cast<char*>("seed plain");
    seed("plain", 0, &plain);

    Emiter t = Template("seed sparks");
    t.Flags |= EmiterAlignToMotion;
    t.Number = {640, 64};
    t.Life = {0.25f, 0.5f};
    t.Velocity = {100, 20};
    t.EmitRange = 1;
    t.AngVelocity = {1, 0};
    t.Weight = {1, 0.5f};
    t.Spin = {2, 1};
    t.RandomVelocity = {10, 5};
    t.RandomTime = {0.1f, 0.1f};
    t.Wind = {5, 0, 0, 0};
    t.Gravity = {0, 98, 0, 0};
    seed("sparks", 3, &t);

    // One that holds particles, as a running emitter is written.
    ResourceId id = Start(t);
    Step(2);
    seed("particles", 1, GetEmiter(id));
}

} // namespace
