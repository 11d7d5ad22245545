// The saved image of an Emiter: the record, its Name and its particles, field by field.
#include "engine/scene/emiter.h"

#include "engine/package/package.h"

#include <cstring>

namespace {

// Converts an Emiter to and from a flat byte image with fixed offsets, and plugs both directions
// into the package's record-group calls. WriteEmiterImage lays down the fixed record first, then
// appends the Name and the particle block behind it, with their offsets at 0 and 240.
// ReadEmiterImage takes the same record back but leaves the particles out, so a save and load
// keeps the settings and clocks only. Both directions spell the offsets out separately, so a
// layout change must be made in both.
constexpr uint32_t ParticleValueCount = 18;

// The 18 values in their saved order.
void ValueWords(const ParticleValues& v, float* out) {
    // One value too many here does not compile, but raising the count alone leaves zeros at the
    // end and makes Spawn overrun the place of Current in PutParticle.
    const float words[ParticleValueCount] = {
        v.Size,
        v.Velocity[0],
        v.Velocity[1],
        v.Velocity[2],
        v.Velocity[3],
        v.AngVelocity,
        v.AirAmount,
        v.Weight,
        v.Spin,
        v.RandomVelocity[0],
        v.RandomVelocity[1],
        v.RandomVelocity[2],
        v.RandomVelocity[3],
        v.RandomTime,
        v.Red,
        v.Green,
        v.Blue,
        v.Alpha,
    };
    for (uint32_t i = 0; i < ParticleValueCount; ++i) out[i] = words[i];
}

void PutVector(ImageWriter* image, uint64_t at, const EmiterVector& v) {
    PutImageF32(image, at, v.x);
    PutImageF32(image, at + 4, v.y);
    PutImageF32(image, at + 8, v.z);
    PutImageU32(image, at + 12, v.Reserved);
}

EmiterVector GetVector(ImageReader* image, uint64_t at) {
    return {ImageF32(image, at), ImageF32(image, at + 4), ImageF32(image, at + 8), ImageU32(image, at + 12)};
}

// Birth is eight bytes wide at offset 28, so Life follows at 36. The 18 Spawn values fill 60 to
// 131 and the 18 Current values 132 to 203.
void PutParticle(ImageWriter* image, uint64_t at, const Particle& p) {
    PutImageF32(image, at + 0, p.x);
    PutImageF32(image, at + 4, p.y);
    PutImageU32(image, at + 8, p.Reserved0[0]);
    PutImageU32(image, at + 12, p.Reserved0[1]);
    PutImageF32(image, at + 16, p.Angle);
    PutImageF32(image, at + 20, p.Size);
    PutImageU32(image, at + 24, p.Color);
    PutImageF64(image, at + 28, p.Birth);
    PutImageF32(image, at + 36, p.Life);
    PutImageF32(image, at + 40, p.WanderTimer);
    PutImageF32(image, at + 44, p.GravityVelocity[0]);
    PutImageF32(image, at + 48, p.GravityVelocity[1]);
    PutImageU32(image, at + 52, p.Reserved1[0]);
    PutImageU32(image, at + 56, p.Reserved1[1]);
    float words[ParticleValueCount];
    ValueWords(p.Spawn, words);
    for (uint32_t i = 0; i < ParticleValueCount; ++i) PutImageF32(image, at + 60 + 4 * i, words[i]);
    ValueWords(p.Current, words);
    for (uint32_t i = 0; i < ParticleValueCount; ++i) PutImageF32(image, at + 132 + 4 * i, words[i]);
}

} // namespace

int WriteEmiterImage(const Emiter* emiter, ImageWriter* image) {
    if (!emiter || !emiter->Name || !emiter->Name[0]) return -1;
    // A count without a block would make the particle loop below read through null.
    if (emiter->ParticleCount != 0 && !emiter->Particles) return -1;
    if (InitImageWriter(image, EmiterImageSize) != 0) return -1;
    PutImageU32(image, 4, emiter->Id);
    PutImageU32(image, 8, emiter->Flags);
    PutImageU32(image, 12, emiter->MainAnimID);
    PutImageU32(image, 16, emiter->VariationAnimID);
    PutImageU32(image, 20, emiter->OverLifeAnimID);
    PutImageU32(image, 24, emiter->DestinationImageID);
    PutVector(image, 28, emiter->Wind);
    PutVector(image, 44, emiter->Gravity);
    PutImageU32(image, 60, emiter->SourceImageID);
    PutImageF32(image, 64, emiter->EmitAngle);
    PutImageF32(image, 68, emiter->EmitRange);
    // The order of EmiterProperties is part of the format. Size, at index 5, has its Main at 112
    // and its Variation at 116; Alpha, at index 16, ends at 207, just before SpawnCarry.
    for (uint32_t i = 0; i < EmiterPropertyCount; ++i) {
        const EmiterProperty& p = emiter->*EmiterProperties[i];
        PutImageF32(image, 72 + 8 * i, p.Main);
        PutImageF32(image, 76 + 8 * i, p.Variation);
    }
    PutImageF32(image, 208, emiter->SpawnCarry);
    PutImageF64(image, 212, emiter->StartTime);
    PutImageF64(image, 220, emiter->PauseTime);
    memcpy(image->Bytes + 228, emiter->Reserved, sizeof emiter->Reserved); // carried, never read
    PutImageU32(image, 236, emiter->ParticleCount);
    // The Name goes in before the particles, which fixes their order behind the record: "saved"
    // sits at 244 and, with its NUL and padding, puts the particles at 252.
    AppendImageCStr(image, 0, emiter->Name);
    // The count is widened first, so a large one cannot wrap the product at 32 bits.
    int64_t particles = ReserveImageBlock(image, 240, uint64_t(emiter->ParticleCount) * ParticleImageSize);
    // A result that is not positive skips the loop, so it is never turned into an unsigned offset.
    for (uint32_t i = 0; i < emiter->ParticleCount && particles > 0; ++i)
        PutParticle(image, uint64_t(particles) + uint64_t(i) * ParticleImageSize, emiter->Particles[i]);
    // The puts are not checked one by one; a failure recorded in the writer is reported here.
    return image->Failed ? -1 : 0;
}

// The template comes first, so the fields the image does not supply, such as Particles and
// ParticleCount, hold defined values even when the read fails.
int ReadEmiterImage(ImageReader* image, Emiter* emiter) {
    InitEmiterTemplate(emiter);
    // This check must stay ahead of the memcpy from image->Bytes below, which does no bounds check
    // of its own. An image one byte shorter than the record is refused.
    if (!ImageHas(image, EmiterImageSize)) return -1;
    // The pointer is stored as ImageCStr gives it, with no copy made here; the cast only suits the
    // field's type and does not make the text writable. A null Name fails the read at the end.
    emiter->Name = const_cast<char*>(ImageCStr(image, ImageU32(image, 0)));
    emiter->Id = ImageU32(image, 4);
    emiter->Flags = ImageU32(image, 8);
    emiter->MainAnimID = ImageU32(image, 12);
    emiter->VariationAnimID = ImageU32(image, 16);
    emiter->OverLifeAnimID = ImageU32(image, 20);
    emiter->DestinationImageID = ImageU32(image, 24);
    emiter->Wind = GetVector(image, 28);
    emiter->Gravity = GetVector(image, 44);
    emiter->SourceImageID = ImageU32(image, 60);
    emiter->EmitAngle = ImageF32(image, 64);
    emiter->EmitRange = ImageF32(image, 68);
    for (uint32_t i = 0; i < EmiterPropertyCount; ++i)
        emiter->*EmiterProperties[i] = {ImageF32(image, 72 + 8 * i), ImageF32(image, 76 + 8 * i)};
    emiter->SpawnCarry = ImageF32(image, 208);
    emiter->StartTime = ImageF64(image, 212);
    emiter->PauseTime = ImageF64(image, 220);
    memcpy(emiter->Reserved, image->Bytes + 228, sizeof emiter->Reserved);
    // The particle count and block (236, 240) are not read: a loaded emitter starts without particles.
    if (image->Failed || !emiter->Name) return -1;
    return 0;
}

// ReadEmiterImage and CreateEmiter are handed over as callbacks. An id that is still registered
// gives NoId, so a reload needs the old emitter destroyed first.
ResourceId LoadEmiters(ResourceId package, ResourceId id) {
    return LoadRecordGroup(&EmiterRegistry, package, id, EmiterType, ReadEmiterImage, CreateEmiter);
}

// An id with no emitter behind it gives -1.
int SaveEmiters(ResourceId package, ResourceId id, uint32_t itemFlags) {
    return SaveRecordGroup(&EmiterRegistry, package, id, EmiterType, itemFlags, WriteEmiterImage);
}
