// The type code of every resource kind, as package groups carry it: the one list of kinds below the engine's
// dispatch (engine/resources.cpp), which gives each code its Load, Destroy and Save.
#pragma once

#include <cstdint>

// Sound and Level carry "Resource" in their names: SoundType is the Sound's decoder type and LevelType the
// type of the level in play.
enum ResourceType : uint32_t {
    MaterialType = 2,
    TextureType = 6,
    EmiterType = 9,
    AnimationType = 10,
    SpriteType = 12,
    ImageType = 13,
    FontType = 14,
    PassType = 16,
    LocalizedStringType = 17,
    SoundResourceType = 18,
    RawType = 19,
    LevelResourceType = 256,
    ButtonType = 257,
    SpeechType = 260,
    LipsyncType = 264,
    LabelType = 270,
};

// The kind's name for diagnostics ("Texture"); "unknown" for a code that names no kind.
constexpr const char* ResourceTypeName(uint32_t type) {
    switch (type) {
    case MaterialType:
        return "Material";
    case TextureType:
        return "Texture";
    case EmiterType:
        return "Emiter";
    case AnimationType:
        return "Animation";
    case SpriteType:
        return "Sprite";
    case ImageType:
        return "Image";
    case FontType:
        return "Font";
    case PassType:
        return "Pass";
    case LocalizedStringType:
        return "LocalizedString";
    case SoundResourceType:
        return "Sound";
    case RawType:
        return "Raw";
    case LevelResourceType:
        return "Level";
    case ButtonType:
        return "Button";
    case SpeechType:
        return "Speech";
    case LipsyncType:
        return "Lipsync";
    case LabelType:
        return "Label";
    }
    return "unknown";
}
