// The Material kind on the registry.
#include "engine/render/material.h"

#include "engine/package/package.h"

// Binds the Material record to the shared registry and package code, and translates it to and from
// its saved image. Loading hands ReadMaterialImage and CreateMaterial to the group loader, and
// saving hands over WriteMaterialImage, so the reader and writer must agree on every offset.
Registry<MaterialKind> MaterialRegistry;

int InitMaterialTemplate(Material* material) {
    *material = Material{};
    material->Flags = 2;
    // An unused place is marked by NoId, so clearing the record is not enough.
    for (ResourceId& pass : material->Pass) pass = NoId;
    return 0;
}

ResourceId CreateMaterial(const Material* material) {
    return RegistryCreate(&MaterialRegistry, material);
}
RegistryEntry<Material>* FindMaterial(ResourceId id) {
    return RegistryFind(&MaterialRegistry, id);
}
Material* GetMaterial(ResourceId id) {
    return RegistryGet(&MaterialRegistry, id);
}
int64_t DestroyMaterial(ResourceId id) {
    return RegistryDestroy(&MaterialRegistry, id);
}
int DestroyAllMaterials() {
    return RegistryDestroyAll(&MaterialRegistry);
}
int EnableMaterials() {
    return RegistryEnable(&MaterialRegistry);
}
int SortMaterials() {
    return RegistrySort(&MaterialRegistry);
}

int WriteMaterialImage(const Material* material, ImageWriter* image) {
    if (InitImageWriter(image, MaterialImageSize) != 0) return -1;
    PutImageU32(image, 4, material->Id);
    PutImageU32(image, 8, material->Flags);
    for (int i = 0; i < 4; ++i) PutImageU32(image, 12 + 4 * i, material->UserData[i]);
    for (int i = 0; i < 8; ++i) PutImageU32(image, 28 + 4 * i, material->Pass[i]);
    // The text goes after the 60-byte record and its offset into the word at 0. For the name "M"
    // that word is 60 and the image is 64 bytes long.
    AppendImageCStr(image, 0, material->Name);
    return image->Failed ? -1 : 0;
}

int ReadMaterialImage(ImageReader* image, Material* material) {
    *material = Material{};
    if (!ImageHas(image, MaterialImageSize)) return -1;
    // The name is borrowed from the image, not copied: the image's bytes must outlive this
    // template, and the pointer must not be freed.
    material->Name = const_cast<char*>(ImageCStr(image, ImageU32(image, 0)));
    material->Id = ImageU32(image, 4);
    material->Flags = ImageU32(image, 8);
    for (int i = 0; i < 4; ++i) material->UserData[i] = ImageU32(image, 12 + 4 * i);
    for (int i = 0; i < 8; ++i) material->Pass[i] = ImageU32(image, 28 + 4 * i);
    // One test at the end covers all the reads above, and a missing name is refused as well.
    return image->Failed || !material->Name ? -1 : 0;
}

ResourceId LoadMaterials(ResourceId package, ResourceId id) {
    return LoadRecordGroup(&MaterialRegistry, package, id, MaterialType, ReadMaterialImage, CreateMaterial);
}

int SaveMaterials(ResourceId package, ResourceId id, uint32_t itemFlags) {
    return SaveRecordGroup(&MaterialRegistry, package, id, MaterialType, itemFlags, WriteMaterialImage);
}
