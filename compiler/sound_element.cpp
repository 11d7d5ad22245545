// <Sound>: an Ogg Vorbis sound; CreateSound opens its file at the closing tag. The category of a play is
// not an attribute: the callers of PlaySound give it.
#include "compiler/definition.h"
#include "compiler/rules.h"

#include "engine/audio/audio.h"
#include "engine/audio/sound.h"

#include <iterator>

namespace {

const AttributeRule SoundAttributes[] = {
    {"Name", AttributeString, offsetof(Sound, Name)},
    {"Flags", AttributeInteger, offsetof(Sound, Flags)},
    {"FileName", AttributeString, offsetof(Sound, FileName)},
    {"Type", AttributeInteger, offsetof(Sound, Type)},
    {"Volume", AttributeReal, offsetof(Sound, Volume)},
    {"Pan", AttributeReal, offsetof(Sound, Pan)},
    {"Frequency", AttributeReal, offsetof(Sound, Frequency)},
};

const KindRule SoundKindRule = {
    .Limit = SoundKind::Limit,
    .Count = [] { return SoundRegistry.Count; },
    .Exists = [](ResourceId id) { return FindSound(id) != nullptr; },
    .Close = nullptr,
    .Create = [](const void* entry) { return CreateSound(static_cast<const Sound*>(entry)); },
    .Release = nullptr,
    // Sounds need the sound card: the registry is ready again only while audio runs.
    .Reset =
        [] {
            bool running = SoundDevice != nullptr;
            if (SoundRegistry.Count != 0 && DestroyAllSounds() != 0) return -1;
            SoundRegistry.Ready = running ? 1 : 0;
            return 0;
        },
};

} // namespace

extern const ElementRule SoundElement = {
    .Tag = "<Sound>",
    .Close = {"</Sound>"},
    .Size = sizeof(Sound),
    .Attributes = SoundAttributes,
    .AttributeCount = uint32_t(std::size(SoundAttributes)),
    .Children = nullptr,
    .ChildCount = 0,
    .Init = [](void* entry) { return InitSoundTemplate(static_cast<Sound*>(entry)); },
    .Top = &SoundKindRule,
};
