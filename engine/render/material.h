// Materials: a named set of up to eight Passes; the render list draws an Image with its Material's Pass0.
#pragma once

#include "engine/core/record_image.h"
#include "engine/core/registry.h"

struct Material {
    char* Name;
    ResourceId Id;
    uint32_t Flags; // 2 in the template; not read
    uint32_t UserData[4];
    ResourceId Pass[8]; // Pass0 to Pass7; NoId for none; only Pass0 is drawn
};

struct MaterialKind {
    using Record = Material;
    static constexpr uint32_t Limit = 100000;
    static constexpr uint32_t FindThreshold = 3;
};

extern Registry<MaterialKind> MaterialRegistry;

// The saved image: Name offset 0, Id 4, Flags 8, UserData 12-24, Pass0-Pass7 28-56; the Name block at 60.
constexpr uint32_t MaterialImageSize = 60;

// The record image that Save writes and Load reads: the 60-byte record, then the Name padded to 4.
int WriteMaterialImage(const Material* material, ImageWriter* image);
// Reads an image into a template whose Name points into the image; -1 for a bad image or a Name offset of 0.
int ReadMaterialImage(ImageReader* image, Material* material);
// Creates the Material saved as item 0 of the package group (id, 2). The created id, or NoId.
ResourceId LoadMaterials(ResourceId package, ResourceId id);
// Saves the Material as a new group (id, 2) of the package. 0 or -1.
int SaveMaterials(ResourceId package, ResourceId id, uint32_t itemFlags);

int InitMaterialTemplate(Material* material);
ResourceId CreateMaterial(const Material* material);
RegistryEntry<Material>* FindMaterial(ResourceId id);
Material* GetMaterial(ResourceId id);
int64_t DestroyMaterial(ResourceId id);
int DestroyAllMaterials();
int EnableMaterials();
int SortMaterials();
