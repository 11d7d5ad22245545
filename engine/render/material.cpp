// The Material kind on the registry.
#include "engine/render/material.h"

Registry<MaterialKind> MaterialRegistry;

int InitMaterialTemplate(Material* material) {
    *material = Material{};
    material->Flags = 2;
    for (ResourceId& pass : material->Pass) pass = NoId;
    return 0;
}

ResourceId CreateMaterial(const Material* material) { return RegistryCreate(&MaterialRegistry, material); }
RegistryEntry<Material>* FindMaterial(ResourceId id) { return RegistryFind(&MaterialRegistry, id); }
Material* GetMaterial(ResourceId id) { return RegistryGet(&MaterialRegistry, id); }
int64_t DestroyMaterial(ResourceId id) { return RegistryDestroy(&MaterialRegistry, id); }
int DestroyAllMaterials() { return RegistryDestroyAll(&MaterialRegistry); }
int EnableMaterials() { return RegistryEnable(&MaterialRegistry); }
int SortMaterials() { return RegistrySort(&MaterialRegistry); }
