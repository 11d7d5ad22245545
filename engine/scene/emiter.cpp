// The Emiter kind: its registry, the run-state operations and the per-frame update of every emitter.
#include "engine/scene/emiter.h"

#include "engine/anim/animation.h"
#include "engine/core/base.h"
#include "engine/scene/image.h"
#include "engine/scene/sprite.h"
#include "engine/timer/clock.h"

#include <cmath>
#include <numbers>

Registry<EmiterKind> EmiterRegistry;
int32_t EmiterQuadsWanted = 1;

EmiterProperty Emiter::*const EmiterProperties[EmiterPropertyCount] = {
    &Emiter::PositionX, &Emiter::PositionY,      &Emiter::Number,      &Emiter::Life,      &Emiter::Angle,
    &Emiter::Size,      &Emiter::Velocity,       &Emiter::AngVelocity, &Emiter::AirAmount, &Emiter::Weight,
    &Emiter::Spin,      &Emiter::RandomVelocity, &Emiter::RandomTime,  &Emiter::Red,       &Emiter::Green,
    &Emiter::Blue,      &Emiter::Alpha,
};

namespace {

constexpr float TwoPi = 6.283185307179586f;

// A fresh draw in [0, 1].
float Draw() {
    return float(Random(65536)) / 65535.0f;
}

// A channel of an Animation, leaving the preset when the Animation, its Curves or the channel are missing
// (what EvaluateAnimation gives by id; the records are looked up once per emitter and frame instead).
float ReadChannel(Animation* animation, uint32_t channel, float time, float preset) {
    float value = preset;
    if (animation && animation->CurveCount != 0 && animation->Curves) {
        if (EvaluateChannel(animation, channel, time, &value) != 0) value = preset;
    }
    return value;
}

// The Main and Variation animations of one emitter at one time.
struct PropertyCurves {
    Animation* Main;
    Animation* Variation;
    float Time;
};

float Additive(const PropertyCurves& c, const EmiterProperty& p, uint32_t channel) {
    float m = ReadChannel(c.Main, channel, c.Time, 0.0f);
    float v = ReadChannel(c.Variation, channel, c.Time, 0.0f);
    return (p.Main + m) + (p.Variation + v) * Draw();
}

float Multiplicative(const PropertyCurves& c, const EmiterProperty& p, uint32_t channel) {
    float m = ReadChannel(c.Main, channel, c.Time, 1.0f);
    float v = ReadChannel(c.Variation, channel, c.Time, 1.0f);
    return p.Main * m + p.Variation * v * Draw();
}

} // namespace

void TurnParticleVector(float* v, float angle) {
    float c, s;
    const double a = angle;
    if (angle == 0.0f) {
        // A turn by zero (every frame of a particle that does not spin): the cosine of a zero is 1 and its
        // sine is that zero, sign and all.
        c = 1.0f;
        s = angle;
    } else if (v[0] == 0.0f && v[1] == 0.0f && a > 0.0 && a <= 2 * std::numbers::pi) {
        // A vector of no length (the wander of an emitter that does not wander, turned every frame) stays
        // zero: only the zeros' signs follow the turn, and they are the products' with the cosine and the
        // sine, whose signs on 0 to 2 pi are the quadrant's (no float angle lies on a quadrant's edge).
        c = a > std::numbers::pi / 2 && a < 3 * std::numbers::pi / 2 ? -1.0f : 1.0f;
        s = a > std::numbers::pi ? -1.0f : 1.0f;
    } else {
        c = std::cos(angle);
        s = std::sin(angle);
    }
    float x = v[0], y = v[1];
    v[0] = x * c - y * s;
    v[1] = x * s + y * c;
    v[3] = 1.0f;
}

namespace {

void FreeParticles(Emiter* emiter) {
    MemFree(&emiter->Particles);
    emiter->ParticleCount = emiter->ParticleRoom = 0;
}

// Writes the quads a skipped frame left unwritten, before the particles they come from are freed.
void CatchUpQuads(Emiter* emiter) {
    if (emiter->QuadsBehind && (emiter->Flags & EmiterShown) && emiter->ParticleCount != 0)
        BuildParticleQuads(emiter->Id, emiter->DestinationImageID);
    emiter->QuadsBehind = 0;
}

// Room for at least `needed` particles, never more than `limit`. The block grows by doubling, so a steady
// emitter soon stops resizing it and its frames allocate nothing. -1 when it cannot grow.
int ReserveParticles(Emiter* emiter, uint32_t needed, uint32_t limit) {
    if (emiter->Particles && needed <= emiter->ParticleRoom) return 0;
    uint64_t room = emiter->Particles ? uint64_t(emiter->ParticleRoom) * 2 : 0;
    if (room < 16) room = 16;
    if (room < needed) room = needed;
    if (room > limit) room = limit < needed ? needed : limit;
    if (!MemAlloc(&emiter->Particles, size_t(room) * sizeof(Particle))) return -1;
    emiter->ParticleRoom = uint32_t(room);
    return 0;
}

void EmptyDestination(const Emiter* emiter) {
    if (Image* destination = GetImage(emiter->DestinationImageID)) {
        destination->VertexCount = 0;
        MemFree(&destination->Vertices);
    }
}

void SpawnOne(const Emiter* e, Animation* main, Animation* variation, double birth, Particle* p) {
    PropertyCurves c{main, variation, float(birth - e->StartTime)};
    p->Birth = birth;
    p->x = Additive(c, e->PositionX, ChannelOffsetX);
    p->y = Additive(c, e->PositionY, ChannelOffsetY);
    p->Life = Multiplicative(c, e->Life, ChannelLife);
    p->Spawn.Size = Multiplicative(c, e->Size, ChannelSize);
    p->Angle = Additive(c, e->Angle, ChannelAngle);
    float speed = Multiplicative(c, e->Velocity, ChannelVelocity);
    // The direction's spread and offset come from the Main animation alone.
    float range = ReadChannel(main, ChannelEmitRange, c.Time, 0.0f);
    float offset = ReadChannel(main, ChannelEmitAngle, c.Time, 0.0f);
    float direction = e->EmitAngle + offset + (e->EmitRange + range) * (Draw() - 0.5f);
    p->Spawn.Velocity[0] = speed * std::sin(direction);
    p->Spawn.Velocity[1] = -speed * std::cos(direction);
    if (e->Flags & EmiterAlignToMotion) p->Angle = direction;
    p->Spawn.AngVelocity = Multiplicative(c, e->AngVelocity, ChannelAngVelocity);
    p->Spawn.AirAmount = Multiplicative(c, e->AirAmount, ChannelAirAmount);
    p->Spawn.Weight = Multiplicative(c, e->Weight, ChannelWeight);
    p->Spawn.Spin = Multiplicative(c, e->Spin, ChannelSpin);
    float wander = Multiplicative(c, e->RandomVelocity, ChannelRandomVelocity);
    float towards = TwoPi * Draw();
    p->Spawn.RandomVelocity[0] = wander * std::sin(towards);
    p->Spawn.RandomVelocity[1] = -wander * std::cos(towards);
    p->Spawn.RandomTime = Multiplicative(c, e->RandomTime, ChannelRandomTime);
    p->WanderTimer = 0.0f;
    p->Spawn.Red = Multiplicative(c, e->Red, ChannelParticleRed);
    p->Spawn.Green = Multiplicative(c, e->Green, ChannelParticleGreen);
    p->Spawn.Blue = Multiplicative(c, e->Blue, ChannelParticleBlue);
    p->Spawn.Alpha = Multiplicative(c, e->Alpha, ChannelParticleAlpha);
}

// The over-life Animation's Curve of each channel a particle's values scale by, looked up once a frame.
struct OverLifeCurves {
    const Animation* Source = nullptr;
    const Curve* Of[ChannelCount] = {};
};

OverLifeCurves FindOverLifeCurves(Animation* animation) {
    OverLifeCurves c;
    c.Source = animation;
    if (!animation || animation->CurveCount == 0 || !animation->Curves) return c;
    for (uint32_t channel = ChannelSize; channel <= ChannelParticleAlpha; ++channel)
        c.Of[channel] = GetChannelCurve(animation, channel);
    return c;
}

// CURRENT := SPAWN, scaled by every over-life channel the Animation has at the age fraction.
void ScaleOverLife(const OverLifeCurves& curves, float age, Particle* p) {
    ParticleValues& v = p->Current;
    v = p->Spawn;
    auto scale = [&](uint32_t channel) {
        float value = 1.0f;
        const Curve* curve = curves.Of[channel];
        if (curve && EvaluateCurve(curves.Source, curve, age, &value) != 0) value = 1.0f;
        return value;
    };
    v.Size *= scale(ChannelSize);
    float speed = scale(ChannelVelocity);
    v.Velocity[0] *= speed;
    v.Velocity[1] *= speed;
    v.AngVelocity *= scale(ChannelAngVelocity);
    v.Weight *= scale(ChannelWeight);
    v.Spin *= scale(ChannelSpin);
    float wander = scale(ChannelRandomVelocity);
    v.RandomVelocity[0] *= wander;
    v.RandomVelocity[1] *= wander;
    v.RandomTime *= scale(ChannelRandomTime);
    v.Red *= scale(ChannelParticleRed);
    v.Green *= scale(ChannelParticleGreen);
    v.Blue *= scale(ChannelParticleBlue);
    v.Alpha *= scale(ChannelParticleAlpha);
}

} // namespace

int EmiterKind::CopyOwned(Emiter* record, const Emiter* source) {
    (void)source;
    record->ParticleCount = record->ParticleRoom = record->QuadsBehind = 0;
    record->Particles = nullptr;
    return 0;
}

int EmiterKind::FreeOwned(Emiter* record) {
    CatchUpQuads(record);
    FreeParticles(record);
    return 0;
}

int InitEmiterTemplate(Emiter* emiter) {
    *emiter = Emiter{};
    emiter->Id = NoId;
    emiter->Flags = EmiterRunning;
    emiter->MainAnimID = emiter->VariationAnimID = emiter->OverLifeAnimID = NoId;
    emiter->DestinationImageID = emiter->SourceImageID = NoId;
    return 0;
}

ResourceId CreateEmiter(const Emiter* emiter) {
    return RegistryCreate(&EmiterRegistry, emiter);
}
int64_t DestroyEmiter(ResourceId id) {
    return RegistryDestroy(&EmiterRegistry, id);
}
int DestroyAllEmiters() {
    return RegistryDestroyAll(&EmiterRegistry);
}
RegistryEntry<Emiter>* FindEmiter(ResourceId id) {
    return RegistryFind(&EmiterRegistry, id);
}
Emiter* GetEmiter(ResourceId id) {
    return RegistryGet(&EmiterRegistry, id);
}
int SortEmiters() {
    return RegistrySort(&EmiterRegistry);
}
int EnableEmiters() {
    return RegistryEnable(&EmiterRegistry);
}

int IsEmiterShown(ResourceId id) {
    Emiter* e = GetEmiter(id);
    if (!e) return -1;
    return (e->Flags & EmiterShown) ? 1 : 0;
}

int SetEmiterMainAnimID(ResourceId id, ResourceId animation) {
    Emiter* e = GetEmiter(id);
    if (!e || (e->Flags & EmiterFixed)) return -1;
    e->MainAnimID = animation;
    return 0;
}

int ShowEmiter(ResourceId id, int show) {
    Emiter* e = GetEmiter(id);
    if (!e || (e->Flags & EmiterFixed)) return -1;
    if (show) {
        e->Flags |= EmiterShown;
        return 0;
    }
    e->Flags &= ~EmiterShown;
    e->QuadsBehind = 0;
    EmptyDestination(e);
    return 0;
}

int StartEmiter(ResourceId id) {
    Emiter* e = GetEmiter(id);
    if (!e) return -1;
    CatchUpQuads(e);
    e->Flags |= EmiterRunning;
    e->PauseTime = 0;
    e->StartTime = FrameTime;
    FreeParticles(e);
    return 0;
}

int StopEmiter(ResourceId id) {
    Emiter* e = GetEmiter(id);
    if (!e) return -1;
    CatchUpQuads(e);
    e->Flags &= ~EmiterRunning;
    e->StartTime = e->PauseTime = 0;
    FreeParticles(e);
    return 0;
}

int PauseEmiter(ResourceId id) {
    Emiter* e = GetEmiter(id);
    if (!e) return -1;
    e->Flags &= ~EmiterRunning;
    if (e->PauseTime == 0) e->PauseTime = FrameTime;
    return 0;
}

int ResumeEmiter(ResourceId id) {
    Emiter* e = GetEmiter(id);
    if (!e) return -1;
    e->Flags |= EmiterRunning;
    if (e->PauseTime != 0) {
        double d = FrameTime - e->PauseTime;
        e->StartTime += d;
        for (uint32_t i = 0; i < e->ParticleCount; ++i) e->Particles[i].Birth += d;
        e->PauseTime = 0;
    }
    return 0;
}

uint32_t EmiterParticleLimit(const Emiter* emiter) {
    const Image* source = GetImage(emiter->SourceImageID);
    uint32_t perParticle = source && source->VertexCount > 0 ? uint32_t(source->VertexCount) : 1;
    return BatchVertexLimit / perParticle;
}

int DropDeadParticles(Emiter* emiter) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < emiter->ParticleCount; ++i) {
        const Particle& p = emiter->Particles[i];
        if (!(p.Birth + p.Life >= FrameTime)) continue;
        if (kept != i) emiter->Particles[kept] = p;
        ++kept;
    }
    if (kept == 0) FreeParticles(emiter);
    emiter->ParticleCount = kept;
    return 0;
}

int SpawnParticles(Emiter* emiter) {
    double dt = FrameTime - PrevFrameTime;
    Animation* main = GetAnimation(emiter->MainAnimID);
    Animation* variation = GetAnimation(emiter->VariationAnimID);
    PropertyCurves atFrame{main, variation, float(PrevFrameTime - emiter->StartTime)};
    double count = dt * Multiplicative(atFrame, emiter->Number, ChannelNumber) + emiter->SpawnCarry;
    double whole = std::trunc(count);
    emiter->SpawnCarry = float(count - whole);
    if (!(whole > 0)) return 0;
    // Beyond what the destination can show, the rest of this frame's particles are not born.
    uint32_t limit = EmiterParticleLimit(emiter);
    uint32_t room = emiter->ParticleCount < limit ? limit - emiter->ParticleCount : 0;
    uint32_t n = whole < double(room) ? uint32_t(whole) : room;
    if (n == 0) return 0;
    if (ReserveParticles(emiter, emiter->ParticleCount + n, limit) != 0) return -1;
    Particle* fresh = emiter->Particles + emiter->ParticleCount;
    emiter->ParticleCount += n;
    double step = dt / double(whole);
    for (uint32_t k = 1; k <= n; ++k) {
        Particle* p = &fresh[k - 1];
        *p = Particle{};
        SpawnOne(emiter, main, variation, PrevFrameTime + double(k) * step, p);
    }
    return 0;
}

int AdvanceParticles(Emiter* emiter) {
    Animation* overLife = GetAnimation(emiter->OverLifeAnimID);
    const OverLifeCurves curves = FindOverLifeCurves(overLife);
    float dt = float(FrameTime - PrevFrameTime);
    for (uint32_t i = 0; i < emiter->ParticleCount; ++i) {
        Particle* p = &emiter->Particles[i];
        ScaleOverLife(curves, float((FrameTime - p->Birth) / p->Life), p);
        const ParticleValues& v = p->Current;
        float dx = dt * (v.Velocity[0] + v.RandomVelocity[0] + emiter->Wind.x + p->GravityVelocity[0]);
        float dy = dt * (v.Velocity[1] + v.RandomVelocity[1] + emiter->Wind.y + p->GravityVelocity[1]);
        p->x += dx;
        p->y += dy;
        if (!(emiter->Flags & EmiterAlignToMotion))
            p->Angle += v.Spin * dt;
        else if (dx != 0.0f || dy != 0.0f) // a particle that did not move keeps its direction
            p->Angle = std::atan2(dx, -dy);
        p->GravityVelocity[0] += v.Weight * dt * emiter->Gravity.x;
        p->GravityVelocity[1] += v.Weight * dt * emiter->Gravity.y;
        p->WanderTimer += dt;
        if (!(v.RandomTime > p->WanderTimer)) {
            p->WanderTimer = 0.0f;
            TurnParticleVector(p->Spawn.RandomVelocity, TwoPi * Draw());
        }
        TurnParticleVector(p->Spawn.Velocity, v.AngVelocity * dt);
        const float rgba[4] = {v.Red, v.Green, v.Blue, v.Alpha};
        p->Color = PackColor(rgba);
        p->Size = v.Size;
    }
    return overLife ? 0 : -1;
}

int BuildParticleQuads(ResourceId emiterId, ResourceId imageId) {
    Emiter* e = GetEmiter(emiterId);
    const Image* source = e ? GetImage(e->SourceImageID) : nullptr;
    Image* destination = GetImage(imageId);
    // Writing an Image into itself would read vertices from the block being resized.
    if (!source || !destination || source == destination || source->VertexCount < 0) return -1;
    uint32_t perParticle = uint32_t(source->VertexCount);
    uint32_t particles = e->ParticleCount;
    if (perParticle == 0 || particles == 0) return 0;
    // Never more than one batch: an Image larger than that would not be drawn at all.
    if (particles > BatchVertexLimit / perParticle) particles = BatchVertexLimit / perParticle;
    uint32_t n = perParticle * particles;
    if (!MemAlloc(&destination->Vertices, size_t(n) * sizeof(Vertex))) return -1;
    destination->VertexCount = int32_t(n);
    Vertex* out = destination->Vertices;
    for (uint32_t i = 0; i < particles; ++i) {
        const Particle& p = e->Particles[i];
        float c = std::cos(p.Angle), s = std::sin(p.Angle);
        for (uint32_t k = 0; k < perParticle; ++k) {
            const Vertex& in = source->Vertices[k];
            *out = in;
            out->x = (in.x * c - in.y * s) * p.Size + p.x;
            out->y = (in.y * c + in.x * s) * p.Size + p.y;
            out->Diffuse = ModulateBytes(in.Diffuse, p.Color);
            ++out;
        }
    }
    destination->MaterialID = source->MaterialID;
    return 0;
}

int UpdateEmiters() {
    if (!EmiterRegistry.Ready || EmiterRegistry.Count == 0) return 0;
    int result = 0;
    for (uint32_t i = 0; i < EmiterRegistry.Count; ++i) {
        Emiter* e = EmiterRegistry.Entries[i].Rec;
        // One emitter's failure is its own: the others are still updated and drawn.
        if (e->Flags & EmiterRunning) {
            if (DropDeadParticles(e) != 0) result = -1;
            if (SpawnParticles(e) != 0) result = -1;
            if (AdvanceParticles(e) != 0) result = -1;
        }
        if (!(e->Flags & EmiterShown)) continue;
        // A running emitter whose particles have all died shows none, not the last ones frozen in place; a
        // stopped one keeps its last quads until it is hidden.
        if ((e->Flags & EmiterRunning) && e->ParticleCount == 0) {
            EmptyDestination(e);
            e->QuadsBehind = 0;
        } else if (!EmiterQuadsWanted) {
            e->QuadsBehind = 1;
        } else {
            e->QuadsBehind = 0;
            if (BuildParticleQuads(e->Id, e->DestinationImageID) != 0) result = -1;
        }
    }
    return result;
}
