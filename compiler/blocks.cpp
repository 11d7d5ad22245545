// The single blocks several elements share: <UserData>, <Transformation> and the colour family.
#include "compiler/rules.h"

#include "engine/core/matrix.h"

#include <iterator>

namespace {

// Four words of 4 bytes fill the whole block, so nothing in it records whether a word was written
// as an integer or as a real; whoever reads the block has to know.
const AttributeRule UserDataAttributes[] = {
    {"x", AttributeIntegerOrReal, 0},
    {"y", AttributeIntegerOrReal, 4},
    {"z", AttributeIntegerOrReal, 8},
    {"w", AttributeIntegerOrReal, 12},
};

// The offsets come from the fields by name, so the order of these rows need not follow the layout
// of Transformation. The values are stored as written components; no matrix is built here.
const AttributeRule TransformationAttributes[] = {
    {"ScaleX", AttributeReal, offsetof(Transformation, ScaleX)},
    {"ScaleY", AttributeReal, offsetof(Transformation, ScaleY)},
    {"ScaleZ", AttributeReal, offsetof(Transformation, ScaleZ)},
    {"RotateX", AttributeReal, offsetof(Transformation, RotateX)},
    {"RotateY", AttributeReal, offsetof(Transformation, RotateY)},
    {"RotateZ", AttributeReal, offsetof(Transformation, RotateZ)},
    {"OffsetX", AttributeReal, offsetof(Transformation, OffsetX)},
    {"OffsetY", AttributeReal, offsetof(Transformation, OffsetY)},
    {"OffsetZ", AttributeReal, offsetof(Transformation, OffsetZ)},
};

// A colour is four floats r g b a.
const AttributeRule ColorAttributes[] = {
    {"r", AttributeReal, 0},
    {"g", AttributeReal, 4},
    {"b", AttributeReal, 8},
    {"a", AttributeReal, 12},
};

} // namespace

// Size is the last offset plus one word, 12 + 4 = 16. A fifth word would need a new row, a larger
// Size and larger blocks at the callers of ParseUserData.
const ElementRule UserDataElement = {
    .Tag = "<UserData>",
    .Close = {"</UserData>"},
    .Size = 16,
    .Attributes = UserDataAttributes,
    .AttributeCount = uint32_t(std::size(UserDataAttributes)),
    .Children = nullptr,
    .ChildCount = 0,
};

// For a parent that parses the block by a call of its own instead of a ChildRule. The block must
// have room for four uint32_t, the 16 bytes of UserDataElement; the result of ParseChildElement is
// passed on unchanged.
int ParseUserData(uint32_t* block) {
    return ParseChildElement(&UserDataElement, block);
}

const ElementRule TransformationElement = {
    .Tag = "<Transformation>",
    .Close = {"</Transformation>"},
    .Size = sizeof(Transformation),
    .Attributes = TransformationAttributes,
    .AttributeCount = uint32_t(std::size(TransformationAttributes)),
    .Children = nullptr,
    .ChildCount = 0,
};

// Both tags are built from the one name, so COLOR_ELEMENT(Diffuse) yields DiffuseElement, opened
// by <Diffuse> and closed only by </Diffuse>, unlike the pairs of an animation key.
#define COLOR_ELEMENT(name)                                                                                  \
    const ElementRule name##Element = {                                                                      \
        .Tag = "<" #name ">",                                                                                \
        .Close = {"</" #name ">"},                                                                           \
        .Size = 16,                                                                                          \
        .Attributes = ColorAttributes,                                                                       \
        .AttributeCount = uint32_t(std::size(ColorAttributes)),                                              \
        .Children = nullptr,                                                                                 \
        .ChildCount = 0,                                                                                     \
    };
// All four share one attribute table, so a change to it reaches each of them. The offsets count
// from the start of the colour, not of the record that holds it.
COLOR_ELEMENT(Diffuse)
COLOR_ELEMENT(Specular)
COLOR_ELEMENT(Ambient)
COLOR_ELEMENT(Emissive)
