// Particle emitters: spawn particles at a rate from 17 properties driven by a Main and a Variation
// Animation, age and move them under an over-life Animation, wind and gravity, and write them every frame
// as copies of a source Image into a destination Image that a sprite layer draws.
#pragma once

#include "engine/core/record_image.h"
#include "engine/core/registry.h"

#include <cstdint>

constexpr uint32_t EmiterFixed = 1;         // ShowEmiter and SetEmiterMainAnimID refuse
constexpr uint32_t EmiterShown = 2;         // the particles are written into the destination every frame
constexpr uint32_t EmiterAlignToMotion = 4; // a particle's angle follows its direction of travel
constexpr uint32_t EmiterRunning = 8;       // spawns, ages and moves (the template's default)
constexpr uint32_t EmiterGameOwned = 16;    // set by gameplay on its clones; not read here
constexpr uint32_t EmiterRunTime = 32;

// One property: its base value and its random spread.
struct EmiterProperty {
    float Main;
    float Variation;
};

struct EmiterVector {
    float x, y, z;
    uint32_t Reserved; // not read
};

// The values a particle draws at its birth (SPAWN) and the same scaled by the over-life Animation each
// frame (CURRENT): 18 floats.
struct ParticleValues {
    float Size;
    float Velocity[4]; // x y z w
    float AngVelocity;
    float AirAmount; // drawn at spawning, read by nothing after
    float Weight;
    float Spin;
    float RandomVelocity[4];
    float RandomTime;
    float Red, Green, Blue, Alpha;
};

// 204 bytes in a saved image (birth, a double, at offset 28).
struct Particle {
    float x, y; // in the destination Image's coordinates
    uint32_t Reserved0[2];
    float Angle; // radians, 0 pointing up the screen
    float Size;
    uint32_t Color; // ARGB
    double Birth;   // FrameTime of birth
    float Life;     // seconds
    float WanderTimer;
    float GravityVelocity[2];
    uint32_t Reserved1[2];
    ParticleValues Spawn;
    ParticleValues Current;
};

struct Emiter {
    char* Name;
    ResourceId Id;
    uint32_t Flags;
    ResourceId MainAnimID, VariationAnimID, OverLifeAnimID, DestinationImageID;
    EmiterVector Wind;
    EmiterVector Gravity;
    ResourceId SourceImageID;
    float EmitAngle, EmitRange; // radians
    // The 17 properties in storage order (EmiterProperties lists them).
    EmiterProperty PositionX, PositionY, Number, Life, Angle, Size, Velocity, AngVelocity, AirAmount, Weight,
        Spin, RandomVelocity, RandomTime, Red, Green, Blue, Alpha;
    float SpawnCarry; // the fraction of a particle carried to the next frame
    double StartTime;
    double PauseTime; // 0 when not paused
    uint8_t Reserved[8];
    uint32_t ParticleCount;
    Particle* Particles;   // owned
    uint32_t ParticleRoom; // particles the block holds; not in a saved image
    // The destination lags the particles: quads were not wanted when they last moved. Not in a saved image.
    uint32_t QuadsBehind;
};

constexpr uint32_t EmiterPropertyCount = 17;
// The properties in storage order, which is also their order in a saved image.
extern EmiterProperty Emiter::*const EmiterProperties[EmiterPropertyCount];

struct EmiterKind {
    using Record = Emiter;
    static constexpr uint32_t Limit = 1000000;
    static constexpr uint32_t FindThreshold = 3;
    // Every word of the template is copied but the particles: a new emitter starts without any, so a copy
    // of a running emitter's record never shares its particle block.
    static int CopyOwned(Emiter* record, const Emiter* source);
    static int FreeOwned(Emiter* record);
};

// Gameplay steers emitters by writing the records in place (GetEmiter).
extern Registry<EmiterKind> EmiterRegistry;

// 0; zero-fills, Id -1, Flags EmiterRunning, the five ids -1.
int InitEmiterTemplate(Emiter* emiter);
ResourceId CreateEmiter(const Emiter* emiter);
int64_t DestroyEmiter(ResourceId id);
int DestroyAllEmiters();
RegistryEntry<Emiter>* FindEmiter(ResourceId id);
Emiter* GetEmiter(ResourceId id);
int SortEmiters();
int EnableEmiters();

// 1 shown, 0 hidden, -1 missing.
int IsEmiterShown(ResourceId id);
// 0; -1 when missing or EmiterFixed.
int SetEmiterMainAnimID(ResourceId id, ResourceId animation);
// Show sets EmiterShown; hide clears it and empties the destination Image (the particles stay). 0; -1 when
// missing or EmiterFixed.
int ShowEmiter(ResourceId id, int show);
// Runs from now with no particles. 0 or -1.
int StartEmiter(ResourceId id);
// Stops and frees the particles; the destination keeps what it shows. 0 or -1.
int StopEmiter(ResourceId id);
// Freezes the emitter; the pause time is the first pause's. 0 or -1.
int PauseEmiter(ResourceId id);
// Runs again; a pause's length is added to the start and to every birth, so nothing jumps or dies of it.
// 0 or -1.
int ResumeEmiter(ResourceId id);

// Once per frame: every running emitter drops its dead particles, spawns and advances; every shown one writes
// its quads (a running one with no particle left empties its destination). A failure of one emitter does not
// stop the others: 0, or -1 when any step of any emitter failed.
int UpdateEmiters();
// 1 (the default): UpdateEmiters writes the quads. 0 for a frame nobody draws (the shell's headless steps):
// the particles move the same, the destinations keep their last quads, and each emitter left behind writes
// its quads again at the next frame that wants them, or before StopEmiter or its destruction frees the
// particles, so what is drawn afterwards is what drawing every frame would have shown.
extern int32_t EmiterQuadsWanted;
// Keeps the particles still alive at FrameTime, in order. 0 or -1.
int DropDeadParticles(Emiter* emiter);
// Spawns this frame's share of particles, born evenly over the frame, never more than the destination can
// hold (EmiterParticleLimit). 0 or -1.
int SpawnParticles(Emiter* emiter);
// Scales, moves, turns and colours every particle. Without its over-life Animation an emitter advances with
// neutral scaling and the result is -1. 0 or -1.
int AdvanceParticles(Emiter* emiter);
// A particle's 2-D vector (its velocity or its wander, x y z w) turned about Z as the row-vector rotation
// matrix turns it: x' = x cos - y sin, y' = x sin + y cos; z is kept and w becomes 1.
void TurnParticleVector(float* v, float angle);
// Writes one copy of the source Image's vertices per particle into the destination Image, at most
// EmiterParticleLimit particles. 0 or -1 (a missing emitter or Image).
int BuildParticleQuads(ResourceId emiter, ResourceId image);
// The most particles an emitter holds: as many copies of its source Image as one drawn batch takes (one
// vertex each when it has no source or an empty one).
uint32_t EmiterParticleLimit(const Emiter* emiter);

// The saved image: Name offset 0, Id 4, Flags 8, the four ids 12-27, Wind 28, Gravity 44, SourceImageID 60,
// EmitAngle 64, EmitRange 68, the 17 properties (Main, Variation) 72-207, spawn carry 208, start time 212
// and pause time 220 (doubles), reserved 228, particle count 236, particles offset 240; the Name at 244, then
// the 204-byte particles.
constexpr uint32_t EmiterImageSize = 244;
constexpr uint32_t ParticleImageSize = 204;
int WriteEmiterImage(const Emiter* emiter, ImageWriter* image);
// Reads an image into a template whose Name points into the image; the particles are not read (an emitter
// starts without any). -1 for a bad image or a Name offset of 0.
int ReadEmiterImage(ImageReader* image, Emiter* emiter);
// The Emiter of a package group (type 9), created from item 0; NoId when the registry is not ready or full,
// the group is missing or the image is bad.
ResourceId LoadEmiters(ResourceId package, ResourceId id);
// Writes the Emiter as a new group of the package. 0 or -1 (no such Emiter, no Name).
int SaveEmiters(ResourceId package, ResourceId id, uint32_t itemFlags);
