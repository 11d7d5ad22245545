// <Label> with its <Text> list, each Text with its <TextFormatting>.
#include "compiler/rules.h"

#include "engine/content/label.h"

#include <iterator>

namespace {

// Gives the parser the rules for <Label>, its list of <Text> entries and the formatting block
// inside each entry. The tables nest by pointer: LabelElement leads to TextElement, which leads to
// the TextFormattingElement shared with the level items. ParseLabel starts at the outermost rule,
// and the finished record goes to CreateLabel through LabelKindRule.
const AttributeRule TextAttributes[] = {
    {"StringID", AttributeId, offsetof(Text, StringID)},
    {"FontID", AttributeId, offsetof(Text, FontID)},
    {"ImageID", AttributeId, offsetof(Text, ImageID)},
};

// ChildBlock fills a struct embedded in Text, so one offset is enough and there is no count. Only
// the address of the shared rule is taken, so initialisation order between source files does not
// matter.
const ChildRule TextChildren[] = {
    {"<TextFormatting>", ChildBlock, &TextFormattingElement, offsetof(Text, Format)},
};

const ElementRule TextElement = {
    .Tag = "<Text>",
    .Close = {"</Text>"},
    .Size = sizeof(Text),
    .Attributes = TextAttributes,
    .AttributeCount = uint32_t(std::size(TextAttributes)),
    .Children = TextChildren,
    .ChildCount = uint32_t(std::size(TextChildren)),
    .Init =
        [](void* entry) {
            auto* text = static_cast<Text*>(entry);
            // An id that the text leaves out must read as NoId, because 0 would look like a given
            // id.
            text->StringID = text->FontID = text->ImageID = NoId;
            return 0;
        },
};

const AttributeRule LabelAttributes[] = {
    {"Name", AttributeString, offsetof(Label, Name)},
    {"Flags", AttributeInteger, offsetof(Label, Flags)},
};

const ChildRule LabelChildren[] = {
    {"<Text>", ChildList, &TextElement, offsetof(Label, Texts), offsetof(Label, TextCount)},
};

// Reset enables the registry only after the old labels are destroyed, and otherwise returns -1.
const KindRule LabelKindRule = {
    .Limit = LabelKind::Limit,
    .Count = [] { return LabelRegistry.Count; },
    .Exists = [](ResourceId id) { return FindLabel(id) != nullptr; },
    .Close = nullptr,
    .Create = [](const void* record) { return CreateLabel(static_cast<const Label*>(record)); },
    .Release = nullptr,
    .Reset = [] { return DestroyAllLabels() == 0 ? EnableLabels() : -1; },
};

} // namespace

extern const ElementRule LabelElement = {
    .Tag = "<Label>",
    .Close = {"</Label>"},
    .Size = sizeof(Label),
    .Attributes = LabelAttributes,
    .AttributeCount = uint32_t(std::size(LabelAttributes)),
    .Children = LabelChildren,
    .ChildCount = uint32_t(std::size(LabelChildren)),
    .Init = [](void* record) { return InitLabelTemplate(static_cast<Label*>(record)); },
    .Top = &LabelKindRule,
};

ResourceId ParseLabel() {
    return ParseTopLevelElement(&LabelElement);
}
