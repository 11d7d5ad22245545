// Materials: a named set of up to eight Passes; the render list draws an Image with its Material's Pass0.
#pragma once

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

int InitMaterialTemplate(Material* material);
ResourceId CreateMaterial(const Material* material);
RegistryEntry<Material>* FindMaterial(ResourceId id);
Material* GetMaterial(ResourceId id);
int64_t DestroyMaterial(ResourceId id);
int DestroyAllMaterials();
int EnableMaterials();
int SortMaterials();
