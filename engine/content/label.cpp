// The Label kind on the registry, its record image, and the refresh that lays its texts out anew.
#include "engine/content/label.h"

#include "engine/content/text_format_image.h"
#include "engine/package/package.h"
#include "engine/scene/strings.h"

#include <vector>

// Keeps Labels in a registry and turns their Texts into glyphs laid out in Images. CreateLabel
// stores a copy of a template; RefreshLabel later looks up each string and lays it out. Strings,
// Fonts and Images are held by id only, so a refresh picks up whatever those ids name at that
// moment. ReadLabelImage and WriteLabelImage convert between a Label and its bytes, and LoadLabels
// and SaveLabels pass them to the shared group routines.
Registry<LabelKind> LabelRegistry;

// Gives the record its own array, so the caller's Texts may go once the Label is created.
int LabelKind::CopyOwned(Label* record, const Label* source) {
    return CopyBlock(&record->Texts, source->Texts, size_t(source->TextCount) * sizeof(Text));
}
// Frees the array alone; the strings, fonts and Images its ids name stay alive.
int LabelKind::FreeOwned(Label* record) {
    return MemFree(&record->Texts);
}

int InitLabelTemplate(Label* label) {
    *label = Label{};
    label->Id = NoId;
    return 0;
}

ResourceId CreateLabel(const Label* label) {
    // A count without an array is refused before CopyOwned would copy from null; a Label with no
    // Texts is valid.
    if (!label || (label->TextCount != 0 && !label->Texts)) return NoId;
    return RegistryCreate(&LabelRegistry, label);
}
RegistryEntry<Label>* FindLabel(ResourceId id) {
    return RegistryFind(&LabelRegistry, id);
}
Label* GetLabel(ResourceId id) {
    return RegistryGet(&LabelRegistry, id);
}
int SortLabels() {
    return RegistrySort(&LabelRegistry);
}
int EnableLabels() {
    return RegistryEnable(&LabelRegistry);
}
int64_t DestroyLabel(ResourceId id) {
    return RegistryDestroy(&LabelRegistry, id);
}
int DestroyAllLabels() {
    return RegistryDestroyAll(&LabelRegistry);
}

int RefreshLabel(ResourceId id) {
    Label* label = GetLabel(id);
    if (!label) return -1;
    // Emptying needs its own pass because layout adds to what an Image holds: with PLAY and CLICK
    // sharing one, emptying inside the second loop would wipe PLAY before CLICK went in.
    for (uint32_t i = 0; i < label->TextCount; ++i) EmptyTextImage(label->Texts[i].ImageID);
    for (uint32_t i = 0; i < label->TextCount; ++i) {
        const Text& text = label->Texts[i];
        // A Text whose string is not loaded adds nothing, and the refresh still returns 0.
        if (const char16_t* string = GetText(text.StringID))
            LayoutText(text.FontID, text.ImageID, string, &text.Format);
    }
    return 0;
}

// Emptying works per Label, so an Image used by two Labels ends up with the Texts of the one
// refreshed last.
void RefreshLabels() {
    // The ids first: a refresh never changes the registry, but nothing then depends on that.
    std::vector<ResourceId> ids(LabelRegistry.Count);
    for (uint32_t i = 0; i < LabelRegistry.Count; ++i) ids[i] = LabelRegistry.Entries[i].Key;
    for (ResourceId id : ids) RefreshLabel(id);
}

int WriteLabelImage(const Label* label, ImageWriter* image) {
    if (!label || !label->Name || !label->Name[0]) return -1;
    if (label->TextCount != 0 && !label->Texts) return -1;
    if (InitImageWriter(image, LabelImageSize) != 0) return -1;
    PutImageU32(image, 4, label->Id);
    PutImageU32(image, 8, label->Flags);
    PutImageU32(image, 12, label->TextCount);
    AppendImageCStr(image, 0, label->Name);
    // The Texts follow the Name: with a seven-letter name they start at 20 + 8 = 28, and the
    // second is at 76.
    int64_t texts = ReserveImageBlock(image, 16, uint64_t(label->TextCount) * TextImageSize);
    for (uint32_t i = 0; i < label->TextCount && texts > 0; ++i) {
        uint64_t at = uint64_t(texts) + uint64_t(i) * TextImageSize;
        const Text& text = label->Texts[i];
        PutImageU32(image, at, text.StringID);
        PutImageU32(image, at + 4, text.FontID);
        PutImageU32(image, at + 8, text.ImageID);
        PutTextFormatting(image, at + 12, &text.Format);
    }
    return image->Failed ? -1 : 0;
}

// The template owns nothing: Name points into the image's bytes and Texts into the caller's
// vector, so both must outlive its use.
int ReadLabelImage(ImageReader* image, Label* label, std::vector<Text>* texts) {
    InitLabelTemplate(label);
    texts->clear();
    if (!ImageHas(image, LabelImageSize)) return -1;
    label->Name = const_cast<char*>(ImageCStr(image, ImageU32(image, 0)));
    label->Id = ImageU32(image, 4);
    label->Flags = ImageU32(image, 8);
    uint32_t count = ImageU32(image, 12);
    const uint8_t* block = ImageArray(image, ImageU32(image, 16), count, TextImageSize);
    // A count the image cannot hold is turned away here, before resize allocates for it.
    if (image->Failed || !label->Name || (count != 0 && !block)) return -1;
    uint64_t at = count ? uint64_t(block - image->Bytes) : 0;
    texts->resize(count);
    for (uint32_t i = 0; i < count; ++i, at += TextImageSize)
        (*texts)[i] = Text{ImageU32(image, at), ImageU32(image, at + 4), ImageU32(image, at + 8),
                           GetTextFormatting(image, at + 12)};
    label->TextCount = count;
    label->Texts = count ? texts->data() : nullptr;
    return image->Failed ? -1 : 0;
}

ResourceId LoadLabels(ResourceId package, ResourceId id) {
    return LoadRecordGroup(&LabelRegistry, package, id, LabelType, ReadLabelImage, CreateLabel);
}

int SaveLabels(ResourceId package, ResourceId id, uint32_t itemFlags) {
    return SaveRecordGroup(&LabelRegistry, package, id, LabelType, itemFlags, WriteLabelImage);
}
