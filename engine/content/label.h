// Labels: sets of localised texts laid out into images, redrawn whenever the strings change so that every
// caption follows the current language.
#pragma once

#include "engine/core/record_image.h"
#include "engine/core/registry.h"
#include "engine/scene/font.h"

#include <cstdint>
#include <vector>

struct Text {
    ResourceId StringID; // the LocalizedString shown
    ResourceId FontID;
    ResourceId ImageID; // the Image it is laid out into; several Texts may share one
    TextFormatting Format;
};

struct Label {
    char* Name;
    ResourceId Id;
    uint32_t Flags; // not read
    uint32_t TextCount;
    Text* Texts; // owned
};

struct LabelKind {
    using Record = Label;
    static constexpr uint32_t Limit = 1000000;
    static constexpr uint32_t FindThreshold = 3;
    static int CopyOwned(Label* record, const Label* source);
    static int FreeOwned(Label* record);
};

extern Registry<LabelKind> LabelRegistry;

// All zero, Id NoId. 0.
int InitLabelTemplate(Label* label);
ResourceId CreateLabel(const Label* label);
RegistryEntry<Label>* FindLabel(ResourceId id);
Label* GetLabel(ResourceId id);
int SortLabels();
int EnableLabels();
int64_t DestroyLabel(ResourceId id);
int DestroyAllLabels();

// Empties every Text's Image first, then lays out each Text that has a string into its Image, so Texts
// sharing an Image all show and a second refresh does not grow it. 0 or -1 (no such Label).
int RefreshLabel(ResourceId id);
// RefreshLabel for every Label, results ignored; after every package or strings.txt load.
void RefreshLabels();

// The saved image: Name offset 0, Id 4, Flags 8, TextCount 12, Texts offset 16; the Name, then the 48-byte
// Texts (StringID 0, FontID 4, ImageID 8, the TextFormatting 12).
constexpr uint32_t LabelImageSize = 20;
constexpr uint32_t TextImageSize = 48;
int WriteLabelImage(const Label* label, ImageWriter* image);
int ReadLabelImage(ImageReader* image, Label* label, std::vector<Text>* texts);
ResourceId LoadLabels(ResourceId package, ResourceId id);
int SaveLabels(ResourceId package, ResourceId id, uint32_t itemFlags);
