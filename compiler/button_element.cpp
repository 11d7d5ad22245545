// <Button>: a clickable element of four sprites, which the text must define before it.
#include "compiler/definition.h"
#include "compiler/rules.h"

#include "engine/content/button.h"
#include "engine/scene/sprite.h"

#include <iterator>

namespace {

// A Button's state and handler are no attributes: it starts Normal, and the front end binds its handler.
const AttributeRule ButtonAttributes[] = {
    {"Name", AttributeString, offsetof(Button, Name)},
    {"Flags", AttributeInteger, offsetof(Button, Flags)},
    {"NormalID", AttributeId, offsetof(Button, NormalID)},
    {"OverID", AttributeId, offsetof(Button, OverID)},
    {"PushedID", AttributeId, offsetof(Button, PushedID)},
    {"InactiveID", AttributeId, offsetof(Button, InactiveID)},
    {"ClickSoundID", AttributeId, offsetof(Button, ClickSoundID)},
    {"OverSoundID", AttributeId, offsetof(Button, OverSoundID)},
};

// Names the sprite that CreateButton would not find; the create step still decides.
int CheckSprites(void* record) {
    const auto* button = static_cast<const Button*>(record);
    const struct {
        const char* role;
        ResourceId id;
    } sprites[] = {{"NormalID", button->NormalID},
                   {"OverID", button->OverID},
                   {"PushedID", button->PushedID},
                   {"InactiveID", button->InactiveID}};
    for (const auto& sprite : sprites)
        if (!FindSprite(sprite.id))
            return DefinitionFail("<Button>: its %s 0x%08x names no sprite defined before it", sprite.role,
                                  sprite.id);
    return 0;
}

// The parser tests no count of its own; the registry's limit applies at create.
const KindRule ButtonKindRule = {
    .Limit = 0,
    .Count = [] { return ButtonRegistry.Count; },
    .Exists = [](ResourceId id) { return FindButton(id) != nullptr; },
    .Close = CheckSprites,
    .Create = [](const void* record) { return CreateButton(static_cast<const Button*>(record)); },
    .Release = nullptr,
    .Reset = [] { return DestroyAllButtons() == 0 ? EnableButtons() : -1; },
};

} // namespace

extern const ElementRule ButtonElement = {
    .Tag = "<Button>",
    .Close = {"</Button>"},
    .Size = sizeof(Button),
    .Attributes = ButtonAttributes,
    .AttributeCount = uint32_t(std::size(ButtonAttributes)),
    .Children = nullptr,
    .ChildCount = 0,
    .Init = [](void* record) { return InitButtonTemplate(static_cast<Button*>(record)); },
    .Top = &ButtonKindRule,
};

ResourceId ParseButton() {
    return ParseTopLevelElement(&ButtonElement);
}
