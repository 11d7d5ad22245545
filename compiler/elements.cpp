// The table of top-level elements: the tags the root of a definition file accepts, in the order it compares
// them. To add an element, declare its rule below and put its row in the table at its place in that order
// (see compiler/rules.h for how an element's rule is written).
#include "compiler/definition.h"
#include "compiler/rules.h"

#include <cstring>
#include <iterator>
#include <strings.h>

extern const ElementRule TextureElement;
extern const ElementRule MaterialElement;
extern const ElementRule PassElement;
extern const ElementRule ImageElement;
extern const ElementRule SpriteElement;
extern const ElementRule AnimationElement;
extern const ElementRule EmiterElement;
extern const ElementRule ButtonElement;
extern const ElementRule FontElement;
extern const ElementRule LevelElement;
extern const ElementRule SoundElement;
extern const ElementRule RawElement;
extern const ElementRule SpeechElement;
extern const ElementRule LabelElement;
extern const ElementRule LipsyncElement;

namespace {

// One row per element, in the root's order: Texture, Material, Sprite, Pass, Image, Animation, Emiter,
// Button, Font, Level, Sound, Speech, Raw, Label, Lipsync.
const ElementRule* const Elements[] = {
    &TextureElement,   &MaterialElement, &SpriteElement, &PassElement,  &ImageElement,
    &AnimationElement, &EmiterElement,   &ButtonElement, &FontElement,  &LevelElement,
    &SoundElement,     &SpeechElement,   &RawElement,    &LabelElement, &LipsyncElement,
};

} // namespace

const ElementRule* const* TopLevelElements(uint32_t* count) {
    *count = uint32_t(std::size(Elements));
    return Elements;
}

const ElementRule* FindTopLevelElement(const char* tag) {
    for (const ElementRule* element : Elements)
        if (strcmp(element->Tag, tag) == 0) return element;
    return nullptr;
}

int RefuseAtRoot(const DefinitionItem* item) {
    if (item->Kind != TokenTag)
        return DefinitionFail("the attribute '%s' stands outside any element", item->Name);
    for (const ElementRule* element : Elements)
        if (strcasecmp(element->Tag, item->Name) == 0)
            return DefinitionFail("%s is not an element (tags are compared by case: did you mean %s?)",
                                  item->Name, element->Tag);
    if (item->Name[1] == '/') return DefinitionFail("%s closes nothing here", item->Name);
    return DefinitionFail(
        "%s may not stand at the root (it is no top-level element, or stands outside its parent)",
        item->Name);
}

int ResetDefinitionRegistries() {
    for (const ElementRule* element : Elements)
        if (element->Top->Reset() != 0) return -1;
    return 0;
}
