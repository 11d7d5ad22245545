// <Texture>: where an image file is and how its GPU texture is made. The file itself is read when the
// texture is created, never while the text is read.
#include "compiler/rules.h"

#include "engine/render/texture.h"

#include <iterator>

namespace {

// Maps the text of a texture definition onto a Texture record through tables of names, value kinds
// and byte offsets. TextureElement starts the record from the engine's template and its Top rule
// passes the result to CreateTexture. Type, Format, Pool and Usage are taken as plain integers,
// and these tables hold no ranges or symbolic names for them.
const AttributeRule TextureAttributes[] = {
    {"Name", AttributeString, offsetof(Texture, Name)},
    {"Flags", AttributeInteger, offsetof(Texture, Flags)},
    {"FileName", AttributeString, offsetof(Texture, FileName)},
    {"Type", AttributeInteger, offsetof(Texture, Type)},
    {"Width", AttributeInteger, offsetof(Texture, Width)},
    {"Height", AttributeInteger, offsetof(Texture, Height)},
    {"Depth", AttributeInteger, offsetof(Texture, Depth)},
    {"MipLevels", AttributeInteger, offsetof(Texture, MipLevels)},
    {"Format", AttributeInteger, offsetof(Texture, Format)},
    {"Pool", AttributeInteger, offsetof(Texture, Pool)},
    {"Usage", AttributeInteger, offsetof(Texture, Usage)},
    {"DepthStencilFormat", AttributeInteger, offsetof(Texture, DepthStencilFormat)},
};

const ChildRule TextureChildren[] = {
    {"<UserData>", ChildBlock, &UserDataElement, offsetof(Texture, UserData)},
    {"<Transformation>", ChildBlock, &TransformationElement, offsetof(Texture, Transformation)},
};

// The nonzero Limit gives the parser a count to test, where 0 would leave that to the registry.
// Reset enables textures again only after DestroyAllTextures has returned 0, and otherwise gives
// -1.
const KindRule TextureKindRule = {
    .Limit = 1000000,
    .Count = [] { return TextureRegistry.Count; },
    .Exists = [](ResourceId id) { return FindTexture(id) != nullptr; },
    .Close = nullptr,
    .Create = [](const void* record) { return CreateTexture(static_cast<const Texture*>(record)); },
    .Release = nullptr,
    .Reset = [] { return DestroyAllTextures() == 0 ? EnableTextures() : -1; },
};

} // namespace

// Size, the cast in Init and the offsets in both tables must all refer to Texture, since the
// record travels as a void pointer.
extern const ElementRule TextureElement = {
    .Tag = "<Texture>",
    .Close = {"</Texture>"},
    .Size = sizeof(Texture),
    .Attributes = TextureAttributes,
    .AttributeCount = uint32_t(std::size(TextureAttributes)),
    .Children = TextureChildren,
    .ChildCount = uint32_t(std::size(TextureChildren)),
    .Init = [](void* record) { return InitTextureTemplate(static_cast<Texture*>(record)); },
    .Top = &TextureKindRule,
};
