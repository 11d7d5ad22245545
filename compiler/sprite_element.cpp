// <Sprite> with its <Layer> children: a node of the scene graph and the layers it draws.
#include "compiler/rules.h"

#include "engine/scene/sprite.h"

#include <iterator>

namespace {

// Describes in tables how the text of a sprite becomes a Sprite record: each row pairs a name with
// a value kind or a nested rule and the byte offset where the result goes. SpriteElement ties the
// tables together, its Init fills in the sprite defaults, and its Top rule hands the finished
// record to CreateSprite. Layers are built by a rule of their own and collected in the sprite.
const AttributeRule LayerAttributes[] = {
    {"Sort", AttributeInteger, offsetof(Layer, Sort)},
    {"ImageID", AttributeId, offsetof(Layer, ImageID)},
};

// These are the same block rules the sprite uses, but the offsets are into Layer, so a <Diffuse>
// inside a <Layer> sets that layer and not the sprite.
const ChildRule LayerChildren[] = {
    {"<Transformation>", ChildBlock, &TransformationElement, offsetof(Layer, Transformation)},
    {"<Diffuse>", ChildBlock, &DiffuseElement, offsetof(Layer, Diffuse)},
    {"<Specular>", ChildBlock, &SpecularElement, offsetof(Layer, Specular)},
};

// Each layer starts from the layer defaults, whatever the sprite's other layers hold.
const ElementRule LayerElement = {
    .Tag = "<Layer>",
    .Close = {"</Layer>"},
    .Size = sizeof(Layer),
    .Attributes = LayerAttributes,
    .AttributeCount = uint32_t(std::size(LayerAttributes)),
    .Children = LayerChildren,
    .ChildCount = uint32_t(std::size(LayerChildren)),
    .Init = [](void* entry) { return InitLayerTemplate(static_cast<Layer*>(entry)); },
};

// An offset carries no type, so the compiler cannot tell whether the value kind suits the field;
// change both together.
const AttributeRule SpriteAttributes[] = {
    {"Name", AttributeString, offsetof(Sprite, Name)},
    {"Flags", AttributeInteger, offsetof(Sprite, Flags)},
    {"ParentID", AttributeId, offsetof(Sprite, ParentID)},
};

// <Layer> may repeat, so its row alone needs a second offset, for the count kept beside the array.
const ChildRule SpriteChildren[] = {
    {"<UserData>", ChildBlock, &UserDataElement, offsetof(Sprite, UserData)},
    {"<Transformation>", ChildBlock, &TransformationElement, offsetof(Sprite, Transformation)},
    {"<Diffuse>", ChildBlock, &DiffuseElement, offsetof(Sprite, Diffuse)},
    {"<Specular>", ChildBlock, &SpecularElement, offsetof(Sprite, Specular)},
    {"<Layer>", ChildList, &LayerElement, offsetof(Sprite, Layers), offsetof(Sprite, LayerCount)},
};

// The parser tests no count of its own; the registry's limit applies at create.
const KindRule SpriteKindRule = {
    .Limit = 0,
    .Count = [] { return SpriteRegistry.Count; },
    .Exists = [](ResourceId id) { return FindSprite(id) != nullptr; },
    .Close = nullptr,
    .Create = [](const void* record) { return CreateSprite(static_cast<const Sprite*>(record)); },
    .Release = nullptr,
    .Reset = [] { return DestroyAllSprites() == 0 ? EnableSprites() : -1; },
};

} // namespace

// A const at namespace scope has internal linkage by default; extern lets other files refer to
// this rule.
extern const ElementRule SpriteElement = {
    .Tag = "<Sprite>",
    .Close = {"</Sprite>"},
    .Size = sizeof(Sprite),
    .Attributes = SpriteAttributes,
    .AttributeCount = uint32_t(std::size(SpriteAttributes)),
    .Children = SpriteChildren,
    .ChildCount = uint32_t(std::size(SpriteChildren)),
    .Init = [](void* record) { return InitSpriteTemplate(static_cast<Sprite*>(record)); },
    .Top = &SpriteKindRule,
};
