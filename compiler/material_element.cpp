// <Material>: a named set of eight pass ids and its user words.
#include "compiler/rules.h"

#include "engine/render/material.h"

#include <iterator>

namespace {

// Describes <Material> as constant tables for the shared element parser: attributes and the user
// data block go to byte offsets in a Material, and the kind rule ties the finished record to the
// material registry.
constexpr size_t PassField(int n) {
    return offsetof(Material, Pass) + size_t(n) * sizeof(ResourceId);
}

// Each pass id has its own attribute, so the text may set any of them by number: Pass3 lands three
// ResourceIds past the start of Pass.
const AttributeRule MaterialAttributes[] = {
    {"Name", AttributeString, offsetof(Material, Name)},
    {"Flags", AttributeInteger, offsetof(Material, Flags)},
    {"Pass0", AttributeId, PassField(0)},
    {"Pass1", AttributeId, PassField(1)},
    {"Pass2", AttributeId, PassField(2)},
    {"Pass3", AttributeId, PassField(3)},
    {"Pass4", AttributeId, PassField(4)},
    {"Pass5", AttributeId, PassField(5)},
    {"Pass6", AttributeId, PassField(6)},
    {"Pass7", AttributeId, PassField(7)},
};

const ChildRule MaterialChildren[] = {
    {"<UserData>", ChildBlock, &UserDataElement, offsetof(Material, UserData)},
};

// Reset enables the registry again only when DestroyAllMaterials returned 0; otherwise it gives -1
// and leaves EnableMaterials uncalled.
const KindRule MaterialKindRule = {
    .Limit = 100000,
    .Count = [] { return MaterialRegistry.Count; },
    .Exists = [](ResourceId id) { return FindMaterial(id) != nullptr; },
    .Close = nullptr,
    .Create = [](const void* record) { return CreateMaterial(static_cast<const Material*>(record)); },
    .Release = nullptr,
    .Reset = [] { return DestroyAllMaterials() == 0 ? EnableMaterials() : -1; },
};

} // namespace

// A const at namespace scope is private to its file by default; extern lets other files refer to
// this rule.
extern const ElementRule MaterialElement = {
    .Tag = "<Material>",
    .Close = {"</Material>"},
    .Size = sizeof(Material),
    .Attributes = MaterialAttributes,
    .AttributeCount = uint32_t(std::size(MaterialAttributes)),
    .Children = MaterialChildren,
    .ChildCount = uint32_t(std::size(MaterialChildren)),
    .Init = [](void* record) { return InitMaterialTemplate(static_cast<Material*>(record)); },
    .Top = &MaterialKindRule,
};

ResourceId ParseMaterial() {
    return ParseTopLevelElement(&MaterialElement);
}
