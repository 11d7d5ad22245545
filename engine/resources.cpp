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

// clang-format off
const ResourceKindRow ResourceKindTable[] = {
    {MaterialType,        LoadMaterials,        DestroyMaterial,        SaveMaterials},
    {TextureType,         LoadTextures,         DestroyTexture,         SaveTextures},
    {EmiterType,          LoadEmiters,          DestroyEmiter,          SaveEmiters},
    {AnimationType,       LoadAnimations,       DestroyAnimation,       SaveAnimations},
    {SpriteType,          LoadSprites,          DestroySprite,          SaveSprites},
    {ImageType,           LoadImages,           DestroyImage,           SaveImages},
    {FontType,            LoadFonts,            DestroyFont,            SaveFonts},
    {PassType,            LoadPasses,           DestroyPass,            SavePasses},
    {LocalizedStringType, LoadLocalizedStrings, DestroyLocalizedString, SaveLocalizedStrings},
    {SoundResourceType,   LoadSounds,           DestroySound,           SaveSounds},
    {RawType,             LoadRaws,             DestroyRaw,             SaveRaws},
    {LevelType,           LoadLevels,           DestroyLevel,           SaveLevels},
    {ButtonType,          LoadButtons,          DestroyButton,          SaveButtons},
    {SpeechType,          LoadSpeeches,         DestroySpeech,          SaveSpeeches},
    {LipsyncType,         LoadLipsyncs,         DestroyLipsync,         SaveLipsyncs},
    {LabelType,           LoadLabels,           DestroyLabel,           SaveLabels},
};
// clang-format on
const uint32_t ResourceKindTableCount = sizeof ResourceKindTable / sizeof *ResourceKindTable;

namespace {
// Every resource of one registry, in entry order (ascending id), through its kind's own Save with the
// given item flags: unlike SaveResource, a built package's Sound records take them too. The ids are taken
// first: a Save never changes its registry, but nothing then depends on that.
template <class Kind, Registry<Kind>* registry, uint32_t type>
int SaveAllOf(ResourceId package, uint32_t itemFlags) {
    const ResourceKindRow* row = FindResourceKind(type);
    if (!row || !row->Save) return 0;
    std::vector<ResourceId> ids;
    ids.reserve(registry->Count);
    for (uint32_t i = 0; i < registry->Count; ++i) ids.push_back(registry->Entries[i].Key);
    for (ResourceId id : ids)
        if (row->Save(package, id, itemFlags) != 0) return -1;
    return 0;
}

using SaveAllFn = int (*)(ResourceId package, uint32_t itemFlags);
// The group order of a built package; one line per kind, in this order.
const SaveAllFn SaveOrder[] = {
    SaveAllOf<SpriteKind, &SpriteRegistry, SpriteType>,
    SaveAllOf<ImageKind, &ImageRegistry, ImageType>,
    SaveAllOf<EmiterKind, &EmiterRegistry, EmiterType>,
    SaveAllOf<MaterialKind, &MaterialRegistry, MaterialType>,
    SaveAllOf<PassKind, &PassRegistry, PassType>,
    SaveAllOf<LocalizedStringKind, &LocalizedStringRegistry, LocalizedStringType>,
    SaveAllOf<AnimationKind, &AnimationRegistry, AnimationType>,
    SaveAllOf<FontKind, &FontRegistry, FontType>,
    SaveAllOf<LevelKind, &LevelRegistry, LevelType>,
    SaveAllOf<SoundKind, &SoundRegistry, SoundResourceType>,
    SaveAllOf<ButtonKind, &ButtonRegistry, ButtonType>,
    SaveAllOf<SpeechKind, &SpeechRegistry, SpeechType>,
    SaveAllOf<LipsyncKind, &LipsyncRegistry, LipsyncType>,
    SaveAllOf<RawKind, &RawRegistry, RawType>,
    SaveAllOf<LabelKind, &LabelRegistry, LabelType>,
    SaveAllOf<TextureKind, &TextureRegistry, TextureType>,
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
    if (!GetPackage(package)) return -1;
    if (list) {
        for (; list->Id != NoId; ++list)
            if (SaveResource(package, list->Id, list->Type, itemFlags) != 0) return -1;
        return 0;
    }
    for (SaveAllFn saveAll : SaveOrder)
        if (saveAll(package, itemFlags) != 0) return -1;
    return 0;
}
