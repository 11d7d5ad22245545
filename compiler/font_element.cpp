// <Font> with its <Character> and <KerningPair> lists, and the <TextFormatting> block that every laid-out
// text (speech subtitles, label texts, hidden-object list items) carries.
#include "compiler/rules.h"

#include "engine/scene/font.h"

#include <cstring>
#include <iterator>

namespace {

// Describes <Font> and <TextFormatting> as constant tables for the shared parser. An AttributeRule
// ties a word to a value type and a byte offset, an ElementRule gathers the attributes, children
// and defaults of one tag, and a KindRule links a top-level element to its registry. ParseFont
// reads a whole font, which is registered through CreateFont; ParseTextFormatting only fills a
// block that the caller owns. The label and level rules also point at TextFormattingElement.
// Offsets and Size must name the same struct, because records are handled as untyped memory and a
// mismatch would not be caught by the compiler.
const AttributeRule CharacterAttributes[] = {
    {"char", AttributeInteger, offsetof(Character, Char)},
    {"wx", AttributeReal, offsetof(Character, wx)},
    {"wy", AttributeReal, offsetof(Character, wy)},
    {"u1", AttributeReal, offsetof(Character, u1)},
    {"v1", AttributeReal, offsetof(Character, v1)},
    {"u2", AttributeReal, offsetof(Character, u2)},
    {"v2", AttributeReal, offsetof(Character, v2)},
    {"xoffset", AttributeReal, offsetof(Character, xoffset)},
    {"yoffset", AttributeReal, offsetof(Character, yoffset)},
    {"xadvance", AttributeReal, offsetof(Character, xadvance)},
};

// The count is taken from the array, so a new row in CharacterAttributes needs no second change
// here. There is no Init, so this rule sets no defaults of its own.
const ElementRule CharacterElement = {
    .Tag = "<Character>",
    .Close = {"</Character>"},
    .Size = sizeof(Character),
    .Attributes = CharacterAttributes,
    .AttributeCount = uint32_t(std::size(CharacterAttributes)),
    .Children = nullptr,
    .ChildCount = 0,
};

// Characters packs two character codes into one integer, 16 bits apart: 65 << 16 | 66 is 4259906,
// for A and B.
const AttributeRule KerningPairAttributes[] = {
    {"Characters", AttributeInteger, offsetof(KerningPair, Characters)},
    {"offset", AttributeReal, offsetof(KerningPair, offset)},
};

const ElementRule KerningPairElement = {
    .Tag = "<KerningPair>",
    .Close = {"</KerningPair>"},
    .Size = sizeof(KerningPair),
    .Attributes = KerningPairAttributes,
    .AttributeCount = uint32_t(std::size(KerningPairAttributes)),
    .Children = nullptr,
    .ChildCount = 0,
};

// Reals need the F suffix, so Size=20 is refused and Size=20F accepted. Size may not be left out,
// since text is scaled by the wanted size over this one.
const AttributeRule FontAttributes[] = {
    {"Name", AttributeString, offsetof(Font, Name)},
    {"Flags", AttributeInteger, offsetof(Font, Flags)},
    {"MaterialID", AttributeId, offsetof(Font, MaterialID)},
    {"Size", AttributeReal, offsetof(Font, Size)},
    {"LineHeight", AttributeReal, offsetof(Font, LineHeight)},
};

// Both lists are kept in the order written: the font is searched by halving, so the text gives them
// ascending.
const ChildRule FontChildren[] = {
    {"<Character>", ChildList, &CharacterElement, offsetof(Font, Characters), offsetof(Font, CharacterCount)},
    {"<KerningPair>", ChildList, &KerningPairElement, offsetof(Font, KerningPairs),
     offsetof(Font, KerningPairCount)},
};

// Reset enables the registry again only after DestroyAllFonts has succeeded; otherwise it returns
// -1 and EnableFonts is not called.
const KindRule FontKindRule = {
    .Limit = FontKind::Limit,
    .Count = [] { return FontRegistry.Count; },
    .Exists = [](ResourceId id) { return FindFont(id) != nullptr; },
    .Close = nullptr,
    .Create = [](const void* record) { return CreateFont(static_cast<const Font*>(record)); },
    .Release = nullptr,
    .Reset = [] { return DestroyAllFonts() == 0 ? EnableFonts() : -1; },
};

const AttributeRule TextFormattingAttributes[] = {
    {"Color", AttributeInteger, offsetof(TextFormatting, Color)},
    {"Flags", AttributeInteger, offsetof(TextFormatting, Flags)},
    {"Size", AttributeReal, offsetof(TextFormatting, Size)},
    {"X", AttributeReal, offsetof(TextFormatting, X)},
    {"Y", AttributeReal, offsetof(TextFormatting, Y)},
    {"Width", AttributeReal, offsetof(TextFormatting, Width)},
    {"Height", AttributeReal, offsetof(TextFormatting, Height)},
    {"Leading", AttributeReal, offsetof(TextFormatting, Leading)},
    {"Tracking", AttributeReal, offsetof(TextFormatting, Tracking)},
};

} // namespace

// A const at namespace scope is private to its file unless declared extern. Init runs before the
// attributes are stored, so the text overrides the template's defaults.
extern const ElementRule FontElement = {
    .Tag = "<Font>",
    .Close = {"</Font>"},
    .Size = sizeof(Font),
    .Attributes = FontAttributes,
    .AttributeCount = uint32_t(std::size(FontAttributes)),
    .Children = FontChildren,
    .ChildCount = uint32_t(std::size(FontChildren)),
    .Init = [](void* record) { return InitFontTemplate(static_cast<Font*>(record)); },
    .Top = &FontKindRule,
};

// Each occurrence replaces the whole block: what it does not give is 0.
extern const ElementRule TextFormattingElement = {
    .Tag = "<TextFormatting>",
    .Close = {"</TextFormatting>"},
    .Size = sizeof(TextFormatting),
    .Attributes = TextFormattingAttributes,
    .AttributeCount = uint32_t(std::size(TextFormattingAttributes)),
    .Children = nullptr,
    .ChildCount = 0,
    .Init =
        [](void* block) {
            // Clears what an earlier occurrence left: after Size=1F in one block and Width=5F in
            // the next, Size is 0 and Width 5.
            memset(block, 0, sizeof(TextFormatting));
            return 0;
        },
};

ResourceId ParseFont() {
    return ParseTopLevelElement(&FontElement);
}

// The opening tag must already have been read as the current item. The rule has no Top, so the
// result goes into the caller's block and no registry is involved.
int ParseTextFormatting(TextFormatting* block) {
    return ParseChildElement(&TextFormattingElement, block);
}
