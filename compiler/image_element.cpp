// <Image> with its <Vertex> children: a vertex list drawn with one Material.
#include "compiler/rules.h"

#include "engine/scene/image.h"

#include <iterator>

namespace {

// Tested in the record's field order.
const AttributeRule VertexAttributes[] = {
    {"x", AttributeReal, offsetof(Vertex, x)},
    {"y", AttributeReal, offsetof(Vertex, y)},
    {"z", AttributeReal, offsetof(Vertex, z)},
    {"Diffuse", AttributeInteger, offsetof(Vertex, Diffuse)},
    {"Specular", AttributeInteger, offsetof(Vertex, Specular)},
    {"u", AttributeReal, offsetof(Vertex, u)},
    {"v", AttributeReal, offsetof(Vertex, v)},
    {"Flags", AttributeInteger, offsetof(Vertex, Flags)},
};

// A vertex's colours are not defaulted: one without Diffuse is transparent black.
const ElementRule VertexElement = {
    .Tag = "<Vertex>",
    .Close = {"</Vertex>"},
    .Size = sizeof(Vertex),
    .Attributes = VertexAttributes,
    .AttributeCount = uint32_t(std::size(VertexAttributes)),
    .Children = nullptr,
    .ChildCount = 0,
};

// Vertices and VertexCount have no row here, because they are filled through ImageChildren and not
// by a word in the text.
const AttributeRule ImageAttributes[] = {
    {"Name", AttributeString, offsetof(Image, Name)},
    {"Flags", AttributeInteger, offsetof(Image, Flags)},
    {"MaterialID", AttributeId, offsetof(Image, MaterialID)},
    {"Type", AttributeInteger, offsetof(Image, Type)},
};

// A list child needs two offsets, one for the array pointer and one for its count. Both must
// belong to Image, the record that the parent rule describes.
const ChildRule ImageChildren[] = {
    {"<Vertex>", ChildList, &VertexElement, offsetof(Image, Vertices), offsetof(Image, VertexCount)},
};

// Close is null, so nothing is checked at this level once the vertices are read, and CreateImage
// has the last word. Reset returns -1 without enabling the registry again if the images could not
// be destroyed.
const KindRule ImageKindRule = {
    .Limit = 1000000,
    .Count = [] { return ImageRegistry.Count; },
    .Exists = [](ResourceId id) { return FindImage(id) != nullptr; },
    .Close = nullptr,
    .Create = [](const void* record) { return CreateImage(static_cast<const Image*>(record)); },
    .Release = nullptr,
    .Reset = [] { return DestroyAllImages() == 0 ? EnableImageRegistry() : -1; },
};

} // namespace

// Size and the cast in Init must name the same type, since the record is passed as a void pointer.
// The template is applied first, so attributes in the text override it.
extern const ElementRule ImageElement = {
    .Tag = "<Image>",
    .Close = {"</Image>"},
    .Size = sizeof(Image),
    .Attributes = ImageAttributes,
    .AttributeCount = uint32_t(std::size(ImageAttributes)),
    .Children = ImageChildren,
    .ChildCount = uint32_t(std::size(ImageChildren)),
    .Init = [](void* record) { return InitImageTemplate(static_cast<Image*>(record)); },
    .Top = &ImageKindRule,
};
