// The per-type dispatch between package groups and the registries of every resource kind, and the saving
// of all registries into one package.
#pragma once

#include "engine/package/package.h"

// One row per kind: type code, Load, Destroy, Save. Kept sorted by type code; a kind adds its own row.
extern const ResourceKindRow ResourceKindTable[];
extern const uint32_t ResourceKindTableCount;

// Hands the table to the package layer (done by InitEngine before packages are enabled). 0.
int InstallResourceKinds();
// InstallResourceKinds, then EnablePackages: the Package step of InitEngine.
int EnablePackagesAndKinds();

// Saves resources into the package with the item flags: the listed pairs (ended by id NoId) through
// SaveResource, or with a null list every resource of every registry, registry by registry in the fixed
// order Sprite, Image, Emiter, Material, Pass, LocalizedString, Animation, Font, Level, Sound, Button,
// Speech, Lipsync, Raw, Label, Texture, each in ascending id. The first failure stops with -1.
int SaveResources(ResourceId package, const PackageGroupKey* list, uint32_t itemFlags);
