// <Emiter> with its <Wind> and <Gravity> vectors and its 17 property elements, each a {Main, Variation} pair.
#include "compiler/rules.h"

#include "engine/scene/emiter.h"

#include <iterator>

namespace {

// <Wind> and <Gravity>: x y z of a vector; the fourth word is not the text's.
const AttributeRule VectorAttributes[] = {
    {"x", AttributeReal, offsetof(EmiterVector, x)},
    {"y", AttributeReal, offsetof(EmiterVector, y)},
    {"z", AttributeReal, offsetof(EmiterVector, z)},
};

// One table serves all 17 property elements. Its offsets count from the start of an
// EmiterProperty; the place of that property within the Emiter comes from the row in
// EmiterChildren.
const AttributeRule PropertyAttributes[] = {
    {"Main", AttributeReal, offsetof(EmiterProperty, Main)},
    {"Variation", AttributeReal, offsetof(EmiterProperty, Variation)},
};

// Each block closes with its own tag and fills one record of the Emiter in place; the property elements
// differ only in their tags and the property they fill.
#define BLOCK_ELEMENT(name, record, attributes)                                                              \
    const ElementRule name##Element = {                                                                      \
        .Tag = "<" #name ">",                                                                                \
        .Close = {"</" #name ">"},                                                                           \
        .Size = sizeof(record),                                                                              \
        .Attributes = attributes,                                                                            \
        .AttributeCount = uint32_t(std::size(attributes)),                                                   \
        .Children = nullptr,                                                                                 \
        .ChildCount = 0,                                                                                     \
    };
// PROPERTY_ELEMENT(Life) defines LifeElement, from <Life> to </Life>, with the size of one
// EmiterProperty. The name passes through two macros and is expanded before the inner one turns it
// into text, so a macro of the same name in an included header, say Size or Alpha, would change
// both the tag and the symbol.
#define PROPERTY_ELEMENT(name) BLOCK_ELEMENT(name, EmiterProperty, PropertyAttributes)
// The two vectors use the block macro directly because their record and attribute table differ
// from those of the properties. All of these rules must stand before EmiterChildren, which takes
// their addresses.
BLOCK_ELEMENT(Wind, EmiterVector, VectorAttributes)
BLOCK_ELEMENT(Gravity, EmiterVector, VectorAttributes)
PROPERTY_ELEMENT(PositionX)
PROPERTY_ELEMENT(PositionY)
PROPERTY_ELEMENT(Number)
PROPERTY_ELEMENT(Life)
PROPERTY_ELEMENT(Size)
PROPERTY_ELEMENT(Angle)
PROPERTY_ELEMENT(Velocity)
PROPERTY_ELEMENT(AngVelocity)
PROPERTY_ELEMENT(AirAmount)
PROPERTY_ELEMENT(Weight)
PROPERTY_ELEMENT(Spin)
PROPERTY_ELEMENT(RandomVelocity)
PROPERTY_ELEMENT(RandomTime)
PROPERTY_ELEMENT(Red)
PROPERTY_ELEMENT(Green)
PROPERTY_ELEMENT(Blue)
PROPERTY_ELEMENT(Alpha)
#undef PROPERTY_ELEMENT
#undef BLOCK_ELEMENT

const AttributeRule EmiterAttributes[] = {
    {"Name", AttributeString, offsetof(Emiter, Name)},
    {"Flags", AttributeInteger, offsetof(Emiter, Flags)},
    {"MainAnimID", AttributeId, offsetof(Emiter, MainAnimID)},
    {"VariationAnimID", AttributeId, offsetof(Emiter, VariationAnimID)},
    {"OverLifeAnimID", AttributeId, offsetof(Emiter, OverLifeAnimID)},
    {"SourceImageID", AttributeId, offsetof(Emiter, SourceImageID)},
    {"DestinationImageID", AttributeId, offsetof(Emiter, DestinationImageID)},
    {"EmitAngle", AttributeReal, offsetof(Emiter, EmitAngle)},
    {"EmitRange", AttributeReal, offsetof(Emiter, EmitRange)},
};

// In the order the names are tested; the record stores Angle before Size.
#define PROPERTY_CHILD(name)                                                                                 \
    { "<" #name ">", ChildBlock, &name##Element, offsetof(Emiter, name) }
// PROPERTY_CHILD(Life) becomes the row "<Life>", ChildBlock, &LifeElement, offsetof(Emiter, Life).
// A property therefore needs three things under one spelling: a member of Emiter, a
// PROPERTY_ELEMENT line and a row here; if the member or the element is missing the build fails,
// but a missing row leaves the element defined and unused. As every row carries its own offset,
// moving one changes when its tag is compared, not where its values land.
const ChildRule EmiterChildren[] = {
    {"<Wind>", ChildBlock, &WindElement, offsetof(Emiter, Wind)},
    {"<Gravity>", ChildBlock, &GravityElement, offsetof(Emiter, Gravity)},
    PROPERTY_CHILD(PositionX),
    PROPERTY_CHILD(PositionY),
    PROPERTY_CHILD(Number),
    PROPERTY_CHILD(Life),
    PROPERTY_CHILD(Size),
    PROPERTY_CHILD(Angle),
    PROPERTY_CHILD(Velocity),
    PROPERTY_CHILD(AngVelocity),
    PROPERTY_CHILD(AirAmount),
    PROPERTY_CHILD(Weight),
    PROPERTY_CHILD(Spin),
    PROPERTY_CHILD(RandomVelocity),
    PROPERTY_CHILD(RandomTime),
    PROPERTY_CHILD(Red),
    PROPERTY_CHILD(Green),
    PROPERTY_CHILD(Blue),
    PROPERTY_CHILD(Alpha),
};
#undef PROPERTY_CHILD

// No count is tested here: CreateEmiter's own limit applies.
const KindRule EmiterKindRule = {
    .Limit = 0,
    .Count = [] { return EmiterRegistry.Count; },
    .Exists = [](ResourceId id) { return FindEmiter(id) != nullptr; },
    .Close = nullptr,
    .Create = [](const void* record) { return CreateEmiter(static_cast<const Emiter*>(record)); },
    .Release = nullptr,
    .Reset = [] { return DestroyAllEmiters() == 0 ? EnableEmiters() : -1; },
};

} // namespace

// The kind rule has no Close hook, so nothing here tests whether the animation and image ids name
// existing records, as CheckSprites does for a Button; the record goes on to CreateEmiter with the
// ids as written. The extern gives this const a linkage that elements.cpp can reach.
extern const ElementRule EmiterElement = {
    .Tag = "<Emiter>",
    .Close = {"</Emiter>"},
    .Size = sizeof(Emiter),
    .Attributes = EmiterAttributes,
    .AttributeCount = uint32_t(std::size(EmiterAttributes)),
    .Children = EmiterChildren,
    .ChildCount = uint32_t(std::size(EmiterChildren)),
    .Init = [](void* record) { return InitEmiterTemplate(static_cast<Emiter*>(record)); },
    .Top = &EmiterKindRule,
};

// Gives callers an entry for this one element without exposing its rule, as ParseButton does for
// <Button>. Init, the attributes, the child blocks and the create step are all driven from
// EmiterElement, so a new attribute or property needs no change here. The id, or whatever
// ParseTopLevelElement returns on failure, goes back to the caller untouched.
ResourceId ParseEmiter() {
    return ParseTopLevelElement(&EmiterElement);
}
