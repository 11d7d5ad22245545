// <Animation> with its curves: <Value> per channel, <Key> per key, and the key's <Point>, <Tangent1> and
// <Tangent2> pairs.
#include "compiler/rules.h"

#include "engine/anim/animation.h"

#include <iterator>

namespace {

// A pair's Value is a real for most channels, or an integer or an id for the channels whose value is a word
// (a layer's ImageID and Sort).
const AttributeRule PointAttributes[] = {
    {"Time", AttributeReal, offsetof(CurvePoint, Time)},
    {"Value", AttributeIdOrNumber, offsetof(CurvePoint, Value)},
};

// One parser reads all three pairs: whichever of the three closing tags comes first ends it.
#define POINT_ELEMENT(name)                                                                                  \
    const ElementRule name##Element = {                                                                      \
        .Tag = "<" #name ">",                                                                                \
        .Close = {"</Point>", "</Tangent1>", "</Tangent2>"},                                                 \
        .Size = sizeof(CurvePoint),                                                                          \
        .Attributes = PointAttributes,                                                                       \
        .AttributeCount = uint32_t(std::size(PointAttributes)),                                              \
        .Children = nullptr,                                                                                 \
        .ChildCount = 0,                                                                                     \
    };
// POINT_ELEMENT(Tangent1) defines Tangent1Element with the tag "<Tangent1>"; the three rules
// differ in nothing else. KeyChildren refers to them by these generated symbols, so a renamed pair
// must change in both places.
POINT_ELEMENT(Point)
POINT_ELEMENT(Tangent1)
POINT_ELEMENT(Tangent2)
#undef POINT_ELEMENT

const AttributeRule KeyAttributes[] = {
    {"Interpolation", AttributeInteger, offsetof(CurveKey, Interpolation)},
};

// Since any of the three closing tags is accepted, the opening tag alone decides which pair of the
// key is filled, through the offset in its row. A ChildBlock has a fixed place in the record and
// so names no count field.
const ChildRule KeyChildren[] = {
    {"<Point>", ChildBlock, &PointElement, offsetof(CurveKey, Point)},
    {"<Tangent1>", ChildBlock, &Tangent1Element, offsetof(CurveKey, Tangent1)},
    {"<Tangent2>", ChildBlock, &Tangent2Element, offsetof(CurveKey, Tangent2)},
};

// Size and the offsets of both tables must speak of the same record, CurveKey. Each rule points at
// the rules below it, so they are defined from the innermost outwards: pair, key, curve,
// animation.
const ElementRule KeyElement = {
    .Tag = "<Key>",
    .Close = {"</Key>"},
    .Size = sizeof(CurveKey),
    .Attributes = KeyAttributes,
    .AttributeCount = uint32_t(std::size(KeyAttributes)),
    .Children = KeyChildren,
    .ChildCount = uint32_t(std::size(KeyChildren)),
};

// KeyCount is no attribute; the text cannot state it, because the list rule for <Key> names that
// field itself.
const AttributeRule ValueAttributes[] = {
    {"Type", AttributeInteger, offsetof(Curve, Type)},
};

// Keys are kept in the order written: the text must give them in ascending time.
const ChildRule ValueChildren[] = {
    {"<Key>", ChildList, &KeyElement, offsetof(Curve, Keys), offsetof(Curve, KeyCount)},
};

const ElementRule ValueElement = {
    .Tag = "<Value>",
    .Close = {"</Value>"},
    .Size = sizeof(Curve),
    .Attributes = ValueAttributes,
    .AttributeCount = uint32_t(std::size(ValueAttributes)),
    .Children = ValueChildren,
    .ChildCount = uint32_t(std::size(ValueChildren)),
};

// Curves and CurveCount are left out on purpose: they belong to the <Value> list below.
const AttributeRule AnimationAttributes[] = {
    {"Name", AttributeString, offsetof(Animation, Name)},
    {"Length", AttributeReal, offsetof(Animation, Length)},
    {"LoopStart", AttributeReal, offsetof(Animation, LoopStart)},
    {"LoopStop", AttributeReal, offsetof(Animation, LoopStop)},
    {"LoopCount", AttributeInteger, offsetof(Animation, LoopCount)},
    {"Flags", AttributeInteger, offsetof(Animation, Flags)},
};

// A ChildList row takes two offsets, the first for the records and the second for their number,
// and both must lie in Animation.
const ChildRule AnimationChildren[] = {
    {"<Value>", ChildList, &ValueElement, offsetof(Animation, Curves), offsetof(Animation, CurveCount)},
};

// Limit is a real figure here, where the Button and Emiter rules give 0 and leave the limit to
// their create step. Reset enables the registry only after the destroy has returned 0; a nonzero
// result from either makes ResetDefinitionRegistries stop with -1.
const KindRule AnimationKindRule = {
    .Limit = AnimationKind::Limit,
    .Count = [] { return AnimationRegistry.Count; },
    .Exists = [](ResourceId id) { return FindAnimation(id) != nullptr; },
    .Close = nullptr,
    .Create = [](const void* record) { return CreateAnimation(static_cast<const Animation*>(record)); },
    .Release = nullptr,
    .Reset = [] { return DestroyAllAnimations() == 0 ? EnableAnimations() : -1; },
};

} // namespace

// A const at namespace scope is local to its file by default, so extern is what lets the table in
// elements.cpp take this address. Top must not be null for a row of that table: the reset calls
// through it without a test.
extern const ElementRule AnimationElement = {
    .Tag = "<Animation>",
    .Close = {"</Animation>"},
    .Size = sizeof(Animation),
    .Attributes = AnimationAttributes,
    .AttributeCount = uint32_t(std::size(AnimationAttributes)),
    .Children = AnimationChildren,
    .ChildCount = uint32_t(std::size(AnimationChildren)),
    .Init = [](void* record) { return InitAnimationTemplate(static_cast<Animation*>(record)); },
    .Top = &AnimationKindRule,
};
