// The per-type dispatch table and the save order of a built package: the one place that names every kind.
#include "engine/resources.h"

#include "engine/anim/animation.h"
#include "engine/audio/sound.h"
#include "engine/content/button.h"
#include "engine/content/label.h"
#include "engine/content/level.h"
#include "engine/content/lipsync.h"
#include "engine/content/speech.h"
#include "engine/render/material.h"
#include "engine/render/pass.h"
#include "engine/render/texture.h"
#include "engine/scene/emiter.h"
#include "engine/scene/font.h"
#include "engine/scene/image.h"
#include "engine/scene/raw.h"
#include "engine/scene/sprite.h"
#include "engine/scene/strings.h"

#include <vector>

namespace {
// A Sound saved on its own keeps its record plain whatever is asked; a built package's Sound records take
// the build's flags (SaveAll below calls SaveSounds itself).
int SaveSoundAlone(ResourceId package, ResourceId id, uint32_t) {
    return SaveSounds(package, id, 0);
}
} // namespace

// clang-format off
const ResourceKindRow ResourceKindTable[] = {
    {MaterialType,        LoadMaterials,        DestroyMaterial,        SaveMaterials},
    {TextureType,         LoadTextures,         DestroyTexture,         SaveTextures,
                          ReadTextureAhead,     DropTexturesReadAhead},
    {EmiterType,          LoadEmiters,          DestroyEmiter,          SaveEmiters},
    {AnimationType,       LoadAnimations,       DestroyAnimation,       SaveAnimations},
    {SpriteType,          LoadSprites,          DestroySprite,          SaveSprites},
    {ImageType,           LoadImages,           DestroyImage,           SaveImages},
    {FontType,            LoadFonts,            DestroyFont,            SaveFonts},
    {PassType,            LoadPasses,           DestroyPass,            SavePasses},
    {LocalizedStringType, LoadLocalizedStrings, DestroyLocalizedString, SaveLocalizedStrings},
    {SoundResourceType,   LoadSounds,           DestroySound,           SaveSoundAlone},
    {RawType,             LoadRaws,             DestroyRaw,             SaveRaws,
                          nullptr,              nullptr,                ReadRawsLeftIn},
    {LevelResourceType,   LoadLevels,           DestroyLevel,           SaveLevels},
    {ButtonType,          LoadButtons,          DestroyButton,          SaveButtons},
    {SpeechType,          LoadSpeeches,         DestroySpeech,          SaveSpeeches},
    {LipsyncType,         LoadLipsyncs,         DestroyLipsync,         SaveLipsyncs},
    {LabelType,           LoadLabels,           DestroyLabel,           SaveLabels},
};
// clang-format on
const uint32_t ResourceKindTableCount = sizeof ResourceKindTable / sizeof *ResourceKindTable;

namespace {
// Every resource of one registry, in entry order (ascending id), through the kind's Save with the given item
// flags. The ids are taken first: a Save never changes its registry, but nothing then depends on that.
template <class Kind, Registry<Kind>* registry, int (*save)(ResourceId, ResourceId, uint32_t)>
int SaveAll(ResourceId package, uint32_t itemFlags) {
    std::vector<ResourceId> ids;
    ids.reserve(registry->Count);
    for (uint32_t i = 0; i < registry->Count; ++i) ids.push_back(registry->Entries[i].Key);
    for (ResourceId id : ids)
        if (save(package, id, itemFlags) != 0) return -1;
    return 0;
}

using SaveAllFn = int (*)(ResourceId package, uint32_t itemFlags);
// The group order of a built package; one line per kind, in this order.
const SaveAllFn SaveOrder[] = {
    SaveAll<SpriteKind, &SpriteRegistry, SaveSprites>,
    SaveAll<ImageKind, &ImageRegistry, SaveImages>,
    SaveAll<EmiterKind, &EmiterRegistry, SaveEmiters>,
    SaveAll<MaterialKind, &MaterialRegistry, SaveMaterials>,
    SaveAll<PassKind, &PassRegistry, SavePasses>,
    SaveAll<LocalizedStringKind, &LocalizedStringRegistry, SaveLocalizedStrings>,
    SaveAll<AnimationKind, &AnimationRegistry, SaveAnimations>,
    SaveAll<FontKind, &FontRegistry, SaveFonts>,
    SaveAll<LevelKind, &LevelRegistry, SaveLevels>,
    SaveAll<SoundKind, &SoundRegistry, SaveSounds>,
    SaveAll<ButtonKind, &ButtonRegistry, SaveButtons>,
    SaveAll<SpeechKind, &SpeechRegistry, SaveSpeeches>,
    SaveAll<LipsyncKind, &LipsyncRegistry, SaveLipsyncs>,
    SaveAll<RawKind, &RawRegistry, SaveRaws>,
    SaveAll<LabelKind, &LabelRegistry, SaveLabels>,
    SaveAll<TextureKind, &TextureRegistry, SaveTextures>,
};
} // namespace

int InstallResourceKinds() {
    SetResourceKinds(ResourceKindTable, ResourceKindTableCount);
    return 0;
}

int EnablePackagesAndKinds() {
    InstallResourceKinds();
    return EnablePackages();
}

int SaveResources(ResourceId package, const PackageGroupKey* list, uint32_t itemFlags) {
    // The directory is written once, behind the last item, rather than after every item.
    if (HoldPackageDirectory(package) != 0) return -1;
    int result = 0;
    if (list) {
        for (; list->Id != NoId && result == 0; ++list)
            result = SaveResource(package, list->Id, list->Type, itemFlags);
    } else {
        for (SaveAllFn saveAll : SaveOrder)
            if ((result = saveAll(package, itemFlags)) != 0) break;
    }
    if (ReleasePackageDirectory(package) != 0) result = -1;
    return result;
}
